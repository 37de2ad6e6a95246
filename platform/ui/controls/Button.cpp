/*
 * Keeps titles, colours, images and backgrounds by control state and draws those that suit the
 * current one. Setters store a value and ask for a redraw; no layout is cached, so drawRect,
 * titleRect and imageRect each run layoutContent, which measures the title and image and places
 * them by alignment and insets. The per-state getters, measuring and drawing share one lookup,
 * forState, so they agree on which value stands in when a state has none of its own.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {
namespace {

constexpr double kImageTitleGap = 0;
constexpr double kPressedAlpha = 0.2;

}  // namespace

Button::Button(ButtonType type, const Rect& frame) : Control(frame), type_(type), font_(look::buttonFont()) {
    setContentMode(ContentMode::Redraw);
    // An empty frame gets the fixed diameter at its own origin; a frame with a size is kept.
    if (type_ == ButtonType::DetailDisclosure && frame.isEmpty())
        setFrame({frame.x, frame.y, kDetailDiameter, kDetailDiameter});
}

std::shared_ptr<Button> Button::create(ButtonType type, const Rect& frame) {
    return std::make_shared<Button>(type, frame);
}

Button::~Button() = default;

// Tries the exact state, then its selected bit alone, then normal. Selected and highlighted
// together thus fall back to the selected value before the normal one, while highlighted alone
// goes straight to normal. The result points into the map, so it must not be kept past an erase of
// that entry; null means no candidate has a value.
template <class T>
const T* Button::forState(const std::map<std::uint32_t, T>& values, std::uint32_t state) const {
    for (std::uint32_t s : {state, state & ControlStateSelected, std::uint32_t(ControlStateNormal)}) {
        auto it = values.find(s);
        if (it != values.end()) return &it->second;
    }
    return nullptr;
}

void Button::setTitle(const std::string& title, std::uint32_t state) {
    titles_[state] = title;
    setNeedsDisplay();
}

std::optional<std::string> Button::titleForState(std::uint32_t state) const {
    if (const auto* t = forState(titles_, state)) return *t;
    return std::nullopt;
}

void Button::setTitleColor(const gfx::Color& color, std::uint32_t state) {
    titleColors_[state] = color;
    setNeedsDisplay();
}

gfx::Color Button::titleColorForState(std::uint32_t state) const {
    // A colour set for the normal state is also found here for highlighted and disabled, so once
    // it is set, the dimming and the disabled colour below no longer apply unless those states get
    // their own.
    if (const auto* c = forState(titleColors_, state)) return *c;
    if (type_ == ButtonType::Custom) return (state & ControlStateDisabled) != 0 ? look::disabledText() : gfx::Color::white(1);
    if ((state & ControlStateDisabled) != 0) return look::disabledText();
    gfx::Color tint = tintColor();
    if ((state & ControlStateHighlighted) != 0) tint.a *= kPressedAlpha;
    return tint;
}

void Button::setAttributedTitle(const gfx::AttributedText& title, std::uint32_t state) {
    attributedTitles_[state] = title;
    setNeedsDisplay();
}

void Button::setImage(std::optional<Image> image, std::uint32_t state) {
    if (image) images_.insert_or_assign(state, *image);
    else images_.erase(state);
    setNeedsDisplay();
}

std::optional<Image> Button::imageForState(std::uint32_t state) const {
    if (const auto* i = forState(images_, state)) return *i;
    return std::nullopt;
}

void Button::setBackgroundImage(std::optional<Image> image, std::uint32_t state, const platform::EdgeInsets& caps) {
    if (image) backgrounds_.insert_or_assign(state, Background{*image, caps});
    else backgrounds_.erase(state);
    setNeedsDisplay();
}

std::optional<Image> Button::backgroundImageForState(std::uint32_t state) const {
    if (const auto* b = forState(backgrounds_, state)) return b->image;
    return std::nullopt;
}

void Button::setFont(const gfx::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

std::string Button::currentTitle() const {
    // An attributed title found by fallback wins even over a plain title set for the exact state;
    // titleSize and drawRect use the same precedence.
    if (const auto* a = forState(attributedTitles_, state())) return a->string();
    return titleForState(state()).value_or("");
}

gfx::Color Button::currentTitleColor() const { return titleColorForState(state()); }

std::optional<Image> Button::currentImage() const { return imageForState(state()); }

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    setNeedsDisplay();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    setNeedsDisplay();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    setNeedsDisplay();
}

void Button::stateChanged() { setNeedsDisplay(); }

Size Button::titleSize() const {
    if (const auto* a = forState(attributedTitles_, state())) return gfx::measureText(*a);
    std::string t = currentTitle();
    if (t.empty()) return {};
    return gfx::measureText(t, font_);
}

// Lays image and title side by side, image first, as one block. With content 100 wide, an image of
// 20 and a centred title of 50, the block is 70 wide and starts at 15, which puts the title at 35.
// Sizes are not shrunk to fit, so a long title can stick out of the content; drawRect clips it.
// Either result pointer may be null.
void Button::layoutContent(Rect* title, Rect* image) const {
    Rect content = contentInsets_.apply(bounds());
    Size ts = titleSize();
    auto img = currentImage();
    Size is = img ? img->size() : Size{};
    double gap = (ts.width > 0 && is.width > 0) ? kImageTitleGap : 0;
    double total = is.width + gap + ts.width;
    double x = content.x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: break;
        case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
        // Fill starts centred too; its title is then widened to the content's right edge below.
        default: x = content.x + (content.width - total) / 2; break;
    }
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment()) {
            case ContentVerticalAlignment::Top: return content.y;
            case ContentVerticalAlignment::Bottom: return content.maxY() - h;
            default: return content.y + (content.height - h) / 2;
        }
    };
    Rect ir{x, yFor(is.height), is.width, is.height};
    Rect tr{x + is.width + gap, yFor(ts.height), ts.width, ts.height};
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill && ts.width > 0)
        tr.width = std::max(ts.width, content.maxX() - tr.x);
    // Each inset narrows the area its part is placed in: a centred part moves by half the
    // difference of the two insets, a part aligned to an edge by that edge's inset alone.
    auto shift = [&](const EdgeInsets& in) -> Point {
        // With a left inset of 10 and a right inset of 0, a centred part moves 5 to the right, a
        // left-aligned one 10, and a right-aligned one not at all.
        double dx = (in.left - in.right) / 2, dy = (in.top - in.bottom) / 2;
        switch (contentHorizontalAlignment()) {
            case ContentHorizontalAlignment::Left: dx = in.left; break;
            case ContentHorizontalAlignment::Right: dx = -in.right; break;
            default: break;
        }
        switch (contentVerticalAlignment()) {
            case ContentVerticalAlignment::Top: dy = in.top; break;
            case ContentVerticalAlignment::Bottom: dy = -in.bottom; break;
            default: break;
        }
        return {dx, dy};
    };
    const Point imageShift = shift(imageInsets_), titleShift = shift(titleInsets_);
    ir = ir.offset(imageShift.x, imageShift.y);
    tr = tr.offset(titleShift.x, titleShift.y);
    // A negative inset gives the title room past the button's edge, where nothing is drawn: the
    // title comes back inside by as much as that room took it out.
    const Rect b = bounds();
    // Example: in a button 100 wide, a right inset of -20 moves a centred title by 10; if it then
    // ends at 105, it comes back by min(5, 20) = 5. The inset caps the correction, so a title that
    // overflows merely by its length, without a negative inset, is not moved. The left side is
    // checked second, on the already corrected position.
    tr.x -= std::min(std::max(0.0, tr.maxX() - b.maxX()), std::max(0.0, -titleInsets_.right));
    tr.x += std::min(std::max(0.0, b.minX() - tr.x), std::max(0.0, -titleInsets_.left));
    if (title != nullptr) *title = tr;
    if (image != nullptr) *image = ir;
}

Rect Button::titleRect() const {
    Rect r;
    layoutContent(&r, nullptr);
    return r;
}

Rect Button::imageRect() const {
    Rect r;
    layoutContent(nullptr, &r);
    return r;
}

// The offered size is ignored. Content insets add to the result, but title and image insets do
// not, as they only shift the parts. A background image sets a minimum, and a system button is at
// least 30 high. For a title of 41.3 by 17 beside an image 20 square, a system button without
// insets or background gives 62 by 30.
Size Button::sizeThatFits(Size) const {
    if (type_ == ButtonType::DetailDisclosure) return {kDetailDiameter, kDetailDiameter};
    Size ts = titleSize();
    auto img = currentImage();
    Size is = img ? img->size() : Size{};
    double w = ts.width + is.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(ts.height, is.height) + contentInsets_.top + contentInsets_.bottom;
    if (auto bg = forState(backgrounds_, state())) {
        w = std::max(w, bg->image.size().width);
        h = std::max(h, bg->image.size().height);
    }
    return {std::ceil(w), std::ceil(std::max(h, type_ == ButtonType::System ? 30.0 : 0.0))};
}

void Button::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    // Drawn first so that everything else lies on top, including the detail disclosure circle.
    if (const auto* bg = forState(backgrounds_, state())) ctx.drawStretchableImage(bg->image, b, bg->caps);
    if (type_ == ButtonType::DetailDisclosure) {
        gfx::Color c = currentTitleColor();
        double d = std::min({kDetailDiameter, b.width, b.height});
        Rect circle{b.midX() - d / 2, b.midY() - d / 2, d, d};
        ctx.setStrokeColor(c);
        ctx.setLineWidth(1);
        // Inset by half the line width, which keeps the whole stroke inside the circle's square.
        ctx.strokeEllipse(circle.inset(0.5, 0.5));
        gfx::Font f = gfx::Font::boldSystemFont(d * 0.6);
        Size s = gfx::measureText("i", f);
        ctx.drawText("i", {circle.midX() - s.width / 2, circle.midY() - s.height / 2, s.width + 1, s.height}, f, c);
        return;
    }
    Rect title, image;
    layoutContent(&title, &image);
    if (auto img = currentImage()) {
        // A system button's image takes the title colour, so it dims along with the title when
        // pressed or disabled.
        if (type_ == ButtonType::System) ctx.drawTintedImage(*img, image, currentTitleColor());
        else ctx.drawImage(*img, image);
    }
    if (const auto* a = forState(attributedTitles_, state())) {
        // Uses the laid-out rectangle as it is, without the clipping that plain titles get below;
        // font_ and the title colours play no part. The extra point of width leaves slack over the
        // measured size before truncation.
        ctx.drawText(*a, {title.x, title.y, title.width + 1, title.height}, gfx::TextAlignment::Left,
                     gfx::LineBreakMode::TruncateTail);
        return;
    }
    std::string t = currentTitle();
    if (t.empty()) return;
    // Clipped to the title's own area (the content less the title's insets, more where they are
    // negative, within the button): a title too long for it ends in an ellipsis.
    Rect area = titleInsets_.apply(contentInsets_.apply(b)).intersection(b);
    // A centred title 120 wide in a plain button 100 wide is laid out at x = -10; it is drawn from
    // 0 with width min(121, 100) = 100, so its start stays visible and the tail is cut.
    double w = std::min(title.width + 1, area.maxX() - std::max(title.x, area.x));
    ctx.drawText(t, {std::max(title.x, area.x), title.y, w, title.height}, font_, currentTitleColor(),
                 gfx::TextAlignment::Left, gfx::LineBreakMode::TruncateTail);
}

}  // namespace platform::ui
