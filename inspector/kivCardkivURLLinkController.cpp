#include "inspector/kivCardkivURLLinkController.h"

#include <set>

#include "core/AppDelegate_Base.h"
#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/PercentCoding.h"
#include "platform/graphics/Font.h"

using platform::ui::AccessoryType;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace cardobjectlink {

constexpr const char* kLocal = "plenvio://local";
constexpr const char* kShortFormat = "plenvio://local/ID:%lu";
constexpr const char* kShortDiagramFormat = "plenvio://local/ID:%lu/";
constexpr const char* kListNumberFormat = ".%li";
// A level no name or number leads back to opens the path by its identifier.
constexpr const char* kIDStepFormat = "/ID:%lu";
constexpr const char* kNoLink = "No link";
const char* const kCopyTexts[] = {"Copy short link", "Copy medium link", "Copy full link"};

// The escapes of a name, applied in this order.
struct Escape {
    char from;
    const char* to;
};
constexpr Escape kEscapes[] = {{'/', "&slash;"}, {'.', "&dot;"}, {'?', "&quest;"}, {'_', "&low;"}, {' ', "_"}, {'\n', "&nl;"}};

// What a segment may hold unescaped: a URL path's characters and ";", less "&", which the
// escapes use (and "/", which the escapes have already removed).
const platform::CharacterSet& segmentAllowed() {
    static const platform::CharacterSet set = platform::CharacterSet::urlPathAllowed()
                                                  .united(platform::CharacterSet::fromCharacters(";"))
                                                  .subtracting(platform::CharacterSet::fromCharacters("&/"));
    return set;
}

}  // namespace cardobjectlink

kivCardkivURLLinkController::kivCardkivURLLinkController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setTitle(platform::localized("Select link to copy"));
    buildLinks();
    setPreferredContentSize({400, 460});
}

std::string kivCardkivURLLinkController::safeLinkString(const std::string& name) {
    std::string text = name;
    for (const auto& e : cardobjectlink::kEscapes) {
        std::string out;
        for (char c : text) {
            if (c == e.from) out += e.to;
            else out += c;
        }
        text = std::move(out);
    }
    return text;
}

std::string kivCardkivURLLinkController::linkSegment(const std::string& name) {
    return platform::percentEncode(safeLinkString(name), cardobjectlink::segmentAllowed());
}

const std::string& kivCardkivURLLinkController::link(long section) const {
    if (section == SectionMedium) return mediumLink_;
    if (section == SectionFull) return fullLink_;
    return shortLink_;
}

namespace cardobjectlink {

// The id a link names the object by. An object not saved yet has none: it is saved now, so
// that a link copied at once leads back to it. 0 when it cannot be saved (a transient record,
// a store that refuses the write): no link then names it by id.
uint64_t idFor(const std::shared_ptr<kivObject>& obj) {
    if (obj->kivID() == 0) AppDelegate_Base::saveShared([&obj] { obj->save(); });
    return obj->kivID();
}

}  // namespace cardobjectlink

void kivCardkivURLLinkController::buildLinks() {
    const std::string none = platform::localized(cardobjectlink::kNoLink);
    shortLink_ = mediumLink_ = fullLink_ = none;
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    std::shared_ptr<kivObject> level = obj;
    std::string medium, full;
    if (obj->kivType() == ObjectTypeDiagram) {
        level = obj->parent();
        if (!level) return;
        medium = full = "/";
    }
    if (const uint64_t id = cardobjectlink::idFor(level); id != 0)
        shortLink_ = platform::format(obj->kivType() == ObjectTypeDiagram ? cardobjectlink::kShortDiagramFormat
                                                                          : cardobjectlink::kShortFormat,
                                      id);
    // Every level up to the root; a level met twice means the parents loop. A path ends (at
    // its outer end) with the first level its step would not find again: that level opens the
    // link by its identifier, and the levels inside it follow as before.
    std::set<const kivObject*> seen;
    bool mediumDone = false, fullDone = false;
    bool mediumFound = true, fullFound = true;
    while (level && !(mediumDone && fullDone)) {
        if (!seen.insert(level.get()).second) return;
        const std::string name = level->name().value_or("");
        const std::string segment = "/" + linkSegment(name);
        auto holder = level->diagramm();
        // The resolver takes the first object of the diagram with the name (ignoring case) or
        // the number: a level leads back by either only when it is that first one.
        const bool byName = !holder || holder->objectNamed(name) == level;
        const int64_t number = level->listOrder();
        const bool byNumber = number != 0 && (!holder || holder->objectByListOrder(number) == level);
        const bool needsID = (!mediumDone && !byNumber && !byName) || (!fullDone && !byName);
        const uint64_t id = needsID ? cardobjectlink::idFor(level) : 0;
        const std::string byID = platform::format(cardobjectlink::kIDStepFormat, id);
        if (!mediumDone) {
            medium = (byNumber ? platform::format(cardobjectlink::kListNumberFormat, number) : byName ? segment : byID) + medium;
            mediumDone = !byNumber && !byName;
            mediumFound = !mediumDone || id != 0;
        }
        if (!fullDone) {
            full = (byName ? segment : byID) + full;
            fullDone = !byName;
            fullFound = !fullDone || id != 0;
        }
        level = holder ? holder->parent() : nullptr;
    }
    if (mediumFound) mediumLink_ = cardobjectlink::kLocal + medium;
    if (fullFound) fullLink_ = cardobjectlink::kLocal + full;
}

std::shared_ptr<TableViewCell> kivCardkivURLLinkController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const long section = indexPath.section < SectionShort || indexPath.section > SectionFull ? SectionShort : indexPath.section;
    if (indexPath.row == 0) {
        auto cell = tableView.dequeueReusableCell(ObjectLinkDisplayCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ObjectLinkDisplayCellIdentifier);
        cell->setSelectionStyle(CellSelectionStyle::None);
        auto& label = cell->textLabel();
        label.setNumberOfLines(4);
        label.setAdjustsFontSizeToFitWidth(true);
        label.setTextColor(platform::gfx::Color::white(0.5));
        label.setFont(platform::gfx::Font::systemFont(15));
        label.setText(link(section));
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(ObjectLinkCopyCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ObjectLinkCopyCellIdentifier);
    cell->textLabel().setText(platform::localized(cardobjectlink::kCopyTexts[section]));
    cell->setAccessoryType(AccessoryType::None);
    return cell;
}

void kivCardkivURLLinkController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.row != 1 || indexPath.section < SectionShort || indexPath.section > SectionFull) return;
    tableView.deselectRow(indexPath, true);
    platform::Pasteboard::general().setString(link(indexPath.section));
    for (long s = SectionShort; s <= SectionFull; ++s)
        if (auto cell = tableView.cellForRow({s, 1}))
            cell->setAccessoryType(s == indexPath.section ? AccessoryType::Checkmark : AccessoryType::None);
}
