/*
 * Fills a table of object types and turns a tap into a call on the host or its object. typeFor
 * maps a row to a type code through fixed tables, and both the drawing of a row and the handling
 * of a tap go through it, so what is shown and what is picked agree. The host is held weakly and
 * asked for its object each time; whether there is one decides the number of sections, the signs
 * and check mark, and which branch a tap takes.
 */
#include "inspector/kivCardTypeController.h"

#include <array>

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivInspectorController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::AccessoryType;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_type {

// The type sections in order, and the types of each in row order.
constexpr std::array<int32_t, 5> kSections{100, 200, 300, 400, 500};
// Row i belongs to kSections[i], so the two tables must stay in the same order. Shorter sections
// are padded with 0, which typeFor also returns for a row that has no type.
constexpr std::array<std::array<int32_t, 5>, 5> kTypes{{
    {ObjectTypeCommonProcess, ObjectTypeDataProcess, ObjectTypeLogisticsProcess, 0, 0},
    {ObjectTypeCommonResource, ObjectTypeDataResource, ObjectTypeDocument, ObjectTypeDataDocument, ObjectTypeResourcePack},
    {ObjectTypeDecisionPoint, ObjectTypeGroup, ObjectTypeTimeBuffer, 0, 0},
    {ObjectTypeTrigger, ObjectTypeProxy, 0, 0, 0},
    {ObjectTypeFolder, ObjectTypeComment, 0, 0, 0},
}};
// Real row counts of the five type sections, without the padding in kTypes, then the legend's two
// rows. Adding a type means raising the count here too, or its row is never shown.
constexpr std::array<long, 6> kRows{3, 5, 3, 2, 2, 2};

struct LegendRow {
    const char* image;
    const char* text;
};
constexpr std::array<LegendRow, 2> kLegend{{{kivCardTypeController::kTransformImage, "Object transform type"},
                                            {kivCardTypeController::kWrongImage, "Wrong object type"}}};

}  // namespace card_type

// The title and the Stop button depend on whether the host has an object at this moment; they are
// not updated later, while the table asks again on each call.
kivCardTypeController::kivCardTypeController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Plain), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    if (hasObject()) {
        setTitle(platform::localized("Object type"));
        return;
    }
    setTitle(platform::localized("New object type"));
    // The button's handler captures the host weakly and not the page, so it neither keeps the host
    // alive nor depends on the page's lifetime.
    std::weak_ptr<kivCardDelegate> weakHost = kivDelegate_;
    navigationItem().setLeftBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [weakHost](platform::ui::BarButtonItem&) {
            if (auto hh = weakHost.lock()) hh->dismissCard();
        }));
}

bool kivCardTypeController::hasObject() const {
    auto h = kivDelegate();
    return h && h->object();
}

// Both indexes are checked before the tables are read. Section 1, row 4 gives
// ObjectTypeResourcePack; section 0, row 3 is past its count of 3 and gives 0, as does the legend
// section, which kTypes does not cover.
int32_t kivCardTypeController::typeFor(const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(card_type::kTypes.size())) return 0;
    const auto s = static_cast<std::size_t>(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= card_type::kRows[s]) return 0;
    return card_type::kTypes[s][static_cast<std::size_t>(indexPath.row)];
}

// An empty string means no sign. The transform test comes first, so a type that fails it gets
// kWrongImage; of those that pass, the ones that can also be changed in place stay unmarked.
std::string kivCardTypeController::signFor(int32_t type) const {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return "";
    if (!obj->typeCanTransform(type)) return kWrongImage;
    if (obj->typeCanChange(type)) return "";
    return kTransformImage;
}

// The legend is the last section, so leaving it out for a card without object does not shift the
// indexes of the type sections.
long kivCardTypeController::numberOfSections(TableView&) { return hasObject() ? 6 : 5; }

long kivCardTypeController::numberOfRows(TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(card_type::kRows.size())) return 0;
    return card_type::kRows[static_cast<std::size_t>(section)];
}

std::optional<std::string> kivCardTypeController::titleForHeader(TableView&, long section) {
    // Tested before the range check, because kSections has no entry for the legend and would give
    // it no title.
    if (section == kLegendSection) return platform::localized("Type sign legend");
    if (section < 0 || section >= static_cast<long>(card_type::kSections.size())) return std::nullopt;
    return kivObject::kivTypeSectionDescription(card_type::kSections[static_cast<std::size_t>(section)]);
}

std::optional<double> kivCardTypeController::heightForRow(TableView&, const IndexPath&) {
    return platform::ui::Device::isTablet() ? 70 : 80;
}

std::shared_ptr<TableViewCell> kivCardTypeController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kLegendSection) {
        auto cell = tableView.dequeueReusableCell(ObjectTypeLegendCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, ObjectTypeLegendCellIdentifier);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const auto row = static_cast<std::size_t>(indexPath.row < 0 ? 0 : indexPath.row);
        // A row outside the legend falls back to its first entry instead of reading past the
        // array.
        const auto& legend = card_type::kLegend[row < card_type::kLegend.size() ? row : 0];
        cell->textLabel().setText("");
        cell->detailTextLabel()->setNumberOfLines(0);
        cell->detailTextLabel()->setText(platform::localized(legend.text));
        cell->imageView().setImage(inspectorArtwork(legend.image));
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(ObjectTypeCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, ObjectTypeCellIdentifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::Default);
    const int32_t type = typeFor(indexPath);
    cell->textLabel().setText(kivObject::kivTypeDescription(type));
    cell->detailTextLabel()->setNumberOfLines(3);
    cell->detailTextLabel()->setText(kivObject::kivTypeDescription(type, true));
    // A dequeued cell may still carry the sign and check mark of another type, so both are cleared
    // before the object is consulted. Without this, a reused row could show a stale mark.
    cell->imageView().setImage(std::nullopt);
    cell->setAccessoryType(AccessoryType::None);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj) {
        if (const std::string sign = signFor(type); !sign.empty()) cell->imageView().setImage(inspectorArtwork(sign));
        if (obj->kivType() == type) cell->setAccessoryType(AccessoryType::Checkmark);
    }
    return cell;
}

void kivCardTypeController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kLegendSection) return;
    tableView.deselectRow(indexPath, true);
    const int32_t type = typeFor(indexPath);
    auto h = kivDelegate();
    if (!h) return;
    auto obj = h->object();
    // No object yet: the pick is reported first, and the host is then asked again, since the
    // inspector can only open on an object the host now has.
    if (!obj) {
        h->selectedObjectType(type);
        // A host that made no object for the code has closed the card: nothing to inspect.
        if (!h->object()) return;
        if (auto* nav = navigationController()) {
            auto self = shared_from_this();  // alive until the stack lets go of it
            nav->setViewControllers({std::make_shared<kivInspectorController>(kivDelegate_, true)}, true);
        }
        return;
    }
    // The in-place change is tried before the transformation, so a type that allows both keeps the
    // same object. The type is set before the host is told, so the host sees the new one, and the
    // page is left last.
    if (obj->typeCanChange(type)) {
        obj->setNewType(type);
        h->objectChanged();
        if (auto* nav = navigationController()) nav->popViewController(true);
        return;
    }
    if (obj->typeCanTransform(type)) h->transformObjectType(type);
}
