// Content layout of an object: texts and attachments laid out top to bottom inside the type's
// content rect.
//
// Invariant: the layout keeps a cursor (top y, remaining height h, dropped-block count); h
// only shrinks, and every block that does not fit is counted once and shown as one v-shaped
// overflow mark along the bottom. The layout results (nameRect, descriptionRect, linkRect,
// imageRect, imageScale, previewRect) are written only by the block that lays them out.
#include <numbers>
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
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

}  // namespace

void kivObject::drawContent(Context& ctx, const Rect& content) {
    ctx.save();
    setFillColor(ctBaseText, ctx);
    double x = content.x, y = content.y, w = content.width, h = content.height;
    int dropped = 0;
    LazyFonts fonts{*this, {}, {}};
    const Font nFont = nameFont();
    const float s = static_cast<float>(std::max(descriptionFontSize_, descriptionLabelFontSize_));
    const double lh = s == 0 ? std::ceil(13.91f) : std::ceil(1.07f * s);
    const bool isTrigger = kivType_ == ObjectTypeTrigger;
    auto t = timing();
    auto text = [&](const std::string& str, const Rect& r, const Font& f) {
        return ctx.drawText(str, r, f, ctx.fillColor());
    };

    // 1. Timing area along the bottom.
    if (isShowTiming() && t) {
        const double ty = y + h - 24;
        if (!isTrigger) h -= 25;
        double sx = x, sw = w;
        if (t->runCount() != 0) {
            const Size ts = text("#" + std::to_string(t->runCount()), Rect{x + 3, ty + 7, w - 6, 20},
                                 Font::systemFont(13));
            ctx.save();
            setStrokeColor(ctBaseText, ctx);
            ctx.setLineWidth(2);
            ctx.strokeRect(Rect{x, ty + 5, ts.width + 6, ts.height + 4});
            ctx.restore();
            sx = x + ts.width + 10;
            sw = w - ts.width - 10;
        }
        drawTiming(ctx, Rect{sx, ty, sw, 24});
        if (isHaveCycles()) {
            drawCycles(ctx, isTrigger ? Rect{sx, ty + 7, sw, 12} : Rect{sx, ty - 12, sw, 12});
            h -= 14;
        }
    }

    // 2. Drill-down marker at the top right.
    const bool drill = haveDrillDown();
    double nameWidth = w;
    if (drill) {
        const double mx = x + w - 20, my = y + 3;
        ctx.save();
        ctx.setStrokeColor(ctx.fillColor());
        ctx.setLineWidth(3);
        ctx.beginPath();
        kivRoundedRectPath(ctx, mx, my, 18, 18, 3);
        ctx.stroke();
        ctx.setLineWidth(2);
        ctx.beginPath();
        if (kivType_ == ObjectTypeFolder && folderHasVersions(*this)) {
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
        nameWidth = w - 24;
    }

    // 3. Name.
    double nh = 0;
    if (hasText(name_)) nh = text(*name_, Rect{x, y, nameWidth, h}, nFont).height;
    if (drill) nh = std::max(nh, 19.0);
    if (nh != 0) {
        nameRect_ = Rect{x, y, nameWidth, nh};
        y += nh + 3;
        h -= nh + 3;
    }

    // 4. Link tag at the bottom of the remaining area (only h shrinks).
    const bool hasLink = hasText(linkRef_) || hasText(linkTitle_);
    if (hasLink && h >= 20) {
        const std::string label = platform::localized(kLinkKey);
        const std::string value = hasText(linkTitle_) ? *linkTitle_ : *linkRef_;
        const Size ls = platform::gfx::measureText(label, fonts.label(), Size{w - 14, h - 6});
        const Size vs = platform::gfx::measureText(value, fonts.desc(), Size{w - ls.width - 3 - 14, h - 6});
        const double bh = std::max(static_cast<float>(ls.height), static_cast<float>(vs.height));
        const double by = y + h - bh - 6;
        const Size drawn = text(label, Rect{x + 3, by + 3, w - 15, bh}, fonts.label());
        text(value, Rect{x + 3 + drawn.width + 3, by + 3, w - 15 - drawn.width - 3, bh}, fonts.desc());
        ctx.save();
        setStrokeColor(ctBaseText, ctx);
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
        linkRect_ = Rect{x, by, w, bh + 6};
        h -= bh + 6;
    } else if (hasLink) {
        ++dropped;
    }

    // 5. Description.
    const OptString desc = description();
    if (hasText(desc)) {
        if (h >= 20) {
            // A description longer than the room ends its last line in an ellipsis.
            const double dh = ctx.drawText(*desc, Rect{x, y, w, h}, fonts.desc(), ctx.fillColor(),
                                           platform::gfx::TextAlignment::Left, platform::gfx::LineBreakMode::TruncateTail)
                                  .height;
            descriptionRect_ = Rect{x, y, w, dh};
            y += dh + 2;
            h -= dh + 2;
        } else {
            ++dropped;
        }
    }

    // 6. Time row.
    if (isHaveExpectedTime()) {
        if (h >= lh + 3) {
            const double y1 = y + 3, h1 = h - 3;
            const double lw = text(platform::localized(kTimeKey), Rect{x, y1, w, h1}, fonts.label()).width;
            const double vh = text(objectTimeStringExt(), Rect{x + lw + 3, y1, w - lw - 3, h1}, fonts.desc()).height;
            y = y1 + vh + 3;
            h = h1 - vh - 3;
        } else {
            ++dropped;
        }
    }

    // 7. Date row. Rows other than a trigger's take the trigger's fit rule too, so a row that
    // does not fit is marked rather than drawn over the bottom edge.
    if (objectDate_ && (!isTrigger || altCount_ == 2)) {
        if (h >= lh) {
            const bool milestone = kivTypeSection(kivType_) == ObjectSectionResource;
            const double lw =
                text(platform::localized(milestone ? kMilestoneKey : kDateKey), Rect{x, y, w, h}, fonts.label()).width;
            const double vx = x + lw + 3;
            double vw = w - lw - 3;
            if (milestone) {
                vw -= t ? 22 : 17;
                int32_t id = ctBaseText;
                const auto& real = realTiming_;
                const auto& plan = planTiming_;
                if (real && real->end()) id = *objectDate_ > *real->end() ? ctBufferAlert : ctBaseText;
                else if (plan && plan->end()) id = *objectDate_ > *plan->end() ? ctBufferWarning : ctBaseText;
                const double dx = vx + vw + 5, dy = y + 2;
                setFillColor(id, ctx);
                fillPolygon(ctx, {{dx + 6, dy}, {dx + 12, dy + 6}, {dx + 6, dy + 12}, {dx, dy + 6}});
                setFillColor(ctBaseText, ctx);
            }
            const double dh = text(dateString(objectDate_, false).value_or(""), Rect{vx, y, vw, h}, fonts.desc()).height;
            y += dh + 2;
            h -= dh + 2;
        } else {
            ++dropped;
        }
    }

    // 8. Period row.
    if (objectPeriodType_ != 0 && (!isTrigger || altCount_ == 3)) {
        if (h >= lh) {
            const double lw = text(platform::localized(kPeriodKey), Rect{x, y, w, h}, fonts.label()).width;
            const double ph = text(objectPeriodString(), Rect{x + lw + 3, y, w - lw - 3, h}, fonts.desc()).height;
            y += ph + 2;
            h -= ph + 2;
        } else {
            ++dropped;
        }
    }

    // 9. Late start.
    if (lateStartTime_ != 0) {
        if (h >= lh) {
            ctx.fillRect(Rect{x + 2, y + 4, 2, 10});
            fillPolygon(ctx, {{x + 6, y + 4}, {x + 11, y + 9}, {x + 6, y + 14}, {x + 6, y}});
            const double th = text(objectLateStartTimeString(), Rect{x + 16, y, w - 1, h}, fonts.desc()).height;
            y += th + 2;
            h -= th + 2;
        } else {
            ++dropped;
        }
    }

    // 10. Assigned work resources; 12. the own location allocation.
    const bool assigned = drawAssignments(ctx, x, y, w, h, lh, dropped);
    drawAllocationRows(*this, ctx, x, y, w, h, lh, dropped, assigned);

    // 13. Image.
    if (image_ && h >= 35) {
        const double iw = image_->size().width, ih = image_->size().height;
        const double scale = std::min({w / iw, (h - 10) / ih, 1.0});
        imageScale_ = scale;
        imageRect_ = Rect{x + (w - iw * scale) / 2, y + 5, iw * scale, ih * scale};
        ctx.drawImage(*image_, imageRect_);
        y += ih * scale + 10;
        h -= ih * scale + 10;
    } else {
        imageRect_ = Rect{};
        imageScale_ = 0;
        if (image_) ++dropped;
    }

    // 14. A comment's fever chart (of the buffers linked into it) takes the rest of the area.
    if (kivType_ == ObjectTypeComment && h >= 100) {
        if (auto holder = diagramm()) {
            std::optional<kivFeverChart> chart;
            for (const auto& link : holder->kivLinks()) {
                if (link->to().get() != this || !link->from() || link->from()->kivType() != ObjectTypeTimeBuffer) continue;
                auto buffer = std::dynamic_pointer_cast<kivTimeBuffer>(link->from());
                if (!buffer) continue;
                if (!chart) chart.emplace();
                chart->addBuffer(buffer, static_cast<int64_t>(link->port()));
            }
            if (chart) {
                chart->setOnCanva(true);
                chart->draw(ctx, Rect{x, y + 5, w, h - 8});
            }
            y += h - 3;
            h = 3;
        }
    }

    // 15. Drill-down preview.
    if (isPreview_ && drill) {
        auto d = drillDown();
        if (h >= 45 && d) {
            previewRect_ = d->drawPreview(ctx, Rect{x, y + 7, w, h - 14});
            y += previewRect_.height + 10;
            h -= previewRect_.height + 10;
        } else {
            previewRect_ = Rect{};
            ++dropped;
        }
    }

    // 16. Overflow marks along the bottom, from the right.
    if (dropped > 0 && w > 8) {
        const double by = y + h;
        ctx.setLineWidth(0.5);
        ctx.beginPath();
        double cx = x + w - 8;
        for (int i = 0; i < dropped; ++i) {
            ctx.moveTo(cx, by - 1);
            ctx.lineTo(cx + 2, by + 1);
            ctx.lineTo(cx + 4, by - 1);
            if (cx <= x + 8) break;
            cx -= 8;
        }
        ctx.stroke();
    }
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
    if (hasText(desc) && descriptionRect_.height != 0) return descriptionRect_;
    const Rect r = contentRect();
    if (r.height == 0) return Rect{};
    const bool drill = haveDrillDown();
    double height = timing() && kivType_ != ObjectTypeTrigger ? r.height - 25 : r.height;
    double top = r.y;
    if (hasText(name_)) {
        double shift = nameRect_.height;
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
    if ((hasText(linkRef_) || hasText(linkTitle_)) && height >= 20) height -= linkRect_.height;
    if (hasText(desc) && height >= 20)
        height = platform::gfx::measureText(*desc, descriptionFont(), Size{r.width, height}).height;
    else
        height = std::min(height, 25.0);
    return Rect{r.x, top, r.width, std::max(height, 0.0)};
}
