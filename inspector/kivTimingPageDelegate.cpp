/*
 * Supplies the rows of an inspector page about one object's timings and carries out what those
 * rows do. When the table asks for a row count, the real and plan timings are copied into
 * snapshots, and the model and the row lookup then read those copies. Row handlers hold the page
 * weakly and call action methods, which fetch the object again, change it and, depending on the
 * action, tell the host or reload the affected rows. Other cards are pushed on the navigation
 * controller, and the calendar list and the event view report back to this page.
 */
#include "inspector/kivTimingPageDelegate.h"

#include "core/Vocabulary.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivTiming.h"
#include "inspector/kivCardCalendarConditionsController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardFlowModeController.h"
#include "inspector/kivCardMilestoneController.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivTimingCell.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsListController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::localized;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::RowAnimation;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace timing_page {
constexpr const char* kFixStartCell = "CellIdentifierTC0R";
constexpr const char* kFlowModeCell = "KivCardCycleMode";
constexpr const char* kMilestoneCell = "KivCardMilestone";
// Both rows of the calendar section use this identifier, as they share the Subtitle style.
constexpr const char* kCalendarCell = "KivCardPortCell";
constexpr const char* kPostChoiceCell = "CellIdentifierTCCR";
constexpr const char* kEventCell = "KivCardTimingCalendarCell";
constexpr const char* kFixStartImage = "cardFixedStart.png";
// Texts that are not the row's main content.
const platform::gfx::Color kGreyText = platform::gfx::Color::white(0.5);
const platform::gfx::Color kLightGreyText = platform::gfx::Color::white(0.67);
}  // namespace timing_page


kivTimingPageDelegate::kivTimingPageDelegate(std::weak_ptr<PageInspector> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}

// ---- snapshots ----

void kivTimingPageDelegate::refreshSnapshot(int32_t mode) {
    auto obj = object();
    // Any mode other than kPlan is handled as real. The references below let one body fill either
    // pair of members.
    const bool plan = mode == kivTiming::kPlan;
    auto& list = plan ? planTimings_ : realTimings_;
    auto& cells = plan ? planCellMode_ : realCellMode_;
    if (!obj) {
        // Without an object the old copies must go, or the page would still offer the timings of
        // the previous one.
        list.clear();
        cells = 0;
        return;
    }
    list = plan ? obj->planTimings() : obj->realTimings();
    // timingSection only tests this for being nonzero, to choose between the singular and plural
    // header.
    cells = obj->isHaveCycles(mode) ? kContextLineMode : 0;
}

long kivTimingPageDelegate::numberOfRows(TableView& tableView, long section) {
    // The refresh must come before the base call, so that a model built during it sees the new
    // list. Reloading a timing section therefore also renews its snapshot.
    if (section == kRealSection) refreshSnapshot(kivTiming::kReal);
    if (section == kPlanSection) refreshSnapshot(kivTiming::kPlan);
    return kivInspectorPageDelegate::numberOfRows(tableView, section);
}

std::shared_ptr<kivTiming> kivTimingPageDelegate::timingForRowAtIndexPath(const IndexPath& indexPath) const {
    if (indexPath.section != kRealSection && indexPath.section != kPlanSection) return nullptr;
    const auto& list = indexPath.section == kRealSection ? realTimings_ : planTimings_;
    // A section with no timings still has one placeholder row, so row 0 can be out of range here
    // and gives no timing.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(indexPath.row)];
}

// Index of the event row: the choice row stands above it only when there is a calendar watch. This
// must use the same test as postSection, or reloads would hit the wrong row.
long kivTimingPageDelegate::eventRow() { return kivCalendarWatch::calendarWatch() != nullptr ? 1 : 0; }

// ---- model ----

InspectorPageModel kivTimingPageDelegate::model() {
    auto obj = object();
    // Five empty sections keep the section count the same with and without an object.
    if (!obj) return InspectorPageModel(5);
    // The order must agree with the section constants, which the lookups and reloads use as
    // indexes.
    return {timingSection(kivTiming::kReal), timingSection(kivTiming::kPlan), optionsSection(obj),
            calendarSection(obj), postSection(obj)};
}

InspectorSection kivTimingPageDelegate::timingSection(int32_t mode) {
    InspectorSection section;
    const bool plan = mode == kivTiming::kPlan;
    const bool cycles = (plan ? planCellMode_ : realCellMode_) != 0;
    section.header = localized(plan ? (cycles ? "Planned timings" : "Planned timing")
                                    : (cycles ? "Real timings" : "Real timing"));
    if (!plan) section.headerHeight = kFirstHeaderHeight;
    const auto& list = plan ? planTimings_ : realTimings_;
    // An empty list still yields one row, with a null timing; three timings yield three rows.
    const long count = std::max<long>(1, static_cast<long>(list.size()));
    // Read once, so the height of a row is computed for the same mode its cell is later laid out
    // in.
    const int64_t display = cellMode();
    for (long i = 0; i < count; ++i) {
        InspectorRow row;
        row.reuseIdentifier = TimingCellIdentifier;
        row.selectionStyle = platform::ui::CellSelectionStyle::None;
        auto timing = i < static_cast<long>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
        row.height = kivTimingCell::heightFor(timing, display);
        row.makeCell = [] { return std::make_shared<kivTimingCell>(); };
        // Mode first: setting the timing lays the cell out in it.
        row.customize = [timing, display](TableViewCell& cell) {
            if (auto* timingCell = dynamic_cast<kivTimingCell*>(&cell)) {
                timingCell->setMode(display);
                timingCell->setTiming(timing);
            }
        };
        // The placeholder gets neither an arrow nor a tap handler, as there is no timing to open.
        if (timing) {
            row.accessory = row.editingAccessory = AccessoryType::DisclosureIndicator;
            std::weak_ptr<kivTimingPageDelegate> self = weak_from_this();
            // The page is held weakly, so a stored row does not keep it alive. The timing is held
            // strongly, so the row opens the timing it was built for even after the snapshot is
            // replaced.
            row.select = [self, timing] {
                if (auto s = self.lock()) s->openTimingCard(timing);
            };
        }
        section.rows.push_back(std::move(row));
    }
    return section;
}

InspectorSection kivTimingPageDelegate::optionsSection(const std::shared_ptr<kivObject>& obj) {
    InspectorSection section;
    std::weak_ptr<kivTimingPageDelegate> self = weak_from_this();
    // Decides how the rows look and which handlers they get. startFixerChanged asks again, since
    // the answer may differ by the time the switch is used.
    const bool canEdit = isCanEdit();

    InspectorRow fix;
    fix.style = CellStyle::Default;
    fix.reuseIdentifier = timing_page::kFixStartCell;
    fix.text = localized("Fix start date");
    fix.bold = true;
    fix.fontSize = 17;
    fix.image = timing_page::kFixStartImage;
    fix.height = kRowHeight;
    fix.selectionStyle = platform::ui::CellSelectionStyle::None;
    fix.toggle = InspectorSwitch{obj->isStartDateFixed(), canEdit, [self](bool on) {
                                     if (auto s = self.lock()) s->startFixerChanged(on);
                                 }};
    section.rows.push_back(std::move(fix));

    InspectorRow flow;
    flow.style = CellStyle::Value2;
    flow.reuseIdentifier = timing_page::kFlowModeCell;
    flow.keepsStyleLook = true;
    flow.text = localized("Cycle mode short");
    flow.detail = localized(obj->flowMode() == FlowModeModal ? "Modal flow mode short" : "Normal flow mode short");
    // In the normal state the arrow shows only when the row can be used; a read-only row has no
    // tap handler either.
    flow.accessory = canEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    flow.editingAccessory = AccessoryType::DisclosureIndicator;
    flow.height = kRowHeight;
    flow.selectionStyle = platform::ui::CellSelectionStyle::None;
    if (canEdit)
        flow.select = [self] {
            // Both the page and its host may be gone when the row is tapped; the card is then not
            // created.
            if (auto s = self.lock())
                if (auto host = s->kivDelegate()) s->push(std::make_shared<kivCardFlowModeController>(host));
        };
    section.rows.push_back(std::move(flow));

    // Objects outside the resource section get two rows here instead of three.
    if (kivObject::kivTypeSection(obj->kivType()) == ObjectSectionResource) {
        InspectorRow milestone;
        milestone.style = CellStyle::Value2;
        milestone.reuseIdentifier = timing_page::kMilestoneCell;
        milestone.keepsStyleLook = true;
        milestone.text = localized("Milestone");
        // No image: a Value2 row keeps its title column for the text (as the platform does).
        milestone.detail = kivObject::dateString(obj->objectDate(), false).value_or(localized("Not defined"));
        milestone.accessory = milestone.editingAccessory = AccessoryType::DisclosureIndicator;
        milestone.height = kRowHeight;
        milestone.selectionStyle = platform::ui::CellSelectionStyle::None;
        if (canEdit)
            milestone.select = [self] {
                if (auto s = self.lock())
                    if (auto host = s->kivDelegate()) s->push(std::make_shared<kivCardMilestoneController>(host));
            };
        section.rows.push_back(std::move(milestone));
    }
    return section;
}

InspectorSection kivTimingPageDelegate::calendarSection(const std::shared_ptr<kivObject>& obj) {
    InspectorSection section;
    section.header = localized("Calendar");
    std::weak_ptr<kivTimingPageDelegate> self = weak_from_this();
    const bool canEdit = isCanEdit();
    // The object's own calendar may be absent while another one is in effect for it, so the two
    // are read separately and compared below.
    auto own = obj->calendar();
    auto actual = obj->actualCalendar();

    InspectorRow cal;
    cal.style = CellStyle::Subtitle;
    cal.reuseIdentifier = timing_page::kCalendarCell;
    cal.height = kRowHeight;
    cal.selectionStyle = platform::ui::CellSelectionStyle::None;
    if (own) {
        cal.text = own->name().value_or("");
        // The icon is captured by itself, so the row does not hold the calendar.
        cal.customize = [icon = own->icon()](TableViewCell& cell) { cell.imageView().setImage(icon); };
    } else if (isEditing()) {
        // This text depends on the editing state, which is why the three edit methods at the end
        // reload this section.
        cal.text = localized("Set working calendar");
    } else {
        cal.text = localized("Natural calendar");
        cal.textColor = timing_page::kGreyText;
    }
    cal.accessory = canEdit ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    cal.editingAccessory = AccessoryType::DisclosureIndicator;
    cal.canEdit = true;
    // The edit control follows the object: delete when it has its own calendar, insert when it has
    // none.
    cal.editingStyle = own ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    if (canEdit) {
        cal.select = [self] {
            if (auto s = self.lock()) s->openCalendars();
        };
        cal.commit = [self](CellEditingStyle style) {
            auto s = self.lock();
            if (!s) return;
            // Insert does the same as tapping the row. No calendar is set until one is picked in
            // the list.
            if (style == CellEditingStyle::Insert) s->openCalendars();
            if (style == CellEditingStyle::Delete) s->removeOwnCalendar();
        };
    }
    section.rows.push_back(std::move(cal));

    // Compares identity, not content. No own calendar but an actual one gives a second row; the
    // same calendar in both, or none in either, gives just the first.
    if (own != actual) {
        InspectorRow inspect;
        inspect.style = CellStyle::Subtitle;
        inspect.reuseIdentifier = timing_page::kCalendarCell;
        inspect.height = kRowHeight;
        inspect.selectionStyle = platform::ui::CellSelectionStyle::None;
        inspect.text = localized("Inspect actual calendar");
        if (actual) {
            inspect.customize = [icon = actual->icon()](TableViewCell& cell) { cell.imageView().setImage(icon); };
            inspect.accessory = inspect.editingAccessory = AccessoryType::DisclosureIndicator;
        } else {
            // Reached when the object has its own calendar but no actual one. The row is grey and
            // has no arrow, and openActualCalendar does nothing for it.
            inspect.textColor = timing_page::kGreyText;
        }
        if (canEdit)
            inspect.select = [self] {
                if (auto s = self.lock()) s->openActualCalendar();
            };
        section.rows.push_back(std::move(inspect));
    }
    return section;
}

InspectorSection kivTimingPageDelegate::postSection(const std::shared_ptr<kivObject>& obj) {
    InspectorSection section;
    section.header = localized("Calendar & Reminders event");
    std::weak_ptr<kivTimingPageDelegate> self = weak_from_this();

    // Without a calendar watch the choice row is left out and the event row moves up to index 0;
    // eventRow repeats this test.
    if (kivCalendarWatch::calendarWatch() != nullptr) {
        InspectorRow choice;
        choice.style = CellStyle::Default;
        choice.reuseIdentifier = timing_page::kPostChoiceCell;
        choice.height = kRowHeight;
        choice.selectionStyle = platform::ui::CellSelectionStyle::None;
        InspectorSegments segments;
        segments.titles = {localized("No event"), localized("Calendar App"), localized("Reminders App")};
        // The stored post type doubles as the segment index: 0 is no event, 1 the calendar, 2
        // reminders. Reordering the titles would change the meaning of stored values.
        segments.selected = obj->extAppPostType();
        segments.enabled = isCanEdit();
        segments.controlTop = 4;
        segments.changed = [self](long index) {
            if (auto s = self.lock()) s->calendarPostTypeChanged(index);
        };
        choice.segments = std::move(segments);
        section.rows.push_back(std::move(choice));
    }

    InspectorRow event;
    event.style = CellStyle::Default;
    event.reuseIdentifier = timing_page::kEventCell;
    event.height = kRowHeight;
    event.selectionStyle = platform::ui::CellSelectionStyle::None;
    const bool posted = obj->calendarEventID().has_value();
    // The reminder row only reports its state and has no handler. The calendar row can be tapped
    // even on a read-only card, because openEvent treats that case separately.
    if (obj->isRemindersPost()) {
        event.text = localized(posted ? "\"Reminders\" event created" : "\"Reminders\" event not created");
        event.textColor = timing_page::kLightGreyText;
    } else {
        event.text = localized(posted ? "Calendar Event" : "Calendar event conditions");
        if (!posted) event.textColor = timing_page::kLightGreyText;
        event.accessory = event.editingAccessory = AccessoryType::DisclosureIndicator;
        event.select = [self] {
            if (auto s = self.lock()) s->openEvent();
        };
    }
    section.rows.push_back(std::move(event));
    return section;
}

// ---- actions ----

void kivTimingPageDelegate::push(std::shared_ptr<platform::ui::ViewController> controller) {
    // With no navigation controller or no controller to show, the request is dropped silently.
    if (auto* nav = navigationController(); nav != nullptr && controller) nav->pushViewController(std::move(controller), true);
}

void kivTimingPageDelegate::openTimingCard(const std::shared_ptr<kivTiming>& timing) {
    auto host = kivDelegate();
    // The object may have gone since the row was built, so it is checked again although the timing
    // is at hand.
    if (!host || !object() || !timing) return;
    push(std::make_shared<kivCardTimingController>(host, timing));
}

void kivTimingPageDelegate::startFixerChanged(bool on) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    obj->setIsStartDateFixed(on);
    // The object is changed and marked for saving before the host hears of it, so the host finds
    // the new state. No reload is needed, as the switch already shows its new position.
    obj->setIsNeedSave(true);
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivTimingPageDelegate::calendarPostTypeChanged(long type) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    obj->setExtAppPostType(static_cast<int32_t>(type));
    if (kivCalendarWatch::calendarWatch() != nullptr)
        if (auto* table = tableView()) table->reloadRows({{kPostSection, eventRow()}}, RowAnimation::None);
}

void kivTimingPageDelegate::openCalendars() {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto list = kivCalendarsListController::initWithMode(
        kivCalendarsListController::kNaturalRow | kivCalendarsListController::kPickerTitle, weak_from_this());
    // The mark is set before the list appears, and is null when the object has no calendar of its
    // own. The list receives this page weakly and reports through selectedCalendar.
    list->setChecked(obj->calendar());
    push(list);
}

void kivTimingPageDelegate::selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    obj->setCalendar(calendar);
    if (auto host = kivDelegate()) host->objectChanged();
    // The pop comes last, after the object and the host are up to date. If the object is gone or
    // no longer editable, the early return leaves the list on screen.
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivTimingPageDelegate::openActualCalendar() {
    auto obj = object();
    if (!obj) return;
    // The calendar is looked up at the tap, so the one now in effect opens even if it changed
    // after the row was built.
    if (auto actual = obj->actualCalendar()) push(kivCalendarController::initWithCalendar(actual, false));
}

void kivTimingPageDelegate::removeOwnCalendar() {
    auto obj = object();
    if (!obj || !isCanEdit() || !obj->calendar()) return;
    // The calendar is cleared before the reload, because the rows are rebuilt from the object. The
    // timing sections are reloaded with it, which also makes numberOfRows fetch their lists again.
    obj->setCalendar(nullptr);
    if (auto* table = tableView()) table->reloadSections({kRealSection, kPlanSection, kCalendarSection}, RowAnimation::Fade);
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivTimingPageDelegate::openEvent() {
    auto obj = object();
    if (!obj) return;
    auto* watch = kivCalendarWatch::calendarWatch();
    std::shared_ptr<platform::services::Event> event;
    if (watch != nullptr) {
        kivCalendarWatch::Item item;
        if (isCanEdit()) {
            // Brings the object's items up to date (creating them when due) first.
            item = watch->checkObject(obj);
        } else if (const auto& id = obj->calendarEventID()) {
            // A read-only card posts nothing: it only shows what is there.
            auto items = watch->eventStore().calendarItemsWithExternalIdentifier(*id);
            // When several items share the identifier, the first is shown.
            if (!items.empty()) item = items.front();
        }
        // The cast separates three cases: an event goes on to the event view, an item that is not
        // an event ends the method below, and no item leads to the conditions card.
        event = std::dynamic_pointer_cast<platform::services::Event>(item);
        // A reminder is never handed to the event view, and its row has no card.
        if (item && !event) return;
    }
    // Also reached when there is no calendar watch, as the event then stays null.
    if (!event) {
        push(std::make_shared<kivCardCalendarConditionsController>());
        return;
    }
    // The watch cannot be null here, since an event is found only in the branch that tested it.
    auto view = std::make_shared<platform::services::EventViewController>(watch->eventStore());
    view->setEvent(event);
    view->setAllowsEditing(isCanEdit());
    view->setModalInPopover(false);
    // The view reports its end to eventViewControllerDidComplete through this weak reference.
    view->setDelegate(weak_from_this());
    push(view);
}

// The external identifier stored is the item's own, the one posting stores on the timings;
// the callback does the same in the real and the plan timing mode.
void kivTimingPageDelegate::eventViewControllerDidComplete(platform::services::EventViewController& controller,
                                                           platform::services::EventViewAction action) {
    auto obj = object();
    if (!obj || !isCanEdit() || kivCalendarWatch::calendarWatch() == nullptr) return;
    if (action == platform::services::EventViewAction::Deleted) {
        obj->setIsCalendarPost(false);
        // The event row's wording and colour depend on whether something is posted, so it is drawn
        // again once the flag is cleared.
        if (auto* table = tableView()) table->reloadRows({{kPostSection, eventRow()}}, RowAnimation::None);
        return;
    }
    const auto& event = controller.event();
    // An event without an external identifier leaves the stored one untouched.
    if (!event || event->calendarItemExternalIdentifier.empty()) return;
    // An absent stored identifier counts as different, so the first one is stored too. An equal
    // one is skipped, and the object is not marked for saving without a change.
    if (obj->calendarEventID() != event->calendarItemExternalIdentifier) {
        obj->setCalendarEventID(event->calendarItemExternalIdentifier);
        obj->setIsNeedSave(true);
    }
}

// ---- edit contract ----

void kivTimingPageDelegate::startEdit() {
    // Redraws the calendar row so that, without an own calendar, it changes from the natural
    // calendar text to the prompt to set one.
    if (auto* table = tableView()) table->reloadSections({kCalendarSection}, RowAnimation::Fade);
}
void kivTimingPageDelegate::saveEdited() {
    // Nothing is written here: the row handlers change the object as soon as they are used, so
    // only the calendar text has to follow the editing state.
    if (auto* table = tableView()) table->reloadSections({kCalendarSection}, RowAnimation::Fade);
}
void kivTimingPageDelegate::cancelEdited() {
    // Only redraws as well; a calendar picked or removed during the edit is not restored by this
    // method.
    if (auto* table = tableView()) table->reloadSections({kCalendarSection}, RowAnimation::Fade);
}
