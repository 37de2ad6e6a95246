#pragma once
// The tablet's undo menu: a small popover with a button for the next undo step and one for
// the next redo step, each titled with the undo manager's menu title for that step. It reads
// the manager when it is made and when its view is built; the titles are those of that
// moment. The phone shows no menu (its undo button acts at once).
#include <memory>

#include "platform/foundation/geometry/Geometry.h"
#include "canvas/editing/kivUndoViewDelegate.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {
class Button;
}

class kivUndoMenuController : public platform::ui::ViewController {
public:
    // Sizes in points: the least size, the room around a title, the height of one and of two
    // rows, a row's button and its inset.
    static constexpr double kMinWidth = 150;
    static constexpr double kTitleRoom = 70;
    static constexpr double kOneRowHeight = 70;
    static constexpr double kTwoRowsHeight = 130;
    static constexpr double kButtonHeight = 50;
    static constexpr double kInset = 10;
    static constexpr double kTitleFontSize = 20;

    // initWithDelegateUndo: the delegate is not owned.
    explicit kivUndoMenuController(kivUndoViewDelegate* delegate);

    // The content size for the manager's present steps.
    static platform::Size contentSizeFor(const platform::UndoManager* manager);

    void loadView() override;
    void undo();
    void redo();

    kivUndoViewDelegate* kivDelegate() const { return kivDelegate_; }
    // The buttons as built (nil where the step is missing).
    const std::shared_ptr<platform::ui::Button>& undoButton() const { return undoButton_; }
    const std::shared_ptr<platform::ui::Button>& redoButton() const { return redoButton_; }

private:
    kivUndoViewDelegate* kivDelegate_;
    std::shared_ptr<platform::ui::Button> undoButton_, redoButton_;
};
