/*
 * Shows the options menu and passes each choice on to the main screen, to a pushed screen or to
 * the shared kivObject settings. rowKey turns a table position into a text key, and that key
 * selects the cell, the icon, the localised title and the action, so rowKey and numberOfRows must
 * agree on which rows exist. The segmented controls report to the handlers near the end, which
 * store or pass on the choice and close the panel. The main screen is held weakly and locked for
 * each use; without it the table has no rows.
 */
#include "navigation/kivOptionsRootController.h"

#include "canvas/screens/ScreenArtwork.h"
#include "core/kivObject.h"
#include "core/screens/AppServices.h"
#include "core/screens/RootScreen.h"
#include "execution/kivTiming.h"
#include "management/kivLocationsListController.h"
#include "management/kivMaterialResourcesListController.h"
#include "management/kivWorkResourcesListController.h"
#include "navigation/kivOptionsCells.h"
#include "navigation/kivOptionsController.h"
#include "navigation/kivOptionsSettingsController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"
#include "reports/kivOptionsSendAndLoadController.h"

using namespace platform::ui;

namespace options_root {

// Both heights leave 8 below the last control: in a mode row it ends at 33 + 35 = 68 of 76, in the
// style row the second control ends at 73 + 35 = 108 of 116.
constexpr double kModeRowHeight = 76, kStyleRowHeight = 116, kRowHeight = 45;
// Must differ from kSegmentTag and kLabelTag, because all three views sit in the same cell and are
// found by tag.
constexpr int kStyle2Tag = 31;
// Seconds. kCloseDelay runs between a changed mode or style and the closing of the panel,
// kSwitchDelay between that closing and the change of the root view.
constexpr double kCloseDelay = 0.3, kSwitchDelay = 0.2;

struct CommandRow {
    const char* key;
    const char* image;
};
// The keys must match the texts in rowKey letter for letter; a key that is not found just gives a
// row without an icon.
constexpr CommandRow kCommandRows[] = {{"Task Queues", "queuesCube.png"},
                                       {"Task calendar", "calendarCube.png"},
                                       {"Checklist", "checklistCube.png"},
                                       {"Reports", "reportsCube.png"},
                                       {"New Project", "blankCube.png"},
                                       {"Send & Load diagram", "parcelCube.png"},
                                       {"Analyse diagram as project", "projectCube.png"},
                                       {"Work resources center", "resourcesCube.png"},
                                       {"Material resources", "mrCube.png"},
                                       {"Locations", "globeCube.png"},
                                       {"Settings", "settingsCube.png"}};

const char* imageFor(const std::string& key) {
    for (const auto& row : kCommandRows)
        if (key == row.key) return row.image;
    return nullptr;
}

int64_t appRootViewType() {
    auto app = AppServices::shared();
    // Without the services the diagram type is assumed, so the type control still gets a value.
    return app ? app->rootViewType() : RootViewTypeDiagram;
}

}  // namespace options_root

std::shared_ptr<kivOptionsRootController> kivOptionsRootController::initWithDelegate(
    const std::shared_ptr<RootScreen>& delegate) {
    auto menu = std::make_shared<kivOptionsRootController>(delegate);
    std::weak_ptr<RootScreen> weak = delegate;
    // The button holds the main screen weakly, so an open menu does not prolong its life.
    menu->navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [weak](BarButtonItem&) {
        if (auto d = weak.lock()) d->dismissOptions();
    }));
    return menu;
}

kivOptionsRootController::kivOptionsRootController(std::weak_ptr<RootScreen> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    setPreferredContentSize(kivOptionsController::kPanelSize);
    setTitle(platform::localized("Options"));
}

// Splits one style number over two controls: the first value is the segment in the upper control,
// the second in the lower one, and -1 means none. Style 2 gives {2, -1}, style 4 gives {-1, 1},
// and an unknown number is shown as style 0. The two diagramStyle handlers do the reverse, so a
// new style needs a change in both directions.
std::pair<long, long> kivOptionsRootController::segmentsForScheme(int32_t scheme) {
    switch (scheme) {
        case 1: return {1, -1};
        case 2: return {2, -1};
        case 3: return {-1, 0};
        case 4: return {-1, 1};
        default: return {0, -1};
    }
}

void kivOptionsRootController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // The row counts and the look of the Checklist row depend on the main screen's state, so they
    // are asked for again each time the menu comes back.
    tableView().reloadData();
}

std::string kivOptionsRootController::rowKey(const IndexPath& ip) const {
    auto d = kivDelegate();
    if (!d) return {};
    switch (ip.section) {
        case kModeSection: {
            // The rows are collected in order because either may be missing: when only the diagram
            // type matters, "type" is row 0, otherwise it is row 1. A row past the end gives an
            // empty key.
            std::vector<std::string> rows;
            if (d->isTimingModeMatter()) rows.emplace_back("timing");
            if (d->isDiagramTypeMatter()) rows.emplace_back("type");
            return ip.row < static_cast<long>(rows.size()) ? rows[static_cast<size_t>(ip.row)] : std::string();
        }
        case kCommandsSection: {
            static const char* rows[] = {"Task Queues", "Task calendar", "Checklist", "Reports"};
            return ip.row >= 0 && ip.row < 4 ? rows[ip.row] : std::string();
        }
        case kOperationsSection: {
            static const char* rows[] = {"New Project", "Send & Load diagram", "Analyse diagram as project",
                                         "Clear analyze results"};
            return ip.row >= 0 && ip.row < 4 ? rows[ip.row] : std::string();
        }
        case kSettingsSection: {
            static const char* rows[] = {"Work resources center", "Material resources", "Locations", "Settings"};
            return ip.row >= 0 && ip.row < 4 ? rows[ip.row] : std::string();
        }
        case kStyleSection: return ip.row == 0 ? "style" : "";
        default: return {};
    }
}

// The optional rows stand last in their sections, so leaving one out moves no other row: "Reports"
// goes when the main screen already shows a report, and "Clear analyze results" is there only
// while marks exist.
long kivOptionsRootController::numberOfRows(TableView&, long section) {
    auto d = kivDelegate();
    if (!d) return 0;
    switch (section) {
        case kModeSection: return (d->isTimingModeMatter() ? 1 : 0) + (d->isDiagramTypeMatter() ? 1 : 0);
        case kCommandsSection: return d->rootViewType() == RootViewTypeReport ? 3 : 4;
        case kOperationsSection: return d->haveTOCMarks() ? 4 : 3;
        case kSettingsSection: return 4;
        case kStyleSection: return 1;
        default: return 0;
    }
}

std::optional<std::string> kivOptionsRootController::titleForHeader(TableView&, long section) {
    auto d = kivDelegate();
    if (section == kModeSection && d && (d->isTimingModeMatter() || d->isDiagramTypeMatter()))
        return platform::localized("Mode");
    if (section == kOperationsSection) return platform::localized("Operations");
    if (section == kSettingsSection) return platform::localized("Settings");
    return std::nullopt;
}

// An empty mode section keeps its number, and only its header and footer shrink to zero, so the
// section constants stay valid. An empty optional leaves the height to the table.
std::optional<double> kivOptionsRootController::heightForHeader(TableView& tableView, long section) {
    const bool noModes = numberOfRows(tableView, kModeSection) == 0;
    if (noModes && section == kModeSection) return 0.0;
    // The commands come first then, with the gap a first section has.
    if (noModes && section == kCommandsSection) return platform::ui::look::kGroupedSectionGap;
    return std::nullopt;
}

std::optional<double> kivOptionsRootController::heightForFooter(TableView& tableView, long section) {
    if (section == kModeSection && numberOfRows(tableView, kModeSection) == 0) return 0.0;
    return std::nullopt;
}

std::optional<double> kivOptionsRootController::heightForRow(TableView&, const IndexPath& ip) {
    if (ip.section == kModeSection) return options_root::kModeRowHeight;
    if (ip.section == kStyleSection) return options_root::kStyleRowHeight;
    return options_root::kRowHeight;
}

// Two segmented controls in one cell act as a single choice of five styles. segmentCell supplies
// the label and the upper control with three styles; the lower one is added here once and found by
// its own tag when the cell is reused.
std::shared_ptr<TableViewCell> kivOptionsRootController::styleCell(TableView& tableView) {
    constexpr const char* kId = "CellIdentifierStyle";
    options_cells::SegmentLayout layout;
    layout.segmentTop = 33;
    auto first = [this](long s) { diagramStyle1Changed(s); };
    const auto [seg1, seg2] = segmentsForScheme(kivObject::diagramStyle());
    auto cell = options_cells::segmentCell(tableView, kId, this, platform::localized("Diagram style"),
                                           {platform::localized("Draft"), platform::localized("Сyberpunk"),
                                            platform::localized("Pastel")},
                                           seg1, first, layout);
    auto* second = options_cells::segmentsOf(*cell, options_root::kStyle2Tag);
    if (!second) {
        const double w = std::max(cell->contentView().bounds().width - 20, 0.0);
        auto made = std::make_shared<SegmentedControl>(
            std::vector<std::string>{platform::localized("Blueprint"), platform::localized("Snowfield")},
            platform::Rect{10, 73, w, 35});
        made->setTag(options_root::kStyle2Tag);
        made->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(made);
        // A plain pointer is enough from here on because the content view keeps the control.
        second = made.get();
    }
    // The action is detached while the value is set, as in segmentCell; otherwise showing the
    // stored style could run the handler and close the panel.
    second->removeTarget(this, ControlEventValueChanged);
    second->setSelectedSegmentIndex(seg2 >= 0 ? seg2 : SegmentedControl::kNoSegment);
    second->addTarget(this, [this](Control& c) { diagramStyle2Changed(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
                      ControlEventValueChanged);
    // Kept so that a choice in one control can clear the other. Both are set on every call, since
    // the table may hand out a different cell.
    segStyles1_ = options_cells::segmentsOf(*cell);
    segStyles2_ = second;
    return cell;
}

std::shared_ptr<TableViewCell> kivOptionsRootController::cellForRow(TableView& tableView, const IndexPath& ip) {
    const std::string key = rowKey(ip);
    options_cells::SegmentLayout modeLayout;
    modeLayout.labelSide = 15;
    modeLayout.segmentTop = 33;
    if (key == "timing") {
        return options_cells::segmentCell(
            tableView, "CellIdentifierTiming", this, platform::localized("Timing mode"),
            {platform::localized("Real-time"), platform::localized("Planning")}, kivObject::timingMode() != kivTiming::kReal ? 1 : 0,
            [this](long s) { timingModeChanged(s); }, modeLayout);
    }
    if (key == "type") {
        return options_cells::segmentCell(
            tableView, "CellIdentifierDiagType", this, platform::localized("Diagram type"),
            {platform::localized("Flow"), platform::localized("Gantt")}, options_root::appRootViewType() - 1,
            [this](long s) { rootViewTypeChanged(s); }, modeLayout);
    }
    if (key == "style") return styleCell(tableView);
    // This row acts in place and opens no screen, so it has no arrow and uses an identifier apart
    // from the command rows.
    if (key == "Clear analyze results") {
        constexpr const char* kId = "CellIdentifierDefault";
        auto cell = tableView.dequeueReusableCell(kId);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
        cell->setAccessoryType(AccessoryType::None);
        cell->imageView().setImage(std::nullopt);
        cell->textLabel().setText(platform::localized(key));
        cell->textLabel().setAdjustsFontSizeToFitWidth(true);
        cell->textLabel().setMinimumScaleFactor(0.7);
        return cell;
    }
    constexpr const char* kId = "CellIdentifierSend";
    auto cell = tableView.dequeueReusableCell(kId);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kId);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    cell->textLabel().setText(platform::localized(key));
    cell->textLabel().setAdjustsFontSizeToFitWidth(true);
    cell->textLabel().setMinimumScaleFactor(0.7);
    // The colour and the image are reset because a reused cell may have been the greyed Checklist
    // row or have had another icon.
    cell->textLabel().setTextColor(platform::gfx::Color::black());
    cell->imageView().setImage(std::nullopt);
    if (const char* image = options_root::imageFor(key)) {
        if (auto art = screenArtwork(image)) cell->imageView().setImage(*art);
    }
    auto d = kivDelegate();
    // Only the look changes here; didSelectRow makes the same canShowChecklist test and ignores
    // the tap.
    if (key == "Checklist" && !(d && d->canShowChecklist())) {
        cell->setAccessoryType(AccessoryType::None);
        cell->textLabel().setTextColor(platform::gfx::Color::white(0.7));
    }
    return cell;
}

// Does nothing for a null screen or when the menu is not inside a navigation controller.
void kivOptionsRootController::push(const std::shared_ptr<ViewController>& screen) {
    if (!screen) return;
    if (auto* nav = navigationController()) nav->pushViewController(screen, true);
}

void kivOptionsRootController::didSelectRow(TableView& tableView, const IndexPath& ip) {
    const std::string key = rowKey(ip);
    // This strong reference keeps the main screen alive through the whole action. After
    // dismissOptionsAnimate the branches use only d and weak, not the menu's own members; keep it
    // so, as closing the panel may release the menu.
    auto d = kivDelegate();
    if (!d) return;
    const bool tablet = Device::isTablet();
    std::weak_ptr<RootScreen> weak = d;
    if (key == "Task Queues") {
        tableView.deselectRow(ip, true);
        d->dismissOptionsAnimate(false);
        d->openQueues();
    } else if (key == "Task calendar") {
        tableView.deselectRow(ip, true);
        // The menu itself is the calendar's delegate, which again needs it to be owned by a
        // shared_ptr.
        auto self = std::dynamic_pointer_cast<kivTaskCalendarControllerDelegate>(shared_from_this());
        push(std::make_shared<kivTaskCalendarController>(self));
    } else if (key == "Checklist") {
        tableView.deselectRow(ip, true);
        if (!d->canShowChecklist()) return;
        d->dismissOptionsAnimate(false);
        d->showChecklist();
    } else if (key == "Reports") {
        tableView.deselectRow(ip, false);
        d->dismissOptionsAnimate(false);
        // The panel is closed first and the root view changes 0.2 seconds later. The main screen
        // may go away in between, hence the weak reference.
        platform::RunLoop::main().performAfterDelay(options_root::kSwitchDelay, [weak] {
            if (auto s = weak.lock()) s->setRootViewTo(RootViewTypeReport);
        });
    } else if (key == "New Project") {
        tableView.deselectRow(ip, true);
        d->openNewProject();
    } else if (key == "Send & Load diagram") {
        tableView.deselectRow(ip, true);
        push(std::make_shared<kivOptionsSendAndLoadController>(d));
    } else if (key == "Analyse diagram as project") {
        tableView.deselectRow(ip, true);
        d->analyseAsProject();
    } else if (key == "Clear analyze results") {
        d->clearTOCMarks();
        // The reload asks for the row count again; once the marks are gone it falls from 4 to 3
        // and this row disappears.
        tableView.reloadSections({kOperationsSection}, RowAnimation::Fade);
    } else if (key == "Work resources center") {
        tableView.deselectRow(ip, false);
        // On a tablet the main screen opens the resource and location lists itself; on other
        // devices they are pushed inside this panel in their managing mode.
        if (tablet) d->openWorkResources();
        else push(kivWorkResourcesListController::initWithMode(kivWorkResourcesListController::kManage, nullptr));
    } else if (key == "Material resources") {
        tableView.deselectRow(ip, false);
        if (tablet) d->openMaterialResources();
        else push(kivMaterialResourcesListController::initWithMode(kivMaterialResourcesListController::kManage, nullptr));
    } else if (key == "Locations") {
        tableView.deselectRow(ip, false);
        if (tablet) d->openLocations();
        else push(kivLocationsListController::initWithMode(kivLocationsListController::kManage, nullptr));
    } else if (key == "Settings") {
        tableView.deselectRow(ip, true);
        push(kivOptionsSettingsController::initWithDelegate(d));
    }
}

void kivOptionsRootController::timingModeChanged(long segment) {
    // Stored before the main screen is looked up, so the choice is kept even if that screen has
    // gone.
    kivObject::setTimingMode(segment == 1 ? kivTiming::kPlan : kivTiming::kReal);
    auto d = kivDelegate();
    if (!d) return;
    d->timingModeHasChanged();
    std::weak_ptr<RootScreen> weak = d;
    platform::RunLoop::main().performAfterDelay(options_root::kCloseDelay, [weak] {
        if (auto s = weak.lock()) s->dismissOptions();
    });
}

// Unlike the timing mode, this closes the panel before the change and leaves the storing to
// setRootViewTo. Segment 0 becomes type 1 and segment 1 type 2, the reverse of the subtraction in
// cellForRow.
void kivOptionsRootController::rootViewTypeChanged(long segment) {
    auto d = kivDelegate();
    if (!d) return;
    d->dismissOptionsAnimate(false);
    std::weak_ptr<RootScreen> weak = d;
    const int64_t type = segment + 1;
    platform::RunLoop::main().performAfterDelay(options_root::kSwitchDelay, [weak, type] {
        if (auto s = weak.lock()) s->setRootViewTo(type);
    });
}

// The common end of both style handlers: the new style must already be stored, because the main
// screen is told of it here and closes the panel 0.3 seconds later.
void kivOptionsRootController::afterStyleChange() {
    auto d = kivDelegate();
    if (!d) return;
    d->diagramStyleHasChanged();
    std::weak_ptr<RootScreen> weak = d;
    platform::RunLoop::main().performAfterDelay(options_root::kCloseDelay, [weak] {
        if (auto s = weak.lock()) s->dismissOptions();
    });
}

void kivOptionsRootController::diagramStyle1Changed(long segment) {
    // Numbers outside the three segments change nothing, so a control without a selection cannot
    // store a style.
    if (segment < 0 || segment > 2) return;
    kivObject::setDiagramStyle(static_cast<int32_t>(segment));
    // Clears the lower control so that only one of the five styles looks chosen.
    if (segStyles2_) segStyles2_->setSelectedSegmentIndex(SegmentedControl::kNoSegment);
    afterStyleChange();
}

void kivOptionsRootController::diagramStyle2Changed(long segment) {
    if (segment < 0 || segment > 1) return;
    // The lower control holds styles 3 and 4: segment 0 stores 3, segment 1 stores 4.
    kivObject::setDiagramStyle(segment == 1 ? 4 : 3);
    if (segStyles1_) segStyles1_->setSelectedSegmentIndex(SegmentedControl::kNoSegment);
    afterStyleChange();
}

// This method and the two after it only forward to the main screen and do nothing once it has
// gone.
void kivOptionsRootController::dismissOptions() {
    if (auto d = kivDelegate()) d->dismissOptions();
}
void kivOptionsRootController::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (auto d = kivDelegate()) d->showDiagrammFor(obj);
}
void kivOptionsRootController::openQueues() {
    if (auto d = kivDelegate()) d->openQueues();
}
