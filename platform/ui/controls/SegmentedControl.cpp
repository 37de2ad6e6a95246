/*
 * Keeps a list of segments, lays them out in a row and turns touches into a selection. One
 * function works out the segment rectangles, and both hit testing and drawing use it, so what is
 * lit is what the finger hits. While a finger is down, pressed_ only drives the highlight; the
 * choice is made from the point where the finger lifts. The selection is an index into the list,
 * so inserting and removing segments must move it along.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

constexpr double kSegmentPadding = 12;

}  // namespace

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles, const Rect& frame) : Control(frame) {
    setContentMode(ContentMode::Redraw);
    for (const auto& t : titles) insertSegment(t, numberOfSegments());
    // Has to follow the inserts, because the fitting size is measured from the segments. The
    // origin of an empty frame is kept.
    if (frame.isEmpty()) {
        Size s = sizeThatFits({});
        setFrame({frame.x, frame.y, s.width, s.height});
    }
}

// An index out of range is clamped, so a large one appends. A selection at or after the insertion
// point moves up to stay on the same segment: with 1 selected, inserting at 1 makes it 2. No
// selection (-1) is below every clamped index and stays as it is.
void SegmentedControl::insert(Segment s, long index) {
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, std::move(s));
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegment(const std::string& title, long index) { insert({title, std::nullopt}, index); }

void SegmentedControl::insertSegment(const Image& image, long index) { insert({std::nullopt, image}, index); }

void SegmentedControl::removeSegment(long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves none selected; removing an earlier one shifts the index
    // down, so 2 becomes 1. No event is sent.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[index].title = title;
    // A segment shows a title or an image, not both, so setting one clears the other. Its width
    // and enabled state are kept.
    segments_[index].image.reset();
    setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegment(long index) const {
    if (index < 0 || index >= numberOfSegments()) return std::nullopt;
    return segments_[index].title;
}

void SegmentedControl::setImage(const Image& image, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[index].image = image;
    segments_[index].title.reset();
    setNeedsDisplay();
}

std::optional<Image> SegmentedControl::imageForSegment(long index) const {
    if (index < 0 || index >= numberOfSegments()) return std::nullopt;
    return segments_[index].image;
}

void SegmentedControl::setWidth(double width, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    // A negative width becomes 0, which puts the segment back among those sharing the space.
    segments_[index].width = std::max(0.0, width);
    setNeedsDisplay();
}

void SegmentedControl::setEnabled(bool enabled, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[index].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(long index) const {
    return index >= 0 && index < numberOfSegments() && segments_[index].enabled;
}

// Accepts -1 to clear the selection and sends no event. A disabled segment can be selected this
// way, though not by touch.
void SegmentedControl::setSelectedSegmentIndex(long index) {
    if (index < kNoSegment || index >= numberOfSegments()) return;
    if (index == selected_) return;
    selected_ = index;
    setNeedsDisplay();
}

Rect SegmentedControl::rectForSegment(long index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    Rect b = bounds();
    double fixed = 0;
    int shared = 0;
    for (const auto& s : segments_) {
        if (s.width > 0) fixed += s.width;
        else ++shared;
    }
    // Segments without their own width split what the fixed ones leave. In 300 points with widths
    // 60, 0 and 0, each sharing segment gets 120, and the last one starts at 180. When the fixed
    // widths use up everything, the share is 0 rather than negative.
    double each = shared > 0 ? std::max(0.0, b.width - fixed) / shared : 0;
    double x = b.x;
    for (long i = 0; i < index; ++i) x += segments_[i].width > 0 ? segments_[i].width : each;
    double w = segments_[index].width > 0 ? segments_[index].width : each;
    return {x, b.y, w, b.height};
}

// Looks at x alone; callers check the height themselves. The right edge is excluded, so a point on
// a boundary belongs to the segment on its right, and a segment of zero width is never hit.
long SegmentedControl::segmentAt(Point p) const {
    for (long i = 0; i < numberOfSegments(); ++i) {
        Rect r = rectForSegment(i);
        if (p.x >= r.minX() && p.x < r.maxX()) return i;
    }
    return kNoSegment;
}

// The sharing segments end up equally wide, so each is counted at the widest one's need. Titles 30
// and 50 wide give (50 + 24) * 2 = 148, and a further segment with a fixed width of 40 makes 188.
// The offered size is ignored.
Size SegmentedControl::sizeThatFits(Size) const {
    double widest = 0, fixed = 0;
    int shared = 0;
    for (const auto& s : segments_) {
        double w = s.title ? gfx::measureText(*s.title, look::segmentFont()).width
                           : (s.image ? s.image->size().width : 0);
        if (s.width > 0) fixed += s.width;
        else {
            ++shared;
            widest = std::max(widest, w + 2 * kSegmentPadding);
        }
    }
    return {std::ceil(fixed + widest * shared), look::kSegmentedHeight};
}

bool SegmentedControl::beginTracking(const Touch& touch) {
    pressed_ = segmentAt(touch.locationInView(this));
    // The lookup is false for -1 as well, so a touch outside the segments needs no separate test.
    if (!isEnabledForSegment(pressed_)) pressed_ = kNoSegment;
    setNeedsDisplay();
    return true;
}

bool SegmentedControl::continueTracking(const Touch& touch) {
    long now = segmentAt(touch.locationInView(this));
    if (now != pressed_) {
        pressed_ = isEnabledForSegment(now) && bounds().inset(0, -kTrackingSlop).contains(touch.locationInView(this))
                       ? now
                       : kNoSegment;
        setNeedsDisplay();
    }
    return true;
}

void SegmentedControl::endTracking(const Touch& touch) {
    // The lift point is tested afresh, with the slop widening the bounds above and below but not
    // at the sides. The highlight is cleared before the early returns, so it goes whatever the
    // outcome.
    long chosen = segmentAt(touch.locationInView(this));
    bool onIt = bounds().inset(0, -kTrackingSlop).contains(touch.locationInView(this));
    pressed_ = kNoSegment;
    setNeedsDisplay();
    if (!onIt || !isEnabledForSegment(chosen)) return;
    // A momentary control reports each tap on an enabled segment, even the same one again, and
    // leaves selected_ alone.
    if (momentary_) {
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    if (chosen == selected_) return;
    // Stored before the actions go out, so a handler reading the selected index sees the new one.
    selected_ = chosen;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::cancelTracking() {
    pressed_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::drawRect(gfx::Context& ctx, const Rect&) {
    // Half a point in, so that the 1-point border stroked along this line stays within the bounds.
    Rect outline = bounds().inset(0.5, 0.5);
    gfx::Color tint = isEnabled() ? tintColor() : look::disabledText();
    ctx.save();
    ctx.beginPath();
    ctx.addRoundedRect(outline, look::kSegmentedCorner);
    // Cuts the square fills of the end segments to the rounded corners.
    ctx.clip();
    for (long i = 0; i < numberOfSegments(); ++i) {
        const Segment& s = segments_[i];
        Rect r = rectForSegment(i);
        bool chosen = i == selected_ && !momentary_;
        if (chosen) {
            ctx.setFillColor(tint);
            ctx.fillRect(r);
        } else if (i == pressed_) {
            gfx::Color faint = tint;
            faint.a *= 0.15;
            ctx.setFillColor(faint);
            ctx.fillRect(r);
        }
        gfx::Color ink = chosen ? gfx::Color::white(1) : tint;
        // Comes last so that the disabled colour wins even on a selected segment.
        if (!s.enabled) ink = look::disabledText();
        if (s.title) {
            gfx::Font f = look::segmentFont();
            Size ts = gfx::measureText(*s.title, f, {r.width - 4, 0});
            ctx.drawText(*s.title, {r.x + 2, r.midY() - ts.height / 2, r.width - 4, ts.height}, f, ink,
                         gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail);
        } else if (s.image) {
            Size is = s.image->size();
            ctx.drawTintedImage(*s.image, {r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height}, ink);
        }
        // The divider straddles the segment's left edge and is drawn after the fills on both sides
        // of it, so neither covers it.
        if (i > 0) {
            ctx.setFillColor(tint);
            ctx.fillRect({r.x - 0.5, r.y, 1, r.height});
        }
    }
    // Drops the clip before the border is stroked; otherwise the outer half of the line would be
    // cut away.
    ctx.restore();
    ctx.setStrokeColor(tint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(outline, look::kSegmentedCorner);
    ctx.stroke();
}

}  // namespace platform::ui
