/*
 * Answers colour, shadow and font look-ups for a style by taking its own override first and
 * falling back to the base scheme or the standard fonts held by kivObject. The style in use sits
 * in one process-wide slot behind a mutex, and putting a style there also selects its base scheme.
 * New styles and copies get their names from the shared styles manager, and colour changes made
 * here mark that manager as needing a save. Encoding and decoding share one set of keys, and the
 * coding classes must be registered before styles are unarchived.
 */
#include "objects/kivStyle.h"

#include <mutex>

#include "objects/ColorIdentifiers.h"
#include "objects/kivStylesManager.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"

namespace {

namespace stylekey {
// These strings are the stored format, written and read by the two coder methods below. Changing
// one makes existing archives lose that field.
constexpr const char* uid = "uid";
constexpr const char* name = "name";
constexpr const char* baseColorScheme = "baseColorScheme";
constexpr const char* colors = "colors";
constexpr const char* groupAlpha = "groupAlpha";
constexpr const char* shadowOffsetW = "shadowOffsetW";
constexpr const char* shadowOffsetH = "shadowOffsetH";
constexpr const char* shadowBlur = "shadowBlur";
constexpr const char* shadowLinkBlur = "shadowLinkBlur";
constexpr const char* isTonedShadow = "isTonedShadow";
constexpr const char* nameFontFace = "nameFontFace";
constexpr const char* nameFontSize = "nameFontSize";
constexpr const char* descriptionFontFace = "descriptionFontFace";
constexpr const char* descriptionFontSize = "descriptionFontSize";
constexpr const char* descriptionLabelFontFace = "descriptionLabelFontFace";
constexpr const char* descriptionLabelFontSize = "descriptionLabelFontSize";
}  // namespace stylekey

// The style in use. Drawing on a job thread reads it while the main thread may change it.
struct UsedStyle {
    // Guards only the pointer, not the fields of the style it points to.
    std::mutex mutex;
    std::shared_ptr<kivStyle> style;
};

UsedStyle& usedStyle() {
    // Allocated once and never freed, so it stays valid during static destruction. The reset hook
    // only empties the slot, which keeps references to it good.
    static UsedStyle* u = [] {
        auto* made = new UsedStyle;
        platform::registerReset("kivStyle.used", [made] {
            std::lock_guard lock(made->mutex);
            made->style.reset();
        });
        return made;
    }();
    return *u;
}

// A face at its size (the standard size when 0); else the standard font, resized when a
// size is set. An unknown face falls back without a report.
platform::gfx::Font resolveFont(const OptString& face, int64_t size, int64_t standardSize,
                                const platform::gfx::Font& standard) {
    if (face) {
        // With a size of 0 and a standard size of 14 the face is requested at 14. With a size of
        // 18 and an unknown face, the result is the standard font at 18.
        if (auto f = platform::gfx::Font::named(*face, static_cast<double>(size != 0 ? size : standardSize))) return *f;
    }
    return size != 0 ? standard.withSize(static_cast<double>(size)) : standard;
}

}  // namespace

// Copies the scheme's shadow and alpha values, but leaves the colour map empty and the fonts
// unset, so those look-ups keep falling through to the scheme.
kivStyle::kivStyle(int32_t scheme)
    : uid_(platform::UUID::make()),
      baseColorScheme_(scheme),
      groupAlpha_(kivObject::groupAlphaFor(scheme)),
      shadowOffset_(kivObject::shadowOffset(scheme)),
      shadowBlur_(kivObject::shadowForObjectBlur(scheme)),
      shadowLinkBlur_(kivObject::shadowForLinkBlur(scheme)),
      isTonedShadow_(kivObject::isTonedShadowFor(scheme)) {
    // This goes through the shared manager, so this constructor must not run while that manager is
    // itself being constructed: shared() would find no instance yet and start another.
    name_ = kivStylesManager::shared()->safeNameWith(platform::localized(kivObject::colorSchemeName(scheme)));
}

// The unused int tells this apart from the deleted copy constructor. The standard flag is not
// copied, so a copy of a standard style is an ordinary user style.
kivStyle::kivStyle(const kivStyle& t, int)
    : uid_(platform::UUID::make()),
      baseColorScheme_(t.baseColorScheme_),
      groupAlpha_(t.groupAlpha_),
      shadowOffset_(t.shadowOffset_),
      shadowBlur_(t.shadowBlur_),
      shadowLinkBlur_(t.shadowLinkBlur_),
      isTonedShadow_(t.isTonedShadow_),
      nameFontFace_(t.nameFontFace_),
      descriptionFontFace_(t.descriptionFontFace_),
      descriptionLabelFontFace_(t.descriptionLabelFontFace_),
      nameFontSize_(t.nameFontSize_),
      descriptionFontSize_(t.descriptionFontSize_),
      descriptionLabelFontSize_(t.descriptionLabelFontSize_) {
    // Trailing digits are dropped before a free suffix is sought: copying "Ocean 2" gives "Ocean"
    // if that is free, else "Ocean 1" and so on.
    name_ = kivStylesManager::shared()->safeNameWith(t.name_);
    // Own records, so editing the copy never changes the original.
    for (const auto& [id, c] : t.colors_) colors_[id] = std::make_shared<kivColor>(c->red(), c->green(), c->blue(), c->alpha());
}

// Returns a shared pointer copied under the lock, so a drawing thread keeps its style alive even
// if another one is put in use meanwhile.
std::shared_ptr<kivStyle> kivStyle::used() {
    UsedStyle& u = usedStyle();
    std::lock_guard lock(u.mutex);
    return u.style;
}

void kivStyle::use(const std::shared_ptr<kivStyle>& style) {
    {
        UsedStyle& u = usedStyle();
        std::lock_guard lock(u.mutex);
        u.style = style;
    }
    // Runs after the lock is released, since the mutex is not recursive and a call to used() from
    // here would otherwise deadlock. Passing null leaves the current scheme as it is.
    if (style) kivObject::selectDiagramStyle(style->baseColorScheme_);
}

void kivStyle::setColor(int32_t id, ColorBuffer& color) const {
    // Identifiers are signed in the interface but unsigned in the map, so each look-up and store
    // must use the same cast.
    if (auto it = colors_.find(static_cast<uint32_t>(id)); it != colors_.end()) {
        color = {it->second->red(), it->second->green(), it->second->blue(), it->second->alpha()};
        return;
    }
    kivObject::setColor(id, color, baseColorScheme_);
}

platform::gfx::Paint kivStyle::getColor(int32_t id) const {
    if (auto it = colors_.find(static_cast<uint32_t>(id)); it != colors_.end()) return it->second->color();
    return kivObject::getColor(id, baseColorScheme_);
}

// Changing a returned override changes this style at once, while changing a new record has no
// effect on the style until useColor stores it.
std::shared_ptr<kivColor> kivStyle::getKivColor(int32_t id) const {
    if (auto it = colors_.find(static_cast<uint32_t>(id)); it != colors_.end()) return it->second;
    // A component that the call below does not write stays at 1.
    ColorBuffer c{1, 1, 1, 1};
    kivObject::setColor(id, c, baseColorScheme_);
    return kivColor::colorWithRed(c[0], c[1], c[2], c[3]);
}

// Keeps the caller's record rather than a copy, so later edits to that record show in this style
// but do not mark the manager for saving. The colour must not be null, because look-ups
// dereference it.
void kivStyle::useColor(const std::shared_ptr<kivColor>& color, int32_t id) {
    colors_[static_cast<uint32_t>(id)] = color;
    kivStylesManager::shared()->stylesDidChanged();
}

void kivStyle::useAlpha(double alpha, int32_t id) {
    auto c = getKivColor(id);
    c->setAlpha(alpha);
    // Storing it again matters when the record is new, and it also marks the styles for saving.
    useColor(c, id);
}

platform::gfx::Color kivStyle::untonedShadowColor(int32_t id) const {
    ColorBuffer c{1, 1, 1, 1};
    setColor(ctShadow, c);
    // The alpha must be taken before the buffer is reused for the second colour. A shadow of (0,
    // 0, 0, 0.4) and a colour of (1, 0, 0, 0.9) give (1, 0, 0, 0.4).
    const double alpha = c[3];
    setColor(id, c);
    return {c[0], c[1], c[2], alpha};
}

void kivStyle::setShadowToObject(platform::gfx::Context& ctx, int32_t id) const {
    const platform::gfx::Color color = isTonedShadow_ ? getColor(ctShadow).color : untonedShadowColor(id);
    ctx.setShadow(shadowOffset_, shadowBlur_, color);
}

// Links have their own blur but share the offset with objects. An untoned link shadow keeps the
// alpha of the link's colour instead of taking ctShadow's.
void kivStyle::setShadowToLink(platform::gfx::Context& ctx, int32_t id) const {
    ctx.setShadow(shadowOffset_, shadowLinkBlur_, getColor(isTonedShadow_ ? ctShadow : id).color);
}

// Resolved afresh on each call, so a changed face or size shows the next time the font is asked
// for.
platform::gfx::Font kivStyle::nameFont() const {
    return resolveFont(nameFontFace_, nameFontSize_, kivObject::standartNameFontSize(), kivObject::standartNameFont());
}

platform::gfx::Font kivStyle::descriptionFont() const {
    return resolveFont(descriptionFontFace_, descriptionFontSize_, kivObject::standartDescriptionFontSize(),
                       kivObject::standartDescriptionFont());
}

// The descriptionLabel fields are what set the bold description font.
platform::gfx::Font kivStyle::boldDescriptionFont() const {
    return resolveFont(descriptionLabelFontFace_, descriptionLabelFontSize_,
                       kivObject::standartBoldDescriptionFontSize(), kivObject::standartBoldDescriptionFont());
}

// The standard flag is not written. Alpha, offsets and blurs are narrowed to float, so a value
// such as 0.1 comes back slightly different.
void kivStyle::encodeWithCoder(platform::KeyedArchiver& coder) const {
    if (uid_) {
        coder.encodeUUID(stylekey::uid, uid_->bytes);
    } else {
        coder.encodeValue(stylekey::uid, nullptr);
    }
    coder.encodeString(stylekey::name, name_);
    coder.encodeInt32(stylekey::baseColorScheme, baseColorScheme_);
    platform::ArchiveValue::NumberDictionary colors;
    for (const auto& [id, c] : colors_) colors[id] = platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(c));
    coder.encodeValue(stylekey::colors, platform::ArchiveValue(std::move(colors)));
    coder.encodeFloat(stylekey::groupAlpha, static_cast<float>(groupAlpha_));
    coder.encodeFloat(stylekey::shadowOffsetW, static_cast<float>(shadowOffset_.width));
    coder.encodeFloat(stylekey::shadowOffsetH, static_cast<float>(shadowOffset_.height));
    coder.encodeFloat(stylekey::shadowBlur, static_cast<float>(shadowBlur_));
    coder.encodeFloat(stylekey::shadowLinkBlur, static_cast<float>(shadowLinkBlur_));
    coder.encodeBool(stylekey::isTonedShadow, isTonedShadow_);
    // An unset face is left out altogether, and decoding reads the missing key as no face. The
    // sizes are written even when 0, which means the standard size.
    if (nameFontFace_) coder.encodeString(stylekey::nameFontFace, *nameFontFace_);
    coder.encodeInt64(stylekey::nameFontSize, nameFontSize_);
    if (descriptionFontFace_) coder.encodeString(stylekey::descriptionFontFace, *descriptionFontFace_);
    coder.encodeInt64(stylekey::descriptionFontSize, descriptionFontSize_);
    if (descriptionLabelFontFace_) coder.encodeString(stylekey::descriptionLabelFontFace, *descriptionLabelFontFace_);
    coder.encodeInt64(stylekey::descriptionLabelFontSize, descriptionLabelFontSize_);
}

// Fields are filled in as they are read, so after a false return the object is only partly decoded
// and must be discarded.
bool kivStyle::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (auto bytes = coder.decodeUUID(stylekey::uid)) {
        uid_ = platform::UUID{*bytes};
    }
    name_ = coder.decodeString(stylekey::name);
    baseColorScheme_ = coder.decodeInt32(stylekey::baseColorScheme);
    colors_.clear();
    const platform::ArchiveValue colors = coder.decodeValue(stylekey::colors);
    if (const auto* dict = colors.get<platform::ArchiveValue::NumberDictionary>()) {
        for (const auto& [id, value] : *dict) {
            const auto* object = value.get<platform::ArchiveValue::Object>();
            auto c = object ? std::dynamic_pointer_cast<kivColor>(*object) : nullptr;
            // The range is checked before the cast below, which would turn -1 into 4294967295. One
            // bad entry fails the whole style.
            if (!c || id < 0 || id > INT32_MAX) {
                coder.failWithError("style colours hold an entry that is not a colour");
                return false;
            }
            colors_[static_cast<uint32_t>(id)] = c;
        }
    } else if (const auto* strings = colors.get<platform::ArchiveValue::StringDictionary>(); strings && strings->empty()) {
        // An empty dictionary has no number keys to tell its kind by.
    } else if (!colors.isNull()) {
        coder.failWithError("style colours are not a dictionary");
        return false;
    }
    groupAlpha_ = coder.decodeFloat(stylekey::groupAlpha);
    // The offset is replaced only where its key exists, one dimension at a time, so a missing key
    // leaves the current value.
    if (coder.containsValueForKey(stylekey::shadowOffsetW)) shadowOffset_.width = coder.decodeFloat(stylekey::shadowOffsetW);
    if (coder.containsValueForKey(stylekey::shadowOffsetH)) shadowOffset_.height = coder.decodeFloat(stylekey::shadowOffsetH);
    shadowBlur_ = coder.decodeFloat(stylekey::shadowBlur);
    shadowLinkBlur_ = coder.decodeFloat(stylekey::shadowLinkBlur);
    isTonedShadow_ = coder.decodeBool(stylekey::isTonedShadow);
    nameFontFace_ = coder.decodeOptionalString(stylekey::nameFontFace);
    nameFontSize_ = coder.decodeInt64(stylekey::nameFontSize);
    descriptionFontFace_ = coder.decodeOptionalString(stylekey::descriptionFontFace);
    descriptionFontSize_ = coder.decodeInt64(stylekey::descriptionFontSize);
    descriptionLabelFontFace_ = coder.decodeOptionalString(stylekey::descriptionLabelFontFace);
    descriptionLabelFontSize_ = coder.decodeInt64(stylekey::descriptionLabelFontSize);
    // Whatever comes from an archive counts as a user style.
    isStandart_ = false;
    return true;
}

// Both classes are needed because a style's archive contains its colour records. Repeated calls do
// nothing.
void kivStyle::registerCodingClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::CodingRegistry::registerClass<kivStyle>("kivStyle", {"NSObject"});
        platform::CodingRegistry::registerClass<kivColor>("kivColor", {"NSObject"});
    });
}
