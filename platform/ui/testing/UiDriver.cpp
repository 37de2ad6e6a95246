/*
 * Drives the key window from code as a user would: it finds views and controllers, reads tables
 * into plain models, and sends touches, wheel turns, keys and text. Most view gestures turn a
 * point in a view into a window point, check by hit test that a touch there lands in that view,
 * send the touch phases stamped with the clock's time, and then settle layout and the main run
 * loop. A true answer from a touch gesture means the touches went out, not that the interface
 * reacted; wheel, text and key calls pass on the window's own answer.
 */
#include "platform/ui/testing/UiDriver.h"

#include <algorithm>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/BarItemsView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Label.h"

namespace platform::ui::driver {
namespace {

// A finger of its own, apart from those tests and hosts use.
constexpr std::int64_t kFinger = 7'000;

// The time is read at each send, so events share one timestamp unless the caller advances the
// clock between them.
void send(Window& w, TouchPhase phase, Point p) { w.sendTouches({{kFinger, phase, p}}, Clock::now()); }

void visit(ViewController* vc, std::vector<ViewController*>& out) {
    if (vc == nullptr) return;
    out.push_back(vc);
    for (auto& child : vc->childrenForAppearance()) visit(child.get(), out);
    // Presentations are followed only from a controller without a parent, so one that a child
    // reports too isn't listed twice.
    if (vc->parentViewController() == nullptr)
        if (auto presented = vc->presentedViewController()) visit(presented.get(), out);
}

Point windowPoint(const View& view, Point local) { return view.convertPoint(local, nullptr); }

// Where `local` in `view` lies in the window, if a touch there reaches the view (or
// something inside it).
std::optional<Point> reachable(View& view, Point local) {
    Window* w = view.window();
    // Touches are sent to the key window alone, so a view in another window, or in none, is out of
    // reach.
    if (w == nullptr || w != keyWindow()) return std::nullopt;
    w->layoutIfNeeded();
    // Layout can take the view out of the window, so its place is checked again before the point
    // is converted.
    if (view.window() != w) return std::nullopt;
    Point p = windowPoint(view, local);
    View* hit = w->hitTest(p);
    // A view covered by another fails here, while a hit on a label inside a cell still counts for
    // the cell.
    if (hit == nullptr || !hit->isDescendantOf(&view)) return std::nullopt;
    return p;
}

// Answers null for a path the table doesn't have. The scroll is unanimated and settled before the
// cell is asked for, so a row that was off screen can get its cell first.
std::shared_ptr<TableViewCell> cellOnScreen(TableView& table, const IndexPath& ip) {
    if (!table.isValid(ip)) return nullptr;
    table.scrollToRow(ip, TableScrollPosition::None, false);
    settle();
    return table.cellForRow(ip);
}

RowModel modelOf(TableView& table, const TableViewCell& cell, const IndexPath& ip, bool visible) {
    RowModel m;
    m.indexPath = ip;
    m.style = cell.style();
    m.text = cell.textLabel().text();
    // A cell without a detail label leaves both detail fields at their defaults.
    if (const Label* d = cell.detailTextLabel()) {
        m.detail = d->text();
        m.detailColor = d->displayedTextColor();
    }
    m.accessory = cell.accessoryType();
    m.editingAccessory = cell.editingAccessoryType();
    // Outside editing mode the style reads as None, whatever the cell still holds.
    m.editingStyle = table.isEditing() ? cell.editingStyle() : CellEditingStyle::None;
    m.fontName = cell.textLabel().font().name();
    m.fontSize = cell.textLabel().font().size();
    m.textColor = cell.textLabel().displayedTextColor();
    m.height = table.rectForRow(ip).height;
    // With no selected row the optional is empty and equals no path, so the row reads as not
    // selected.
    m.selected = table.indexPathForSelectedRow() == ip;
    m.visible = visible;
    m.hasImage = cell.imageView().image().has_value();
    return m;
}

}  // namespace

Window* keyWindow() { return Application::shared().keyWindow().get(); }

// Layout runs first so that work it queues is done by the loop, and again afterwards because that
// work may change views. The key window is fetched anew the second time, since a task may have
// replaced or closed it.
void settle() {
    if (Window* w = keyWindow()) w->layoutIfNeeded();
    RunLoop::main().runUntilIdle();
    if (Window* w = keyWindow()) w->layoutIfNeeded();
}

// --- views ---

View* findById(const std::string& id, View* root) {
    // Goes through findAll's list backwards, so of several views with one identifier the last
    // listed wins. The vector the lambda returns lives until the loop ends.
    for (View* v : [&] {
             auto all = findAll<View>(root);
             std::reverse(all.begin(), all.end());
             return all;
         }())
        if (v->accessibilityIdentifier() == id) return v;
    return nullptr;
}

// The first matching type decides, and the identifier is used only when none matches. A view with
// neither gives nothing, which equals no text in findByText, not even an empty one.
std::optional<std::string> textOf(const View& view) {
    if (auto* label = dynamic_cast<const Label*>(&view)) return label->text();
    if (auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    if (auto* field = dynamic_cast<const TextField*>(&view)) return field->text();
    if (auto* textView = dynamic_cast<const TextView*>(&view)) return textView->text();
    if (auto* button = dynamic_cast<const BarItemButton*>(&view)) return button->item()->title();
    // Alert buttons and section titles carry their text as their identifier.
    if (!view.accessibilityIdentifier().empty()) return view.accessibilityIdentifier();
    return std::nullopt;
}

View* findByText(const std::string& text, View* root) {
    auto all = findAll<View>(root);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (textOf(**it) == text) return *it;
    return nullptr;
}

// --- controllers ---

ViewController* rootController() {
    Window* w = keyWindow();
    return w != nullptr ? dynamic_cast<ViewController*>(w->rootViewController().get()) : nullptr;
}

// Popover contents come after the root's tree and so count as in front of it. The pointers don't
// own their controllers and are good only while something else keeps those alive.
std::vector<ViewController*> controllersOnScreen() {
    std::vector<ViewController*> out;
    visit(rootController(), out);
    for (auto& p : PopoverController::visiblePopovers()) visit(p->contentViewController().get(), out);
    return out;
}

// Takes the last controller visited. If root A holds child B and presents C, the order is A, B, C,
// and C is in front.
ViewController* frontController() {
    auto all = controllersOnScreen();
    return all.empty() ? nullptr : all.back();
}

ViewController* findControllerByTitle(const std::string& title) {
    auto all = controllersOnScreen();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->title() == title || (*it)->navigationItem().title() == title) return *it;
    return nullptr;
}

NavigationController* frontNavigationController() { return findController<NavigationController>(); }

std::vector<std::shared_ptr<PopoverController>> popovers() { return PopoverController::visiblePopovers(); }

std::shared_ptr<AlertController> frontAlert() {
    auto all = AlertController::visibleAlerts();
    return all.empty() ? nullptr : all.back();
}

// --- tables ---

std::vector<SectionModel> tableModel(TableView& table) {
    table.layoutIfNeeded();
    std::vector<SectionModel> out;
    for (long s = 0; s < table.numberOfSections(); ++s) {
        SectionModel section;
        section.header = table.headerTitle(s);
        section.footer = table.footerTitle(s);
        for (long r = 0; r < table.numberOfRows(s); ++r) {
            // A row for which no cell can be made is left out, so a place in `rows` may differ
            // from the row number; the model's indexPath holds the real one.
            if (auto m = rowModel(table, {s, r})) section.rows.push_back(*m);
        }
        out.push_back(std::move(section));
    }
    return out;
}

// A row on screen is read from its live cell. For another row the table makes a cell just for the
// reading, so nothing scrolls.
std::optional<RowModel> rowModel(TableView& table, const IndexPath& ip) {
    table.layoutIfNeeded();
    if (!table.isValid(ip)) return std::nullopt;
    if (auto shown = table.cellForRow(ip)) return modelOf(table, *shown, ip, true);
    auto cell = table.makeCellForRow(ip);
    if (!cell) return std::nullopt;
    RowModel m = modelOf(table, *cell, ip, false);
    // The model is filled before the cell goes back, because a reset for reuse clears what the row
    // set on it.
    table.recycleCell(std::move(cell));
    return m;
}

TableView* frontTable() {
    // The front controller's own table is preferred; if its view isn't loaded or holds no table,
    // the search runs without that root.
    if (ViewController* front = frontController())
        if (View* v = front->loadedView())
            if (auto* t = find<TableView>(v)) return t;
    return find<TableView>();
}

// --- taps ---

bool tapAt(Point p) {
    Window* w = keyWindow();
    if (w == nullptr) return false;
    // What the tap sets off may close the window, so it is held until both touches are sent.
    auto keep = std::static_pointer_cast<Window>(w->shared_from_this());
    w->layoutIfNeeded();
    send(*w, TouchPhase::Began, p);
    send(*w, TouchPhase::Ended, p);
    settle();
    return true;
}

bool tapView(View& view) {
    // Laid out first: a view placed by its superview's layout has its size only then.
    if (Window* w = view.window()) w->layoutIfNeeded();
    return tapIn(view, view.bounds().center());
}

bool tapText(const std::string& text) {
    View* v = findByText(text);
    return v != nullptr && tapView(*v);
}

bool tapRow(TableView& table, const IndexPath& ip) {
    auto cell = cellOnScreen(table, ip);
    if (!cell) return false;
    // Aims at the middle of the content view, not of the whole cell, to stay clear of the
    // accessory and the editing control.
    return tapIn(*cell, cell->contentView().frame().center());
}

bool tapAccessory(TableView& table, const IndexPath& ip) {
    auto cell = cellOnScreen(table, ip);
    if (!cell || cell->accessoryRect().isEmpty()) return false;
    return tapIn(*cell, cell->accessoryRect().center());
}

bool tapEditingControl(TableView& table, const IndexPath& ip) {
    auto cell = cellOnScreen(table, ip);
    if (!cell || cell->editingControlRect().isEmpty()) return false;
    return tapIn(*cell, cell->editingControlRect().center());
}

// Takes the cell as it stands, without the scroll and settle of the other row taps. A row with no
// cell on screen gives false.
bool tapDeleteButton(TableView& table, const IndexPath& ip) {
    auto cell = table.cellForRow(ip);
    if (!cell || cell->deleteConfirmationRect().isEmpty()) return false;
    return tapIn(*cell, cell->deleteConfirmationRect().center());
}

bool swipeRow(TableView& table, const IndexPath& ip) {
    auto cell = cellOnScreen(table, ip);
    Window* w = keyWindow();
    if (!cell || w == nullptr) return false;
    Rect b = cell->bounds();
    double y = b.midY();
    // The finger goes left at mid-height from 80% to 20% of the width: in a cell 320 wide, from x
    // = 256 to x = 64. Each point is converted when it is sent, so it follows a cell that has
    // moved.
    send(*w, TouchPhase::Began, windowPoint(*cell, {b.width * 0.8, y}));
    for (double f : {0.7, 0.55, 0.4, 0.25}) send(*w, TouchPhase::Moved, windowPoint(*cell, {b.width * f, y}));
    send(*w, TouchPhase::Ended, windowPoint(*cell, {b.width * 0.2, y}));
    settle();
    return true;
}

bool drag(View& view, double dy) {
    Window* w = keyWindow();
    if (w == nullptr || view.window() != w) return false;
    w->layoutIfNeeded();
    Point start = windowPoint(view, view.bounds().center());
    send(*w, TouchPhase::Began, start);
    // About one move for every 10 points, but at least two: a dy of 95 gives 9 moves, and a dy of
    // 5 gives two of 2.5. A positive dy moves the finger up. It lifts without a pause, so a fling
    // may follow, unlike in dragIn.
    int steps = std::max(2, static_cast<int>(std::abs(dy) / 10));
    for (int i = 1; i <= steps; ++i) {
        Clock::advance(0.01);
        send(*w, TouchPhase::Moved, {start.x, start.y - dy * i / steps});
    }
    send(*w, TouchPhase::Ended, {start.x, start.y - dy});
    settle();
    return true;
}

bool scrollWheel(View& view, double dy) {
    Window* w = keyWindow();
    if (w == nullptr || view.window() != w) return false;
    w->layoutIfNeeded();
    bool handled = w->sendScrollWheel(windowPoint(view, view.bounds().center()), 0, dy);
    settle();
    return handled;
}

bool tapBarItem(const std::string& title) {
    auto buttons = findAll<BarItemButton>();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        if ((*it)->item()->title() == title) return tapView(**it);
    return false;
}

bool tapBarItem(const BarButtonItem& item) {
    // Goes by the item itself, so another button with the same title can't be tapped by mistake.
    auto shown = item.shownView();
    return shown && tapView(*shown);
}

bool tapBackButton() {
    NavigationController* nav = frontNavigationController();
    if (nav == nullptr) return false;
    auto back = nav->navigationBar().backItem();
    return back && tapBarItem(*back);
}

bool tapAlertButton(const std::string& title) {
    auto alert = frontAlert();
    if (!alert || alert->loadedView() == nullptr) return false;
    settle();
    // Looks only inside the front alert's view, so a view behind it with the same identifier isn't
    // found.
    View* button = findById(title, alert->loadedView());
    return button != nullptr && tapView(*button);
}

bool tapOutsidePopover() {
    Window* w = keyWindow();
    if (w == nullptr || popovers().empty()) return false;
    Rect b = w->bounds();
    // Tries a point near each corner and taps the first that lies outside every popover. In a
    // window of 320 by 480 these are (5, 30), (315, 30), (5, 475) and (315, 475). If popovers
    // cover all four, nothing is tapped.
    for (Point p : {Point{5, 30}, Point{b.maxX() - 5, 30}, Point{5, b.maxY() - 5}, Point{b.maxX() - 5, b.maxY() - 5}}) {
        bool inside = false;
        for (auto& pop : popovers()) inside = inside || pop->frameInWindow().contains(p);
        if (!inside) return tapAt(p);
    }
    return false;
}

// --- controls ---

bool tapIn(View& view, Point local, int taps) {
    // Handlers run by the touches may remove the view or close its window, so both are held until
    // the end.
    auto keep = view.shared_from_this();
    auto p = reachable(view, local);
    if (!p) return false;
    Window* w = keyWindow();
    auto keepWindow = w->shared_from_this();
    for (int i = 0; i < taps; ++i) {
        // Repeated taps come 0.05 seconds apart. They all use the window point found at the start,
        // even if the view moves after the first.
        if (i > 0) Clock::advance(0.05);
        send(*w, TouchPhase::Began, *p);
        send(*w, TouchPhase::Ended, *p);
    }
    settle();
    return true;
}

bool longPress(View& view, double seconds) {
    auto keep = view.shared_from_this();
    if (Window* w = view.window()) w->layoutIfNeeded();
    auto p = reachable(view, view.bounds().center());
    if (!p) return false;
    Window* w = keyWindow();
    auto keepWindow = w->shared_from_this();
    send(*w, TouchPhase::Began, *p);
    // Time passes through the run loop while the finger is still down, so that a press timer can
    // fire before the lift.
    RunLoop::main().advance(seconds);
    send(*w, TouchPhase::Ended, *p);
    settle();
    return true;
}

bool dragIn(View& view, Point from, Point to) {
    auto keep = view.shared_from_this();
    // Only the start has to be reachable; the end may lie outside the view.
    auto start = reachable(view, from);
    if (!start) return false;
    Window* w = keyWindow();
    auto keepWindow = w->shared_from_this();
    // Converted before the first touch, so the path stays fixed in the window even if the view
    // scrolls under the finger.
    Point end = windowPoint(view, to);
    double distance = std::hypot(end.x - start->x, end.y - start->y);
    // One step for every 8 whole points, but at least three: a drag of 100 points takes 12 steps
    // and 0.12 seconds. The last step has f = 1 and lands on the end point.
    int steps = std::max(3, static_cast<int>(distance / 8));
    send(*w, TouchPhase::Began, *start);
    for (int i = 1; i <= steps; ++i) {
        Clock::advance(0.01);
        double f = double(i) / steps;
        send(*w, TouchPhase::Moved, {start->x + (end.x - start->x) * f, start->y + (end.y - start->y) * f});
    }
    // Held still before the lift: no fling.
    Clock::advance(0.2);
    send(*w, TouchPhase::Moved, end);
    send(*w, TouchPhase::Ended, end);
    settle();
    return true;
}

bool pinch(View& view, double scale) {
    auto keep = view.shared_from_this();
    auto c = reachable(view, view.bounds().center());
    // A scale of zero would bring the fingers together and a negative one would cross them, so
    // both are refused.
    if (!c || scale <= 0) return false;
    Window* w = keyWindow();
    auto keepWindow = w->shared_from_this();
    constexpr std::int64_t kSecond = kFinger + 1;
    double r0 = 40;
    // Both fingers travel in one event, level with the centre and equally far from it. For a scale
    // of 2 the radius grows from 40 to 80 and is 60 at the fifth step. Only the centre was checked
    // for reach, so in a small view the fingers may start outside it.
    auto at = [&](double r, TouchPhase phase) {
        w->sendTouches({{kFinger, phase, {c->x - r, c->y}}, {kSecond, phase, {c->x + r, c->y}}}, Clock::now());
    };
    at(r0, TouchPhase::Began);
    for (int i = 1; i <= 10; ++i) {
        Clock::advance(0.01);
        at(r0 * (1 + (scale - 1) * i / 10.0), TouchPhase::Moved);
    }
    at(r0 * scale, TouchPhase::Ended);
    settle();
    return true;
}

bool toggle(Switch& control) { return tapView(control); }

bool slide(Slider& slider, double value) {
    Rect thumb = slider.thumbRect();
    double span = slider.bounds().width - thumb.width;
    // The value as a share of the range. An empty range gives 0, which avoids dividing by zero.
    double f = slider.maximumValue() > slider.minimumValue()
                   ? (value - slider.minimumValue()) / (slider.maximumValue() - slider.minimumValue())
                   : 0;
    // The thumb's centre can travel only the width less one thumb. With a width of 200, a thumb of
    // 20 and a range of 0 to 10, the value 5 gives 10 + 0.5 * 180 = 100. Values out of range go to
    // the nearer end.
    double x = slider.bounds().x + thumb.width / 2 + std::clamp(f, 0.0, 1.0) * span;
    return dragIn(slider, thumb.center(), {x, thumb.midY()});
}

bool selectSegment(SegmentedControl& control, long index) {
    // The segment's place is read from the control as it is shown, after a pending layout.
    if (Window* w = control.window()) w->layoutIfNeeded();
    Rect r = control.rectForSegment(index);
    return !r.isEmpty() && tapIn(control, r.center());
}

bool step(Stepper& stepper, bool up) {
    return tapIn(stepper, (up ? stepper.incrementRect() : stepper.decrementRect()).center());
}

bool turnPicker(PickerView& picker, long component, long rows) {
    Rect col = picker.rectForComponent(component);
    if (col.isEmpty()) return false;
    double rh = picker.rowSizeForComponent(component).height;
    double y = picker.bounds().midY();
    // Nothing to turn counts as success, but only for a component that has a place in the picker.
    if (rows == 0) return true;
    // The finger pulls later rows up. Long turns go in strokes that stay on the wheel.
    long left = rows;
    while (left != 0) {
        // At most two rows a stroke, in either direction: 5 rows go as 2, 2, 1 and -3 as -2, -1.
        long now = std::clamp(left, -2L, 2L);
        // Each stroke ends at the middle, starting below it for later rows and above it for
        // earlier ones. If one is refused, the rows already turned stay turned.
        if (!dragIn(picker, {col.midX(), y + now * rh}, {col.midX(), y})) return false;
        left -= now;
    }
    return true;
}

bool selectPickerRow(PickerView& picker, long row, long component) {
    long current = picker.selectedRow(component);
    if (current < 0) return false;
    // The turn is relative: from row 3 to row 1 it is -2.
    return turnPicker(picker, component, row - current);
}

// --- keys and text ---

bool typeText(const std::string& text) {
    Window* w = keyWindow();
    if (w == nullptr) return false;
    // No view is named here, so the one meant to get the text should have the focus already, as
    // typeInto arranges.
    bool handled = w->sendText(text);
    settle();
    return handled;
}

bool pressKey(Key key, std::uint32_t modifiers, char character) {
    Window* w = keyWindow();
    if (w == nullptr) return false;
    KeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    e.character = character;
    e.timestamp = Clock::now();
    bool handled = w->sendKey(e);
    settle();
    return handled;
}

bool pressShortcut(char letter) { return pressKey(Key::Character, ModifierControl, letter); }

bool typeInto(View& input, const std::string& text) {
    // An input that already has the focus isn't tapped, so a tap can't move its caret.
    if (!input.isFirstResponder() && !tapView(input)) return false;
    // A tap can land without giving the focus, so it is checked again before typing; otherwise the
    // text could go to another view.
    return input.isFirstResponder() && typeText(text);
}

}  // namespace platform::ui::driver
