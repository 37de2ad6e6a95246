#pragma once
// The shared edit menu: a dark bar of commands shown at a target rectangle (above it where
// there is room, else below). It offers the standard commands Cut, Copy, Paste and Delete
// and the custom items, each only where the first responder can perform its action; a
// command runs on the first responder and closes the menu.
//
// The menu belongs to the view it was aimed at: it goes when that view leaves its window and
// when another screen is pushed or presented over it, and a command runs only from a menu that
// shows, aimed at a view in the menu's window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

// Action names of the standard commands.
inline constexpr const char* kCutAction = "cut:";
inline constexpr const char* kCopyAction = "copy:";
inline constexpr const char* kPasteAction = "paste:";
inline constexpr const char* kDeleteAction = "delete:";

struct MenuItem {
    std::string title;
    std::string action;  // performed on the first responder
};

class MenuController {
public:
    static MenuController& shared();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
    // `rect` in `view`'s coordinates.
    void setTargetRect(const Rect& rect, View* view);
    bool isMenuVisible() const { return visible_ != nullptr; }
    // Visible and aimed at that view.
    bool isMenuVisibleFor(const View* view) const;
    // Visible in that window.
    bool isMenuVisibleIn(const View* window) const;
    void setMenuVisible(bool visible, bool animated = false);
    // The commands the menu shows now (or would show), in order: standard ones, then custom.
    std::vector<MenuItem> shownItems() const;
    // As a tap on the command with this title. False when no such command shows.
    bool choose(const std::string& title);
    // A view and what lies in it are leaving their window: a menu aimed into it goes.
    void viewWillLeaveWindow(const View* view);
    // The menu's frame in the window while visible.
    Rect menuFrame() const;

private:
    MenuController() = default;
    class MenuView;
    Responder* target() const;

    std::vector<MenuItem> items_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    std::shared_ptr<MenuView> visible_;
};

}  // namespace platform::ui
