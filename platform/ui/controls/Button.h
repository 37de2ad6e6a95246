#pragma once
// A push button. System buttons show their title (and a template image) in the tint colour,
// dimmed while pressed; custom buttons show exactly the colours and images given. Titles,
// title colours, attributed titles, images and background images are set per state; a state
// without its own value shows the normal one (a selected one tries Selected first).
//
// Layout: the content rect is the bounds less contentEdgeInsets; the image and the title sit
// side by side in it, placed by the content alignment, then moved by their own insets as if
// placed in the content rect less those insets (a centred part moves by half the difference).
// Background images stretch over the whole bounds, keeping their cap insets.
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/EdgeInsets.h"

namespace platform::ui {

class ImageView;
class Label;

enum class ButtonType { Custom, System, DetailDisclosure };

class Button : public Control {
public:
    static constexpr double kDetailDiameter = 22;

    explicit Button(ButtonType type = ButtonType::System, const Rect& frame = {});
    static std::shared_ptr<Button> create(ButtonType type, const Rect& frame = {});
    ~Button() override;

    ButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, std::uint32_t state = ControlStateNormal);
    std::optional<std::string> titleForState(std::uint32_t state) const;
    void setTitleColor(const gfx::Color& color, std::uint32_t state = ControlStateNormal);
    gfx::Color titleColorForState(std::uint32_t state) const;
    void setAttributedTitle(const gfx::AttributedText& title, std::uint32_t state = ControlStateNormal);
    void setImage(std::optional<Image> image, std::uint32_t state = ControlStateNormal);
    std::optional<Image> imageForState(std::uint32_t state) const;
    // `caps`: the corners that keep their size when the image stretches over the button.
    void setBackgroundImage(std::optional<Image> image, std::uint32_t state = ControlStateNormal,
                            const platform::EdgeInsets& caps = {});
    std::optional<Image> backgroundImageForState(std::uint32_t state) const;
    void setFont(const gfx::Font& font);
    const gfx::Font& font() const { return font_; }

    // What the button shows now.
    std::string currentTitle() const;
    gfx::Color currentTitleColor() const;
    std::optional<Image> currentImage() const;

    const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    // Where the title and the image are drawn (bounds coordinates).
    Rect titleRect() const;
    Rect imageRect() const;

    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    void stateChanged() override;

private:
    struct Background {
        Image image;
        platform::EdgeInsets caps;
    };
    template <class T>
    const T* forState(const std::map<std::uint32_t, T>& values, std::uint32_t state) const;
    Size titleSize() const;
    void layoutContent(Rect* title, Rect* image) const;

    ButtonType type_;
    gfx::Font font_;
    std::map<std::uint32_t, std::string> titles_;
    std::map<std::uint32_t, gfx::Color> titleColors_;
    std::map<std::uint32_t, gfx::AttributedText> attributedTitles_;
    std::map<std::uint32_t, Image> images_;
    std::map<std::uint32_t, Background> backgrounds_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
};

}  // namespace platform::ui
