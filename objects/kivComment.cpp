/*
 * Draws the comment note at full size and as a preview, and decides when it is hidden. Both
 * drawing paths ask commentStyle() for the style, build their shape with octagon() and lay the
 * object's own colour over the standard fill. The corner cut gR_ ties outline and text together,
 * since draw() cuts by it and contentRectFor() insets by a share of it. Visibility is not stored
 * here but follows from the objects at the other end of the links.
 */
#include "objects/kivComment.h"

#include <cmath>

#include "core/ObjectTypes.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Path;

namespace {
// Indexed by style number, so the order must follow CommentStyle.
constexpr const char* kStyleKeys[] = {"General comment", "Thin border comment", "No border comment",
                                      "Border only comment", "Transparent comment"};
}  // namespace

void kivComment::registerType() {
    objecttypes::addClass<kivComment>("kivComment", {
        {ObjectTypeComment, "Comment", LinkClassDescription, false},
    });
}

// The base class runs first, so that the type, corner cut and inset set here are the ones that
// remain.
void kivComment::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeComment;
    gR_ = 10;
    gH_ = 0;
}

// The argument is ignored, so no caller can turn a comment into another type.
void kivComment::setKivType(int32_t) { kivType_ = ObjectTypeComment; }

void kivComment::completeTransform() { removeAllTimings(kivTiming::kBothModes); }

// A number outside 0 to 4 gets the general name: style 7 reads entry 0.
std::string kivComment::commentStyleString(uint64_t style) {
    return platform::localized(kStyleKeys[style >= 1 && style <= 4 ? style : 0]);
}

// A nonzero altCount_ wins and the legacy flag is then not looked at. The getter can write:
// converting clears the flag, so a later setCommentStyle(0) stays general instead of turning into
// thin border again.
uint64_t kivComment::commentStyle() {
    if (altCount_ != 0) return altCount_;
    if (isStartDateFixed_) {
        // A stored legacy flag: becomes the thin-border style without a save mark.
        isStartDateFixed_ = false;
        altCount_ = CommentStyleThinBorder;
        return altCount_;
    }
    return CommentStyleGeneral;
}

// The number is stored unchecked; draw() treats anything above 4 like the general style.
void kivComment::setCommentStyle(uint64_t style) {
    altCount_ = style;
    objectChanged();
}

// Reaches the drawn style through commentStyle(), and just while altCount_ is 0; a style already
// chosen stays.
void kivComment::setIsThinLines(bool v) {
    isStartDateFixed_ = v;
    markUnsaved();
}

// Starts and ends 4 points past the top left cut, so the path's open ends meet on a straight edge
// and every corner is a proper join. For a 100 by 60 rect at 0,0 with g 10 it runs from (14,0)
// over (90,0), (100,10) and so on round to (10,0) and (14,0).
Path kivComment::octagon(const Rect& r, double g) {
    const double x = r.x, y = r.y, R = x + r.width, B = y + r.height;
    Path p;
    p.moveTo(x + g + 4, y);
    for (auto q : {platform::Point{R - g, y}, {R, y + g}, {R, B - g}, {R - g, B}, {x + g, B}, {x, B - g}, {x, y + g},
                   {x + g, y}, {x + g + 4, y}})
        p.lineTo(q.x, q.y);
    return p;
}

void kivComment::draw(Context& ctx, const Rect& r) {
    const uint64_t style = commentStyle();
    const double R = r.x + r.width, B = r.y + r.height;
    const Path outline = octagon(r, gR_);
    ctx.save();
    // Border-only and transparent notes get no standard fill. The inner save keeps the shadow from
    // reaching the border and texts drawn later.
    if (style <= CommentStyleNoBorder || style > CommentStyleTransparent) {
        ctx.save();
        setFillColor(ctCommentFill, ctx);
        setShadowToObject(ctx, ctComment);
        fillPath(ctx, outline);
        ctx.restore();
    }
    // The own colour is painted in every style, over the standard fill where there is one; alpha 0
    // means there is none.
    if (colorAlpha_ != 0) {
        // Not in a saved state: texts drawn later in "the current fill colour" take it.
        ctx.setFillColor({colorRed_, colorGreen_, colorBlue_, colorAlpha_});
        fillPath(ctx, outline);
    }
    if (style == CommentStyleGeneral || style == CommentStyleThinBorder || style == CommentStyleBorderOnly ||
        style > CommentStyleTransparent) {
        setStrokeColor(ctComment, ctx);
        ctx.setLineWidth(style == CommentStyleGeneral || style > CommentStyleTransparent ? 4 : 2);
        strokePath(ctx, outline);
    }
    // With neither fill nor border, a transparent note shows just short marks where links touch
    // it, gathered into one path and stroked once.
    if (style == CommentStyleTransparent && colorAlpha_ == 0) {
        setStrokeColor(ctComment, ctx);
        ctx.setLineWidth(2);
        ctx.beginPath();
        if (auto d = diagramm()) {
            for (const auto& link : d->kivLinks()) {
                if (!link || link->count() < 1) continue;
                platform::Point p;
                if (link->to().get() == this) p = link->points()[link->count() - 1].point;
                else if (link->from().get() == this) p = link->points()[0].point;
                else continue;
                if (p.x == -1 || p.y == -1) continue;
                // The comparison is exact, so a link end gets a 20-point mark only if it lies
                // right on an edge. The sides are tested first, which gives a corner point a
                // vertical mark.
                if (p.x == r.x || p.x == R) {
                    ctx.moveTo(p.x, p.y - 10);
                    ctx.lineTo(p.x, p.y + 10);
                } else if (p.y == r.y || p.y == B) {
                    ctx.moveTo(p.x - 10, p.y);
                    ctx.lineTo(p.x + 10, p.y);
                }
            }
        }
        // Marks the top edge over the width of the order number, starting where the corner cut
        // ends.
        if (isListOrders() && listOrder_ != 0) {
            const double tw = platform::gfx::measureText(std::to_string(listOrder_), defaultDescriptionFont()).width;
            ctx.moveTo(r.x + gR_, r.y);
            ctx.lineTo(r.x + gR_ + tw, r.y);
        }
        ctx.stroke();
    }
    drawCompleteBonus(ctx, r);
    drawContent(ctx, contentRectFor(r));
    ctx.restore();
}

void kivComment::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& s) {
    const uint64_t style = commentStyle();
    if (style == CommentStyleTransparent) return;
    const Rect r{std::round(at.x + (rect_.x - s.x) * k), std::round(at.y + (rect_.y - s.y) * k),
                 std::round(rect_.width * k), std::round(rect_.height * k)};
    // The cut is enlarged so that it stays visible, then limited so that opposite cuts cannot
    // meet. At k 0.1 and gR_ 10 it is 1.7, rounded to 2 and raised to 3; in a box 6 wide the limit
    // brings it back to 2. The limits must come after the minimum.
    double c = std::round(gR_ * k * 1.7);
    if (c > 0 && c < 3) c = 3;
    if (c > r.width / 3) c = std::round(r.width / 3);
    if (c > r.height / 3) c = std::round(r.height / 3);
    const Path outline = octagon(r, c);
    ctx.save();
    if (style != CommentStyleBorderOnly) {
        setFillColor(ctCommentFill, ctx);
        fillPath(ctx, outline);
    }
    if (colorAlpha_ != 0) {
        // Not in a saved state: texts drawn later in "the current fill colour" take it.
        ctx.setFillColor({colorRed_, colorGreen_, colorBlue_, colorAlpha_});
        fillPath(ctx, outline);
    }
    if (style != CommentStyleNoBorder) {
        setStrokeColor(ctComment, ctx);
        ctx.setLineWidth(1);
        strokePath(ctx, outline);
    }
    ctx.restore();
}

// With gR_ 10 the inset c is 8, so a 100 by 60 rect at 0,0 gives x 8, y 5.6, width 84 and height
// 44.
Rect kivComment::contentRectFor(const Rect& r) {
    const float c = 0.8f * gR_;
    return Rect{r.x + c, r.y + 0.7 * static_cast<double>(c), r.width - 2 * c - gH_, r.height - 2 * c - gH_};
}

// Hidden when it is linked to at least one object that is not a comment and all of those are
// hidden; an unlinked note stays visible. Skipping other comments also keeps two linked notes from
// asking each other without end.
bool kivComment::isHidden() {
    auto d = diagramm();
    if (!d) return false;
    bool found = false;
    for (const auto& link : d->kivLinks()) {
        if (!link) continue;
        std::shared_ptr<kivObject> other;
        if (link->from().get() == this) other = link->to();
        else if (link->to().get() == this) other = link->from();
        if (!other || other->kivType() == ObjectTypeComment) continue;
        if (!other->isHidden()) return false;
        found = true;
    }
    return found;
}

void kivComment::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) kivObject::drawIcon(ctx, r);
    else kivIconView::drawIcon(iconSupport, ctx, r);
}
