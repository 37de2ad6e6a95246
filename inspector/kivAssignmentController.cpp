/*
 * Runs the table in which a user picks an assignment's resource, units and calendar mode. Taps
 * lead to a pushed resource list or a units picker, and both report back through delegate
 * interfaces that this controller implements; the mode control reports straight to addModeChanged.
 * Each accepted edit is written to the assignment first and then announced to the host through
 * changed(). The cells are rebuilt from the assignment, so it is the one source of what is shown.
 * The controller must be owned by a shared_ptr, because it hands itself out through
 * shared_from_this.
 */
#include "inspector/kivAssignmentController.h"

#include <cmath>

#include "core/kivAssignment.h"
#include "core/kivWorkResource.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "management/kivWorkResourceIconView.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Label.h"

using platform::localized;
using platform::ui::AccessoryType;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace assignment_editor {
constexpr const char* kResourceCell = "CellViewAssignResourceIdentifier";
constexpr const char* kUnitsCell = "CellAssignmentUnitsIdentifier";
constexpr const char* kModeCell = "CellAssignmentModeIdentifier";
// Tags by which a recycled cell's subviews are found again. They must differ from each other
// within a cell, and kDescTag also from kModeControlTag, which sits in the same cell.
constexpr int kIconTag = 11, kNameTag = 12, kKeyTag = 13, kDescTag = 14;
// The mode control's segment images, by assignment mode.
constexpr const char* kModeImages[]{"camAdd.png", "camMultAndAdd.png", "camMult.png"};
}  // namespace assignment_editor


kivAssignmentController::kivAssignmentController(std::shared_ptr<kivAssignment> assignment,
                                                 std::weak_ptr<kivCardDelegate> host, bool isCanEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      kivDelegate_(std::move(host)),
      assignment_(std::move(assignment)),
      isCanEdit_(isCanEdit) {
    setTitle(localized("Assignment"));
    setPreferredContentSize({400, 460});
}

kivAssignmentController::~kivAssignmentController() {
    // A pending automatic opening is cancelled when the editor goes away first.
    if (openTimer_) openTimer_->invalidate();
}

std::string kivAssignmentController::modeDescriptionKey(int32_t mode) {
    // The returned strings are lookup keys for localized(), so their spelling must stay letter for
    // letter as the translations have it.
    switch (mode) {
        case CalendarAddSum: return "Work resource adding perfomance description";
        case CalendarAddExclusive: return "Work resource multiplay and adding perfomance description";
        case CalendarAddMultiply: return "Work resource multiplay perfomance description";
        default: return {};
    }
}

void kivAssignmentController::changed() {
    // The host is held weakly; if it is gone, the edit stays in the assignment and nobody is told.
    if (auto host = kivDelegate()) host->objectChangedWithDelay(kHostDelay);
}

// ---- opening ----

void kivAssignmentController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // This is what shows a newly picked resource: selectedWorkResource stores it and pops the list
    // without reloading any row itself.
    tableView().reloadData();
}

void kivAssignmentController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // The list opens by itself only for an editable assignment that has no resource yet, and not a
    // second time.
    if (!assignment_ || assignment_->resource() || !isCanEdit_ || isSwiped_) return;
    // Set before the timer starts, so a user who comes back from the list without choosing is not
    // sent there again.
    isSwiped_ = true;
    std::weak_ptr<kivAssignmentController> self =
        std::static_pointer_cast<kivAssignmentController>(shared_from_this());
    // Fires once, a moment after the editor has appeared. The weak pointer keeps the timer from
    // prolonging the editor's life.
    openTimer_ = platform::Timer::scheduled(kAutoOpenDelay, false, [self](platform::Timer&) {
        if (auto s = self.lock()) s->openResourcesList();
    });
}

// ---- actions ----

void kivAssignmentController::openResourcesList() {
    auto list = kivWorkResourcesListController::initWithMode(
        kivWorkResourcesListController::kModeSelect,
        std::dynamic_pointer_cast<kivWorkResourceSelectionDelegate>(shared_from_this()));
    auto* nav = navigationController();
    // Without a navigation controller there is nowhere to push the list, and the call does
    // nothing.
    if (list && nav != nullptr) nav->pushViewController(list, true);
}

void kivAssignmentController::selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) {
    // The right to edit is checked again here, so a pick that arrives in a read-only editor
    // changes nothing and leaves the list open.
    if (!assignment_ || !isCanEdit_) return;
    assignment_->setResource(resource);
    if (auto* nav = navigationController()) nav->popViewController(true);
    changed();
}

void kivAssignmentController::openUnits() {
    if (!isCanEdit_ || !assignment_) return;
    auto picker = kivUnitsController::initWithDelegate(std::dynamic_pointer_cast<kivUnitsDelegate>(shared_from_this()));
    if (!picker) return;
    if (platform::ui::Device::isTablet()) {
        // An earlier popover is dismissed before its pointer is replaced, so that the editor
        // tracks one at a time.
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(picker);
        presentPopover_->setPopoverContentSize({200, 216});
        std::weak_ptr<kivAssignmentController> self =
            std::static_pointer_cast<kivAssignmentController>(shared_from_this());
        // The editor owns the popover and the popover owns this callback; a strong pointer here
        // would close a cycle and keep both alive.
        presentPopover_->didDismiss = [self](platform::ui::PopoverController&) {
            if (auto s = self.lock()) s->popoverControllerDidDismissPopover();
        };
        // Anchored to the units row, so the popover points at the value being edited.
        presentPopover_->presentFromRect(tableView().rectForRow({kResourceSection, kUnitsRow}), &tableView(),
                                         platform::ui::ArrowAny, true);
    } else if (auto* nav = navigationController()) {
        nav->pushViewController(picker, true);
    }
}

// Dropping the pointer makes presentPopover() null again once the popover has closed.
void kivAssignmentController::popoverControllerDidDismissPopover() { presentPopover_.reset(); }

int64_t kivAssignmentController::units() {
    // The picker works in whole percent, so a fraction is cut toward zero: 37.5 is offered as 37.
    // Without an assignment it starts from 0.
    return assignment_ ? static_cast<int64_t>(std::trunc(assignment_->units())) : 0;
}

void kivAssignmentController::setUnits(int64_t units) {
    if (!assignment_ || !isCanEdit_) return;
    // The picked whole number replaces the stored value, including any fraction it had.
    assignment_->setUnits(static_cast<double>(units));
    unitsChanged();
}

std::string kivAssignmentController::unitsTitle() { return localized("Assignment units"); }
std::string kivAssignmentController::unitsName() { return localized("Work units, %"); }

void kivAssignmentController::unitsChanged() {
    // Only the units row is reloaded, which leaves the other cells alone. An editor whose view is
    // not loaded skips this but still tells the host.
    if (isViewLoaded()) tableView().reloadRows({{kResourceSection, kUnitsRow}}, platform::ui::RowAnimation::Automatic);
    changed();
}

void kivAssignmentController::addModeChanged(long segment) {
    if (!assignment_ || !isCanEdit_) return;
    // The segment's index is stored as the mode itself, so the order of the segments and of
    // kModeImages must follow the mode numbers.
    assignment_->setAddMode(static_cast<int32_t>(segment));
    // The description is changed in place, without reloading the row that holds the control being
    // used.
    setModeDesc();
    changed();
}

void kivAssignmentController::setModeDesc() {
    // There is no label until modeCell has run for the first time.
    if (!modeDescLabel_) return;
    const auto key = assignment_ ? modeDescriptionKey(assignment_->addMode()) : std::string();
    // A mode without a description clears the label, so the previous mode's text does not stay
    // behind.
    modeDescLabel_->setText(key.empty() ? std::string() : localized(key));
}

// ---- table ----

long kivAssignmentController::numberOfRows(TableView&, long section) {
    if (section == kResourceSection) return 2;
    if (section == kModeSection) return 1;
    return 0;
}

std::optional<std::string> kivAssignmentController::titleForHeader(TableView&, long section) {
    if (section == kResourceSection) return localized("Working resource");
    if (section == kModeSection) return localized("Assignment mode");
    return std::nullopt;
}

std::optional<double> kivAssignmentController::heightForRow(TableView&, const IndexPath& indexPath) {
    // The control ends at y 45 and the description starts at 55 with 10 points left below it, so a
    // 120-point row gives the text 55 points and a 140-point row 75.
    if (indexPath.section == kModeSection) return platform::ui::Device::isTablet() ? 120 : 140;
    return indexPath.row == kResourceRow ? 55 : 45;
}

std::shared_ptr<TableViewCell> kivAssignmentController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kModeSection) return modeCell(tableView);
    return indexPath.row == kResourceRow ? resourceCell(tableView) : unitsCell(tableView);
}

std::shared_ptr<TableViewCell> kivAssignmentController::resourceCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(assignment_editor::kResourceCell);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, assignment_editor::kResourceCell);
    auto& content = cell->contentView();
    auto resource = assignment_ ? assignment_->resource() : nullptr;
    auto* icon = dynamic_cast<kivWorkResourceIconView*>(content.viewWithTag(assignment_editor::kIconTag));
    auto* name = dynamic_cast<platform::ui::Label*>(content.viewWithTag(assignment_editor::kNameTag));
    auto* key = dynamic_cast<platform::ui::Label*>(content.viewWithTag(assignment_editor::kKeyTag));
    // If one of the three views is missing, the cell counts as new and all of them are built. A
    // recycled cell skips this and only gets new contents below.
    if (icon == nullptr || name == nullptr || key == nullptr) {
        // A cell that has not been laid out can have no width yet; 320 stands in, and the flexible
        // widths adjust the labels later.
        const double width = content.bounds().width > 0 ? content.bounds().width : 320;
        auto madeIcon = std::make_shared<kivWorkResourceIconView>(resource, platform::Rect{7, 7, 40, 40});
        madeIcon->setTag(assignment_editor::kIconTag);
        content.addSubview(madeIcon);
        auto madeName = std::make_shared<platform::ui::Label>(platform::Rect{52, 5, width - 50, 30});
        madeName->setFont(platform::gfx::Font::boldSystemFont(20));
        madeName->setAutoresizingMask(platform::ui::FlexibleWidth);
        madeName->setTag(assignment_editor::kNameTag);
        content.addSubview(madeName);
        auto madeKey = std::make_shared<platform::ui::Label>(platform::Rect{52, 34, width - 50, 17});
        madeKey->setFont(platform::gfx::Font::systemFont(12));
        madeKey->setTextColor(platform::gfx::Color::white(0.5));
        madeKey->setAutoresizingMask(platform::ui::FlexibleWidth);
        madeKey->setTag(assignment_editor::kKeyTag);
        content.addSubview(madeKey);
        icon = madeIcon.get();
        name = madeName.get();
        key = madeKey.get();
    }
    // Set for new and recycled cells alike, since a recycled one may still show the previous
    // resource.
    icon->setWorkResource(resource);
    if (resource) {
        name->setText(resource->name().value_or(""));
        key->setText(platform::format("%s", resource->key().value_or("").c_str()));
    } else {
        // A placeholder name and key mark an assignment whose resource has not been chosen.
        name->setText(localized("[undefined]"));
        key->setText("\u2722 ?");
    }
    const auto accessory = isCanEdit_ ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    cell->setAccessoryType(accessory);
    // Set for both states, so the row looks the same when the table is in editing mode.
    cell->setEditingAccessoryType(accessory);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::Default);
    return cell;
}

std::shared_ptr<TableViewCell> kivAssignmentController::unitsCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(assignment_editor::kUnitsCell);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value1, assignment_editor::kUnitsCell);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->textLabel().setText(localized("Work units"));
    // The value is rounded for display only, so 99.6 reads as 100%; without an assignment the row
    // shows 0%.
    if (auto* detail = cell->detailTextLabel())
        detail->setText(platform::format("%.0f%%", assignment_ ? assignment_->units() : 0.0));
    // The tablet opens the picker in a popover by the row; the phone pushes it.
    const auto accessory =
        isCanEdit_ && !platform::ui::Device::isTablet() ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    cell->setAccessoryType(accessory);
    cell->setEditingAccessoryType(accessory);
    return cell;
}

std::shared_ptr<TableViewCell> kivAssignmentController::modeCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(assignment_editor::kModeCell);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, assignment_editor::kModeCell);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    auto& content = cell->contentView();
    auto* control = dynamic_cast<platform::ui::SegmentedControl*>(content.viewWithTag(kModeControlTag));
    auto* desc = dynamic_cast<platform::ui::Label*>(content.viewWithTag(assignment_editor::kDescTag));
    if (control == nullptr || desc == nullptr) {
        // Laid out in the new cell's own size; the row's height then stretches the label.
        const double width = content.bounds().width > 0 ? content.bounds().width : 320;
        const double height = content.bounds().height;
        // The empty titles only create three segments. Each gets its image if the artwork is found
        // and stays blank otherwise.
        auto made = std::make_shared<platform::ui::SegmentedControl>(std::vector<std::string>{"", "", ""},
                                                                     platform::Rect{10, 10, width - 20, 35});
        for (long i = 0; i < 3; ++i)
            if (auto image = inspectorArtwork(assignment_editor::kModeImages[i])) made->setImage(*image, i);
        made->setTag(kModeControlTag);
        made->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(made);
        auto label = std::make_shared<platform::ui::Label>(platform::Rect{10, 55, width - 20, height - 65});
        label->setFont(platform::gfx::Font::systemFont(15));
        label->setTextColor(platform::gfx::Color::white(0.5));
        label->setNumberOfLines(7);
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        label->setTag(assignment_editor::kDescTag);
        content.addSubview(label);
        control = made.get();
        desc = label.get();
    }
    // This method runs again for a recycled cell. Without the removal each pass would add another
    // handler, and one tap would store the mode and notify the host several times.
    control->removeTarget(this, platform::ui::ControlEventValueChanged);
    control->addTarget(
        this,
        [this](platform::ui::Control& c) {
            // The cast holds because this handler is attached to the segmented control alone.
            addModeChanged(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
        },
        platform::ui::ControlEventValueChanged);
    // Mode and segment index are the same number, as in addModeChanged; with no assignment no
    // segment is selected.
    control->setSelectedSegmentIndex(assignment_ ? assignment_->addMode() : platform::ui::SegmentedControl::kNoSegment);
    control->setEnabled(isCanEdit_);
    // Points setModeDesc at the label of the cell now in use. It must be set before the call
    // below, which would otherwise write to an older cell's label or to none.
    modeDescLabel_ = std::static_pointer_cast<platform::ui::Label>(desc->shared_from_this());
    setModeDesc();
    return cell;
}

void kivAssignmentController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // Comes before the checks, so the highlight also goes away in a read-only editor. The mode row
    // has no tap action; its control handles touches itself.
    tableView.deselectRow(indexPath, true);
    if (!isCanEdit_ || indexPath.section != kResourceSection) return;
    if (indexPath.row == kResourceRow) openResourcesList();
    if (indexPath.row == kUnitsRow) openUnits();
}
