/*
 * Shows a trigger's type as a checklist and, below it, the one value that type needs: a port list,
 * a date picker or period wheels. The card keeps no copy of these values: the table callbacks ask
 * the host for its object and read the type from altCount(), so section count, row count, row
 * height and cell kind must all agree on the same stored type. A tap changes the object before the
 * host gets objectChanged. A new type rebuilds the whole table, while a date or period change only
 * rewrites the value label, leaving the picker in place.
 */
#include "inspector/kivCardTriggerController.h"

#include "core/Vocabulary.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "execution/kivTrigger.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/TriggerPeriodWheels.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

using platform::ui::AccessoryType;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_trigger {

// Type rows stand for the stored types 1 to 4 (row + 1), while port rows stand for ports 0 to 4
// (the row itself). Keep the two numberings apart when adding rows.
constexpr long kTypeRows = 4;
constexpr long kPortRows = 5;
constexpr double kShortRow = 45;
// Must hold the value cell's contents: the picker starts at 40 and is 160 high, so it ends at 200
// and leaves 10 below.
constexpr double kPickerRow = 210;

// Gives null when the tagged view is of another class, so callers test the result. Date and period
// cells use the same picker tag for different classes, and port cells are not given a value label.
template <typename T>
T* tagged(TableViewCell& cell, int tag) {
    return dynamic_cast<T*>(cell.contentView().viewWithTag(tag));
}

}  // namespace card_trigger

kivCardTriggerController::kivCardTriggerController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Trigger"));
    // The wheels get kivDelegate_ because host has already been moved from. The callback holds a
    // bare this, so it must not run after the controller is gone. It reads the period back from
    // the object for the label, and tells the host even when no cell is there to update.
    wheels_ = std::make_shared<TriggerPeriodWheels>(kivDelegate_, [this] {
        auto h = kivDelegate();
        auto obj = h ? h->object() : nullptr;
        if (auto cell = valueCell(); cell && obj)
            if (auto* value = card_trigger::tagged<platform::ui::Label>(*cell, kValueTag))
                value->setText(obj->objectPeriodString());
        if (h) h->objectChanged();
    });
}

kivCardTriggerController::~kivCardTriggerController() = default;

// The object may have changed while the card was off screen, so the rows are read again on each
// appearance.
void kivCardTriggerController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setupType();
}

// Reloads everything, not just the type rows, because the type decides whether section 1 exists:
// going from manual to port takes the table from one section to two.
void kivCardTriggerController::setupType() { tableView().reloadData(); }

// Gives 0 without a host or object. No type row matches 0, since the rows start at type 1.
int64_t kivCardTriggerController::storedType() const {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    return obj ? static_cast<int64_t>(obj->altCount()) : 0;
}

long kivCardTriggerController::numberOfSections(TableView&) {
    const int64_t type = storedType();
    return type != TriggerTypeNone && type != TriggerTypeManual ? 2 : 1;
}

long kivCardTriggerController::numberOfRows(TableView&, long section) {
    if (section == 0) return card_trigger::kTypeRows;
    return storedType() == TriggerTypePort ? card_trigger::kPortRows : 1;
}

std::optional<std::string> kivCardTriggerController::titleForHeader(TableView&, long section) {
    if (section == 0) return platform::localized("Select trigger type");
    return std::nullopt;
}

// Makes the same split as cellForRow: type and port rows are short, and whatever else section 1
// shows holds a picker. A new type with a plain row needs a case in both.
std::optional<double> kivCardTriggerController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0 || storedType() == TriggerTypePort) return card_trigger::kShortRow;
    return card_trigger::kPickerRow;
}

std::shared_ptr<TableViewCell> kivCardTriggerController::typeCell(TableView& tableView, long row,
                                                                  const std::shared_ptr<kivObject>& obj) {
    auto cell = tableView.dequeueReusableCell(TriggerTypeCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, TriggerTypeCellIdentifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->textLabel().setText(kivTrigger::typeDescription(row + 1));
    const bool current = obj && static_cast<int64_t>(obj->altCount()) == row + 1;
    // Set in both cases, because a reused cell may still carry the checkmark of another row.
    cell->setAccessoryType(current ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

// Returns false when the row is already the stored type, so the caller skips the reload and the
// host call. Row 2, for example, stands for type 3 and changes nothing when altCount() is 3.
// Without an object the stored type counts as 0, so every row counts as a change.
bool kivCardTriggerController::pickType(const std::shared_ptr<kivObject>& obj, long row) {
    const int64_t type = row + 1;
    if ((obj ? static_cast<int64_t>(obj->altCount()) : 0) == type) return false;
    if (auto trigger = std::dynamic_pointer_cast<kivTrigger>(obj)) trigger->setTriggerType(type);
    return true;
}

std::shared_ptr<TableViewCell> kivCardTriggerController::valueRowCell(TableView& tableView, bool isDate) {
    // Date and period cells need separate reuse identifiers: they differ in picker class, and a
    // cell reused for the other kind would fail the cast in tagged and show a picker that is never
    // filled.
    const char* identifier = isDate ? TriggerDateCellIdentifier : TriggerPeriodCellIdentifier;
    auto cell = tableView.dequeueReusableCell(identifier);
    if (cell) return cell;
    cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, identifier);
    // Laid out at the table's width; the views follow the cell from there.
    cell->setFrame({0, 0, tableView.bounds().width, card_trigger::kPickerRow});
    // Layout has to run before the content width is read below, as the subview frames are computed
    // from it.
    cell->layoutIfNeeded();
    auto& content = cell->contentView();
    const double width = content.bounds().width;
    auto caption = std::make_shared<platform::ui::Label>(platform::Rect{10, 5, 90, 35});
    caption->setTag(kCaptionTag);
    caption->setFont(platform::gfx::Font::systemFont(18));
    caption->setTextAlignment(platform::gfx::TextAlignment::Right);
    caption->setBackgroundColor(platform::gfx::Color::clear());
    caption->setTextColor(platform::ui::look::tint());
    content.addSubview(caption);
    // Starts 10 after the caption's right edge at 100 and ends 10 short of the content's edge: at
    // a width of 320 it spans 110 to 310.
    auto value = std::make_shared<platform::ui::Label>(platform::Rect{110, 5, width - 120, 35});
    value->setTag(kValueTag);
    value->setFont(platform::gfx::Font::boldSystemFont(18));
    value->setAdjustsFontSizeToFitWidth(true);
    value->setMinimumScaleFactor(0.5);
    value->setBackgroundColor(platform::gfx::Color::clear());
    value->setAutoresizingMask(platform::ui::FlexibleWidth);
    content.addSubview(value);
    std::shared_ptr<platform::ui::View> picker;
    if (isDate) {
        picker = std::make_shared<platform::ui::DatePicker>(platform::Rect{0, 40, width, 160});
    } else {
        auto wheels = std::make_shared<platform::ui::PickerView>(platform::Rect{0, 40, width, 160});
        wheels->setShowsSelectionIndicator(true);
        picker = wheels;
    }
    picker->setTag(kPickerTag);
    picker->setAutoresizingMask(platform::ui::FlexibleWidth);
    content.addSubview(picker);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardTriggerController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (indexPath.section == 0) return typeCell(tableView, indexPath.row, obj);
    const int64_t type = storedType();
    if (type == TriggerTypePort) {
        auto cell = tableView.dequeueReusableCell(TriggerPortCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, TriggerPortCellIdentifier);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const auto port = static_cast<uint64_t>(indexPath.row);
        cell->textLabel().setText(kivLink::labelForPort(port));
        cell->imageView().setImage(inspectorArtwork(kivLink::imageForPort(port)));
        auto trigger = std::dynamic_pointer_cast<kivTrigger>(obj);
        // Ports count from 0, so the row is compared as it stands, without the + 1 of the type
        // rows.
        const bool current = trigger && trigger->activePort() == indexPath.row;
        cell->setAccessoryType(current ? AccessoryType::Checkmark : AccessoryType::None);
        return cell;
    }
    const bool isDate = type == TriggerTypeDate;
    auto cell = valueRowCell(tableView, isDate);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    const double width = cell->contentView().bounds().width;
    if (auto* caption = card_trigger::tagged<platform::ui::Label>(*cell, kCaptionTag))
        caption->setText(platform::localized(isDate ? "Date:" : "Period:"));
    auto* value = card_trigger::tagged<platform::ui::Label>(*cell, kValueTag);
    if (isDate) {
        if (auto* picker = card_trigger::tagged<platform::ui::DatePicker>(*cell, kPickerTag)) {
            picker->setFrame({0, 40, width, 160});
            // A reused picker still has the handler from its last pass. Clearing before adding
            // keeps one turn of the picker from running dateChanged several times.
            picker->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
            picker->addTarget(this,
                              [this](platform::ui::Control& c) {
                                  if (auto* p = dynamic_cast<platform::ui::DatePicker*>(&c)) dateChanged(*p);
                              },
                              platform::ui::ControlEventValueChanged);
            // Without a stored date the picker keeps the date it already shows, and the label
            // below is left empty.
            if (obj && obj->objectDate()) picker->setDate(*obj->objectDate());
        }
        if (value) value->setText(obj ? kivObject::dateString(obj->objectDate(), false).value_or("") : "");
        return cell;
    }
    if (value) value->setText(obj ? obj->objectPeriodString() : "");
    if (auto* picker = card_trigger::tagged<platform::ui::PickerView>(*cell, kPickerTag)) {
        picker->setDataSource(wheels_);
        picker->setDelegate(wheels_);
        // The order matters: the wheels need their data source before they can load rows, and need
        // their rows before setWheels can select the object's period in them.
        picker->reloadAllComponents();
        if (obj) TriggerPeriodWheels::setWheels(*picker, *obj, true);
    }
    return cell;
}

// Finds the section 1 cell for a label update outside cellForRow. The view is checked before the
// table is touched, and the table's own section count before row {1, 0} is asked for. Callers must
// handle null.
std::shared_ptr<TableViewCell> kivCardTriggerController::valueCell() {
    if (!isViewLoaded()) return nullptr;
    auto& table = tableView();
    if (table.numberOfSections() < 2) return nullptr;
    return table.cellForRow({1, 0});
}

// Stores first, then builds the label from the object's date rather than the picker's, so the text
// shows what was really kept. The host is told last and finds the new date in place.
void kivCardTriggerController::dateChanged(platform::ui::DatePicker& picker) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    TriggerPeriodWheels::storeDate(*obj, picker.date());
    if (auto cell = valueCell())
        if (auto* value = card_trigger::tagged<platform::ui::Label>(*cell, kValueTag))
            value->setText(kivObject::dateString(obj->objectDate(), false).value_or(""));
    h->objectChanged();
}

void kivCardTriggerController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (indexPath.section == 0) {
        if (!pickType(obj, indexPath.row)) return;
        setupType();
        if (h) h->objectChanged();
        return;
    }
    // Date and period rows ignore taps, as their pickers do the editing.
    if (indexPath.section != 1 || storedType() != TriggerTypePort) return;
    if (auto trigger = std::dynamic_pointer_cast<kivTrigger>(obj)) trigger->setActivePort(indexPath.row);
    if (h) h->objectChanged();
    // Moves the checkmark to the new port. The section count stays the same, so reloading section
    // 1 is enough.
    tableView.reloadSections({1}, platform::ui::RowAnimation::None);
}
