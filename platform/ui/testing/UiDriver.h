#pragma once
// Test access to what is on screen, for tests and for any program linked to the library: it
// finds views and controllers, reads tables as a model, and taps as a user does - through
// real touches delivered to the key window (so hit testing, recognizers and the responder
// chain all take part), each tap followed by running the main loop until idle.
//
// A tap answers false when its target is not on screen or something else lies on top of it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui::driver {

// --- the screen ---
Window* keyWindow();
// Lays out the key window and runs the main loop until idle.
void settle();

// --- views (depth first, front to back among siblings reversed: the order views were added) ---
template <class T>
void collect(View* root, std::vector<T*>& out, bool includeHidden) {
    if (root == nullptr || (!includeHidden && root->isHidden())) return;
    if (auto* t = dynamic_cast<T*>(root)) out.push_back(t);
    for (const auto& sub : root->subviews()) collect(sub.get(), out, includeHidden);
}
// All views of type T under `root` (the key window when null) that are not hidden.
template <class T>
std::vector<T*> findAll(View* root = nullptr) {
    std::vector<T*> out;
    collect(root != nullptr ? root : static_cast<View*>(keyWindow()), out, false);
    return out;
}
// The front-most such view (the last one found).
template <class T>
T* find(View* root = nullptr) {
    auto all = findAll<T>(root);
    return all.empty() ? nullptr : all.back();
}
View* findById(const std::string& accessibilityIdentifier, View* root = nullptr);
// A visible label, bar button, alert button, tab or section title showing exactly `text`
// (the front-most one).
View* findByText(const std::string& text, View* root = nullptr);
// The text a view shows, where it shows one (labels, buttons, text fields and views, search bars).
std::optional<std::string> textOf(const View& view);

// --- controllers ---
ViewController* rootController();
// Every controller on screen: the roots, their shown children, presented screens, popovers'
// content, back to front.
std::vector<ViewController*> controllersOnScreen();
// The front-most screen: an alert, popover content, presented screen, or a stack's top.
ViewController* frontController();
template <class T>
T* findController() {
    auto all = controllersOnScreen();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto* t = dynamic_cast<T*>(*it)) return t;
    return nullptr;
}
ViewController* findControllerByTitle(const std::string& title);
// The navigation controller of the front-most screen that has one.
NavigationController* frontNavigationController();
std::vector<std::shared_ptr<PopoverController>> popovers();
std::shared_ptr<AlertController> frontAlert();

// --- tables ---
struct RowModel {
    IndexPath indexPath;
    CellStyle style = CellStyle::Default;
    std::string text, detail;
    AccessoryType accessory = AccessoryType::None;
    AccessoryType editingAccessory = AccessoryType::None;
    CellEditingStyle editingStyle = CellEditingStyle::None;
    std::string fontName;
    double fontSize = 0;
    gfx::Color textColor, detailColor;
    double height = 0;
    bool selected = false;
    bool visible = false;  // on screen now (else read by asking the data source)
    bool hasImage = false;
};
struct SectionModel {
    std::optional<std::string> header, footer;
    std::vector<RowModel> rows;
};
// The table as it stands: every section and row, off-screen rows included (asked of the data
// source and handed back to the pool).
std::vector<SectionModel> tableModel(TableView& table);
std::optional<RowModel> rowModel(TableView& table, const IndexPath& indexPath);
// The front-most table on screen.
TableView* frontTable();

// --- taps ---
bool tapAt(Point windowPoint);
// At the view's centre; false when the view is not what a tap there reaches.
bool tapView(View& view);
bool tapText(const std::string& text);
// Scrolls the row on screen, then taps the middle of its content.
bool tapRow(TableView& table, const IndexPath& indexPath);
bool tapAccessory(TableView& table, const IndexPath& indexPath);
bool tapEditingControl(TableView& table, const IndexPath& indexPath);
bool tapDeleteButton(TableView& table, const IndexPath& indexPath);
// A leftward swipe across the row.
bool swipeRow(TableView& table, const IndexPath& indexPath);
// A drag of `dy` points up the view (content moves up), as a finger does.
bool drag(View& view, double dy);
bool scrollWheel(View& view, double dy);
// The bar item with this title (or a system item's word) on the front navigation bar or
// toolbar; or the item itself.
bool tapBarItem(const std::string& title);
bool tapBarItem(const BarButtonItem& item);
bool tapBackButton();
bool tapAlertButton(const std::string& title);
// A tap at a point outside every popover (the top-left corner of the screen below the status area).
bool tapOutsidePopover();

// --- controls: each acts through real touches, keys or the wheel, then settles ---
// A tap at `local` (the view's coordinates); `taps` quick taps in a row make a double or
// triple tap.
bool tapIn(View& view, Point local, int taps = 1);
// A finger held still at the view's centre for `seconds` (the main loop's clock runs on).
bool longPress(View& view, double seconds = 0.6);
// A finger from `from` to `to` (the view's coordinates) in small steps.
bool dragIn(View& view, Point from, Point to);
// Two fingers about the view's centre spreading (scale > 1) or closing.
bool pinch(View& view, double scale);
bool toggle(Switch& control);
// Drags the thumb to where the value lies.
bool slide(Slider& slider, double value);
bool selectSegment(SegmentedControl& control, long index);
bool step(Stepper& stepper, bool up);
// Drags a component by whole rows (positive: to later rows), as a finger turns the wheel.
bool turnPicker(PickerView& picker, long component, long rows);
// Turns the component to the row (through turnPicker).
bool selectPickerRow(PickerView& picker, long row, long component);

// --- keys and text, to the first responder ---
bool typeText(const std::string& text);
bool pressKey(Key key, std::uint32_t modifiers = ModifierNone, char character = 0);
// Ctrl and a letter (the editing shortcuts: 'a', 'c', 'x', 'v').
bool pressShortcut(char letter);
// Taps the input (which begins editing), then types.
bool typeInto(View& input, const std::string& text);

}  // namespace platform::ui::driver
