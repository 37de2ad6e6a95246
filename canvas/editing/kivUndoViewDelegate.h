#pragma once
// The undo menu's owner: the canvas.
namespace platform {
class UndoManager;
}

// What the undo menu asks of its owner.
class kivUndoViewDelegate {
public:
    virtual ~kivUndoViewDelegate() = default;
    // The manager whose steps the menu offers; may be nil.
    virtual platform::UndoManager* undoManager() = 0;
    // Closes the popover.
    virtual void dismissUndoMenu() = 0;
};
