#pragma once
// What a diagram's own code in core asks of the run engine's parts (execution/), which core
// does not include: the completion check's kept index of the members
// (execution/CompletionIndex.h), which the diagram's index functions keep in step as members
// come and go, and the task queues (execution/kivTaskQueueManager.h), which a pasted
// drill-down joins. The model's top registers the answer (registerModelParts,
// execution/ModelParts.cpp); a diagram asking before that stops the program, since its
// completion and its queues would fall behind without a word.
#include <memory>
#include <string>

class CompletionIndex;
class kivDiagramm;
class kivObject;

class RunParts {
public:
    virtual ~RunParts() = default;

    // ---- the completion check's kept index ----
    // An index of the diagram's members, worked out without changing any member (the first
    // check writes what it always writes); nullptr when a member is listed twice, so that the
    // first check walks the list instead.
    virtual std::shared_ptr<CompletionIndex> completionIndexAhead(kivDiagramm& diagram) = 0;
    virtual bool isBuilt(const CompletionIndex& index) = 0;
    // A member came or left; the outputs of one changed, and so may its completion weight.
    virtual void added(CompletionIndex& index, kivObject* obj) = 0;
    virtual void removed(CompletionIndex& index, const kivObject* obj) = 0;
    virtual void touched(CompletionIndex& index, const kivObject* obj) = 0;
    // Every member left at once.
    virtual void clear(CompletionIndex& index) = 0;
    // What breaks the index's invariants against the diagram's members as they are now, empty
    // when nothing does.
    virtual std::string verify(const CompletionIndex& index, kivDiagramm& diagram) = 0;

    // ---- the task queues ----
    // The running objects of the diagram and of the folders in it join the queues.
    virtual void queueDiagram(const std::shared_ptr<kivDiagramm>& diagram) = 0;
};

// The registered answer (see above).
RunParts& runParts();
// Registers the answer, for the life of the process. Test resets keep it: it is wiring, not
// state.
void registerRunParts(RunParts* parts);
