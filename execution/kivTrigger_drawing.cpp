// The trigger's face: a box seen from the front with an arrow-head front and a depth of gH,
// the icon of its kind on the arrow head, the manual hit box and its timing strip.
#include <numbers>
#include <cmath>

#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/TimingDateText.h"
#include "objects/kivIconView.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::LineCap;
using platform::gfx::Path;

namespace {

constexpr double kDeg = std::numbers::pi / 180;
// The manual hit box: 18 points square, 25 points in from the right and bottom edges, taken
// 7 points larger on every side for the finger.
constexpr double kBoxSide = 18, kBoxInset = 25, kBoxSlack = 7;

// Nothing is clamped: an inset of more than half the side gives a negative size, as 8 points wide
// inset by 5 gives -2.
Rect inset(const Rect& r, double d) { return Rect{r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d}; }

// The outline: flat top, arrow-head front of depth s, the depth g along the right and
// bottom, rounded corners of radius r.
Path triggerOutline(const Rect& rc, double g, double r, double s) {
    const double x = rc.x, y = rc.y, w = rc.width, h = rc.height;
    Path p;
    // Runs clockwise from the end of the top left corner. With a 200 by 100 rect at the origin, g
    // 20, r 10 and s 40, the top goes from (10, 0) to (140, 0) and then slants by the depth to
    // (160, 20). No lineTo stands between the arcs that follow: the straight sides count on addArc
    // joining the current point to its start.
    p.moveTo(x + r, y);
    p.lineTo(x + w - s - g, y);
    p.lineTo(x + w - s, y + g);
    p.addArc(x + w - r, y + g + r, r, -std::numbers::pi / 2, 0, 0);
    p.addArc(x + w - r, y + h - r, r, 0, std::numbers::pi / 2, 0);
    // This arc and the next each turn 45 degrees, and their centres lie g apart on both axes. The
    // edge between them is therefore a 45-degree slant, parallel to the depth line at the top.
    p.addArc(x + r + g, y + h - r, r, std::numbers::pi / 2, 135 * kDeg, 0);
    p.addArc(x + r, y + h - r - g, r, 135 * kDeg, std::numbers::pi, 0);
    p.lineTo(x, y + r);
    p.addArc(x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    p.close();
    return p;
}

// The edges inside the outline: the front's arrow head, its bottom and the depth lines; in
// the failed state a cross over the front.
void strokeInnerEdges(Context& ctx, const Rect& rc, double g, double r, double s, bool narrowed, bool failed) {
    // Works one point inside the outline. a is the right limit of the front, b the place where its
    // arrow head begins, and e its bottom. For the 200 by 100 rect with g 20 and s 40 they are
    // 179, 139 and 79.
    const double X = rc.x + 1, Y = rc.y + 1, W = rc.width - 2, H = rc.height - 2;
    const double a = X + W - g, b = a - s, e = Y + H - g;
    ctx.beginPath();
    ctx.moveTo(b, Y);
    ctx.lineTo(a, Y + s);
    // When s was cut below half the front's height, the upper and lower slants no longer meet in a
    // tip. This upright edge closes the gap, and the lower corner then needs a depth line of its
    // own further down.
    if (narrowed) ctx.lineTo(a, e - s);
    ctx.lineTo(b, e);
    ctx.addArc(X + r, e - r, r, std::numbers::pi / 2, std::numbers::pi, 0);
    ctx.moveTo(a, Y + s);
    ctx.lineTo(a + g, Y + s + g);
    if (narrowed) {
        ctx.moveTo(a, e - s);
        ctx.lineTo(a + g, e - s + g);
    }
    ctx.moveTo(b, e);
    ctx.lineTo(b + g, e + g);
    ctx.lineTo(a + g, e - s + g);
    if (failed) {
        // 0.293 is about 1 - cos 45 degrees, which puts the ends of the cross on the arc of the
        // rounded corner: 2.93 points in on both axes for a radius of 10.
        const double c = 0.293 * r;
        ctx.moveTo(X + c, Y + c);
        ctx.lineTo(b, e);
        ctx.moveTo(b, Y);
        ctx.lineTo(X + c, e - c);
    }
    ctx.stroke();
}

// A hand of size k with its origin at (ox, oy): the palm, five finger tips, the thumb line.
void strokeHand(Context& ctx, double ox, double oy, double k) {
    ctx.beginPath();
    ctx.moveTo(ox, oy + k);
    ctx.addArc(ox + k / 2, oy + k, k / 2, std::numbers::pi, 0, 1);
    // Ordered from right to left, because the palm arc ends at the right, at ox + k, and each tip
    // is drawn from its right side to its left. The first tip starts at 0.9 + 0.1 = 1.0, right
    // above that end, and each next one starts at the x where the last stopped. Another order
    // would draw lines across the hand.
    const double tips[5][2] = {{0.9, 0.4}, {0.7, 0.2}, {0.5, 0.1}, {0.3, 0.2}, {0.1, 0.6}};
    for (const auto& tip : tips) ctx.addArc(ox + tip[0] * k, oy + tip[1] * k, 0.1 * k, 0, std::numbers::pi, 1);
    ctx.lineTo(ox, oy + k);
    ctx.moveTo(ox + 0.2 * k, oy + 0.6 * k);
    ctx.lineTo(ox + 0.2 * k, oy + 0.8 * k);
    // The arc begins at the end of the line before it: centre 1.5 k minus radius 0.7 k is 0.8 k.
    ctx.addArc(ox + 0.2 * k, oy + 1.5 * k, 0.7 * k, -std::numbers::pi / 2, -36 * kDeg, 0);
    ctx.stroke();
}

// A clock face filling the square, showing the current time of day; u is the tick unit.
void strokeClock(Context& ctx, const Rect& sq, double u) {
    const double cx = sq.x + sq.width / 2, cy = sq.y + sq.height / 2;
    auto at = [&](double angle, double length) {
        // Angles run clockwise from twelve o'clock. The cosine is subtracted because y grows
        // downwards.
        return platform::Point{cx + length * std::sin(angle), cy - length * std::cos(angle)};
    };
    ctx.beginPath();
    ctx.addEllipse(sq);
    for (int i = 0; i < 12; ++i) {
        const double angle = i * 30 * kDeg;
        const auto from = at(angle, 9 * u), to = at(angle, 12 * u);
        ctx.moveTo(from.x, from.y);
        ctx.lineTo(to.x, to.y);
    }
    const auto now = platform::Calendar::gregorian().components(
        platform::CalendarUnit::Hour | platform::CalendarUnit::Minute, platform::Clock::now());
    // The hour is reduced to a twelve-hour face, and a missing component counts as 0. At 15:30 the
    // minute hand stands at 180 degrees and the hour hand at (3 + 0.5) * 30 = 105.
    const double hour = static_cast<double>(now.hour.value_or(0) % 12);
    const double minute = static_cast<double>(now.minute.value_or(0));
    const auto minuteEnd = at(minute * 6 * kDeg, 12 * u);
    const auto hourEnd = at((hour + minute / 60) * 30 * kDeg, 7 * u);
    ctx.moveTo(cx, cy);
    ctx.lineTo(minuteEnd.x, minuteEnd.y);
    ctx.moveTo(cx, cy);
    ctx.lineTo(hourEnd.x, hourEnd.y);
    ctx.stroke();
}

// A circle with a stem from its top to its centre, and the filled mark of the watched port.
void drawPortMark(Context& ctx, const Rect& sq, int64_t port) {
    const double e = sq.width;
    const double cx = sq.x + e / 2, cy = sq.y + e / 2;
    ctx.beginPath();
    ctx.addEllipse(sq);
    ctx.moveTo(cx, sq.y);
    ctx.lineTo(cx, cy);
    ctx.stroke();
    switch (port) {
        case 1: {
            const Rect d = inset(sq, 0.18 * e);
            fillPolygon(ctx, {{cx, d.y}, {d.x + d.width, cy}, {cx, d.y + d.height}, {d.x, cy}});
            break;
        }
        case 2: ctx.fillRect(inset(sq, 0.25 * e)); break;
        case 3: ctx.fillEllipse(inset(sq, 0.22 * e)); break;
        case 4: {
            // The hexagon is 14 q wide, so it takes 0.6 of the circle's width. At a width of 28, q
            // is 1.2 and the mark measures 16.8 by 14.4.
            const double q = 0.6 * e / 14;
            fillPolygon(ctx, {{cx - 3.5 * q, cy - 6 * q},
                              {cx + 3.5 * q, cy - 6 * q},
                              {cx + 7 * q, cy},
                              {cx + 3.5 * q, cy + 6 * q},
                              {cx - 3.5 * q, cy + 6 * q},
                              {cx - 7 * q, cy}});
            break;
        }
        // Port 0 and numbers outside 1 to 4 get a triangle pointing down, the same cases that
        // portLetter turns into "s".
        default: {
            const double side = 0.7 * (0.56 * e);
            // 0.433 is about a quarter of the square root of 3, half the height of an equilateral
            // triangle with this side, so the mark is centred vertically on cy.
            const double k = 0.433 * side;
            fillPolygon(ctx, {{cx, cy + k}, {cx + side / 2, cy - k}, {cx - side / 2, cy - k}});
            break;
        }
    }
}

}  // namespace

// Takes half the front's height, which makes both slants 45 degrees and lets them meet in a tip,
// unless the width leaves less room. With g 20, radius 10 and reserve 50, a 200 by 100 rect gives
// 40 with 120 to spare, while a width of 100 leaves 20 and reports narrowed. The result is above 0
// only while the rect is wider than radius + reserve + g, here 80, and higher than g.
double kivTrigger::frontDepth(const Rect& r, double g, double radius, double reserve, bool* narrowed) const {
    double s = (r.height - g) / 2;
    const double room = r.width - radius - reserve - g;
    if (narrowed) *narrowed = room < s;
    if (room < s) s = room;
    return s;
}

// ---- canvas ----

void kivTrigger::draw(Context& ctx, const Rect& r) {
    const double g = gH_, radius = gR_;
    const int32_t state = timingState();
    const int32_t strokeID = stateStrokeColorID(state);
    bool narrowed = false;
    // contentRectFor uses the same reserve of 50. If the two differed, the content would no longer
    // end where the arrow head begins.
    const double s = frontDepth(r, g, radius, 50, &narrowed);
    ctx.save();
    drawOutline(ctx, triggerOutline(r, g, radius, s), state, LineCap::Square);
    setStrokeColor(strokeID, ctx);
    ctx.setLineWidth(1);
    strokeInnerEdges(ctx, r, g, radius, s, narrowed, state == TimingStateFailed);
    // The kind icon sits on the arrow head.
    const Rect square{r.x + r.width - s / 2 - 4, r.y + g + 4, s / 2, s / 2};
    drawKindIcon(ctx, square, 0, false);
    ctx.restore();

    ctx.save();
    setFillColor(ctBaseText, ctx);
    drawCompleteBonus(ctx, r);
    drawContent(ctx, contentRectFor(r));
    ctx.restore();
}

void kivTrigger::drawKindIcon(Context& ctx, const Rect& sq, double k, bool preview) {
    ctx.save();
    setStrokeColor(stateStrokeColorID(timingState()), ctx);
    setFillColor(stateStrokeColorID(timingState()), ctx);
    ctx.setLineWidth(preview ? 0.5 : 1);
    switch (triggerType()) {
        case TriggerTypeDate: {
            const Rect c = preview ? sq : inset(sq, 3);
            // Faces under 4 points are left out. In the preview 12 u equals the radius, so ticks
            // and minute hand reach the rim; on the canvas a face 29 wide has u 1 and radius 14.5,
            // so they stop 2.5 short of it.
            if (c.width >= 4) strokeClock(ctx, c, preview ? c.width / 24 : (sq.width - 6) / 29);
            break;
        }
        case TriggerTypeDelay: {
            if (preview) {
                // Two bars, each a fifth of the inner square, with a gap of the same width: a
                // square of 30 leaves 20, and the bars are 4 wide at offsets 4 and 12.
                const Rect in = inset(sq, sq.width / 6);
                const double bw = in.width / 5;
                ctx.fillRect(Rect{in.x + bw, in.y, bw, in.height});
                ctx.fillRect(Rect{in.x + 3 * bw, in.y, bw, in.height});
            } else {
                // The unit is the front depth s, twice the square's side.
                const Rect in = inset(sq, 5);
                const double unit = 2 * sq.width / 64;
                ctx.fillRect(Rect{in.x + 2 * unit, in.y + 1, 5 * unit, in.height - 2});
                ctx.fillRect(Rect{in.x + 12 * unit, in.y + 1, 5 * unit, in.height - 2});
            }
            break;
        }
        case TriggerTypePort: drawPortMark(ctx, inset(sq, 3), activePort()); break;
        // The manual kind and unknown ones show the hand. Only the preview uses k, as the size of
        // the hand; the canvas derives its own from the square.
        default: {
            if (preview) {
                strokeHand(ctx, sq.x + k / 3, sq.y + 2, k);
            } else {
                const Rect in = inset(sq, 1);
                const double hk = 2 * in.width / 3;
                strokeHand(ctx, in.x + hk / 3, in.y + 2, hk);
            }
            break;
        }
    }
    ctx.restore();
}

Rect kivTrigger::contentRectFor(const Rect& r) {
    const double s = frontDepth(r, gH_, gR_, 50, nullptr);
    // The right side lies 10 points beyond the flat top of the front, so the content reaches
    // slightly into the arrow head: for the 200 by 100 rect it ends at 150, with the top edge
    // ending at 140.
    return Rect{r.x + 7, r.y + 12, r.width + 3 - gH_ - s, r.height - 33 - gH_};
}

// Covers the lowest 24 points of the front and the whole depth below it. drawTiming writes the
// date 23 points down from the top of this strip, which places it on the depth face.
Rect kivTrigger::timingRectFor(const Rect& r) { return Rect{r.x, r.y + r.height - gH_ - 24, r.width, gH_ + 24}; }

Rect kivTrigger::timingForcedRectFor(const Rect& r) {
    // The empty rect keeps a press from toggling the other kinds. For a manual trigger of 200 by
    // 100 the area is a 32-point square at (168, 68), which ends exactly at the right and bottom
    // edges.
    if (triggerType() != TriggerTypeManual) return Rect{};
    return Rect{r.x + r.width - kBoxInset - kBoxSlack, r.y + r.height - kBoxInset - kBoxSlack,
                kBoxSide + 2 * kBoxSlack, kBoxSide + 2 * kBoxSlack};
}

bool kivTrigger::setProgressByPoint(const platform::Point& p, const Rect& r) {
    auto t = timing();
    if (triggerType() != TriggerTypeManual || !t) return false;
    if (!timingForcedRectFor(r).contains(p)) return false;
    // Only a progress of exactly 0 is turned into a firing; a partial progress goes back to 0 just
    // like a complete one.
    setProgress(t->progress() == 0.0f ? 1.0f : 0.0f);
    return true;
}

bool kivTrigger::isTimingPress(const platform::Point& p, const Rect& r) {
    if (triggerType() != TriggerTypeManual) return false;
    return kivObject::isTimingPress(p, r);
}

void kivTrigger::drawTiming(Context& ctx, const Rect& r) {
    auto t = timing();
    if (!t) return;
    const double x = r.x, y = r.y, w = r.width;
    // The box and the tick are placed from the object's own rect, while the date follows the strip
    // passed in. The two agree only when the strip belongs to that rect.
    const double right = rect_.x + rect_.width, bottom = rect_.y + rect_.height;
    ctx.save();
    setStrokeColor(ctBaseText, ctx);
    setFillColor(ctBaseText, ctx);
    ctx.setLineWidth(3);
    // A strip that starts at the object's left edge, as timingRectFor(rect_) does, gets no box; it
    // must begin more than 6 points further in.
    if (x > rect_.x + 6) {
        ctx.beginPath();
        // These are the constants of timingForcedRectFor without the slack, so the drawn box and
        // the area that takes the press move together.
        ctx.addRoundedRect(Rect{right - kBoxInset, bottom - kBoxInset, kBoxSide, kBoxSide}, 3);
        ctx.stroke();
    }
    const auto font = platform::gfx::Font::systemFont(12);
    const auto color = getColor(ctBaseText).color;
    const auto tail = platform::gfx::LineBreakMode::TruncateTail;
    if (t->end()) {
        ctx.drawText(fittedTimingDate(t->end(), w - 8, font), Rect{x, y + 23, w - 8, 16}, font, color,
                     platform::gfx::TextAlignment::Right, tail);
        // The tick spans 10 to 20 points below by, that is from 20 to 11 points above the bottom
        // edge, which keeps it within the box.
        const double bx = right - kBoxInset, by = bottom - 30;
        ctx.setLineWidth(2);
        ctx.beginPath();
        ctx.moveTo(bx + 4, by + 15);
        ctx.lineTo(bx + 8, by + 19);
        ctx.lineTo(bx + 14, by + 10);
        ctx.stroke();
    } else {
        // The text leaves room for the marker at its left: 10 points for the diamond of a fixed
        // start, 8 wide, and 6 for the triangle of a free one, 4 wide.
        ctx.drawText(fittedTimingDate(t->start(), w - 15, font), Rect{x + (isStartDateFixed_ ? 10 : 6), y + 23, w - 15, 16},
                     font, color, platform::gfx::TextAlignment::Left, tail);
        if (isStartDateFixed_) {
            fillPolygon(ctx, {{x + 8, y + 30}, {x + 4, y + 34}, {x, y + 30}, {x + 4, y + 26}});
        } else {
            fillPolygon(ctx, {{x + 4, y + 30}, {x, y + 35}, {x, y + 25}});
        }
    }
    ctx.restore();
}

void kivTrigger::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) {
        kivObject::drawIcon(ctx, r);
    } else {
        kivIconView::drawIcon(iconTrigger, ctx, r);
    }
}

// ---- preview ----

void kivTrigger::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& shift) {
    const Rect r{std::round(at.x + (rect_.x - shift.x) * k), std::round(at.y + (rect_.y - shift.y) * k),
                 std::round(rect_.width * k), std::round(rect_.height * k)};
    // Depth and radius are drawn 1.7 times larger than true scale so they stay visible, while a 0
    // stays 0. At a scale of 0.2 a depth of 20 becomes 7; at 0.05 it would round to 2 and is
    // raised to 3.
    auto scaled = [k](double v, double least) {
        if (v == 0) return 0.0;
        return std::max(least, std::round(v * 1.7 * k));
    };
    const double g = scaled(gH_, 3), radius = scaled(gR_, 2);
    const int32_t state = timingState();
    bool narrowed = false;
    // The reserve shrinks with the scale, so that the preview is narrowed at about the same
    // proportions as the canvas.
    const double s = frontDepth(r, g, radius, 50 * k, &narrowed);
    ctx.save();
    ctx.setLineCap(LineCap::Square);
    drawPreviewOutline(ctx, triggerOutline(r, g, radius, s), state, LineCap::Square);
    ctx.setLineWidth(0.5);
    strokeInnerEdges(ctx, r, g, radius, s, narrowed, state == TimingStateFailed);
    const double front = r.width - g - s;
    // With less than 9 points of flat front the kind icon is left out altogether.
    if (front >= 9) {
        const double m = std::round(10 * k) + 1;
        // A 200 by 100 trigger at scale 0.2 is 40 by 20 with g 7 and s 6.5. The front is 26.5, the
        // margin 3 and the box 26.5 by 7, so the icon becomes a 7-point square moved right by 10.
        Rect box{r.x + m, r.y + m, front, r.height - g - 2 * m};
        // A square of the shorter side, centred along the longer one.
        const double side = std::min(box.width, box.height);
        if (box.width > box.height) box.x += std::round((box.width - box.height) / 2);
        else box.y += std::round((box.height - box.width) / 2);
        box.width = box.height = side;
        // A low preview can use up its height with depth and margins, leaving a side of 0 or less
        // and nothing to draw in.
        if (side > 0) drawKindIcon(ctx, box, side / 2, true);
    }
    ctx.restore();
}
