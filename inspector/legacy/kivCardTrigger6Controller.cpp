/*
 * Lets the user pick a trigger type for the host's object and edit the date or delay that goes
 * with it. Section 0 of the table lists the types; section 1, a read-only value row, exists only
 * for types other than none and manual. Under the table, a date picker and period wheels share one
 * frame, and the stored type decides which is visible. The object is fetched from the host on each
 * use, never kept. Each edit made here reaches the object first, then the table, and last the host
 * through objectChanged.
 */
#include "inspector/legacy/kivCardTrigger6Controller.h"

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "inspector/TriggerPeriodWheels.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardTriggerController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/Look.h"

using platform::ui::IndexPath;
using platform::ui::Orientation;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_trigger6 {

// Rows in section 0, so typeCell and pickType are given rows 0 to 2.
constexpr long kTypeRows = 3;
constexpr double kLandscapePicker = 180;
constexpr double kPortraitPicker = 216;

// Any value other than the two landscape ones counts as portrait and gets the taller picker.
bool isLandscape(Orientation o) { return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight; }

}  // namespace card_trigger6

kivCardTrigger6Controller::kivCardTrigger6Controller(std::weak_ptr<kivCardDelegate> host) : kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Trigger"));
    // The callback holds a plain this because the page owns wheels_; an owning capture would form
    // a cycle. The value row reads the period back from the object, so the wheels must have stored
    // it before calling.
    wheels_ = std::make_shared<TriggerPeriodWheels>(kivDelegate_, [this] {
        reloadValueRow();
        if (auto h = kivDelegate()) h->objectChanged();
    });
}

kivCardTrigger6Controller::~kivCardTrigger6Controller() = default;

void kivCardTrigger6Controller::loadView() {
    auto root = std::make_shared<platform::ui::View>();
    root->setBackgroundColor(platform::ui::look::plainBackground());
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    setView(root);
    // shared_from_this needs a shared_ptr to own the page already, so this wiring could not be
    // done in the constructor.
    auto self = shared_from_this();
    topView_ = std::make_shared<TableView>(platform::Rect{}, platform::ui::TableViewStyle::Grouped);
    topView_->setDataSource(std::dynamic_pointer_cast<platform::ui::TableViewDataSource>(self));
    topView_->setTableDelegate(std::dynamic_pointer_cast<platform::ui::TableViewDelegate>(self));
    root->addSubview(topView_);
    datePicker_ = std::make_shared<platform::ui::DatePicker>();
    datePicker_->addTarget(this, [this](platform::ui::Control&) { dateChanged(); }, platform::ui::ControlEventValueChanged);
    datePicker_->setHidden(true);
    root->addSubview(datePicker_);
    periodPicker_ = std::make_shared<platform::ui::PickerView>();
    periodPicker_->setShowsSelectionIndicator(true);
    periodPicker_->setDataSource(wheels_);
    periodPicker_->setDelegate(wheels_);
    periodPicker_->setHidden(true);
    root->addSubview(periodPicker_);
}

void kivCardTrigger6Controller::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setupType();
}

void kivCardTrigger6Controller::viewDidLayoutSubviews() { layout(platform::ui::Device::orientation()); }

void kivCardTrigger6Controller::willAnimateRotationToInterfaceOrientation(Orientation to, double) { layout(to); }

// The type lives in the object's altCount. A missing host or object gives 0.
int64_t kivCardTrigger6Controller::storedType() const {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    return obj ? static_cast<int64_t>(obj->altCount()) : 0;
}

// Brings the whole page in line with the stored type. The table is reloaded in full because a new
// type can add or remove section 1. An object without a date leaves the date picker at its
// previous value.
void kivCardTrigger6Controller::setupType() {
    if (!isViewLoaded()) return;
    topView_->reloadData();
    layout(platform::ui::Device::orientation());
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    const int64_t type = storedType();
    if (type == TriggerTypeDate && obj->objectDate()) datePicker_->setDate(*obj->objectDate());
    if (type == TriggerTypeDelay) {
        periodPicker_->reloadAllComponents();
        TriggerPeriodWheels::setWheels(*periodPicker_, *obj, true);
    }
}

// The picker sits at the bottom and the table fills what remains. With a date type in portrait, a
// height of 460 and bars of 44, the picker starts at 460 - 216 = 244 and the table runs from 44
// for 200; with no picker it gets 416.
void kivCardTrigger6Controller::layout(Orientation orientation) {
    if (!isViewLoaded()) return;
    const platform::Rect bounds = view()->bounds();
    const double h = card_trigger6::isLandscape(orientation) ? card_trigger6::kLandscapePicker : card_trigger6::kPortraitPicker;
    const platform::Rect pickerFrame{0, bounds.height - h, bounds.width, h};
    datePicker_->setFrame(pickerFrame);
    periodPicker_->setFrame(pickerFrame);
    auto host = kivDelegate();
    const int64_t type = host && host->object() ? storedType() : 0;
    const bool date = type == TriggerTypeDate;
    const bool period = type == TriggerTypeDelay;
    datePicker_->setHidden(!date);
    periodPicker_->setHidden(!period);
    // The table starts below the bars the view extends under.
    const double top = topLayoutGuideLength();
    const double bottom = date || period ? bounds.height - h : bounds.height;
    // A view too short for both gives the table zero height instead of a negative one.
    topView_->setFrame({0, top, bounds.width, bottom > top ? bottom - top : 0});
}

// Section 1 is absent for some types, and reloading a missing section is an error, hence the count
// check.
void kivCardTrigger6Controller::reloadValueRow() {
    if (topView_ && topView_->numberOfSections() > 1) topView_->reloadSections({1}, platform::ui::RowAnimation::None);
}

void kivCardTrigger6Controller::dateChanged() {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    // Stored before the reload, since the row takes its text from the object.
    TriggerPeriodWheels::storeDate(*obj, datePicker_->date());
    reloadValueRow();
    h->objectChanged();
}

long kivCardTrigger6Controller::numberOfSections(TableView&) {
    const int64_t type = storedType();
    return type != TriggerTypeNone && type != TriggerTypeManual ? 2 : 1;
}

long kivCardTrigger6Controller::numberOfRows(TableView&, long section) { return section == 0 ? card_trigger6::kTypeRows : 1; }

std::optional<std::string> kivCardTrigger6Controller::titleForHeader(TableView&, long section) {
    if (section == 0) return platform::localized("Select trigger type");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> kivCardTrigger6Controller::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (indexPath.section == 0) return kivCardTriggerController::typeCell(tableView, indexPath.row, obj);
    auto cell = tableView.dequeueReusableCell(TriggerValueCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value2, TriggerValueCellIdentifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->setAccessoryType(platform::ui::AccessoryType::None);
    std::string caption, value;
    if (obj && storedType() == TriggerTypeDelay) {
        caption = platform::localized("Period:");
        value = obj->objectPeriodString();
    } else if (obj && storedType() == TriggerTypeDate) {
        caption = platform::localized("Date:");
        value = kivObject::dateString(obj->objectDate(), false).value_or("");
    }
    // Both texts are set even when empty, so a reused cell can't show an earlier type's value.
    cell->textLabel().setText(caption);
    if (auto* detail = cell->detailTextLabel()) detail->setText(value);
    return cell;
}

void kivCardTrigger6Controller::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section != 0) return;
    auto h = kivDelegate();
    // When pickType returns false, the page stays as it is and the host isn't told.
    if (!kivCardTriggerController::pickType(h ? h->object() : nullptr, indexPath.row)) return;
    setupType();
    if (h) h->objectChanged();
}
