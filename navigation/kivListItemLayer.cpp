/*
 * Draws one row of the outline list: name, description, icon, a strip of time marks and the signs
 * of the assigned work resources. setItem fills the two labels and asks for a redraw; the rest is
 * painted in drawRect from the item, the time range and the current bounds. The range needs a
 * start and end that differ before times can be placed, since xForTime divides by its length. A
 * touch around the icon of a row that opens a diagram goes to the parent's switchItem instead of
 * the base view.
 */
#include "navigation/kivListItemLayer.h"

#include <cmath>
#include <cstdio>

#include "core/ShownName.h"
#include "core/kivAssignment.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

namespace kivlistitemlayer {

const Color kPlanLine = Color::rgba(1, 0, 0.6, 0.3);
const Color kPlanDot = Color::rgba(0.8, 0, 0.4, 0.6);
const Color kDone = Color::rgba(0.1, 0.5, 0.1);
const Color kRunning = Color::rgba(1, 0, 0);
const Color kStopped = Color::rgba(0.5, 0, 0.5);
const Color kNowLine = Color::rgba(0, 0, 0, 0.2);
const Color kOpen = Color::rgba(0.3, 0.3, 1);
// The name and description lines: font sizes, tops, and the margins they keep (the indent
// comes on top of the left one).
constexpr double kNameSize = 18, kDescriptionSize = 14;
constexpr double kNameY = 2, kDescriptionY = 22, kTextX = 27, kTextRight = 5;

// Uses the stroke colour, width and cap the caller has set; beginPath keeps earlier shapes from
// being stroked again.
void line(platform::gfx::Context& ctx, double x1, double y1, double x2, double y2) {
    ctx.beginPath();
    ctx.moveTo(x1, y1);
    ctx.lineTo(x2, y2);
    ctx.stroke();
}

void disc(platform::gfx::Context& ctx, const Rect& r) {
    ctx.beginPath();
    ctx.addEllipse(r);
    ctx.fill();
}

// A date wider than its box grows the box away from the mark (to the left for a label before
// the mark) rather than wrapping, which would cut the year in the one line shown.
void dateLabel(platform::gfx::Context& ctx, const OptDate& d, Rect r, const Color& c,
               platform::gfx::TextAlignment a = platform::gfx::TextAlignment::Left,
               bool beforeMark = false) {
    auto s = kivObject::dateString(d, true);
    if (!s) return;
    const Font font = Font::systemFont(14);
    const double needed = std::ceil(platform::gfx::measureText(*s, font).width) + 1;
    // With a box at x 100, 57 wide, and a text needing 70, a label before the mark moves to 87, so
    // its right edge stays at 157.
    if (needed > r.width) {
        if (beforeMark) r.x -= needed - r.width;
        r.width = needed;
    }
    ctx.drawText(*s, r, font, c, a);
}

// Start and end labels of a timing spanning x1..x2 in a row w wide.
void spanLabels(platform::gfx::Context& ctx, const OptDate& s, const OptDate& e, double x1, double x2, double w,
                double y0, const Color& startColor) {
    // The start label needs more than 80 points on the left. When the marks are within 22 of each
    // other it also gives way to the end label: with x1 200, x2 210 and w 400 only the end is
    // written, while with w 280 the right side is too narrow and only the start is.
    if (x1 > 80 && (x2 - x1 > 22 || w - x2 < 80))
        dateLabel(ctx, s, {x1 - 67, y0 - 1, 57, 15}, startColor, platform::gfx::TextAlignment::Right, true);
    if (w - x2 > 80) dateLabel(ctx, e, {x2 + 14, y0 - 1, 60, 15}, Color::black());
}

}  // namespace kivlistitemlayer

kivListItemLayer::kivListItemLayer(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white(1));
    setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    nameLabel_ = std::make_shared<platform::ui::Label>();
    descLabel_ = std::make_shared<platform::ui::Label>();
    for (const auto& l : {nameLabel_, descLabel_}) {
        l->setBackgroundColor(Color::clear());
        l->setAutoresizingMask(platform::ui::FlexibleWidth);
        addSubview(l);
    }
    nameLabel_->setFont(Font::systemFont(kivlistitemlayer::kNameSize));
    descLabel_->setFont(Font::systemFont(kivlistitemlayer::kDescriptionSize));
    descLabel_->setTextColor(Color::white(0.5));
    // Has to follow the fonts, because the label heights are taken from them.
    placeLabels();
}

// Each label is as high as a line of its font, so descenders are not cut.
void kivListItemLayer::placeLabels() {
    namespace l = kivlistitemlayer;
    // At level 2 on a tablet the indent is 50, so in a row 400 wide the text starts at 77 and is
    // 318 wide.
    const double w = bounds().size().width, in = indent();
    const auto height = [](const platform::ui::Label& label) { return std::ceil(platform::gfx::lineHeight(label.font())); };
    nameLabel_->setFrame({in + l::kTextX, l::kNameY, w - in - l::kTextX - l::kTextRight, height(*nameLabel_)});
    descLabel_->setFrame({in + l::kTextX, l::kDescriptionY, w - in - l::kTextX - l::kTextRight, height(*descLabel_)});
}

kivListItemLayer::~kivListItemLayer() { item_.reset(); }

// Maps the range onto 10 to width - 50: in a row 460 wide the middle of the range falls on 0.5 *
// 400 + 10 = 210. Times outside the range are not clamped and land beyond those edges.
double kivListItemLayer::xForTime(double t, double rangeStart, double rangeEnd, double width) {
    return (t - rangeStart) / (rangeEnd - rangeStart) * (width - 60) + 10;
}

double kivListItemLayer::indentUnit() { return platform::ui::Device::isTablet() ? 25 : 15; }

double kivListItemLayer::indent() const { return item_ ? indentUnit() * static_cast<double>(item_->indentLevel) : 0; }

double kivListItemLayer::xForDate(double t) const { return xForTime(t, startOfRange_, endOfRange_, bounds().size().width); }

void kivListItemLayer::setItem(kivListItem::Item item) {
    item_ = std::move(item);
    if (!item_) {
        nameLabel_->setText("");
        setNeedsDisplay();
        return;
    }
    const double size = kivlistitemlayer::kNameSize;
    nameLabel_->setFont(item_->opensDiagramm() ? Font::boldSystemFont(size) : Font::systemFont(size));
    // An object without a name reads as its type, in grey: rows of unnamed triggers and
    // folders are told apart.
    const ShownName shown = shownName(item_->name, item_->kivType);
    nameLabel_->setText(shown.text);
    nameLabel_->setTextColor(shown.color(Color::black()));
    descLabel_->setText(item_->description);
    placeLabels();
    setNeedsDisplay();
}

void kivListItemLayer::setRangeFrom(double start, double end) {
    startOfRange_ = start;
    endOfRange_ = end;
    setNeedsDisplay();
}

void kivListItemLayer::setIsFade(bool fade) {
    isFade_ = fade;
    setNeedsDisplay();
}

// The time marks scale with the width, so a new size needs a new drawing; the labels stretch
// through their own resizing mask.
void kivListItemLayer::layoutSubviews() { setNeedsDisplay(); }

void kivListItemLayer::drawRect(platform::gfx::Context& ctx, const Rect&) {
    namespace l = kivlistitemlayer;
    if (!item_) return;
    const kivListItem& it = *item_;
    const double w = bounds().size().width, h = bounds().size().height;
    if (isFade_) {
        ctx.setFillColor(Color::rgba(0, 0, 0, 0.05));
        ctx.beginPath();
        ctx.addRect(bounds());
        ctx.fill();
    }
    const double nowX = xForDate(platform::Clock::now());
    ctx.setLineWidth(1);
    ctx.setStrokeColor(l::kNowLine);
    l::line(ctx, nowX, 0, nowX, h);

    double b = it.description.empty() ? 24 : 39;
    if (it.workResourcesCount > 0) b += 20;
    // The marks sit in a strip 16 high with ym as its middle. y0 is 24 for a bare row, 40 with a
    // description, 45 with assignments and 60 with both.
    const double y0 = b == 24 ? 24 : b + 1, ym = y0 + 8;
    Color mark = l::kNowLine;

    if (it.planTimingID != 0 && it.planStart) {
        const double x1 = xForDate(*it.planStart), x2 = it.planEnd ? xForDate(*it.planEnd) : x1;
        ctx.setLineCap(platform::gfx::LineCap::Round);
        ctx.setLineWidth(8);
        ctx.setStrokeColor(l::kPlanLine);
        l::line(ctx, x1, ym, x2, ym);
        ctx.setLineWidth(4);
        ctx.setStrokeColor(l::kPlanDot);
        // A line of no length shows as a dot only because of the round cap, so the butt cap must
        // not be restored before both ends are drawn.
        l::line(ctx, x1, ym, x1, ym);
        l::line(ctx, x2, ym, x2, ym);
        ctx.setLineCap(platform::gfx::LineCap::Butt);
        mark = l::kPlanLine;
        // Plan dates are written only when there is no real timing, whose dates would share the
        // same strip.
        if (it.timingID == 0) l::spanLabels(ctx, it.planStart, it.planEnd, x1, x2, w, y0, l::kPlanDot);
    }
    if (it.timingID != 0 && it.start && it.end) {
        const double x1 = xForDate(*it.start), x2 = xForDate(*it.end);
        ctx.setStrokeColor(l::kDone);
        ctx.setFillColor(l::kDone);
        const int32_t section = kivObject::kivTypeSection(it.kivType);
        // These sections get an arrow into a ticked ring, the others two equal discs joined by a
        // line. The arrow grows with the room: up to 11 points there is only the ring, above that
        // the start disc and shaft, above 20 the arrowhead too.
        if (section == ObjectSectionResource || section == ObjectSectionLogic || section == ObjectSectionTrigger) {
            if (x2 - x1 > 11) {
                l::disc(ctx, {x1 - 3, ym - 3, 6, 6});
                ctx.setLineWidth(1);
                l::line(ctx, x1 + 3, ym, x2 - 7, ym);
                if (x2 - x1 > 20) {
                    ctx.beginPath();
                    ctx.moveTo(x2 - 15, y0 + 5);
                    ctx.lineTo(x2 - 7, ym);
                    ctx.lineTo(x2 - 15, y0 + 11);
                    ctx.stroke();
                }
            }
            ctx.setLineWidth(2);
            ctx.setFillColor(Color::rgba(0.85, 0.9, 0.85));
            l::disc(ctx, {x2 - 6, y0 + 2, 12, 12});
            ctx.beginPath();
            ctx.addEllipse({x2 - 7, y0 + 1, 14, 14});
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(x2 - 5, ym);
            ctx.lineTo(x2 - 1, y0 + 11);
            ctx.lineTo(x2 + 4, y0 + 5);
            ctx.stroke();
            ctx.setFillColor(l::kDone);
        } else {
            if (x2 - x1 > 9) {
                ctx.setLineWidth(2);
                l::line(ctx, x1 + 5, ym, x2 - 5, ym);
            }
            l::disc(ctx, {x1 - 5, y0 + 3, 10, 10});
            l::disc(ctx, {x2 - 5, y0 + 3, 10, 10});
        }
        mark = l::kDone;
        l::spanLabels(ctx, it.start, it.end, x1, x2, w, y0, l::kDone);
    } else if (it.timingID != 0 && it.start) {
        // With no end known, the arrow gets a fixed reach of 35 points from the start, whatever
        // the range.
        const double x = xForDate(*it.start), x35 = x + 35;
        mark = it.isStopped ? l::kStopped : l::kRunning;
        ctx.setStrokeColor(mark);
        ctx.setFillColor(mark);
        ctx.setLineWidth(1.5);
        l::line(ctx, x + 3, ym, x35 - 7, ym);
        ctx.beginPath();
        ctx.moveTo(x35 - 15, y0 + 5);
        ctx.lineTo(x35 - 7, ym);
        ctx.lineTo(x35 - 15, y0 + 11);
        ctx.stroke();
        l::disc(ctx, {x - 5, y0 + 3, 10, 10});
        std::optional<double> p;
        // The progress bar, 100 wide, goes right of the arrow if it fits, else left of the date
        // label, from x - 175 to x - 75. With room on neither side it is left out.
        if (w - x35 > 115) p = x35 + 5;
        else if (x > 185) p = x - 175;
        if (p && it.progress > 0) {
            ctx.beginPath();
            ctx.addRect({*p, y0 + 5, 100, 6});
            ctx.stroke();
            ctx.beginPath();
            ctx.addRect({*p, y0 + 5, static_cast<double>(it.progress) * 100, 6});
            ctx.fill();
        }
        std::optional<double> q;
        // The start date prefers the left side. Near the left edge it goes right, past the
        // progress bar if there is one: with w 400 and x 50 the bar runs from 90 to 190 and the
        // date starts at 200. Without room it is omitted.
        if (x > 80) q = x - 65;
        else if (it.progress > 0 && w - x35 > 185) q = x35 + 115;
        else if (it.progress <= 0 && w - x35 > 70) q = x35 + 5;
        if (q) l::dateLabel(ctx, it.start, {*q, y0 - 1, 55, 15}, Color::black(), platform::gfx::TextAlignment::Left, *q < x);
    }

    // Icon: the open diagram's blue, else the colour of the last mark.
    const Color iconColor = it.isOpenDiagramm ? l::kOpen : mark;
    ctx.setStrokeColor(iconColor);
    ctx.setFillColor(iconColor);
    // Later choices override earlier ones: the section, then 3001 for a collapsed diagram row or 1
    // for an open one, and last the type itself for proxies and time buffers, even when they open
    // a diagram.
    int64_t code = kivObject::kivTypeSection(it.kivType);
    if (it.opensDiagramm()) code = (it.flags & kivListItem::kCollapsed) ? 3001 : 1;
    if (it.kivType == ObjectTypeProxy || it.kivType == ObjectTypeTimeBuffer) code = it.kivType;
    kivIconView::drawIcon(code, ctx, {indent() + 5, 3, 18, 18});

    // y0 already includes the 20 points reserved for this line, which therefore starts at 25, or
    // at 40 under a description.
    if (it.workResourcesCount > 0) drawAssignments(ctx, y0 - 20);
}

void kivListItemLayer::drawAssignments(platform::gfx::Context& ctx, double y) const {
    // x is the running pen position: each part drawn moves it on by its own width, so a part that
    // is skipped leaves no gap.
    double x = indent() + 22;
    const Font nameFont = Font::systemFont(13), tagFont = Font::systemFont(10);
    for (int64_t i = 0; i < item_->workResourcesCount; ++i) {
        const auto& e = item_->workResources[static_cast<size_t>(i)];
        // Loaded rows carry no resource pointer, so theirs is looked up by identifier; an
        // assignment whose resource cannot be found is passed over.
        auto res = e.resource.lock();
        if (!res) res = kivWorkResource::workResourceByID(static_cast<uint64_t>(e.workResource));
        if (!res) continue;
        const Color c = Color::rgba(0, 0, 0, e.originType == kivAssignment::kOwn ? 0.7 : 0.4);
        ctx.setStrokeColor(c);
        ctx.setFillColor(c);
        res->drawSignInRect({x, y, 17, 17}, ctx);
        std::string label = res->shortName().value_or("");
        if (label.empty()) label = res->name().value_or("");
        if (label.empty()) label = "?";
        const auto size = platform::gfx::measureText(label, nameFont);
        ctx.drawText(label, {x + 17, y + 2, size.width + 1, 17}, nameFont, c);
        x += 17 + size.width + 2;
        // Summing is the plain case and gets no sign. The other modes get a circle, with a plus
        // inside for exclusive and a dot for multiply.
        if (e.addType != CalendarAddSum) {
            ctx.setLineWidth(1);
            ctx.beginPath();
            ctx.addEllipse({x, y + 5, 12, 12});
            ctx.stroke();
            if (e.addType == CalendarAddExclusive) {
                kivlistitemlayer::line(ctx, x + 6, y + 8, x + 6, y + 14);
                kivlistitemlayer::line(ctx, x + 3, y + 11, x + 9, y + 11);
            } else if (e.addType == CalendarAddMultiply) {
                kivlistitemlayer::disc(ctx, {x + 4, y + 9, 4, 4});
            }
            x += 14;
        }
        std::string tag = e.originType == kivAssignment::kFromGroup    ? platform::localized("[G]")
                          : e.originType == kivAssignment::kFromParent ? platform::localized("[D]")
                                                                       : "";
        char buf[64];
        std::string text;
        // Full time is not written out: such an entry shows just its origin tag, or nothing when
        // it has none. Other units are rounded to a whole percent, so 33.4 reads 33%, followed by
        // the tag if there is one.
        if (e.units == static_cast<float>(kivAssignment::kFullTime)) text = tag;
        else if (!tag.empty()) { std::snprintf(buf, sizeof buf, "%.0f%% ", static_cast<double>(e.units)); text = buf + tag; }
        else { std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(e.units)); text = buf; }
        if (text.empty()) continue;
        const auto ts = platform::gfx::measureText(text, tagFont);
        ctx.drawText(text, {x, y + 5, ts.width + 1, 12}, tagFont, Color::rgba(0, 0, 0, 0.3));
        x += ts.width + 6;
    }
}

void kivListItemLayer::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    auto parent = parent_.lock();
    auto touch = touches.anyObject();
    if (item_ && item_->opensDiagramm() && parent && touch) {
        const auto p = touch->locationInView(this);
        // The band runs from 25 left of the indent to 53 right of it, much wider than the 18 point
        // icon, and ignores the height of the touch. At an indent of 50 it covers 25 up to, but
        // not including, 103.
        const double left = indent() - 25;
        if (p.x >= left && p.x < left + 78) {
            parent->switchItem(item_);
            // Returning here keeps the base view from handling the same touch as well.
            return;
        }
    }
    View::touchesBegan(touches, event);
}
