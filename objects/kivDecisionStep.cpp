/*
 * Lays out, draws and takes presses on a step whose lower band is split into one column per
 * option. altWidth() defines the columns, and altRect(), optionAt() and draw() build on it, so
 * links, presses and drawing agree on where an option lies. The band height is measured from the
 * option texts on first use and kept in altSectionHeight_, where 0 means not measured; a change of
 * size or option count must reset it. A link's out port follows from the column above which its
 * first point lies.
 */
#include "objects/kivDecisionStep.h"

#include <cmath>

#include "core/ObjectTypes.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"

using platform::Rect;
using platform::gfx::Context;
using platform::gfx::Path;

namespace {
constexpr const char* kYesKey = "Yes";
constexpr const char* kNoKey = "No";
// The two top corners are cut at 45 degrees by this much.
constexpr double kCut = 30;

// Only the top corners are cut; the bottom ones stay square so that the option band fills the full
// width.
Path decisionOutline(const Rect& r, double cut) {
    const double x = r.x, y = r.y, R = r.x + r.width, B = r.y + r.height;
    Path p;
    p.moveTo(x, B);
    p.lineTo(x, y + cut);
    p.lineTo(x + cut, y);
    p.lineTo(R - cut, y);
    p.lineTo(R, y + cut);
    p.lineTo(R, B);
    p.close();
    return p;
}
}  // namespace

void kivDecisionStep::registerType() {
    objecttypes::addClass<kivDecisionStep>("kivDecisionStep", {
        {ObjectTypeDecisionPoint, "Decision point", LinkClassMaterial, false},
    });
}

void kivDecisionStep::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeDecisionPoint;
    altCount_ = 2;
    gH_ = 0;
    setStringA(platform::localized(kYesKey));
    setStringB(platform::localized(kNoKey));
    altSectionHeight_ = 0;
}

// Goes back to two options but keeps texts that are already there, filling in just the missing
// ones. The count is set directly, so links are not matched again here.
void kivDecisionStep::completeTransform() {
    altCount_ = 2;
    altSectionHeight_ = 0;
    if (!rareField(&RareFields::stringA)) setStringA(platform::localized(kYesKey));
    if (!stringB()) setStringB(platform::localized(kNoKey));
}

// There are texts for four options; an unset text or a higher index gives an empty string.
std::string kivDecisionStep::altText(uint64_t i) {
    OptString s;
    switch (i) {
        case 0: s = stringA(); break;
        case 1: s = stringB(); break;
        case 2: s = stringC(); break;
        case 3: s = stringD(); break;
        default: break;
    }
    return s.value_or("");
}

// Columns in whole units of 10 points; the first u - q*n columns get one unit more, and the
// inner boundaries sit 5 points off the 10-point multiples.
double kivDecisionStep::altWidth(uint64_t i) {
    const uint64_t n = altCount_;
    if (n == 0) return 0;
    // For a width of 250 and three options, u is 25, q is 8 and extra is 1, giving 90, 80 and 80.
    // Moving 5 points from the first to the last makes 85, 80 and 85. A remainder below 10 points
    // is dropped, so at 255 the columns still add up to 250.
    const int64_t u = static_cast<int64_t>(rect_.width / 10);
    const int64_t q = u / static_cast<int64_t>(n);
    const int64_t extra = u - q * static_cast<int64_t>(n);
    float width = static_cast<float>((q + (static_cast<int64_t>(i) < extra ? 1 : 0)) * 10);
    if (i == 0) width -= 5;
    if (i == n - 1) width += 5;
    return width;
}

// Placed by the step's own rect_, at the bottom. In the 250-wide example option 1 starts 85 points
// in and is 80 wide.
Rect kivDecisionStep::altRect(uint64_t i) {
    float left = 0;
    for (uint64_t j = 0; j < i; ++j) left += static_cast<float>(altWidth(j));
    const double s = altSectionHeight();
    return Rect{rect_.x + left, rect_.y + rect_.height - s, altWidth(i), s};
}

double kivDecisionStep::altSectionHeight() {
    if (altSectionHeight_ != 0) return altSectionHeight_;
    if (altCount_ == 0) return 0;
    double best = 0;
    for (uint64_t i = 0; i < altCount_; ++i) {
        // Estimates 7 points per character, with size() counting bytes. A column of 85 holds about
        // 12.1, so a text of 30 gives 2 further rows and 2 * 15 + 25 = 55; a short one gives 25.
        // The tallest column decides.
        const double perRow = altWidth(i) / 7;
        const double chars = static_cast<double>(altText(i).size());
        const double rows = perRow > 0 ? std::trunc(chars / perRow) : 0;
        best = std::max(best, rows * 15 + 25);
    }
    // The band never takes more than half the step: 55 becomes 50 at a height of 100.
    altSectionHeight_ = std::min(best, rect_.height / 2);
    return altSectionHeight_;
}

// Both the column widths and the half-height limit depend on rect_, so the measured height is
// dropped.
void kivDecisionStep::applyRect(const platform::Rect& r) {
    rect_ = r;
    altSectionHeight_ = 0;
}

// A new count moves the column boundaries, so links leaving the step are matched again. In a step
// 300 wide, a link starting 200 points in belongs to option 1 of two, but to option 2 of three.
void kivDecisionStep::setAltCount(uint64_t v) {
    altCount_ = v;
    altSectionHeight_ = 0;
    // A row being read has no links yet; reaching for the diagram here would tie the step to
    // it before the load adds it, and the flow mode read next would then run the check on a
    // step without inputs.
    if (isLoadingInProcess()) return;
    auto d = diagramm();
    if (!d) return;
    const auto links = d->kivLinks();  // checkLink may re-check targets; walk a copy
    for (const auto& link : links)
        if (link && link->from().get() == this) checkLink(link);
}

// A boundary belongs to the column on its left, and a point left of the step counts as option 0.
// Past the last column there is no option.
std::optional<uint64_t> kivDecisionStep::optionAt(double x) {
    float right = 0;
    for (uint64_t i = 0; i < altCount_; ++i) {
        right += static_cast<float>(altWidth(i));
        if (rect_.x + right >= x) return i;
    }
    return std::nullopt;
}

void kivDecisionStep::checkLink(const std::shared_ptr<kivLink>& link) {
    if (!link || link->from().get() != this || link->count() < 1) return;
    const uint64_t option = optionAt(link->points()[0].point.x).value_or(0);
    // An unchanged port ends here, so the target is checked again only when the option really
    // moved.
    if (link->outPort() == option) return;
    link->setOutPort(option);
    if (auto d = diagramm()) d->checkObjectFull(link->to(), nullptr);
}

// Clamps first, then snaps to x values of the form 10k + 12 in diagram coordinates, not relative
// to the step: 130 becomes 132. The step must be at least 2 * gR_ + gH_ wide, because std::clamp
// needs lo <= hi.
platform::Point kivDecisionStep::outPortFor(const platform::Point& p) {
    const double lo = rect_.x + gR_ + gH_, hi = rect_.x + rect_.width - gR_;
    const double x = std::clamp(p.x, lo, hi);
    const double snapped = 10 * std::round((x - 12) / 10) + 12;  // std::round: halves away from zero
    return platform::Point{snapped, rect_.y + rect_.height};
}

Rect kivDecisionStep::contentRectFor(const Rect& r) {
    // The band is taken off only for the step's own rect, since it is measured for that size. A
    // 200 by 100 step with a band of 25 leaves 160 by 52.
    const double s = r == rect_ ? static_cast<float>(altSectionHeight()) : 0;
    return Rect{r.x + 20, r.y + 15, r.width - 40, r.height - 23 - s};
}

Rect kivDecisionStep::timingRectFor(const Rect& r) {
    const double s = altSectionHeight();
    return Rect{r.x, r.y + r.height - 27 - s, r.width, s + 27};
}

Rect kivDecisionStep::timingForcedRectFor(const Rect& r) {
    const Rect c = contentRectFor(r);
    // An 18-point box, flush with the bottom of the content and 2 points in from its right edge.
    return Rect{c.x + c.width - 20, c.y + c.height - 24 + 6, 18, 18};
}

void kivDecisionStep::drawTiming(Context& ctx, const Rect& r) { drawResourceTiming(ctx, r); }

bool kivDecisionStep::setProgressByPoint(const platform::Point&, const Rect&) { return false; }

bool kivDecisionStep::setProgressByPoint(const platform::Point& p) {
    auto t = timing();
    if (haveDrillDown() || !t) return false;
    // The box is tested before the band. It switches any progress other than 0 back to 0, and 0 to
    // 1, without touching the chosen option.
    if (timingForcedRectFor(rect_).contains(p)) {
        setProgress(t->progress() == 0 ? 1.0f : 0.0f);
        return true;
    }
    if (p.y > rect_.y + rect_.height - altSectionHeight() && altCount_ > 0) {
        auto option = optionAt(p.x);
        if (!option) return false;
        // The option is recorded first, so setProgress(1) already runs with the new port.
        t->setOutPort(static_cast<int64_t>(*option));
        setProgress(1);
        return true;
    }
    return false;
}

void kivDecisionStep::draw(Context& ctx, const Rect& r) {
    const int32_t state = timingState();
    // Drawn into any other rect, the step shows neither band nor option texts nor the failure
    // cross, as these follow the layout of rect_.
    const bool own = r == rect_;
    const double s = own ? altSectionHeight() : 0;
    const double x = r.x, y = r.y, w = r.width, R = x + w, B = y + r.height;
    ctx.save();
    setStrokeColor(stateStrokeColorID(state), ctx);
    ctx.setLineCap(platform::gfx::LineCap::Square);
    drawOutline(ctx, decisionOutline(r, kCut), state, platform::gfx::LineCap::Square);
    if (own) {
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.moveTo(x, B - s);
        ctx.lineTo(R, B - s);
        float c = 0;
        for (uint64_t i = 1; i < altCount_; ++i) {
            c += static_cast<float>(altWidth(i - 1));
            if (c >= w) continue;
            ctx.moveTo(x + c, B - s);
            ctx.lineTo(x + c, B);
        }
        if (state == TimingStateFailed) {
            // Each stroke of the cross starts at the middle of a cut corner, 15 being half of
            // kCut.
            ctx.moveTo(x + 15, y + 15);
            ctx.lineTo(R, B);
            ctx.moveTo(R - 15, y + 15);
            ctx.lineTo(x, B);
        }
        ctx.stroke();
    }
    // The bonus text takes the fill colour the caller left (or the own colour's fill).
    drawCompleteBonus(ctx, r);
    if (own) {
        const auto font = platform::gfx::Font::systemFont(12);
        auto t = timing();
        for (uint64_t i = 0; i < altCount_; ++i) {
            const Rect a = altRect(i);
            // Set again for each option, so the swapped colours of the chosen column do not carry
            // over to the next text.
            setFillColor(ctBase, ctx);
            if (t && t->progress() == 1.0f && t->outPort() == static_cast<int64_t>(i)) {
                setFillColor(stateStrokeColorID(state), ctx);
                ctx.fillRect(a);
                setFillColor(stateFillColorID(state), ctx);
            }
            ctx.drawText(altText(i), Rect{a.x + 5, a.y + 4, a.width - 10, a.height - 6}, font, ctx.fillColor());
        }
    }
    drawContent(ctx, Rect{x + 20, y + 15, w - 40, r.height - 23 - s});
    ctx.restore();
}

void kivDecisionStep::drawPreview(Context& ctx, const platform::Point& at, double k, const platform::Point& sh) {
    const Rect r{std::round(at.x + (rect_.x - sh.x) * k), std::round(at.y + (rect_.y - sh.y) * k),
                 std::round(rect_.width * k), std::round(rect_.height * k)};
    // Serves as both corner cut and band height: at k 0.1 it is 4.2, rounded to 4.
    const double c = std::round(kCut * 1.4 * k);
    const int32_t state = timingState();
    const double x = r.x, y = r.y, R = x + r.width, B = y + r.height;
    ctx.save();
    drawPreviewOutline(ctx, decisionOutline(r, c), state, platform::gfx::LineCap::Square);
    // Preview columns are equally wide, without the 10-point steps of altWidth().
    const float cw = altCount_ > 0 ? static_cast<float>(r.width) / static_cast<float>(altCount_) : 0;
    auto t = timing();
    // A port outside the present options leaves every column unfilled.
    if (t && t->progress() == 1.0f && t->outPort() >= 0 && static_cast<uint64_t>(t->outPort()) < altCount_) {
        ctx.save();
        setFillColor(stateStrokeColorID(state), ctx);
        ctx.fillRect(Rect{x + cw * t->outPort(), B - c, cw, c});
        ctx.restore();
    }
    ctx.setLineWidth(0.5);
    ctx.beginPath();
    ctx.moveTo(x, B - c);
    ctx.lineTo(R, B - c);
    for (uint64_t i = 1; i < altCount_; ++i) {
        ctx.moveTo(x + cw * i, B - c);
        ctx.lineTo(x + cw * i, B);
    }
    if (state == TimingStateFailed) {
        ctx.moveTo(x + c / 2, y + c / 2);
        ctx.lineTo(R, B);
        ctx.moveTo(R - c / 2, y + c / 2);
        ctx.lineTo(x, B);
    }
    ctx.stroke();
    ctx.restore();
}

void kivDecisionStep::drawIcon(Context& ctx, const Rect& r) {
    if (haveDrillDown()) kivObject::drawIcon(ctx, r);
    else kivIconView::drawIcon(iconLogic, ctx, r);
}
