/*
 * Shows a month next to a table of the chosen day's tasks, grouped by the diagram they belong to.
 * The month view hands a day to setDay, which rebuilds the groups and reloads the table; the table
 * methods then read rows straight from those groups. After the groups comes a section with a
 * spacer and the resource filter row, and after that a queues section on days that call for it.
 * The filter itself lives in the month view's period collection. Its id is remembered for the
 * process and in the user defaults, so a later screen starts with the same filter.
 */
#include "execution/screens/kivTaskCalendarController.h"

#include <cmath>

#include "canvas/screens/ScreenArtwork.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "execution/kivPeriodCollection.h"
#include "management/kivWorkResourceIconView.h"
#include "objects/kivIconView.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using platform::ui::IndexPath;
using platform::ui::TableView;

namespace kivTaskCalendarController_impl {

// Each kind of row has its own reuse identifier, because the kinds hold different subviews and a
// recycled cell must already have the right ones.
constexpr const char* kTaskCell = "CalTaskCell";
constexpr const char* kSpacerCell = "CellIdentifierTaskCalWEntry";
constexpr const char* kFilterCell = "CellViewCalTaskResourceIdentifier";
constexpr const char* kQueuesCell = "CellIdentifierTaskCalEntry";
// The filter and queues rows are plain cells without members for their subviews, so cellForRow
// finds the sign and the label again by these tags.
constexpr int kSignTag = 67;
constexpr int kLabelTag = 68;
const Color kBackground = Color::white(0.1);

// Holds -1 until the user defaults have been read, 0 for no filter, and otherwise the resource's
// id. The number is not freed, so the reset callback can write to it at any time.
int64_t& remembered() {
    static int64_t* made = [] {
        auto* r = new int64_t(-1);
        platform::registerReset("kivTaskCalendarController.filter", [r] { *r = -1; });
        return r;
    }();
    return *made;
}

std::shared_ptr<platform::ui::View> filled(const Color& color) {
    auto v = std::make_shared<platform::ui::View>();
    v->setBackgroundColor(color);
    v->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    return v;
}

}  // namespace kivTaskCalendarController_impl

namespace tcc = kivTaskCalendarController_impl;

// ---- the task cell ----

kivCalTaskCell::kivCalTaskCell() : TableViewCell(platform::ui::CellStyle::Default, tcc::kTaskCell) {
    using namespace platform::ui;
    setBackgroundColor(Color::clear());
    setSelectionStyle(CellSelectionStyle::Blue);
    // The table stays in editing mode, where the editing accessory is the one shown; the plain one
    // is set to match.
    setEditingAccessoryType(AccessoryType::DisclosureIndicator);
    setAccessoryType(AccessoryType::DisclosureIndicator);
    const double w = contentView().bounds().width;
    iconView_ = std::make_shared<kivIconView>(Rect{10, 10, 25, 25});
    contentView().addSubview(iconView_);
    nameLabel_ = std::make_shared<Label>(Rect{45, 10, w - 60, 25});
    nameLabel_->setAutoresizingMask(FlexibleWidth);
    nameLabel_->setTextColor(Color::white(1));
    nameLabel_->setBackgroundColor(Color::clear());
    contentView().addSubview(nameLabel_);
    // Kept in a member because setObject recolours it to suit the task's state.
    selectedBackground_ = tcc::filled(Color::rgba(0.4, 0.2, 0.2));
    setSelectedBackgroundView(selectedBackground_);
}

std::shared_ptr<kivCalTaskCell> kivCalTaskCell::cellForTable(TableView& table) {
    if (auto c = std::dynamic_pointer_cast<kivCalTaskCell>(table.dequeueReusableCell(tcc::kTaskCell))) return c;
    return std::make_shared<kivCalTaskCell>();
}

// Call setState first: the colours chosen below depend on the state the cell holds at this moment.
// The text is the first thing available of name, description, and WBS code with type, and it gets
// fainter as it gets less specific. An unnamed task described as "Call back" shows that text at
// 0.6, and one with neither shows its code and type at 0.5.
void kivCalTaskCell::setObject(const std::shared_ptr<kivObject>& obj) {
    object_ = obj;
    if (!obj) return;
    const std::string name = obj->name().value_or("");
    const std::string description = obj->description().value_or("");
    double alpha = 1;
    std::string text = name;
    if (text.empty() && !description.empty()) {
        text = description;
        alpha = 0.6;
    } else if (text.empty()) {
        text = obj->WBSWithRoot(nullptr) + ": " + kivObject::kivTypeDescription(obj->kivType());
        alpha = 0.5;
    }
    nameLabel_->setText(text);
    nameLabel_->setTextColor(Color::white(1, alpha));
    iconView_->setIconCode(obj->kivType());
    switch (state_) {
        case kivPeriodCollection::kRunning:
            iconView_->setIconColor(Color::rgba(1, 0, 0));
            selectedBackground_->setBackgroundColor(Color::rgba(0.4, 0.2, 0.2));
            break;
        case kivPeriodCollection::kPlanned:
            iconView_->setIconColor(Color::rgba(1, 0, 0.4));
            selectedBackground_->setBackgroundColor(Color::rgba(0.4, 0, 0.2));
            break;
        case kivPeriodCollection::kDone:
            iconView_->setIconColor(Color::rgba(0, 0.3, 0));
            selectedBackground_->setBackgroundColor(Color::rgba(0, 0.2, 0));
            break;
        default:
            iconView_->setIconColor(Color::white(1));
    }
    iconView_->setNeedsDisplay();
}

// ---- the screen ----

int64_t kivTaskCalendarController::rememberedFilter() { return tcc::remembered(); }

kivTaskCalendarController::kivTaskCalendarController(const std::shared_ptr<kivTaskCalendarControllerDelegate>& delegate)
    : kivDelegate_(delegate) {
    setPreferredContentSize({450, 600});
    setTitle(platform::localized("Task calendar"));
    folders_.reserve(10);
    // The user defaults are read when nothing is remembered yet, so later screens in the same
    // process take the value from memory.
    if (tcc::remembered() == -1)
        tcc::remembered() = platform::UserDefaults::standard().integerForKey(TaskCalendarWorkResourceKey);
    // The Stop button exists just when there is a delegate to do the closing, and it holds that
    // delegate weakly.
    if (delegate) {
        std::weak_ptr<kivTaskCalendarControllerDelegate> weak = delegate;
        navigationItem().setRightBarButtonItem(
            platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [weak](platform::ui::BarButtonItem&) {
                if (auto d = weak.lock()) d->dismissOptions();
            }));
    }
}

void kivTaskCalendarController::loadView() {
    using namespace platform::ui;
    auto v = std::make_shared<View>(Rect{0, 0, 450, 600});
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    v->setBackgroundColor(tcc::kBackground);
    v->setAutoresizesSubviews(true);
    auto self = std::dynamic_pointer_cast<kivTaskCalendarController>(shared_from_this());

    // Made before the month view, which lists its first day while it is being constructed; setDay
    // then finds a table to reload.
    tasksView_ = std::make_shared<TableView>(Rect{0, 250, 450, 350}, TableViewStyle::Plain);
    tasksView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tasksView_->setBackgroundColor(tcc::kBackground);
    tasksView_->setSeparatorStyle(SeparatorStyle::None);
    // Needed because the table is put into editing mode below and kept there; without it, taps on
    // the rows would select nothing.
    tasksView_->setAllowsSelectionDuringEditing(true);
    tasksView_->setDataSource(self);
    tasksView_->setTableDelegate(self);
    // Permanent editing mode keeps the delete control of the filter row visible without a swipe.
    // The other rows get no control, as canEditRow refuses them.
    tasksView_->setEditing(true);

    monthView_ = std::make_shared<kivMonthView>(Rect{0, 0, 450, 250}, self);
    monthView_->setAutoresizingMask(FlexibleWidth);
    // The month view has already listed its first day without a filter. So the remembered resource
    // is set now, and the date is set to itself to make the view list the day again.
    if (tcc::remembered() != 0) {
        monthView_->periodCollection().setFilterResource(
            kivWorkResource::workResourceByID(static_cast<uint64_t>(tcc::remembered())));
        monthView_->setDate(monthView_->date());
    }
    v->addSubview(monthView_);
    v->addSubview(tasksView_);
    setView(v);
    layoutViews();
}

void kivTaskCalendarController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutViews();
}

// Checking the month view is enough, since loadView makes the table before it. An area wider than
// it is tall puts the two side by side, with two fifths for the month: 1000 x 600 without guides
// gives 400 and 600. Otherwise the month takes 250 points on top and the table the rest, so 450 x
// 600 leaves it 350. A square area counts as tall.
void kivTaskCalendarController::layoutViews() {
    auto v = view();
    if (!v || !monthView_) return;
    const double W = v->bounds().width;
    const double H = v->bounds().height;
    const double t = topLayoutGuideLength();
    const double A = H - t - bottomLayoutGuideLength();
    if (W > A) {
        const double w = std::round(W * 0.4);
        monthView_->setFrame({0, t, w, A});
        tasksView_->setFrame({w, t, W - w, A});
    } else {
        monthView_->setFrame({0, t, W, 250});
        tasksView_->setFrame({0, t + 250, W, A - 250});
    }
    monthView_->resetFrame();
}

// Sorting comes first because the groups take their order from it: sections follow the first task
// of each diagram, and tasks keep the day's order inside a section. Tasks of diagrams A, B, A
// become the sections A with two rows and B with one.
void kivTaskCalendarController::setDay(kivMonthViewDay& day) {
    day.sortObjects();
    folders_.clear();
    isQueues_ = false;
    dayDate_ = day.date;
    // A calendar day is added because a day with a clock change has 23 or 25 hours. The fixed
    // 86400 seconds serve just when the calendar gives no answer.
    const double end = kivCalendar::baseCalendar()
                           .dateByAdding(platform::CalendarUnit::Day, 1, day.date)
                           .value_or(day.date + 86400);
    if (day.kivObjects()) {
        for (const auto& task : *day.kivObjects()) {
            auto folder = task->folderDiagramm();
            // This pointer is looked up anew for each task, since adding a group can move the
            // others in memory.
            std::vector<std::shared_ptr<kivObject>>* group = nullptr;
            for (auto& g : folders_)
                if (g.front()->folderDiagramm() == folder) group = &g;
            // A new group receives its task at once, so no group is ever empty. The calls to
            // front() here and in titleForHeader rely on that.
            if (!group) group = &folders_.emplace_back();
            group->push_back(task);
            // One task in state 1 on this day is enough to add the queues section.
            if (kivPeriodCollection::stateForObject(task, day.date, end) == 1) isQueues_ = true;
        }
    }
    // The rows are read from folders_ by index, so the table must reload whenever the groups
    // change. The check covers a day that arrives before the table exists.
    if (tasksView_) tasksView_->reloadData();
}

// With two diagrams, sections 0 and 1 hold tasks and section 2 the spacer and filter row. Section
// 3 is the queues row if the day has one, which makes 4 sections instead of 3.
long kivTaskCalendarController::numberOfSections(TableView&) {
    return static_cast<long>(folders_.size()) + (isQueues_ ? 2 : 1);
}

long kivTaskCalendarController::numberOfRows(TableView&, long section) {
    const long f = static_cast<long>(folders_.size());
    if (section < f) return static_cast<long>(folders_[section].size());
    return section == f ? 2 : 1;
}

std::optional<std::string> kivTaskCalendarController::titleForHeader(TableView&, long section) {
    if (section < static_cast<long>(folders_.size())) return folders_[section].front()->folderName();
    return std::nullopt;
}

std::shared_ptr<kivWorkResource> kivTaskCalendarController::filterResource() const {
    // The month view lists its first day while it is being made, before it is stored.
    return monthView_ ? monthView_->periodCollection().filterResource() : nullptr;
}

// The filter row is the second row of the section right after the groups, so its section number
// moves with the number of diagrams shown.
bool kivTaskCalendarController::isFilterRow(const IndexPath& ip) const {
    return ip.section == static_cast<long>(folders_.size()) && ip.row == 1;
}

std::shared_ptr<platform::ui::TableViewCell> kivTaskCalendarController::cellForRow(TableView& table,
                                                                                   const IndexPath& ip) {
    using namespace platform::ui;
    const long f = static_cast<long>(folders_.size());
    const double end = dayDate_ + 86400;
    if (ip.section < f) {
        auto cell = kivCalTaskCell::cellForTable(table);
        const auto& task = folders_[ip.section][ip.row];
        // The state must be set before the object, because setObject picks the icon and background
        // colours from it. The day's end is worked out as in setDay, so both judge the task over
        // the same span.
        cell->setState(kivPeriodCollection::stateForObject(task, dayDate_,
                                                           kivCalendar::baseCalendar()
                                                               .dateByAdding(platform::CalendarUnit::Day, 1, dayDate_)
                                                               .value_or(end)));
        cell->setObject(task);
        return cell;
    }
    if (ip.section == f && ip.row == 0) {
        auto cell = table.dequeueReusableCell(tcc::kSpacerCell);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, tcc::kSpacerCell);
        cell->setSelectionStyle(CellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        return cell;
    }
    // Task rows and the spacer have returned by now. What remains is the filter row in section f
    // and the queues row in the section after it.
    const bool filter = ip.section == f;
    const char* id = filter ? tcc::kFilterCell : tcc::kQueuesCell;
    auto cell = table.dequeueReusableCell(id);
    // Subviews are built once per cell. The texts and signs are filled in below on each call,
    // because a recycled cell may still show an earlier filter.
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, id);
        const double w = cell->contentView().bounds().width;
        // The filter row's sign is the chosen resource's (a ghost person without one).
        std::shared_ptr<platform::ui::View> sign;
        if (filter) {
            auto resourceSign = std::make_shared<kivWorkResourceIconView>(nullptr, Rect{7, 7, 30, 30});
            resourceSign->setIsLightContent(true);
            resourceSign->setIsGhostSign(true);
            sign = resourceSign;
        } else {
            sign = std::make_shared<ImageView>(Rect{7, 7, 30, 30});
        }
        sign->setTag(tcc::kSignTag);
        cell->contentView().addSubview(sign);
        auto label = std::make_shared<Label>(Rect{45, 10, w - 50, 25});
        label->setTag(tcc::kLabelTag);
        label->setBackgroundColor(Color::clear());
        label->setFont(Font::boldSystemFont(17));
        label->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(label);
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
        cell->setBackgroundColor(Color::clear());
        cell->setSelectedBackgroundView(tcc::filled(filter ? Color::rgba(0.1, 0.1, 0.4) : Color::rgba(0.4, 0.1, 0.1)));
    }
    // The lookup goes by tag, and the cast gives null if the tagged view is of another type, hence
    // the checks before use.
    auto* label = dynamic_cast<Label*>(cell->contentView().viewWithTag(tcc::kLabelTag));
    if (filter) {
        const auto resource = filterResource();
        if (label) {
            // White marks a chosen resource. The grey text is a prompt shown while there is no
            // filter.
            label->setText(resource ? resource->name().value_or("") : "Select working resource");
            label->setTextColor(resource ? Color::white(1) : Color::white(0.5));
        }
        if (auto* sign = dynamic_cast<kivWorkResourceIconView*>(cell->contentView().viewWithTag(tcc::kSignTag)))
            sign->setWorkResource(resource);
    } else {
        auto* sign = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(tcc::kSignTag));
        if (label) {
            label->setText(platform::localized("Task Queues"));
            label->setTextColor(Color::white(1));
        }
        if (sign) {
            sign->setImage(screenArtwork("dveQueue.png"));
            // Drawn as a template, the image takes its colour from the tint set next.
            sign->setTemplate(true);
            sign->setTintColor(Color::rgba(1, 0, 0));
            sign->setFit(platform::gfx::ImageFit::AspectFit);
        }
    }
    return cell;
}

// Deleting means removing the filter, so it is offered on that row alone and just while a resource
// is set.
bool kivTaskCalendarController::canEditRow(TableView&, const IndexPath& ip) {
    return isFilterRow(ip) && filterResource() != nullptr;
}

platform::ui::CellEditingStyle kivTaskCalendarController::editingStyleForRow(TableView& table, const IndexPath& ip) {
    return canEditRow(table, ip) ? platform::ui::CellEditingStyle::Delete : platform::ui::CellEditingStyle::None;
}

// The editing style is not looked at, since editingStyleForRow offers nothing but deletion. The
// filter is cleared first so that the refresh lists the day without it.
void kivTaskCalendarController::commitEditingStyle(TableView&, platform::ui::CellEditingStyle, const IndexPath& ip) {
    if (!isFilterRow(ip)) return;
    monthView_->periodCollection().setFilterResource(nullptr);
    showFilterChange();
}

void kivTaskCalendarController::didSelectRow(TableView& table, const IndexPath& ip) {
    const long f = static_cast<long>(folders_.size());
    if (ip.section < f) {
        if (auto d = kivDelegate_.lock()) d->showDiagrammFor(folders_[ip.section][ip.row]);
        return;
    }
    if (ip.section == f) {
        // Deselected at once, so the row is not left highlighted when the user comes back from the
        // resource list.
        table.deselectRow(ip, true);
        auto self = std::dynamic_pointer_cast<kivTaskCalendarController>(shared_from_this());
        auto list = kivWorkResourcesListController::initWithMode(kivWorkResourcesListController::kModeSelect, self);
        if (list && navigationController()) navigationController()->pushViewController(list, true);
        return;
    }
    // Sections past f exist just when setDay found a task that calls for the queues row, so this
    // is a tap on that row.
    if (auto d = kivDelegate_.lock()) d->openQueues();
}

// The filter is set before the refresh, which reads it from the period collection. The list is
// popped just when something other than this screen is on top, so that this screen does not pop
// itself.
void kivTaskCalendarController::selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) {
    monthView_->periodCollection().setFilterResource(resource);
    if (navigationController() && navigationController()->topViewController().get() != this)
        navigationController()->popViewController(true);
    showFilterChange();
}

// Setting the month view's date to its current value makes it list the day again under the new
// filter, which comes back through setDay and reloads the table. The new choice is then saved.
void kivTaskCalendarController::showFilterChange() {
    monthView_->setDate(monthView_->date());
    saveWRID();
}

// No filter is stored as 0 and not as -1, because -1 would send the next screen back to the user
// defaults. A resource with id 57 is kept as 57 both in memory and in the defaults, and loadView
// looks it up by that id.
void kivTaskCalendarController::saveWRID() {
    const auto resource = filterResource();
    tcc::remembered() = resource ? static_cast<int64_t>(resource->kivID()) : 0;
    platform::UserDefaults::standard().setInteger(tcc::remembered(), TaskCalendarWorkResourceKey);
}
