/*
 * Loads the user styles from the user defaults when the manager is first requested, and restores
 * the one last in use. Later changes to the list only set a flag, and save() writes the list when
 * that flag is set, whereas choosing a style through use() records its identifier immediately. The
 * standard styles are built on demand, kept apart from the user list and not stored.
 */
#include "objects/kivStylesManager.h"

#include <algorithm>

#include "objects/kivStyle.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"

namespace {

// Counts the bare name too, so the candidates are the name itself and then suffixes 1 to 49.
constexpr int kNameSuffixes = 50;

// Holds the slot without filling it, which lets saveStyles() see whether a manager exists without
// creating one.
std::shared_ptr<kivStylesManager>& sharedManager() {
    static auto* m = [] {
        auto* made = new std::shared_ptr<kivStylesManager>;
        platform::registerReset("kivStylesManager.shared", [made] { made->reset(); });
        return made;
    }();
    return *m;
}

// The stored list, or nothing when the value is not an archive of styles.
std::optional<kivStylesManager::StyleList> loadStoredStyles() {
    auto data = platform::UserDefaults::standard().dataForKey(kivStylesKey);
    if (!data) return std::nullopt;
    // Must come before unarchiving, which looks the classes up by name.
    kivStyle::registerCodingClasses();
    auto root = platform::KeyedUnarchiver::unarchivedValue(*data, {"kivStyle", "kivColor"});
    if (!root) {
        platform::log::warning("Stored styles are not readable: " + root.error());
        return std::nullopt;
    }
    const auto* array = root.value().get<platform::ArchiveValue::Array>();
    if (!array) return std::nullopt;
    kivStylesManager::StyleList list;
    for (const auto& item : *array) {
        const auto* object = item.get<platform::ArchiveValue::Object>();
        auto style = object ? std::dynamic_pointer_cast<kivStyle>(*object) : nullptr;
        // One entry that is not a style rejects the whole list, rather than loading part of it.
        if (!style) return std::nullopt;
        list.push_back(std::move(style));
    }
    return list;
}

}  // namespace

kivStylesManager::kivStylesManager() {
    auto stored = loadStoredStyles();
    if (!stored) {
        styles_.reserve(10);
        return;
    }
    styles_ = std::move(*stored);
    if (styles_.empty()) return;
    auto usedText = platform::UserDefaults::standard().stringForKey(kivUsedStyleKey);
    auto usedID = usedText ? platform::UUID::parse(*usedText) : std::nullopt;
    if (!usedID) return;
    for (const auto& s : styles_) {
        // A style without an identifier never matches here, since usedID is known to hold a value.
        if (s->uid() == usedID) {
            // Calls the style's own use() and not the manager's, because the identifier is already
            // stored.
            kivStyle::use(s);
            break;
        }
    }
}

std::shared_ptr<kivStylesManager> kivStylesManager::shared() {
    auto& m = sharedManager();
    // The slot is filled only after the constructor returns, so nothing the constructor calls may
    // ask for shared().
    if (!m) m = std::make_shared<kivStylesManager>();
    return m;
}

void kivStylesManager::saveStyles() {
    if (auto& m = sharedManager()) m->save();
}

void kivStylesManager::save() {
    // Setters on a style do not raise this flag, so whoever edits one directly must call
    // stylesDidChanged() for the edit to be written.
    if (!isNeedSave_) return;
    auto& defaults = platform::UserDefaults::standard();
    platform::ArchiveValue::Array list;
    list.reserve(styles_.size());
    for (const auto& s : styles_) list.emplace_back(s);
    defaults.setObject(platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::move(list))), kivStylesKey);
    if (auto used = kivStyle::used(); used && used->uid()) {
        defaults.setObject(used->uid()->string(), kivUsedStyleKey);
    } else {
        defaults.removeObjectForKey(kivUsedStyleKey);
    }
    isNeedSave_ = false;
}

// Removing the key in the other cases keeps the next launch from restoring a user style that was
// dropped. A style without an identifier is used now but cannot be remembered.
void kivStylesManager::use(const std::shared_ptr<kivStyle>& style) {
    auto& defaults = platform::UserDefaults::standard();
    if (style && style->isStandart()) {
        kivObject::setDiagramStyle(style->baseColorScheme());
        defaults.removeObjectForKey(kivUsedStyleKey);
    } else if (style) {
        kivStyle::use(style);
        if (style->uid()) {
            defaults.setObject(style->uid()->string(), kivUsedStyleKey);
        } else {
            defaults.removeObjectForKey(kivUsedStyleKey);
        }
    } else {
        kivStyle::use(nullptr);
        defaults.removeObjectForKey(kivUsedStyleKey);
    }
}

bool kivStylesManager::isNameTaken(const std::string& name) const {
    auto named = [&name](const std::shared_ptr<kivStyle>& s) { return s->name() == name; };
    if (std::any_of(styles_.begin(), styles_.end(), named)) return true;
    // Standard names count only once those styles are built. Building them from here would
    // recurse, as their constructor asks for a safe name.
    return standartBuilt_ && std::any_of(standartStyles_.begin(), standartStyles_.end(), named);
}

// With "Blue" and "Blue 1" taken, "Blue 7" is trimmed to "Blue" and becomes "Blue 2".
std::string kivStylesManager::safeNameWith(const std::string& name) const {
    static const auto digitsAndBlanks = platform::CharacterSet::fromCharacters("0123456789 \n");
    const std::string base = platform::trim(name, digitsAndBlanks);
    std::string candidate = base;
    for (int k = 0; k < kNameSuffixes; ++k) {
        candidate = k == 0 ? base : base + " " + std::to_string(k);
        if (!isNameTaken(candidate)) return candidate;
    }
    return candidate;  // even the last suffix is taken: used all the same
}

std::shared_ptr<kivStyle> kivStylesManager::addNewStyle() {
    auto used = kivStyle::used();
    auto style = used ? kivStyle::initWithStyle(*used) : kivStyle::initWithScheme(kivObject::diagramStyle());
    // Added only after construction, so the name search does not meet the new style itself. It is
    // not put in use.
    styles_.push_back(style);
    stylesDidChanged();
    return style;
}

void kivStylesManager::deleteStyle(const std::shared_ptr<kivStyle>& style) {
    auto it = std::find(styles_.begin(), styles_.end(), style);
    if (it == styles_.end()) return;
    // Done before erasing, because the argument may refer to the very list element that erase()
    // removes.
    if (kivStyle::used() == style) use(nullptr);
    styles_.erase(it);
    stylesDidChanged();
}

const kivStylesManager::StyleList& kivStylesManager::standartStyles() {
    if (!standartBuilt_) {
        StyleList list;
        for (int32_t scheme = 0; scheme < 5; ++scheme) {
            auto s = kivStyle::initWithScheme(scheme);
            s->setIsStandart(true);
            // Replaces the name chosen by the constructor, which may carry a suffix if a user
            // style already has the plain one.
            s->setName(platform::localized(kivObject::colorSchemeName(scheme)));
            list.push_back(std::move(s));
        }
        // Published only when complete, so name checks during the loop see the user styles alone.
        standartStyles_ = std::move(list);
        standartBuilt_ = true;
    }
    return standartStyles_;
}
