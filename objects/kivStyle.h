#pragma once
// A user's named variant of a built-in colour scheme: colour overrides by colour identifier,
// group alpha, shadow settings and three fonts. At most one style is in use, class-wide;
// while one is, every colour, shadow and group-alpha look-up asks it first. A standard
// style (one per built-in scheme) is never the style in use.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/kivObject.h"
#include "objects/kivColor.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/text/UUID.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Paint.h"

namespace platform::gfx {
class Context;
}

class kivStyle : public platform::Coding {
public:
    using ColorMap = std::map<uint32_t, std::shared_ptr<kivColor>>;

    // An empty style (what decoding starts from).
    kivStyle() = default;
    // A new style from a built-in scheme, with a unique name.
    explicit kivStyle(int32_t scheme);
    // A copy of `style` with a new identity, a unique name and copies of its overrides.
    kivStyle(const kivStyle& style, int /*copyTag*/);
    kivStyle(const kivStyle&) = delete;
    kivStyle& operator=(const kivStyle&) = delete;
    static std::shared_ptr<kivStyle> initWithScheme(int32_t scheme) { return std::make_shared<kivStyle>(scheme); }
    static std::shared_ptr<kivStyle> initWithStyle(const kivStyle& style) {
        return std::make_shared<kivStyle>(style, 0);
    }

    // The style in use, or nothing. use() also makes the current scheme follow the style.
    static std::shared_ptr<kivStyle> used();
    static void use(const std::shared_ptr<kivStyle>& style);

    void setColor(int32_t colorId, ColorBuffer& color) const;
    platform::gfx::Paint getColor(int32_t colorId) const;
    // The override record itself, else a new record with the base scheme's value.
    std::shared_ptr<kivColor> getKivColor(int32_t colorId) const;
    void useColor(const std::shared_ptr<kivColor>& color, int32_t colorId);
    void useAlpha(double alpha, int32_t colorId);
    void setShadowToObject(platform::gfx::Context& ctx, int32_t colorId) const;
    void setShadowToLink(platform::gfx::Context& ctx, int32_t colorId) const;
    platform::gfx::Font nameFont() const;
    platform::gfx::Font descriptionFont() const;
    platform::gfx::Font boldDescriptionFont() const;

    const std::optional<platform::UUID>& uid() const { return uid_; }
    void setUid(const std::optional<platform::UUID>& v) { uid_ = v; }
    const std::string& name() const { return name_; }
    void setName(const std::string& v) { name_ = v; }
    int32_t baseColorScheme() const { return baseColorScheme_; }
    void setBaseColorScheme(int32_t v) { baseColorScheme_ = v; }
    const ColorMap& colors() const { return colors_; }
    void setColors(const ColorMap& v) { colors_ = v; }
    double groupAlpha() const { return groupAlpha_; }
    void setGroupAlpha(double v) { groupAlpha_ = v; }
    platform::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(platform::Size v) { shadowOffset_ = v; }
    double shadowBlur() const { return shadowBlur_; }
    void setShadowBlur(double v) { shadowBlur_ = v; }
    double shadowLinkBlur() const { return shadowLinkBlur_; }
    void setShadowLinkBlur(double v) { shadowLinkBlur_ = v; }
    bool isTonedShadow() const { return isTonedShadow_; }
    void setIsTonedShadow(bool v) { isTonedShadow_ = v; }
    const OptString& nameFontFace() const { return nameFontFace_; }
    void setNameFontFace(const OptString& v) { nameFontFace_ = v; }
    int64_t nameFontSize() const { return nameFontSize_; }
    void setNameFontSize(int64_t v) { nameFontSize_ = v; }
    const OptString& descriptionFontFace() const { return descriptionFontFace_; }
    void setDescriptionFontFace(const OptString& v) { descriptionFontFace_ = v; }
    int64_t descriptionFontSize() const { return descriptionFontSize_; }
    void setDescriptionFontSize(int64_t v) { descriptionFontSize_ = v; }
    const OptString& descriptionLabelFontFace() const { return descriptionLabelFontFace_; }
    void setDescriptionLabelFontFace(const OptString& v) { descriptionLabelFontFace_ = v; }
    int64_t descriptionLabelFontSize() const { return descriptionLabelFontSize_; }
    void setDescriptionLabelFontSize(int64_t v) { descriptionLabelFontSize_ = v; }
    bool isStandart() const { return isStandart_; }
    void setIsStandart(bool v) { isStandart_ = v; }

    std::string codingClassName() const override { return "kivStyle"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Makes kivStyle and kivColor known to the unarchiver.
    static void registerCodingClasses();

private:
    // The colour of `colorId` with ctShadow's alpha, for untoned shadows.
    platform::gfx::Color untonedShadowColor(int32_t colorId) const;

    std::optional<platform::UUID> uid_;
    std::string name_;
    int32_t baseColorScheme_ = 0;
    ColorMap colors_;
    double groupAlpha_ = 0;
    platform::Size shadowOffset_{};
    double shadowBlur_ = 0, shadowLinkBlur_ = 0;
    bool isTonedShadow_ = false;
    OptString nameFontFace_, descriptionFontFace_, descriptionLabelFontFace_;
    int64_t nameFontSize_ = 0, descriptionFontSize_ = 0, descriptionLabelFontSize_ = 0;
    bool isStandart_ = false;
};
