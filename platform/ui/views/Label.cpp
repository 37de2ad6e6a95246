/*
 * Draws plain or attributed text, centred vertically in the bounds and cut off at the tail when it
 * does not fit. The setters store a value and ask for a redraw; fitting and measuring happen
 * afresh in drawRect(). text_ mirrors the attributed string, so the checks for empty text serve
 * both kinds.
 */
#include "platform/ui/views/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {

Label::Label(const Rect& frame) : View(frame), font_(look::bodyFont()), textColor_(look::text()) {
    setUserInteractionEnabled(false);
    setContentMode(ContentMode::Redraw);
}

void Label::setText(std::string text) {
    // The same string is still a change while attributed text is set, because its styling has to
    // go.
    if (text == text_ && !attributed_) return;
    attributed_.reset();
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setAttributedText(std::optional<gfx::AttributedText> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->string() : std::string();
    setNeedsDisplay();
}

void Label::setShadowColor(const gfx::Color& color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setFont(const gfx::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void Label::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const gfx::Color& color) {
    highlightedColor_ = color;
    // Marks the colour as chosen; until then a highlighted label keeps its normal text colour.
    hasHighlightedColor_ = true;
    if (highlighted_) setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Zero means no limit on lines, and negative counts become zero.
    numberOfLines_ = std::max(lines, 0);
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double scale) {
    minimumScale_ = std::clamp(scale, 0.0, 1.0);
    setNeedsDisplay();
}

// Shrinks the font for a single line of plain text that is too wide. A natural width of 100 in
// bounds of 80 starts at scale 0.8. The result can still be too wide at the floor, where drawing
// truncates it.
gfx::Font Label::fittedFont() const {
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return font_;
    double width = bounds().width;
    double natural = gfx::measureText(text_, font_).width;
    if (natural <= width || natural <= 0) return font_;
    // A minimum scale of 0 counts as unset and gives a floor of one half.
    double floor = minimumScale_ > 0 ? minimumScale_ : 0.5;
    double scale = std::max(width / natural, floor);
    // Measured widths are not quite linear in the size: step down until it fits.
    gfx::Font f = font_.withSize(font_.size() * scale);
    // Each step takes off 0.01 and stops exactly at the floor, so the loop ends even if the text
    // never fits.
    while (scale > floor && gfx::measureText(text_, f).width > width) {
        scale = std::max(scale - 0.01, floor);
        f = font_.withSize(font_.size() * scale);
    }
    return f;
}

gfx::Color Label::displayedTextColor() const {
    // Disabled wins over highlighted.
    if (!enabled_) return look::disabledText();
    if (highlighted_ && hasHighlightedColor_) return highlightedColor_;
    return textColor_;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    if (attributed_) {
        Size s = gfx::measureText(*attributed_, {numberOfLines_ == 1 ? 0 : size.width, 0});
        return {std::ceil(s.width), std::ceil(s.height)};
    }
    Size constraint{numberOfLines_ == 1 ? 0 : size.width, 0};
    // Measures with the full font, not fittedFont(), so the answer is the size at which no
    // shrinking is needed.
    Size s = gfx::measureText(text_, font_, constraint);
    if (numberOfLines_ > 1) {
        double lineHeight = gfx::lineHeight(font_);
        // With a line height of 20 and a limit of 3, text measured at 100 high is cut to 60.
        s.height = std::min(s.height, lineHeight * numberOfLines_);
    }
    // Rounded up, as a label even a fraction narrower than its text would truncate it.
    return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::drawRect(gfx::Context& ctx, const Rect& dirty) {
    if (text_.empty()) return;
    Rect b = bounds();
    // A fully transparent shadow colour means no shadow, which also spares the save and restore.
    bool shadow = shadowColor_.a > 0;
    if (shadow) {
        ctx.save();
        ctx.setShadow(shadowOffset_, 0, shadowColor_);
    }
    // Attributed text skips fittedFont() and displayedTextColor(); only the alignment is taken
    // from the label.
    if (attributed_) {
        bool one = numberOfLines_ == 1;
        Size used = gfx::measureText(*attributed_, {b.width, one ? 0 : b.height}, gfx::LineBreakMode::TruncateTail);
        double height = std::min(used.height, b.height);
        ctx.drawText(*attributed_, {b.x, b.y + std::max(0.0, (b.height - height) / 2), b.width, height},
                     alignment_, gfx::LineBreakMode::TruncateTail);
        // This early return needs its own restore to match the save above.
        if (shadow) ctx.restore();
        return;
    }
    gfx::Font f = fittedFont();
    bool oneLine = numberOfLines_ == 1;
    Size used = gfx::measureText(text_, f, {b.width, oneLine ? 0 : b.height}, gfx::LineBreakMode::TruncateTail);
    double lineHeight = gfx::lineHeight(f);
    double height = oneLine ? std::min(used.height, lineHeight) : std::min(used.height, b.height);
    // The bounds may have room for more lines than allowed: with a line height of 20, a limit of 2
    // and 90 used, 40 remains.
    if (numberOfLines_ > 1) height = std::min(height, lineHeight * numberOfLines_);
    // Text 20 high in bounds of 50 starts 15 down. When the text is taller than the bounds the
    // offset stays 0, so its top remains in view.
    Rect r{b.x, b.y + std::max(0.0, (b.height - height) / 2), b.width, oneLine ? lineHeight : height};
    ctx.drawText(text_, r, f, displayedTextColor(), alignment_, gfx::LineBreakMode::TruncateTail);
    if (shadow) ctx.restore();
}

}  // namespace platform::ui
