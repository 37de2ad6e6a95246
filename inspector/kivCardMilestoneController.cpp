/*
 * Shows and edits the optional date of the host's object in one or two table sections. hasDate
 * decides both the number of sections and the switch position, so the table must be reloaded when
 * the switch sets or removes the date. Picker changes go straight into the object through
 * dateChanged, while the selectors change just dateEditMode_ and the controls on screen. That
 * field carries the mode from one cell fill to the next, so a rotation that rebuilds the date cell
 * keeps it.
 */
#include "inspector/kivCardMilestoneController.h"

#include <numbers>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"

using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace cardmilestone {

constexpr double kSwitchTop = 7;
constexpr double kSwitchRightInset = 5;
constexpr double kSwitchHeight = 40;
constexpr double kPickerHeight = 160;
// The vertical selector: 150 x 35 turned a quarter anticlockwise, so time lies at the bottom.
constexpr double kVerticalLength = 150;

// Order matters: a vertical segment's index is the mode itself, a horizontal one's is 2 minus the
// mode. Reordering a list without the index arithmetic in dateCell and dateModeAction would pair
// an image with the wrong mode.
const char* const kVerticalImages[] = {"dateModeTime.png", "dateModeDate.png", "dateModeDateTime.png"};
const char* const kHorizontalImages[] = {"dateModeDateTimeRot.png", "dateModeDateRot.png", "dateModeTimeRot.png"};

platform::ui::DatePickerMode pickerMode(int64_t mode) {
    if (mode == kivCardMilestoneController::kModeTime) return platform::ui::DatePickerMode::Time;
    if (mode == kivCardMilestoneController::kModeDate) return platform::ui::DatePickerMode::Date;
    return platform::ui::DatePickerMode::DateAndTime;
}

// A phone held upright shows the horizontal selector under the picker.
bool uprightPhone() { return !platform::ui::Device::isTablet() && platform::ui::Device::isPortrait(); }

// Takes an array of exactly three names. A name without artwork still gets a segment, with an
// empty title, so the later segments keep the indices that stand for their modes.
std::shared_ptr<platform::ui::SegmentedControl> imageSelector(const char* const (&names)[3]) {
    auto control = std::make_shared<platform::ui::SegmentedControl>();
    for (long i = 0; i < 3; ++i) {
        if (auto image = inspectorArtwork(names[i])) control->insertSegment(*image, i);
        else control->insertSegment(std::string(), i);
    }
    return control;
}

}  // namespace cardmilestone

kivCardMilestoneController::kivCardMilestoneController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Milestone"));
}

// Without a host or diagram nothing can lock the card, so the answer is true. The exception for
// the diagram compares object identity, after casting the diagram to its kivObject base.
bool kivCardMilestoneController::isCanEdit() const {
    auto h = kivDelegate();
    auto d = h ? h->diagramm() : nullptr;
    if (!d || !d->isHiddenOrLocked()) return true;
    return h->object() == std::static_pointer_cast<kivObject>(d);
}

bool kivCardMilestoneController::hasDate() const {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    return obj && obj->objectDate().has_value();
}

long kivCardMilestoneController::numberOfSections(TableView&) { return hasDate() ? 2 : 1; }

// An upright phone needs 200: the picker takes 0 to 160 and the selector 160 to 190, which leaves
// 10 below. Otherwise the selector stands beside the picker and 160 is enough.
std::optional<double> kivCardMilestoneController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0) return 45;
    return cardmilestone::uprightPhone() ? 200 : 160;
}

std::shared_ptr<TableViewCell> kivCardMilestoneController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    return indexPath.section == 0 ? switchCell(tableView) : dateCell(tableView);
}

std::shared_ptr<TableViewCell> kivCardMilestoneController::switchCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(MilestoneSwitchCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, MilestoneSwitchCellIdentifier);
        auto control = std::make_shared<platform::ui::Switch>();
        // Sizing comes first because the switch's own width goes into its x: with a content width
        // of 400 and a switch 50 wide, x is 400 - 50 - 5 = 345. The flexible left margin keeps the
        // gap on the right when the cell widens.
        control->sizeToFit();
        const double width = cell->contentView().bounds().width;
        control->setFrame({width - control->frame().width - cardmilestone::kSwitchRightInset, cardmilestone::kSwitchTop,
                           control->frame().width, cardmilestone::kSwitchHeight});
        control->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        control->setTag(kSwitchTag);
        cell->contentView().addSubview(control);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(platform::localized("Set milestone date"));
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(17));
    cell->textLabel().setAdjustsFontSizeToFitWidth(false);
    auto* control = dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kSwitchTag));
    if (control == nullptr) return cell;
    // Clears the action left by an earlier fill before adding this one; otherwise a reused cell
    // could run milestoneSwitchChanged more than once per flip.
    control->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
    control->setOn(hasDate());
    control->addTarget(
        this, [this](platform::ui::Control& sender) { milestoneSwitchChanged(static_cast<platform::ui::Switch&>(sender)); },
        platform::ui::ControlEventValueChanged);
    control->setEnabled(isCanEdit());
    return cell;
}

std::shared_ptr<TableViewCell> kivCardMilestoneController::dateCell(TableView& tableView) {
    using platform::ui::SegmentedControl;
    auto cell = tableView.dequeueReusableCell(MilestoneDateCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, MilestoneDateCellIdentifier);
        auto picker = std::make_shared<platform::ui::DatePicker>();
        picker->setTag(kPickerTag);
        picker->setAutoresizingMask(platform::ui::FlexibleWidth);
        cell->contentView().addSubview(picker);
        auto vertical = cardmilestone::imageSelector(cardmilestone::kVerticalImages);
        vertical->setTag(kVerticalModeTag);
        // Placed by bounds and center, not by frame, since the quarter turn below swaps the sides
        // on screen: 150 x 35 around (22, 75) covers x 4.5 to 39.5 and y 0 to 150.
        vertical->setBounds({0, 0, cardmilestone::kVerticalLength, 35});
        vertical->setCenter({22, 75});
        vertical->setTransform(platform::AffineTransform::rotation(-std::numbers::pi / 2));
        cell->contentView().addSubview(vertical);
        // Tablets get no horizontal selector, so its lookup by tag gives null there and the later
        // uses have to check for it.
        if (!platform::ui::Device::isTablet()) {
            auto horizontal = cardmilestone::imageSelector(cardmilestone::kHorizontalImages);
            horizontal->setTag(kHorizontalModeTag);
            horizontal->setFrame({0, 0, 320, 35});
            horizontal->setAutoresizingMask(platform::ui::FlexibleWidth);
            cell->contentView().addSubview(horizontal);
        }
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto& content = cell->contentView();
    auto* picker = dynamic_cast<platform::ui::DatePicker*>(content.viewWithTag(kPickerTag));
    auto* vertical = dynamic_cast<SegmentedControl*>(content.viewWithTag(kVerticalModeTag));
    auto* horizontal = dynamic_cast<SegmentedControl*>(content.viewWithTag(kHorizontalModeTag));
    if (picker == nullptr || vertical == nullptr) return cell;

    const double width = content.bounds().width;
    // The layout is chosen anew on each fill, since a reused cell may have been laid out for the
    // other orientation. shown ends up as the one visible selector, and it alone gets an action
    // and a selection below.
    SegmentedControl* shown = vertical;
    if (cardmilestone::uprightPhone() && horizontal != nullptr) {
        picker->setFrame({0, 0, width, cardmilestone::kPickerHeight});
        horizontal->setFrame({10, cardmilestone::kPickerHeight, width - 20, 30});
        horizontal->setHidden(false);
        vertical->setHidden(true);
        shown = horizontal;
    } else {
        picker->setFrame({45, 0, width - 45, cardmilestone::kPickerHeight});
        // The turned selector's frame: x 10, y 5, 30 wide, 150 high.
        vertical->setBounds({0, 0, cardmilestone::kVerticalLength, 30});
        vertical->setCenter({25, 80});
        vertical->setHidden(false);
        if (horizontal != nullptr) horizontal->setHidden(true);
    }
    // A reused cell keeps the actions of the fill before: only this fill's may act.
    picker->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
    vertical->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
    if (horizontal != nullptr) horizontal->removeTarget(nullptr, platform::ui::ControlEventValueChanged);
    picker->addTarget(
        this, [this](platform::ui::Control& sender) { dateChanged(static_cast<platform::ui::DatePicker&>(sender)); },
        platform::ui::ControlEventValueChanged);
    shown->addTarget(this, [this](platform::ui::Control& sender) { dateModeAction(sender); },
                     platform::ui::ControlEventValueChanged);
    // Date only is 1 on either selector, but time only is segment 0 on the vertical one and 2 - 0
    // = 2 on the horizontal one.
    shown->setSelectedSegmentIndex(shown == vertical ? dateEditMode_ : kModeDateAndTime - dateEditMode_);
    picker->setDatePickerMode(cardmilestone::pickerMode(dateEditMode_));
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj && obj->objectDate()) picker->setDate(*obj->objectDate(), false);
    // Only the picker is blocked; the mode selector stays usable because it writes nothing to the
    // object.
    picker->setUserInteractionEnabled(isCanEdit());
    return cell;
}

void kivCardMilestoneController::willAnimateRotationToInterfaceOrientation(platform::ui::Orientation, double) {
    // The two layouts differ in frames and row height, so the date section is built anew for the
    // new orientation. Section 1 exists only while there is a date, hence the test.
    if (hasDate()) tableView().reloadSections({1}, platform::ui::RowAnimation::Automatic);
}

// The date is set or removed before the reload, because numberOfSections and the switch cell read
// it through hasDate.
void kivCardMilestoneController::milestoneSwitchChanged(const platform::ui::Switch& sender) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj) return;
    if (sender.isOn()) obj->setSomeMilestoneDate();
    else obj->removeMilestoneDate();
    h->objectChanged();
    tableView().reloadData();
    obj->setIsNeedSave(true);
}

// The sender's tag tells which numbering its segment follows: on the horizontal selector segment 0
// means mode 2. The picker and the other selector are found through the sender's superview, so all
// of them have to stay inside the same parent view.
void kivCardMilestoneController::dateModeAction(const platform::ui::Control& sender) {
    using platform::ui::SegmentedControl;
    const auto& selector = static_cast<const SegmentedControl&>(sender);
    const long segment = selector.selectedSegmentIndex();
    if (segment < 0 || segment > kModeDateAndTime) return;
    const int64_t mode = sender.tag() == kHorizontalModeTag ? kModeDateAndTime - segment : segment;
    auto* content = sender.superview();
    if (content == nullptr) return;
    // Both selectors of a phone's cell show the mode, whichever the next orientation shows.
    if (!platform::ui::Device::isTablet()) {
        if (auto* v = dynamic_cast<SegmentedControl*>(content->viewWithTag(kVerticalModeTag))) v->setSelectedSegmentIndex(mode);
        if (auto* hz = dynamic_cast<SegmentedControl*>(content->viewWithTag(kHorizontalModeTag)))
            hz->setSelectedSegmentIndex(kModeDateAndTime - mode);
    }
    if (auto* picker = dynamic_cast<platform::ui::DatePicker*>(content->viewWithTag(kPickerTag))) {
        if (mode == kModeDate) {
            // The date-only wheels keep the whole value, time of day included.
            const double date = picker->date();
            picker->setDatePickerMode(platform::ui::DatePickerMode::Date);
            picker->setDate(date, false);
        } else {
            picker->setDatePickerMode(cardmilestone::pickerMode(mode));
        }
    }
    dateEditMode_ = mode;
}

// Checks isCanEdit itself, in addition to the touch block set in dateCell, so a change event that
// arrives after the diagram was locked stores nothing.
void kivCardMilestoneController::dateChanged(const platform::ui::DatePicker& sender) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (!obj || !isCanEdit()) return;
    obj->setObjectDate(sender.date());
    obj->setIsNeedSave(true);
    h->objectChanged();
}
