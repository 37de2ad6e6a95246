// Drawing contract of the base object: entry points, the outline steps the types share,
// fonts, the timing bar, the cycles row, the resource timing strip, the bonus marks, the
// base icon and the base preview. All drawing goes through platform::gfx::Context, so the
// same calls land on screen, in images and in PDF pages.
#include <numbers>
#include <cmath>
#include <cstdio>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/TimingDateText.h"
#include "objects/ObjectFont.h"
#include "objects/kivIconView.h"
#include "objects/kivStyle.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/CurrentContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Font;
using platform::gfx::LineCap;

namespace {
// Used by drawCycles as a lookup key for platform::localized when the timing has no context, so
// changing the text here also changes which translation is looked up.
constexpr const char* kMainFlowKey = "Main flow";

platform::gfx::Color colorOf(int32_t id) { return kivObject::getColor(id).color; }
}  // namespace

// ---- entry points ----

void kivObject::draw() {
    // With no current context the call returns without drawing anything, so callers need not check
    // for one first.
    if (auto* ctx = platform::gfx::currentContext()) draw(*ctx);
}

// Passing rect_ itself matters: drawCompleteBonus compares the rectangle it gets with rect_ and
// skips its marks for any other.
void kivObject::draw(Context& ctx) { draw(ctx, rect_); }

void kivObject::draw(Context&, const Rect&) {}

// The depth gH_ is taken off the right and bottom, where the derived shapes have their side faces.
// With gH_ = 20 a 200 x 100 object leaves a content area of 168 x 68. Nothing clamps the result,
// so a very small object gives a negative size.
Rect kivObject::contentRectFor(const Rect& r) {
    const double g = gH_;
    return Rect{r.x + 6, r.y + 4.2, r.width - 12 - g, r.height - 12 - g};
}

// An empty rectangle means there is no separate press area for completing the object; a type that
// has one overrides this.
Rect kivObject::timingForcedRectFor(const Rect&) { return Rect{}; }

// The label sits above the object: it starts 18 points over the top edge and is 19 high, so it
// overlaps the body by one point. An empty rectangle stands for "no list order shown".
Rect kivObject::listOrderRect(const Rect& r) {
    if (!isListOrders()) return Rect{};
    return Rect{r.x + gR_, r.y - 18, 30, 19};
}

// States without a case of their own fall back to the neutral base colour; stateFillColorID has to
// list the same states, or outline and fill would disagree.
int32_t kivObject::stateStrokeColorID(int32_t state) {
    switch (state) {
        case TimingStateRunning: return ctActive;
        case TimingStateDone: return ctDone;
        case TimingStateStopped: return ctStopped;
        case TimingStateFailed: return ctFailed;
        default: return ctBase;
    }
}

int32_t kivObject::stateFillColorID(int32_t state) {
    switch (state) {
        case TimingStateRunning: return ctActiveFill;
        case TimingStateDone: return ctDoneFill;
        case TimingStateStopped: return ctStoppedFill;
        case TimingStateFailed: return ctFailedFill;
        default: return ctObjectFill;
    }
}

namespace {
// The critical-path halo: the outline stroked wide in a saved state.
void strokeHalo(Context& ctx, const platform::gfx::Path& outline, LineCap cap, double width) {
    // The wide line, its cap and its colour must not leak into the outline drawn next, hence the
    // saved state.
    ctx.save();
    kivObject::setStrokeColor(ctCriticalPath, ctx);
    ctx.setLineCap(cap);
    ctx.setLineWidth(width);
    strokePath(ctx, outline);
    ctx.restore();
}
}  // namespace

void kivObject::drawOutline(Context& ctx, const platform::gfx::Path& outline, int32_t state, LineCap haloCap,
                            std::optional<int32_t> border) {
    // A given border replaces the state's colour for the outline and for the shadow, but the fill
    // still follows the state.
    const int32_t strokeID = border.value_or(stateStrokeColorID(state));
    // The halo goes first so that fill and outline cover its inner part. Of the 16-point stroke 8
    // points lie outside the path, and the 4-point outline hides 2 of them, which leaves a band 6
    // points wide.
    if (isTOCCriticalPath_) strokeHalo(ctx, outline, haloCap, 16);
    // Only the fill casts the shadow; the saved state brings the caller's fill colour back.
    ctx.save();
    setFillColor(stateFillColorID(state), ctx);
    setShadowToObject(ctx, strokeID);
    fillPath(ctx, outline);
    ctx.restore();
    // Alpha 0 means the object has no colour of its own. Otherwise that colour is laid over the
    // state's fill, so a translucent one lets the state show through.
    if (colorAlpha_ != 0) {
        // Not in a saved state: texts drawn later in "the current fill colour" take it.
        ctx.setFillColor({colorRed_, colorGreen_, colorBlue_, colorAlpha_});
        fillPath(ctx, outline);
    }
    // Stroke colour and width 4 stay set on return. Callers rely on the colour for their inner
    // lines, must set their own width, and need a saved state around the call.
    setStrokeColor(strokeID, ctx);
    ctx.setLineWidth(4);
    strokePath(ctx, outline);
}

void kivObject::drawPreviewOutline(Context& ctx, const platform::gfx::Path& outline, int32_t state,
                                   LineCap haloCap) {
    // Cap and stroke colour are set before the halo because strokeHalo restores both afterwards.
    // They stay in the context for the inner lines the caller strokes next.
    ctx.setLineCap(LineCap::Square);
    setStrokeColor(stateStrokeColorID(state), ctx);
    // The same layering as in drawOutline at preview size: a 3-point halo under a 1-point outline
    // leaves one point visible. The fill casts no shadow here.
    if (isTOCCriticalPath_) strokeHalo(ctx, outline, haloCap, 3);
    ctx.save();
    setFillColor(stateFillColorID(state), ctx);
    fillPath(ctx, outline);
    ctx.restore();
    if (colorAlpha_ != 0) {
        // Not in a saved state: texts drawn later in "the current fill colour" take it.
        ctx.setFillColor({colorRed_, colorGreen_, colorBlue_, colorAlpha_});
        fillPath(ctx, outline);
    }
    ctx.setLineWidth(1);
    strokePath(ctx, outline);
}

// ---- base preview ----

void kivObject::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& s) {
    // Maps diagram coordinates to the preview: subtract the shift s, scale by k, add the origin
    // at. With at.x = 10, rect_.x = 200, s.x = 100 and k = 0.1 the left edge lands on 20. Position
    // and size are rounded separately to whole units, so a tiny object can end up with width or
    // height 0.
    const Rect r{std::round(at.x + (rect_.x - s.x) * k), std::round(at.y + (rect_.y - s.y) * k),
                 std::round(rect_.width * k), std::round(rect_.height * k)};
    platform::gfx::Path outline;
    outline.addRect(r);
    const int32_t state = timingState();
    ctx.save();
    drawPreviewOutline(ctx, outline, state, LineCap::Square);
    // A failed object is crossed out corner to corner, in the stroke colour drawPreviewOutline
    // left behind.
    if (state == TimingStateFailed) {
        ctx.setLineWidth(0.5);
        ctx.beginPath();
        ctx.moveTo(r.x, r.y);
        ctx.lineTo(r.x + r.width, r.y + r.height);
        ctx.moveTo(r.x + r.width, r.y);
        ctx.lineTo(r.x, r.y + r.height);
        ctx.stroke();
    }
    ctx.restore();
}

void kivObject::drawDrillDownInPreview(Context& ctx, const Rect& r, double scale) {
    // Areas under 4 x 2 have no room for a readable mark.
    if (r.width < 4 || r.height < 2 || !haveDrillDown()) return;
    // The mark is 60 x 30 at full scale, shrunk with the preview, cut to whole units and limited
    // to r. For r of 40 x 20 and scale 0.2 it is 12 x 6 and starts 14 in from the left and 7 down.
    const double mw = std::min(r.width, std::floor(60 * scale));
    const double mh = std::min(r.height, std::floor(30 * scale));
    const double mx = r.x + (r.width - mw) / 2, my = r.y + (r.height - mh) / 2;
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveTo(mx, my);
    ctx.lineTo(mx + mw / 2, my + mh);
    ctx.lineTo(mx + mw, my);
    // A folder gets the bare V; other types also get a stem from its tip to the top of r.
    if (kivType_ != ObjectTypeFolder) {
        ctx.moveTo(mx + mw / 2, my + mh);
        ctx.lineTo(mx + mw / 2, r.y);
    }
    ctx.stroke();
}

// ---- icons ----

void kivObject::drawIcon(Context& ctx, const Rect& r) {
    // Without a drill-down nothing is drawn, so derived types call this for the drill-down case
    // and draw their own icon otherwise.
    if (!haveDrillDown()) return;
    kivIconView::drawIcon(isExpandedInGantt_ ? iconDiagram : iconDrillDown, ctx, r);
}

// ---- timing bar, cycles row, resource timing strip ----

void kivObject::drawTiming(Context& ctx, const Rect& r) {
    auto t = timing();
    if (!isShowTiming() || !t) return;
    const double x = r.x, y = r.y, w = r.width;
    ctx.save();
    setStrokeColor(ctBaseText, ctx);
    setFillColor(ctBaseText, ctx);
    // Wider bars get more ticks. At w = 162 there are 12, spaced 150 / 12 = 12.5 apart, from x + 6
    // to x + 143.5; the loop stops before n, so the right end has no tick under its knob.
    const int n = w < 150 ? 7 : (w < 230 ? 12 : 22);
    const float step = static_cast<float>(w - 12) / static_cast<float>(n);
    const double by = y + 20;
    ctx.setLineWidth(1);
    ctx.beginPath();
    for (int i = 0; i < n; ++i) {
        const double tx = x + 6 + i * static_cast<double>(step);
        ctx.moveTo(tx, by - 1.5);
        ctx.lineTo(tx, by + 1.5);
    }
    ctx.stroke();
    ctx.setLineWidth(4);
    ctx.beginPath();
    ctx.moveTo(x + 6, by);
    // Progress 0 ends the bar at x + 15, just past the left knob, and progress 1 at x + w - 10,
    // inside the right knob. At w = 225 and half progress it ends at x + 115.
    ctx.lineTo(x + 15 + (w - 25) * t->progress(), by);
    ctx.stroke();
    // The knobs come after the bar so they cover its ends. Their centres, x + 5 and x + w - 7 at
    // height y + 20, are also the centres of the press areas in kivProcess::setProgressByPoint;
    // move them together.
    ctx.fillEllipse(Rect{x, by - 5, 10, 10});
    ctx.fillEllipse(Rect{x + w - 12, by - 5, 10, 10});
    // A fixed start date shows as a diamond cut into the left knob in the object's fill colour.
    if (isStartDateFixed_) {
        setFillColor(ctObjectFill, ctx);
        fillPolygon(ctx, {{x + 5, by - 4}, {x + 9, by}, {x + 5, by + 4}, {x + 1, by}});
        setFillColor(ctBaseText, ctx);
    }
    const Font font = Font::systemFont(12);
    const auto tail = platform::gfx::LineBreakMode::TruncateTail;
    // Once there is an end date it is shown at the right end; until then the start date stands at
    // the left. The text is fitted to the same w - 30 that its rectangle has, with tail truncation
    // as the last resort.
    if (t->end()) {
        ctx.drawText(fittedTimingDate(t->end(), w - 30, font), Rect{x + 15, y + 4, w - 30, 16}, font, colorOf(ctBaseText),
                     platform::gfx::TextAlignment::Right, tail);
    } else {
        ctx.drawText(fittedTimingDate(t->start(), w - 30, font), Rect{x + 14, y + 4, w - 30, 16}, font,
                     colorOf(ctBaseText), platform::gfx::TextAlignment::Left, tail);
    }
    ctx.restore();
}

void kivObject::drawCycles(Context& ctx, const Rect& rc) {
    auto t = timing();
    if (!t) return;
    const double x = rc.x, y = rc.y, w = rc.width, h = rc.height;
    ctx.save();
    setStrokeColor(ctBaseText, ctx);
    setFillColor(ctBaseText, ctx);
    ctx.setLineWidth(1);
    // The radius follows the row height: h = 20 gives r = 9.
    const double r = h / 2 - 1;
    ctx.beginPath();
    ctx.moveTo(x + r, y + r + 3);
    // The arc runs from the top, 270 degrees, to 585 degrees, a sweep of 315 that leaves a gap at
    // the upper left. The start point just above the centre adds a hand up to the top of the ring.
    ctx.addArc(x + r, y + r + 4, r, 3 * std::numbers::pi / 2, 5 * std::numbers::pi / 4 + 2 * std::numbers::pi, 0);
    ctx.stroke();
    // A context that is present is used even if its text is empty; the localized main flow name
    // stands in when there is none.
    const std::string text = t->context() ? *t->context() : platform::localized(kMainFlowKey);
    ctx.drawText(text, Rect{x + 2 * r + 5, y + 1, w - r - 10, 16}, Font::boldSystemFont(12), colorOf(ctBaseText));
    ctx.restore();
}

void kivObject::drawResourceTiming(Context& ctx, const Rect& rc) {
    auto t = timing();
    if (!t) return;
    const double x = rc.x, y = rc.y, w = rc.width;
    ctx.save();
    setStrokeColor(ctBaseText, ctx);
    setFillColor(ctBaseText, ctx);
    // The 18-point check box sits at the right end of the strip. kivResource::timingForcedRectFor
    // places its press area around this box, so both must move together.
    const double bx = x + w - 20;
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.addRoundedRect(Rect{bx, y + 6, 18, 18}, 3);
    ctx.stroke();
    const Font font = Font::systemFont(12);
    const auto tail = platform::gfx::LineBreakMode::TruncateTail;
    // An end date means done: the date is set against the box and the box gets its tick. Otherwise
    // the box stays empty and the start date is shown at the left.
    if (t->end()) {
        ctx.drawText(fittedTimingDate(t->end(), w - 24, font), Rect{x, y + 9, w - 24, 16}, font, colorOf(ctBaseText),
                     platform::gfx::TextAlignment::Right, tail);
        ctx.setLineWidth(2);
        ctx.beginPath();
        ctx.moveTo(bx + 4, y + 15);
        ctx.lineTo(bx + 8, y + 19);
        ctx.lineTo(bx + 14, y + 10);
        ctx.stroke();
    } else {
        // The diamond of a fixed start is 8 wide and the plain arrow 4, so the text moves by 4 to
        // keep the same 2-point gap.
        const double shift = isStartDateFixed_ ? 4 : 0;
        ctx.drawText(fittedTimingDate(t->start(), w - 30, font), Rect{x + 6 + shift, y + 9, w - 30, 16}, font,
                     colorOf(ctBaseText), platform::gfx::TextAlignment::Left, tail);
        if (isStartDateFixed_)
            fillPolygon(ctx, {{x + 8, y + 16}, {x + 4, y + 20}, {x, y + 16}, {x + 4, y + 12}});
        else
            fillPolygon(ctx, {{x + 4, y + 16}, {x, y + 21}, {x, y + 11}});
    }
    ctx.restore();
}

// ---- completion bonus, proxy mark, list order ----

void kivObject::drawCompleteBonus(Context& ctx, const Rect& r) {
    // The marks belong to the object in its own place; when it is drawn into some other rectangle
    // they are left out.
    if (!(r == rect_)) return;
    // bx is a cursor that moves left as marks are added. With the right edge at 200 and gH_ = gR_
    // = 10 the bonus text starts at 155, its fixed mark at 146 and the proxy mark at 131. Without
    // a bonus the proxy mark starts at 143.
    float bx = static_cast<float>(r.x + r.width - 25 - gH_ - gR_);
    const double y = r.y;
    // A fixed bonus is shown even at 0, as "0%".
    if (completeBonus_ != 0 || isCompleteBonusFixed_) {
        // A 64-bit number takes at most 20 characters; with the percent sign and the terminator
        // that is 22, so 32 is enough.
        char text[32];
        std::snprintf(text, sizeof text, "%lli%%", static_cast<long long>(completeBonus_));
        // The text takes the context's fill colour: the caller chose it.
        ctx.drawText(text, Rect{bx, y - 16, 50, 16}, Font::systemFont(12), ctx.fillColor());
        if (isCompleteBonusFixed_) {
            bx -= 9;
            fillPolygon(ctx, {{bx, y - 12}, {bx + 6, y - 12}, {bx + 6, y - 7}, {bx + 3, y - 3}, {bx, y - 7}});
        }
        bx -= 3;
    }
    if (isHaveProxy_) {
        const double px = bx - 12, py = y - 16;
        ctx.save();
        ctx.setLineWidth(1.5);
        ctx.setLineCap(LineCap::Square);
        ctx.beginPath();
        ctx.moveTo(px, py + 12);
        // The arc covers three quarters of a circle, from the left round to the bottom. The lines
        // to (px, py + 12) square off the open quarter into the corner of a speech bubble, and the
        // strokes below put an arrow pointing down left inside it.
        ctx.addArc(px + 6, py + 6, 6, std::numbers::pi, std::numbers::pi / 2 + 2 * std::numbers::pi, 0);
        ctx.lineTo(px, py + 12);
        ctx.moveTo(px + 6, py + 9);
        ctx.lineTo(px + 3, py + 9);
        ctx.lineTo(px + 3, py + 6);
        ctx.moveTo(px + 3, py + 9);
        ctx.lineTo(px + 8, py + 4);
        ctx.stroke();
        ctx.restore();
    }
    // Order 0 counts as "not set" and is not drawn.
    if (isListOrders() && listOrder_ != 0) {
        ctx.drawText(std::to_string(listOrder_), listOrderRect(r), descriptionFont().withSize(13), ctx.fillColor());
    }
}

// ---- fonts ----

int64_t kivObject::standartNameFontSize() { return 15; }
int64_t kivObject::standartDescriptionFontSize() { return 13; }
int64_t kivObject::standartBoldDescriptionFontSize() { return 13; }

// The size comes from the style in use, if it has one, while the face stays the system font.
// defaultNameFont calls this when no style is in use, so no style size can be lost there.
Font kivObject::standartNameFont() { return Font::boldSystemFont(static_cast<double>(defaultNameFontSize())); }
Font kivObject::standartDescriptionFont() {
    return Font::systemFont(static_cast<double>(defaultDescriptionFontSize()));
}
Font kivObject::standartBoldDescriptionFont() {
    return Font::boldSystemFont(static_cast<double>(defaultBoldDescriptionFontSize()));
}

namespace {
// One rule for the three style-level fonts: the style's face at its size (or the standard
// size), else the standard font resized to the style's size, else the standard font.
Font styleFont(const OptString& face, int64_t styleSize, int64_t standardSize, const Font& standard) {
    if (face && !face->empty()) {
        const int64_t size = styleSize != 0 ? styleSize : standardSize;
        // A face that cannot be loaded is no error: the code falls through and applies the style's
        // size to the standard font.
        if (auto f = Font::named(*face, static_cast<double>(size))) return *f;
    }
    if (styleSize != 0) return standard.withSize(static_cast<double>(styleSize));
    return standard;
}

}  // namespace

// The object's own settings win over the fallback, which already carries the style. With a style
// size of 18, an own face without a size is loaded at 18, and an own size of 20 without a face
// gives the fallback font at 20. Size 0 means "not set".
Font objectFont(const OptString& face, int64_t ownSize, int64_t defaultSize, const Font& fallback) {
    if (face && !face->empty()) {
        const int64_t size = ownSize != 0 ? ownSize : defaultSize;
        if (auto f = Font::named(*face, static_cast<double>(size))) return *f;
    }
    if (ownSize != 0) return fallback.withSize(static_cast<double>(ownSize));
    return fallback;
}

// The order is style, then standard; either no style in use or a style size of 0 leads to the
// standard size.
int64_t kivObject::defaultNameFontSize() {
    auto s = kivStyle::used();
    return s && s->nameFontSize() != 0 ? s->nameFontSize() : standartNameFontSize();
}
int64_t kivObject::defaultDescriptionFontSize() {
    auto s = kivStyle::used();
    return s && s->descriptionFontSize() != 0 ? s->descriptionFontSize() : standartDescriptionFontSize();
}
int64_t kivObject::defaultBoldDescriptionFontSize() {
    auto s = kivStyle::used();
    return s && s->descriptionLabelFontSize() != 0 ? s->descriptionLabelFontSize()
                                                   : standartBoldDescriptionFontSize();
}

Font kivObject::defaultNameFont() {
    auto s = kivStyle::used();
    if (!s) return standartNameFont();
    // The plain system font at standard size goes in as the last resort, because styleFont applies
    // the style's size itself.
    return styleFont(s->nameFontFace(), s->nameFontSize(), standartNameFontSize(),
                     Font::boldSystemFont(static_cast<double>(standartNameFontSize())));
}
Font kivObject::defaultDescriptionFont() {
    auto s = kivStyle::used();
    if (!s) return standartDescriptionFont();
    return styleFont(s->descriptionFontFace(), s->descriptionFontSize(), standartDescriptionFontSize(),
                     Font::systemFont(static_cast<double>(standartDescriptionFontSize())));
}
Font kivObject::defaultBoldDescriptionFont() {
    auto s = kivStyle::used();
    if (!s) return standartBoldDescriptionFont();
    return styleFont(s->descriptionLabelFontFace(), s->descriptionLabelFontSize(),
                     standartBoldDescriptionFontSize(),
                     Font::boldSystemFont(static_cast<double>(standartBoldDescriptionFontSize())));
}

// Resolves in three steps: the object, the style in use, the standard. Both defaults are looked up
// on each call, so a changed style shows at the next drawing.
Font kivObject::nameFont() const {
    return objectFont(nameFontFace(), nameFontSize_, defaultNameFontSize(), defaultNameFont());
}
Font kivObject::descriptionFont() const {
    return objectFont(descriptionFontFace(), descriptionFontSize_, defaultDescriptionFontSize(),
                      defaultDescriptionFont());
}
Font kivObject::boldDescriptionFont() const {
    return objectFont(descriptionLabelFontFace(), descriptionLabelFontSize_, defaultBoldDescriptionFontSize(),
                      defaultBoldDescriptionFont());
}
