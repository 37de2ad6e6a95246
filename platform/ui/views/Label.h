#pragma once
// A read-only text: one font and colour, aligned in its bounds, vertically centred, on one
// line or wrapped over several. With adjustsFontSizeToFitWidth, a single line that would not
// fit is drawn in a smaller font, down to minimumScaleFactor of the size, and truncated at the
// tail only below that. Attributed text (runs of their own font and colour) replaces the
// plain text while set; a shadow, where given, is drawn under the text.
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Runs of their own font and colour (a two-font title); text() then reads their string.
    const std::optional<gfx::AttributedText>& attributedText() const { return attributed_; }
    void setAttributedText(std::optional<gfx::AttributedText> text);
    const gfx::Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const gfx::Color& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    // Used instead of textColor while highlighted (a selected cell).
    void setHighlightedTextColor(const gfx::Color& color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    // 0: as many lines as the height allows.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double scale);

    // The font the text is drawn in at the current width (smaller than font() when shrunk).
    gfx::Font fittedFont() const;
    // The colour the text is drawn in now.
    gfx::Color displayedTextColor() const;
    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    std::string text_;
    std::optional<gfx::AttributedText> attributed_;
    gfx::Color shadowColor_ = gfx::Color::clear();
    Size shadowOffset_{0, -1};
    gfx::Font font_;
    gfx::Color textColor_;
    gfx::Color highlightedColor_;
    bool hasHighlightedColor_ = false;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double minimumScale_ = 0;
    bool highlighted_ = false;
    bool enabled_ = true;
};

}  // namespace platform::ui
