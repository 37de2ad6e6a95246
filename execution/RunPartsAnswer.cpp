/*
 * Passes the requests that diagram code makes of the run engine straight to the completion index
 * and the task-queue manager. The one answering object holds no state of its own: the caller
 * brings the index or diagram with each call, and an index has to be obtained through the
 * build-ahead call before the others can be given it.
 */
#include "execution/RunPartsAnswer.h"

#include "core/RunParts.h"
#include "core/kivDiagramm.h"
#include "execution/CompletionIndex.h"
#include "execution/kivTaskQueueManager.h"

namespace {

class EngineParts final : public RunParts {
public:
    std::shared_ptr<CompletionIndex> completionIndexAhead(kivDiagramm& diagram) override {
        auto made = std::make_shared<CompletionIndex>();
        // A build that reports failure drops the new index and answers null, so a caller gets a
        // built index or none.
        return made->buildAhead(diagram) ? made : nullptr;
    }
    bool isBuilt(const CompletionIndex& index) override { return index.isBuilt(); }
    void added(CompletionIndex& index, kivObject* obj) override { index.added(obj); }
    void removed(CompletionIndex& index, const kivObject* obj) override { index.removed(obj); }
    void touched(CompletionIndex& index, const kivObject* obj) override { index.touched(obj); }
    void clear(CompletionIndex& index) override { index.clear(); }
    std::string verify(const CompletionIndex& index, kivDiagramm& diagram) override { return index.verify(diagram); }

    void queueDiagram(const std::shared_ptr<kivDiagramm>& diagram) override {
        kivTaskQueueManager::queueManager().addDiagramm(diagram, true);
    }
};

}  // namespace

RunParts& runPartsAnswer() {
    static EngineParts answer;
    return answer;
}
