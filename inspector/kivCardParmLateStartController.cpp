/*
 * Edits the object's late start as a number in a chosen time unit, over two kinds of row: a text
 * field and a unit selector. Both inputs write to the object first and then go through
 * updateTimeFields, which rereads the value, refreshes the field's row and tells the host. The
 * text field belongs to the controller and moves between cells, so its text survives a row reload.
 */
#include "inspector/kivCardParmLateStartController.h"

#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/SegmentedControl.h"

using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace cardlatestart {

// The units offered: codes 1 (seconds) to 6 (years), segment = code - 1.
constexpr int32_t kFirstUnit = TimeUnitSecond;
constexpr int32_t kLastUnit = TimeUnitYear;
constexpr double kFieldWidth = 110;
constexpr double kFieldRightInset = 117;

}  // namespace cardlatestart

kivCardParmLateStartController::kivCardParmLateStartController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      kivDelegate_(std::move(host)),
      formatter_(platform::NumberStyle::Decimal) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Late start"));
    formatter_.setMinimum(0.0);
    formatter_.setPattern("0.00");
    auto h = kivDelegate();
    // An object without a unit gets days before any row is built, so the number shown and the
    // selected segment have a unit to refer to. This writes to the object as soon as the page is
    // created.
    if (auto obj = h ? h->object() : nullptr; obj && obj->timeUnitType() == TimeUnitNone) obj->setTimeUnitType(TimeUnitDay);
}

std::optional<std::string> kivCardParmLateStartController::titleForFooter(TableView&, long section) {
    if (section == 0) return platform::localized("Late start desc");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> kivCardParmLateStartController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    return indexPath.row == 0 ? fieldCell(tableView) : unitsCell(tableView);
}

// Zero and a missing object give an empty text, which lets the placeholder "no time" show instead
// of a zero.
std::string kivCardParmLateStartController::fieldText() const {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj || obj->lateStartTime() == 0) return "";
    return formatter_.format(static_cast<float>(obj->lateStartTimeInUnits()));
}

std::shared_ptr<TableViewCell> kivCardParmLateStartController::fieldCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(LateStartFieldCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, LateStartFieldCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(platform::localized("Late start"));
    // Built once and kept in field_, so a later fill does not reset the text. The delegate link
    // needs shared_from_this, which works only once a shared_ptr owns the controller, so it is
    // made here and not in the constructor; it is weak because the controller owns the field.
    if (!field_) {
        field_ = std::make_shared<platform::ui::TextField>();
        field_->setText(fieldText());
        field_->setPlaceholder(platform::localized("no time"));
        field_->setFont(platform::gfx::Font::systemFont(20));
        field_->setBorderStyle(platform::ui::TextBorderStyle::RoundedRect);
        field_->setTextAlignment(platform::gfx::TextAlignment::Right);
        field_->setKeyboardType(platform::ui::KeyboardType::NumbersAndPunctuation);
        field_->setTag(kFieldTag);
        auto self = std::dynamic_pointer_cast<kivCardParmLateStartController>(shared_from_this());
        field_->setDelegate(std::weak_ptr<platform::ui::TextFieldDelegate>(self));
    }
    // Takes out a field the reused cell may still hold, the shared one included, before it is
    // added again. The loop ends because each pass removes one tagged view.
    auto& content = cell->contentView();
    while (auto* old = content.viewWithTag(kFieldTag)) old->removeFromSuperview();
    field_->setFrame({content.bounds().width - cardlatestart::kFieldRightInset, 7, cardlatestart::kFieldWidth, 30});
    field_->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleHeight);
    content.addSubview(field_);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardParmLateStartController::unitsCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(LateStartUnitsCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, LateStartUnitsCellIdentifier);
        const double width = cell->contentView().bounds().width;
        auto label = std::make_shared<platform::ui::Label>(platform::Rect{10, 5, width - 20, 25});
        label->setText(platform::localized("Time units"));
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setFont(platform::gfx::Font::systemFont(16));
        label->setAutoresizingMask(platform::ui::FlexibleWidth);
        cell->contentView().addSubview(label);
        // Names are added in unit order, so segment 0 is unit 1 and segment 5 is unit 6;
        // unitsChanged relies on this.
        std::vector<std::string> names;
        for (int32_t unit = cardlatestart::kFirstUnit; unit <= cardlatestart::kLastUnit; ++unit)
            names.push_back(platform::localized(kivObject::periodTypeString(unit, !platform::ui::Device::isTablet())));
        auto units = std::make_shared<platform::ui::SegmentedControl>(names, platform::Rect{10, 30, width - 20, 35});
        units->setAutoresizingMask(platform::ui::FlexibleWidth);
        units->setTag(kUnitsTag);
        cell->contentView().addSubview(units);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto* units = dynamic_cast<platform::ui::SegmentedControl*>(cell->contentView().viewWithTag(kUnitsTag));
    if (units == nullptr) return cell;
    units->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    const int32_t unit = obj ? obj->timeUnitType() : TimeUnitNone;
    // Weeks (and anything unknown) have no segment: none is shown selected.
    if (unit >= cardlatestart::kFirstUnit && unit <= cardlatestart::kLastUnit) units->setSelectedSegmentIndex(unit - 1);
    else if (unit != TimeUnitNone) units->setSelectedSegmentIndex(platform::ui::SegmentedControl::kNoSegment);
    units->addTarget(
        this, [this](platform::ui::Control& sender) { unitsChanged(static_cast<platform::ui::SegmentedControl&>(sender)); },
        platform::ui::ControlEventValueChanged);
    return cell;
}

// The field's text is set by hand because reloading row 0 just puts the same field back, and
// fieldCell fills it only on creation. The host is told last, when object and field agree.
void kivCardParmLateStartController::updateTimeFields() {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    if (field_) field_->setText(fieldText());
    tableView().reloadRows({{0, 0}}, platform::ui::RowAnimation::Fade);
    h->objectChanged();
}

// Stores the unit before the field is refreshed, since fieldText asks for the value in the
// object's units.
void kivCardParmLateStartController::unitsChanged(const platform::ui::SegmentedControl& sender) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    const long segment = sender.selectedSegmentIndex();
    if (segment < 0 || segment > cardlatestart::kLastUnit - 1) return;
    obj->setTimeUnitType(static_cast<int32_t>(segment + 1));
    updateTimeFields();
}

// Return only ends editing; the storing happens in textFieldDidEndEditing, as it does when the
// page closes.
bool kivCardParmLateStartController::textFieldShouldReturn(platform::ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// The typed number counts in the object's current unit: with days chosen, 2 is stored as two days.
// Afterwards the field is rewritten from the object, so the typed text gives way to its formatted
// form.
void kivCardParmLateStartController::textFieldDidEndEditing(platform::ui::TextField& field) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj || &field != field_.get()) return;
    if (field.text().empty()) {
        obj->setLateStartTime(0);
    } else {
        // An unreadable text is stored as no late start, as an empty one is.
        const auto number = formatter_.parse(field.text());
        obj->setLateStartTimeInUnits(static_cast<float>(number.value_or(0.0)));
    }
    updateTimeFields();
}

void kivCardParmLateStartController::viewWillDisappear(bool animated) {
    // Gives up the keyboard first, which leads to textFieldDidEndEditing, so a number still being
    // typed is stored when the page closes without Return.
    if (field_) field_->resignFirstResponder();
    TableViewController::viewWillDisappear(animated);
}
