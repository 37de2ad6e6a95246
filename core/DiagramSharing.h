#pragma once
// What the model asks of the sharing of diagrams between installations: a save, a folder that
// starts or stops sharing and the application's coming and going tell it, and it says whether
// sharing runs. The model declares it and an upper layer answers (registerModelServices at
// launch); until one does, nothing is shared and saves go to the store alone, which is all a
// program that only reads or writes the store needs.
#include <memory>

class kivDiagramm;

class DiagramSharing {
public:
    virtual ~DiagramSharing() = default;

    // The launch, once the store is open: sharing follows the user's switch from here on.
    virtual void start() = 0;
    // Documents are written and read now.
    virtual bool isActive() = 0;
    // Switched on: active, or still starting.
    virtual bool isOn() = 0;

    // A diagram whose document should be written: it was saved, or its folder starts sharing.
    virtual void shareDiagram(const std::shared_ptr<kivDiagramm>& d) = 0;
    // A diagram no longer shared (its folder stops sharing or lets it go): its document goes.
    virtual void unshareDiagram(const std::shared_ptr<kivDiagramm>& d) = 0;
    // The save has committed: the documents of the diagrams it saved can be written.
    virtual void saveCompleted() = 0;
    // The application goes to the background, and comes back.
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// The registered answer, or one that shares nothing.
DiagramSharing& diagramSharing();
// Registers the answer (nothing: none), for the life of the process. Test resets keep it: it
// is wiring, not state.
void registerDiagramSharing(DiagramSharing* sharing);
