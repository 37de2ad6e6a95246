/*
 * Shows columns of rows that turn like wheels. Each component keeps a settled row, selected, and a
 * position in rows, offset, which may be fractional during a drag; layoutSubviews places the row
 * views from offset and makes views just for rows near the visible part. Drags, taps, the scroll
 * wheel and keys end in userSettle, which snaps the column and tells the delegate, while selectRow
 * and the reloads change the selection silently. Counts come from the data source at a reload, so
 * it must be reloaded when they change.
 */
#include "platform/ui/controls/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

// How far the wheel's points move a component one row.
constexpr double kWheelPointsPerRow = 40;
// The opacity a row fades to at the top and bottom edges; the centred row is fully opaque.
constexpr double kFarRowAlpha = 0.35;

}  // namespace

PickerView::PickerView(const Rect& frame) : View(frame) {
    setContentMode(ContentMode::Redraw);
    setClipsToBounds(true);
    if (frame.isEmpty()) setFrame({frame.x, frame.y, 320, look::kPickerHeight});
    pan_ = std::make_shared<PanGestureRecognizer>();
    // One finger drives one column, so a second finger takes no part in the drag.
    pan_->setMaximumNumberOfTouches(1);
    pan_->addAction([this](GestureRecognizer&) { panned(); }, this);
    addGestureRecognizer(pan_);
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> source) {
    dataSource_ = std::move(source);
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    reloadAllComponents();
}

void PickerView::setShowsSelectionIndicator(bool on) {
    showsIndicator_ = on;
    setNeedsDisplay();
}

long PickerView::numberOfRows(long component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return components_[component].rows;
}

double PickerView::rowHeight(long component) const {
    auto d = delegate_.lock();
    // The delegate takes a non-const picker, hence the cast in this const query. An answer of 0 or
    // less, or no delegate, gives the standard height.
    double h = d ? d->rowHeightForComponent(const_cast<PickerView&>(*this), component) : 0;
    return h > 0 ? h : look::kPickerRowHeight;
}

Size PickerView::rowSizeForComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return {};
    return {rectForComponent(component).width, rowHeight(component)};
}

long PickerView::selectedRow(long component) const {
    // -1 means no such component or one without rows, so callers must check before using it as an
    // index.
    if (component < 0 || component >= numberOfComponents() || components_[component].rows == 0) return -1;
    return components_[component].selected;
}

void PickerView::selectRow(long row, long component, bool) {
    if (component < 0 || component >= numberOfComponents()) return;
    Component& c = components_[component];
    if (c.rows == 0) return;
    // Rows out of range go to the nearest end. The offset jumps there at once and the delegate is
    // not told.
    c.selected = std::clamp(row, 0L, c.rows - 1);
    c.offset = static_cast<double>(c.selected);
    setNeedsLayout();
}

void PickerView::reloadAllComponents() {
    auto source = dataSource_.lock();
    long n = source ? std::max(0L, source->numberOfComponents(*this)) : 0;
    // Columns are dropped or added at the end, so the ones that remain keep their selected row
    // through a reload.
    while (numberOfComponents() > n) {
        components_.back().column->removeFromSuperview();
        components_.pop_back();
    }
    while (numberOfComponents() < n) {
        Component c;
        c.column = std::make_shared<View>();
        c.column->setClipsToBounds(true);
        // Touches pass through to the picker, which finds the column itself from the x position.
        c.column->setUserInteractionEnabled(false);
        addSubview(c.column);
        components_.push_back(std::move(c));
    }
    for (long i = 0; i < n; ++i) reload(i);
    // Keeps the keyboard's column valid when there are now fewer columns.
    focused_ = std::clamp(focused_, 0L, std::max(0L, n - 1));
}

void PickerView::reloadComponent(long component) {
    if (component >= 0 && component < numberOfComponents()) reload(component);
}

void PickerView::reload(long component) {
    auto source = dataSource_.lock();
    Component& c = components_[component];
    c.rows = source ? std::max(0L, source->numberOfRows(*this, component)) : 0;
    // The selection survives if its row still exists: row 30 of 31 becomes row 27 when 28 rows
    // remain. The delegate is not told.
    c.selected = c.rows == 0 ? 0 : std::clamp(c.selected, 0L, c.rows - 1);
    c.offset = static_cast<double>(c.selected);
    // The old views go because their contents may be out of date; the next layout asks for new
    // ones.
    for (auto& [row, view] : c.shown) view->removeFromSuperview();
    c.shown.clear();
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<View> PickerView::viewForRow(long row, long component) const {
    if (component < 0 || component >= numberOfComponents()) return nullptr;
    // Finds just the rows that currently have a view; for others the answer is null.
    for (const auto& [r, v] : components_[component].shown)
        if (r == row) return v;
    return nullptr;
}

Rect PickerView::rectForComponent(long component) const {
    long n = numberOfComponents();
    if (component < 0 || component >= n) return {};
    auto d = delegate_.lock();
    Rect b = bounds();
    std::vector<double> widths(n, 0);
    double fixed = 0;
    long shared = 0;
    for (long i = 0; i < n; ++i) {
        // A width of 0 or less marks a column that shares the space left over by the fixed ones.
        widths[i] = d ? std::max(0.0, d->widthForComponent(const_cast<PickerView&>(*this), i)) : 0;
        if (widths[i] > 0) fixed += widths[i];
        else ++shared;
    }
    double gaps = kComponentGap * (n - 1);
    // With two sharing columns and no fixed ones in 320 points, each gets (320 - 3 *
    // kComponentGap) / 2: one gap between them and one at each side.
    double each = shared > 0 ? std::max(0.0, b.width - 2 * kComponentGap - fixed - gaps) / shared : 0;
    for (double& w : widths)
        if (w == 0) w = each;
    double total = gaps;
    for (double w : widths) total += w;
    // The columns are centred as a group, so spare width is split evenly between the two sides.
    double x = b.midX() - total / 2;
    for (long i = 0; i < component; ++i) x += widths[i] + kComponentGap;
    return {x, b.y, widths[component], b.height};
}

Rect PickerView::selectionBandRect() const {
    Rect b = bounds();
    // The band spans the full width, so its height follows the first column's rows.
    double h = numberOfComponents() > 0 ? rowHeight(0) : look::kPickerRowHeight;
    return {b.x, b.midY() - h / 2, b.width, h};
}

long PickerView::componentAt(double x) const {
    long best = -1;
    double bestDistance = 1e300;
    for (long i = 0; i < numberOfComponents(); ++i) {
        Rect r = rectForComponent(i);
        // Distance is 0 inside a column, so a point in a gap or at the side goes to the nearest
        // one, the earlier one on a tie. -1 is left for a picker without columns.
        double dist = x < r.minX() ? r.minX() - x : (x > r.maxX() ? x - r.maxX() : 0);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = i;
        }
    }
    return best;
}

std::shared_ptr<View> PickerView::makeRowView(long row, long component, std::shared_ptr<View> reusing) {
    if (auto d = delegate_.lock()) {
        if (auto custom = d->viewForRow(*this, row, component, reusing)) return custom;
        // The spare view may be one the delegate made, so it is reused here only if it is a Label.
        auto label = std::dynamic_pointer_cast<Label>(reusing);
        if (!label) {
            label = std::make_shared<Label>();
            label->setFont(look::pickerFont());
            label->setTextAlignment(gfx::TextAlignment::Center);
        }
        label->setText(d->titleForRow(*this, row, component).value_or("?"));
        return label;
    }
    auto label = std::make_shared<Label>();
    label->setText("?");
    return label;
}

void PickerView::layoutSubviews() {
    Rect b = bounds();
    for (long ci = 0; ci < numberOfComponents(); ++ci) {
        Component& c = components_[ci];
        Rect col = rectForComponent(ci);
        c.column->setFrame(col);
        double rh = rowHeight(ci);
        // Half the visible rows plus one to spare. For a height of 200, rows of 40 and offset 10
        // this is 3.5, so rows 6 to 14 get views, as far as they exist.
        double half = b.height / 2 / rh + 1;
        long first = std::max(0L, static_cast<long>(std::floor(c.offset - half)));
        long last = std::min(c.rows - 1, static_cast<long>(std::ceil(c.offset + half)));
        // Views of rows gone from sight are handed back for reuse.
        std::vector<std::shared_ptr<View>> spare;
        std::vector<std::pair<long, std::shared_ptr<View>>> keep;
        for (auto& entry : c.shown) {
            if (entry.first >= first && entry.first <= last) keep.push_back(entry);
            else spare.push_back(entry.second);
        }
        for (long row = first; row <= last; ++row) {
            // Rows that stay in range keep their view, so the delegate is asked just for those
            // coming into range.
            bool have = std::any_of(keep.begin(), keep.end(), [&](const auto& e) { return e.first == row; });
            if (have) continue;
            std::shared_ptr<View> reuse;
            if (!spare.empty()) {
                reuse = spare.back();
                spare.pop_back();
            }
            auto view = makeRowView(row, ci, reuse);
            // The delegate may answer with another view; the one offered is then in no list and
            // has to leave the column here.
            if (reuse && view != reuse) reuse->removeFromSuperview();
            if (view->superview() != c.column.get()) c.column->addSubview(view);
            keep.emplace_back(row, view);
        }
        // Spares no row took would otherwise stay visible at their old place.
        for (auto& v : spare) v->removeFromSuperview();
        c.shown = std::move(keep);
        for (auto& [row, view] : c.shown) {
            // The row equal to offset sits in the centre. With height 200, rows of 40 and offset
            // 10, row 11 starts at 100 + 40 - 20 = 120; its centre is 0.4 of the way to the edge,
            // so its alpha is 0.74.
            double y = b.height / 2 + (row - c.offset) * rh - rh / 2;
            view->setFrame({0, y, col.width, rh});
            double distance = std::abs(y + rh / 2 - b.height / 2) / (b.height / 2);
            view->setAlpha(1 - (1 - kFarRowAlpha) * std::min(1.0, distance));
        }
    }
}

Size PickerView::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 320, look::kPickerHeight}; }

void PickerView::drawRect(gfx::Context& ctx, const Rect&) {
    if (!showsIndicator_) return;
    Rect band = selectionBandRect();
    ctx.setFillColor(look::separator());
    ctx.fillRect({band.x, band.y, band.width, look::kHairline});
    ctx.fillRect({band.x, band.maxY() - look::kHairline, band.width, look::kHairline});
}

// --- the user's turns ---

void PickerView::userSettle(long component, long row) {
    if (component < 0 || component >= numberOfComponents()) return;
    Component& c = components_[component];
    if (c.rows == 0) return;
    // Callers may pass rows past either end; the clamp here is what holds them in range.
    row = std::clamp(row, 0L, c.rows - 1);
    c.offset = static_cast<double>(row);
    setNeedsLayout();
    // The offset is snapped before this test, so a short drag that ends on the same row still
    // springs back, without a call to the delegate.
    if (row == c.selected) return;
    c.selected = row;
    // The delegate may drop the last reference to the picker. It may also reload it, as DatePicker
    // does, so the component is not touched after the call.
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
}

void PickerView::turn(long component, long rows) {
    if (component < 0 || component >= numberOfComponents()) return;
    userSettle(component, components_[component].selected + rows);
}

void PickerView::panned() {
    auto& pan = *pan_;
    switch (pan.state()) {
        case GestureState::Began:
            // The column is chosen once, where the drag starts, and kept even if the finger strays
            // over another one.
            dragComponent_ = componentAt(pan.locationInView(this).x);
            if (dragComponent_ < 0) return;
            focused_ = dragComponent_;
            dragStartOffset_ = components_[dragComponent_].offset;
            [[fallthrough]];
        case GestureState::Changed: {
            // Checked on each move, since a reload during the drag may have removed the column.
            if (dragComponent_ < 0 || dragComponent_ >= numberOfComponents()) return;
            Component& c = components_[dragComponent_];
            double dy = pan.translationInView(this).y;
            // Dragging down brings earlier rows: from offset 5, a drag of 80 points with rows of
            // 40 gives 3. The wheel may go half a row past each end, -0.5 to 9.5 for 10 rows, and
            // userSettle brings it back.
            c.offset = std::clamp(dragStartOffset_ - dy / rowHeight(dragComponent_), -0.5,
                                  std::max(0.0, c.rows - 0.5));
            setNeedsLayout();
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled:
            // A cancelled drag settles on the nearest row just as a finished one does, and reports
            // it too.
            if (dragComponent_ >= 0 && dragComponent_ < numberOfComponents())
                userSettle(dragComponent_, std::lround(components_[dragComponent_].offset));
            dragComponent_ = -1;
            break;
        default: break;
    }
}

void PickerView::touchesBegan(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (!touch) return;
    long c = componentAt(touch->locationInView(this).x);
    // The touched column becomes the one the keys turn; being first responder brings the keys
    // here.
    if (c >= 0) focused_ = c;
    becomeFirstResponder();
}

void PickerView::touchesEnded(const TouchSet& touches, const Event&) {
    // A tap: the pan took every drag (and cancelled the touch for this view).
    auto touch = touches.anyObject();
    if (!touch) return;
    Point p = touch->locationInView(this);
    long c = componentAt(p.x);
    if (c < 0) return;
    // Counts rows from the centre: with rows of 40, a tap 50 points below it gives 1.25, so the
    // next row is chosen. A tap less than half a row away keeps the selection.
    double rows = (p.y - bounds().midY()) / rowHeight(c);
    userSettle(c, components_[c].selected + std::lround(rows));
}

bool PickerView::scrollWheel(Point location, double dx, double dy) {
    long c = componentAt(convertFromWindow(location).x);
    // Off the columns or on an empty one, the turn is left to the base class.
    if (c < 0 || components_[c].rows == 0) return View::scrollWheel(location, dx, dy);
    long rows = std::lround(dy / kWheelPointsPerRow);
    // A small turn still moves one row: 10 points round to 0 and are raised to 1, while 90 points
    // give 2.
    if (rows == 0 && dy != 0) rows = dy > 0 ? 1 : -1;
    focused_ = c;
    turn(c, rows);
    return true;
}

bool PickerView::keyDown(const KeyEvent& event) {
    switch (event.key) {
        // Keys turn the column last touched, dragged, scrolled or chosen with Left and Right.
        // Steps past an end stop there: PageDown on row 8 of 10 lands on row 9.
        case Key::Up: turn(focused_, -1); return true;
        case Key::Down: turn(focused_, 1); return true;
        case Key::PageUp: turn(focused_, -5); return true;
        case Key::PageDown: turn(focused_, 5); return true;
        case Key::Left:
            focused_ = std::max(0L, focused_ - 1);
            return true;
        case Key::Right:
            focused_ = std::min(numberOfComponents() - 1, focused_ + 1);
            return true;
        default: return View::keyDown(event);
    }
}

}  // namespace platform::ui
