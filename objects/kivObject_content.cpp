// Content layout of an object: texts and attachments laid out top to bottom inside the type's
// content rect.
//
// Invariant: the layout keeps a cursor (top y, remaining height h, dropped-block count); h
// only shrinks, and every block that does not fit is counted once and shown as one v-shaped
// overflow mark along the bottom. The layout results (nameRect, descriptionRect, linkRect,
// imageRect, imageScale, previewRect) are written only by the block that lays them out.
#include <cmath>
#include <numbers>
#include <utility>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/ContentBlocks.h"
#include "objects/kivFolder.h"
#include "objects/kivRoundedRectPath.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "scheduling/analysis/kivFeverChart.h"
#include "scheduling/kivTimeBuffer.h"

using platform::Rect;
using platform::Size;
using platform::gfx::Context;
using platform::gfx::Font;

namespace {
constexpr const char* kLinkKey = "Link";
constexpr const char* kTimeKey = "Time";
constexpr const char* kDateKey = "Date";
constexpr const char* kMilestoneKey = "Milestone";
constexpr const char* kPeriodKey = "Period";

// Fonts fetched at most once per layout, and only when a block needs them.
struct LazyFonts {
    const kivObject& object;
    std::optional<Font> description, bold;
    const Font& desc() {
        if (!description) description = object.descriptionFont();
        return *description;
    }
    const Font& label() {
        if (!bold) bold = object.boldDescriptionFont();
        return *bold;
    }
};

bool hasText(const OptString& s) { return s && !s->empty(); }

bool folderHasVersions(const kivObject& o) {
    auto* folder = dynamic_cast<const kivFolder*>(&o);
    return folder && folder->isHaveVersions();
}

// The layout cursor: the room left (top y, height h) and the blocks that did not fit.
struct Cursor {
    Context& ctx;
    double x, y, w, h;
    double lh;  // the height a one-line row needs
    LazyFonts fonts;
    int dropped = 0;

    Size text(const std::string& str, const Rect& r, const Font& f,
              platform::gfx::LineBreakMode mode = platform::gfx::LineBreakMode::WordWrap) {
        return ctx.drawText(str, r, f, ctx.fillColor(), platform::gfx::TextAlignment::Left, mode);
    }
    void advance(double by) {
        y += by;
        h -= by;
    }
};

// 1. The timing area along the bottom, with its run count and cycles.
void drawTimingArea(kivObject& o, Cursor& c, const kivTiming& t, bool isTrigger) {
    const double x = c.x, w = c.w;
    const double ty = c.y + c.h - 24;
    if (!isTrigger) c.h -= 25;
    double sx = x, sw = w;
    if (t.runCount() != 0) {
        const Size ts = c.text("#" + std::to_string(t.runCount()), Rect{x + 3, ty + 7, w - 6, 20}, Font::systemFont(13));
        c.ctx.save();
        kivObject::setStrokeColor(ctBaseText, c.ctx);
        c.ctx.setLineWidth(2);
        c.ctx.strokeRect(Rect{x, ty + 5, ts.width + 6, ts.height + 4});
        c.ctx.restore();
        sx = x + ts.width + 10;
        sw = w - ts.width - 10;
    }
    o.drawTiming(c.ctx, Rect{sx, ty, sw, 24});
    if (o.isHaveCycles()) {
        o.drawCycles(c.ctx, isTrigger ? Rect{sx, ty + 7, sw, 12} : Rect{sx, ty - 12, sw, 12});
        c.h -= 14;
    }
}

// 2. The drill-down marker at the top right: an arrow down, a double one for versions.
void drawDrillDownMarker(Context& ctx, double mx, double my, bool versions) {
    ctx.save();
    ctx.setStrokeColor(ctx.fillColor());
    ctx.setLineWidth(3);
    ctx.beginPath();
    kivRoundedRectPath(ctx, mx, my, 18, 18, 3);
    ctx.stroke();
    ctx.setLineWidth(2);
    ctx.beginPath();
    if (versions) {
        ctx.moveTo(mx + 9, my + 0.5);
        ctx.lineTo(mx + 9, my + 8.5);
        ctx.moveTo(mx + 4.5, my + 9);
        ctx.lineTo(mx + 9, my + 14.4);
        ctx.lineTo(mx + 13.5, my + 9);
        ctx.moveTo(mx + 4.5, my + 3.6);
        ctx.lineTo(mx + 9, my + 9);
        ctx.lineTo(mx + 13.5, my + 3.6);
    } else {
        ctx.moveTo(mx + 9, my + 0.5);
        ctx.lineTo(mx + 9, my + 11.5);
        ctx.moveTo(mx + 4.5, my + 6);
        ctx.lineTo(mx + 9, my + 12);
        ctx.lineTo(mx + 13.5, my + 6);
    }
    ctx.stroke();
    ctx.restore();
}

// 3. The name; the rectangle it took, if any. A name cut by the room left (a running object's
// timing strip takes some) ends in an ellipsis, so it is not taken for a shorter name.
std::optional<Rect> layOutName(Cursor& c, const OptString& name, const Font& font, double width, bool drill) {
    double nh = 0;
    if (hasText(name)) nh = c.text(*name, Rect{c.x, c.y, width, c.h}, font, platform::gfx::LineBreakMode::TruncateTail).height;
    if (drill) nh = std::max(nh, 19.0);
    if (nh == 0) return std::nullopt;
    const Rect r{c.x, c.y, width, nh};
    c.advance(nh + 3);
    return r;
}

// 4. The link tag at the bottom of the remaining area (only h shrinks); its rectangle.
std::optional<Rect> layOutLinkTag(Cursor& c, const OptString& ref, const OptString& title) {
    if (!hasText(ref) && !hasText(title)) return std::nullopt;
    if (c.h < 20) {
        ++c.dropped;
        return std::nullopt;
    }
    const double x = c.x, w = c.w, h = c.h;
    Context& ctx = c.ctx;
    const std::string label = platform::localized(kLinkKey);
    const std::string value = hasText(title) ? *title : *ref;
    const Size ls = platform::gfx::measureText(label, c.fonts.label(), Size{w - 14, h - 6});
    const Size vs = platform::gfx::measureText(value, c.fonts.desc(), Size{w - ls.width - 3 - 14, h - 6});
    const double bh = std::max(static_cast<float>(ls.height), static_cast<float>(vs.height));
    const double by = c.y + h - bh - 6;
    const Size drawn = c.text(label, Rect{x + 3, by + 3, w - 15, bh}, c.fonts.label());
    c.text(value, Rect{x + 3 + drawn.width + 3, by + 3, w - 15 - drawn.width - 3, bh}, c.fonts.desc());
    ctx.save();
    kivObject::setStrokeColor(ctBaseText, ctx);
    ctx.setLineWidth(1.5);
    ctx.beginPath();
    ctx.moveTo(x + 15, by);
    ctx.lineTo(x + w - 10, by);
    ctx.lineTo(x + w, by + (bh + 6) / 2);
    ctx.lineTo(x + w - 10, by + bh + 6);
    ctx.addArc(x + 4, by + bh + 2, 4, std::numbers::pi / 2, std::numbers::pi, 0);
    ctx.addArc(x + 4, by + 4, 4, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    ctx.lineTo(x + 15, by);
    ctx.stroke();
    ctx.restore();
    c.h -= bh + 6;
    return Rect{x, by, w, bh + 6};
}

// 5. The description; a description longer than the room ends its last line in an ellipsis.
std::optional<Rect> layOutDescription(Cursor& c, const OptString& desc) {
    if (!hasText(desc)) return std::nullopt;
    if (c.h < 20) {
        ++c.dropped;
        return std::nullopt;
    }
    const double dh = c.ctx.drawText(*desc, Rect{c.x, c.y, c.w, c.h}, c.fonts.desc(), c.ctx.fillColor(),
                                     platform::gfx::TextAlignment::Left, platform::gfx::LineBreakMode::TruncateTail)
                          .height;
    const Rect r{c.x, c.y, c.w, dh};
    c.advance(dh + 2);
    return r;
}

// 6. The time row.
void layOutTimeRow(kivObject& o, Cursor& c) {
    if (c.h < c.lh + 3) {
        ++c.dropped;
        return;
    }
    const double y1 = c.y + 3, h1 = c.h - 3;
    const double lw = c.text(platform::localized(kTimeKey), Rect{c.x, y1, c.w, h1}, c.fonts.label()).width;
    const double vh = c.text(o.objectTimeStringExt(), Rect{c.x + lw + 3, y1, c.w - lw - 3, h1}, c.fonts.desc()).height;
    c.y = y1 + vh + 3;
    c.h = h1 - vh - 3;
}

// The colour of a milestone's diamond: late against the real end, or the plan's.
int32_t milestoneColor(kivObject& o, double date) {
    const auto& real = o.realTiming();
    const auto& plan = o.planTiming();
    if (real && real->end()) return date > *real->end() ? ctBufferAlert : ctBaseText;
    if (plan && plan->end()) return date > *plan->end() ? ctBufferWarning : ctBaseText;
    return ctBaseText;
}

// 7. The date row (a milestone's with its diamond). Rows other than a trigger's take the
// trigger's fit rule too, so a row that does not fit is marked rather than drawn over the
// bottom edge.
void layOutDateRow(kivObject& o, Cursor& c, double date, bool hasTiming) {
    if (c.h < c.lh) {
        ++c.dropped;
        return;
    }
    const double x = c.x, y = c.y, w = c.w, h = c.h;
    const bool milestone = kivObject::kivTypeSection(o.kivType()) == ObjectSectionResource;
    const double lw =
        c.text(platform::localized(milestone ? kMilestoneKey : kDateKey), Rect{x, y, w, h}, c.fonts.label()).width;
    const double vx = x + lw + 3;
    double vw = w - lw - 3;
    if (milestone) {
        vw -= hasTiming ? 22 : 17;
        const double dx = vx + vw + 5, dy = y + 2;
        kivObject::setFillColor(milestoneColor(o, date), c.ctx);
        fillPolygon(c.ctx, {{dx + 6, dy}, {dx + 12, dy + 6}, {dx + 6, dy + 12}, {dx, dy + 6}});
        kivObject::setFillColor(ctBaseText, c.ctx);
    }
    const double dh = c.text(kivObject::dateString(date, false).value_or(""), Rect{vx, y, vw, h}, c.fonts.desc()).height;
    c.advance(dh + 2);
}

// 8. The period row.
void layOutPeriodRow(kivObject& o, Cursor& c) {
    if (c.h < c.lh) {
        ++c.dropped;
        return;
    }
    const double lw = c.text(platform::localized(kPeriodKey), Rect{c.x, c.y, c.w, c.h}, c.fonts.label()).width;
    const double ph = c.text(o.objectPeriodString(), Rect{c.x + lw + 3, c.y, c.w - lw - 3, c.h}, c.fonts.desc()).height;
    c.advance(ph + 2);
}

// 9. The late start row.
void layOutLateStart(kivObject& o, Cursor& c) {
    if (c.h < c.lh) {
        ++c.dropped;
        return;
    }
    const double x = c.x, y = c.y;
    c.ctx.fillRect(Rect{x + 2, y + 4, 2, 10});
    fillPolygon(c.ctx, {{x + 6, y + 4}, {x + 11, y + 9}, {x + 6, y + 14}, {x + 6, y}});
    const double th = c.text(o.objectLateStartTimeString(), Rect{x + 16, y, c.w - 1, c.h}, c.fonts.desc()).height;
    c.advance(th + 2);
}

// 13. The image, scaled down to fit; where it went and its scale (none: an empty rect, 0).
std::pair<Rect, double> layOutImage(Cursor& c, const std::shared_ptr<platform::Image>& image) {
    if (!image || c.h < 35) {
        if (image) ++c.dropped;
        return {Rect{}, 0};
    }
    const double iw = image->size().width, ih = image->size().height;
    const double scale = std::min({c.w / iw, (c.h - 10) / ih, 1.0});
    const Rect r{c.x + (c.w - iw * scale) / 2, c.y + 5, iw * scale, ih * scale};
    c.ctx.drawImage(*image, r);
    c.advance(ih * scale + 10);
    return {r, scale};
}

// 14. A comment's fever chart (of the buffers linked into it) takes the rest of the area.
void layOutFeverChart(kivObject& o, Cursor& c) {
    auto holder = o.diagramm();
    if (!holder) return;
    std::optional<kivFeverChart> chart;
    for (const auto& link : holder->kivLinks()) {
        if (link->to().get() != &o || !link->from() || link->from()->kivType() != ObjectTypeTimeBuffer) continue;
        auto buffer = std::dynamic_pointer_cast<kivTimeBuffer>(link->from());
        if (!buffer) continue;
        if (!chart) chart.emplace();
        chart->addBuffer(buffer, static_cast<int64_t>(link->port()));
    }
    if (chart) {
        chart->setOnCanva(true);
        chart->draw(c.ctx, Rect{c.x, c.y + 5, c.w, c.h - 8});
    }
    c.y += c.h - 3;
    c.h = 3;
}

// 15. The drill-down's preview; where it went (an empty rect when it did not fit).
Rect layOutPreview(kivObject& o, Cursor& c) {
    auto d = o.drillDown();
    if (c.h < 45 || !d) {
        ++c.dropped;
        return Rect{};
    }
    const Rect r = d->drawPreview(c.ctx, Rect{c.x, c.y + 7, c.w, c.h - 14});
    c.advance(r.height + 10);
    return r;
}

// 16. One v-shaped overflow mark per dropped block along the bottom, from the right.
void drawOverflowMarks(const Cursor& c) {
    if (c.dropped <= 0 || c.w <= 8) return;
    Context& ctx = c.ctx;
    const double by = c.y + c.h;
    ctx.setLineWidth(0.5);
    ctx.beginPath();
    double cx = c.x + c.w - 8;
    for (int i = 0; i < c.dropped; ++i) {
        ctx.moveTo(cx, by - 1);
        ctx.lineTo(cx + 2, by + 1);
        ctx.lineTo(cx + 4, by - 1);
        if (cx <= c.x + 8) break;
        cx -= 8;
    }
    ctx.stroke();
}

}  // namespace

void kivObject::drawContent(Context& ctx, const Rect& content) {
    ctx.save();
    setFillColor(ctBaseText, ctx);
    const float s = static_cast<float>(std::max(descriptionFontSize_, descriptionLabelFontSize_));
    const double lh = s == 0 ? std::ceil(13.91f) : std::ceil(1.07f * s);
    Cursor c{ctx, content.x, content.y, content.width, content.height, lh, LazyFonts{*this, {}, {}}};
    const Font nFont = nameFont();
    const bool isTrigger = kivType_ == ObjectTypeTrigger;
    auto t = timing();

    if (isShowTiming() && t) drawTimingArea(*this, c, *t, isTrigger);
    const bool drill = haveDrillDown();
    double nameWidth = c.w;
    if (drill) {
        drawDrillDownMarker(ctx, c.x + c.w - 20, c.y + 3, kivType_ == ObjectTypeFolder && folderHasVersions(*this));
        nameWidth = c.w - 24;
    }
    if (auto r = layOutName(c, name_, nFont, nameWidth, drill)) setRareField(&RareFields::nameRect, *r);
    if (auto r = layOutLinkTag(c, linkRef(), linkTitle())) setLinkRectValue(*r);
    if (auto r = layOutDescription(c, description())) setRareField(&RareFields::descriptionRect, *r);
    if (isHaveExpectedTime()) layOutTimeRow(*this, c);
    if (objectDate() && (!isTrigger || altCount_ == TriggerTypeDate)) layOutDateRow(*this, c, *objectDate(), t != nullptr);
    if (objectPeriodType_ != TimeUnitNone && (!isTrigger || altCount_ == TriggerTypeDelay)) layOutPeriodRow(*this, c);
    if (lateStartTime_ != 0) layOutLateStart(*this, c);
    // 10. Assigned work resources; 12. the own location allocation.
    const bool assigned = drawAssignments(ctx, c.x, c.y, c.w, c.h, lh, c.dropped);
    drawAllocationRows(*this, ctx, c.x, c.y, c.w, c.h, lh, c.dropped, assigned);
    const auto [placedImage, placedScale] = layOutImage(c, image_);
    setImageRectValue(placedImage);
    setImageScale(placedScale);
    if (kivType_ == ObjectTypeComment && c.h >= 100) layOutFeverChart(*this, c);
    if (isPreview_ && drill) setRareField(&RareFields::previewRect, layOutPreview(*this, c));
    drawOverflowMarks(c);
    ctx.restore();
}

Rect kivObject::nameRect() {
    const Rect r = contentRect();
    if (r.height == 0) return Rect{};
    const bool drill = haveDrillDown();
    const double height = timing() && kivType_ != ObjectTypeTrigger ? r.height - 25 : r.height;
    const double width = drill ? r.width - 24 : r.width;
    if (hasText(name_)) {
        double nh = platform::gfx::measureText(*name_, nameFont(), Size{width, height}).height;
        if (drill) nh = std::max(nh, 19.0);
        return Rect{r.x, r.y, width, nh};
    }
    if (hasText(description())) return Rect{};
    return Rect{r.x, r.y + 3, width, 19};
}

Rect kivObject::descriptionRect() {
    const OptString desc = description();
    if (hasText(desc) && storedDescriptionRect().height != 0) return storedDescriptionRect();
    const Rect r = contentRect();
    if (r.height == 0) return Rect{};
    const bool drill = haveDrillDown();
    double height = timing() && kivType_ != ObjectTypeTrigger ? r.height - 25 : r.height;
    double top = r.y;
    if (hasText(name_)) {
        double shift = storedNameRect().height;
        if (shift == 0) {
            const double width = drill ? r.width - 24 : r.width;
            shift = platform::gfx::measureText(*name_, nameFont(), Size{width, height}).height;
            if (drill) shift = std::max(shift, hasText(desc) ? 19.0 : 22.0);
        }
        top += shift + 3;
        height -= shift + 3;
    } else if (hasText(desc)) {
        if (drill) {
            top += 23;
            height -= 23;
        }
    } else {
        top += 26;
        height -= 30;
    }
    if ((hasText(linkRef()) || hasText(linkTitle())) && height >= 20) height -= linkRect().height;
    if (hasText(desc) && height >= 20)
        height = platform::gfx::measureText(*desc, descriptionFont(), Size{r.width, height}).height;
    else
        height = std::min(height, 25.0);
    return Rect{r.x, top, r.width, std::max(height, 0.0)};
}
