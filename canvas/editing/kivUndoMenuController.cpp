/*
 * Sizes and builds the undo popover, then passes a button press on to the undo manager. The
 * constructor fixes the content size from the available steps, and loadView lays out its buttons
 * inside that size, so both must apply the same test for a row: the step is possible and its title
 * is not empty.
 */
#include "canvas/editing/kivUndoMenuController.h"

#include <algorithm>

#include "platform/foundation/runtime/UndoManager.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"

using platform::Rect;
using platform::Size;
using namespace platform::ui;

namespace {
// Measures with the font size the buttons use, so the computed width fits the drawn title.
double undoMenuTitleWidth(const std::string& title) {
    return platform::gfx::measureText(title, platform::gfx::Font::systemFont(kivUndoMenuController::kTitleFontSize))
        .width;
}
}  // namespace

kivUndoMenuController::kivUndoMenuController(kivUndoViewDelegate* delegate) : kivDelegate_(delegate) {
    setPreferredContentSize(contentSizeFor(delegate != nullptr ? delegate->undoManager() : nullptr));
}

Size kivUndoMenuController::contentSizeFor(const platform::UndoManager* manager) {
    Size size{kMinWidth, kOneRowHeight};
    if (manager == nullptr) return size;
    bool undoRow = false;
    if (manager->canUndo()) {
        const std::string title = manager->undoMenuItemTitle();
        if (!title.empty()) {
            // A title 120 points wide gives 190, while one of 60 would give 130 and is raised to
            // the minimum of 150.
            size.width = std::max(kMinWidth, undoMenuTitleWidth(title) + kTitleRoom);
            undoRow = true;
        }
    }
    if (manager->canRedo()) {
        const std::string title = manager->redoMenuItemTitle();
        if (!title.empty()) {
            size.width = std::max(size.width, undoMenuTitleWidth(title) + kTitleRoom);
            // Two rows are needed just when undo has one as well; redo alone fits the one-row
            // height.
            if (undoRow) size.height = kTwoRowsHeight;
        }
    }
    return size;
}

void kivUndoMenuController::loadView() {
    const Size size = preferredContentSize();
    auto root = std::make_shared<View>(Rect{0, 0, size.width, size.height});
    root->setBackgroundColor(platform::gfx::Color::white(1, 0.5));
    setView(root);
    platform::UndoManager* manager = kivDelegate_ != nullptr ? kivDelegate_->undoManager() : nullptr;
    // Without a manager the view stays an empty background.
    if (manager == nullptr) return;
    // Captured by reference, so moving it after the undo button places the redo button lower. Undo
    // spans 10 to 60 and redo 70 to 120, which leaves an inset of 10 within the height of 130;
    // redo alone takes the first position.
    double top = kInset;
    auto makeButton = [&](const std::string& title, void (kivUndoMenuController::*action)()) {
        auto button = Button::create(ButtonType::System, Rect{kInset, top, size.width - 2 * kInset, kButtonHeight});
        button->setTitle(title);
        button->setFont(platform::gfx::Font::systemFont(kTitleFontSize));
        button->setTitleEdgeInsets(platform::ui::EdgeInsets{kInset, kInset, kInset, kInset});
        button->addTarget(this, [this, action](Control&) { (this->*action)(); }, ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    if (manager->canUndo()) {
        if (std::string title = manager->undoMenuItemTitle(); !title.empty()) {
            undoButton_ = makeButton(title, &kivUndoMenuController::undo);
            top = kOneRowHeight;
        }
    }
    if (manager->canRedo()) {
        if (std::string title = manager->redoMenuItemTitle(); !title.empty()) {
            redoButton_ = makeButton(title, &kivUndoMenuController::redo);
        }
    }
}

void kivUndoMenuController::undo() {
    if (kivDelegate_ == nullptr) return;
    // The manager is fetched again at the press, and the menu closes even when there is none.
    if (auto* manager = kivDelegate_->undoManager()) manager->undo();
    kivDelegate_->dismissUndoMenu();
}

void kivUndoMenuController::redo() {
    if (kivDelegate_ == nullptr) return;
    if (auto* manager = kivDelegate_->undoManager()) manager->redo();
    kivDelegate_->dismissUndoMenu();
}
