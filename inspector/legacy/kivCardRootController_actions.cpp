// The single-table card's actions: taps by section, switches and segments, the pages it
// pushes and the call-backs of the list, calendar, location, roles, checklist and event
// screens. Pages get the card's host as their delegate; the pickers call the card back.
#include <cstdint>

#include "core/Vocabulary.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/kivLocation.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "inspector/DiagramChecklist.h"
#include "inspector/kivAssignmentController.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardCalendarConditionsController.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardFixBonusController.h"
#include "inspector/kivCardImageController.h"
#include "inspector/kivCardListOrderController.h"
#include "inspector/kivCardMilestoneController.h"
#include "inspector/kivCardParmLateStartController.h"
#include "inspector/kivCardParmLinkController.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivCardPortObjectController.h"
#include "inspector/kivCardTriggerController.h"
#include "inspector/kivCardTypeController.h"
#include "inspector/kivCardVersionController.h"
#include "inspector/kivCloudModeController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivMaterialComposedUsageController.h"
#include "inspector/kivMaterialUsageController.h"
#include "inspector/legacy/kivCardRootController.h"
#include "inspector/legacy/kivCardTrigger6Controller.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsListController.h"
#include "management/kivLocationRolesController.h"
#include "management/kivLocationsListController.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItem.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/screens/kivCardColorController.h"
#include "platform/services/calendar/EventViewController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::ui::IndexPath;
using platform::ui::RowAnimation;
using platform::ui::TableView;

namespace card_root_actions {

// Handed to typeCanTransform by selectOption: the type row opens the type page only when that call
// answers yes.
constexpr int32_t kTransformProbe = 200;
// The calendar list's mode for picking an object's own calendar.
constexpr int64_t kCalendarPickMode = 5;
// The event view's completion action for a deleted event.
constexpr int32_t kEventDeleted = 2;

}  // namespace card_root_actions

namespace cra = card_root_actions;

// ---- plumbing ----

void kivCardRootController::push(std::shared_ptr<platform::ui::ViewController> controller, bool animated) {
    // A null controller is dropped here, so callers can hand over the result of a factory or of
    // timingPage(), which may be none, without a test of their own. Without a navigation
    // controller the page is dropped as well and the caller is not told.
    if (!controller) return;
    if (auto* nav = navigationController()) nav->pushViewController(std::move(controller), animated);
}

void kivCardRootController::pop() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// Reloads the listed sections that the table really has. Callers name sections by their fixed
// numbers without checking how many the object's kind shows: with a table of four sections, {3, 4}
// reloads 3 alone. Before the view is loaded there is nothing to redraw, and the call does
// nothing.
void kivCardRootController::reload(const std::vector<long>& sections, RowAnimation animation) {
    if (!isViewLoaded()) return;
    std::vector<long> present;
    // The count comes from the table view, not from model(): an index outside what the table holds
    // at this moment must not reach reloadSections.
    const long count = tableView().numberOfSections();
    for (long s : sections)
        if (s >= 0 && s < count) present.push_back(s);
    if (!present.empty()) tableView().reloadSections(present, animation);
}

void kivCardRootController::showAlert(const std::string& title, const std::string& message) {
    // Title and message are localized here, so callers pass the plain keys and not text already
    // translated.
    auto alert = platform::ui::AlertController::create(platform::localized(title), platform::localized(message));
    alert->addAction({platform::localized("Ok"), platform::ui::AlertActionStyle::Cancel, nullptr});
    alert->show(true);
}

// ---- taps ----

// Section 0 (rows -1 type, -2 number) and section 2, by type.
void kivCardRootController::selectOption(long row) {
    // Negative rows stand for the two rows of section 0, so they cannot collide with the option
    // rows, which count from 0. Those two react only while the table is editing; the option rows
    // need no more than isCanEdit().
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    if (row == -1 || row == -2) {
        if (!isEditing()) return;
        if (row == -2) push(std::make_shared<kivCardListOrderController>(kivDelegate_));
        else if (obj->typeCanTransform(cra::kTransformProbe)) push(std::make_shared<kivCardTypeController>(kivDelegate_));
        return;
    }
    auto self = std::static_pointer_cast<kivCardRootController>(shared_from_this());
    // The list screens are handed a weak pointer to the card. shared_from_this() requires that the
    // card is already owned by a shared pointer, as it is after create().
    std::weak_ptr<kivListDelegate> list = std::static_pointer_cast<kivListDelegate>(self);
    switch (obj->kivType()) {
        case ObjectTypeDecisionPoint:
            // While editing, saveFields() runs before the step page is pushed, so the card's own
            // text fields are dealt with before another page works on the same object.
            if (isEditing()) saveFields();
            push(std::make_shared<kivCardDecisionStepController>(kivDelegate_));
            break;
        case ObjectTypeTrigger:
            if (isLegacyPlatform()) push(std::make_shared<kivCardTrigger6Controller>(kivDelegate_));
            else push(std::make_shared<kivCardTriggerController>(kivDelegate_));
            break;
        case ObjectTypeFolder:
            if (row == 0) {
                // The same list call-back serves moving a folder and choosing a drill-down. This
                // flag tells selectedItem() that the pick is a move target, so it has to be set
                // before the list opens; dismissList() clears it when the list goes away without a
                // pick.
                isMoveList_ = true;
                push(std::make_shared<kivListController>(list, kivListController::kModeMoveFolder));
            } else if (row == 1 && kivCloudCoordinator::cloudStatus() == kivCloudCoordinator::StatusActive) {
                push(std::make_shared<kivCloudModeController>(kivDelegate_));
            }
            break;
        case ObjectTypeProxy: {
            auto proxy = std::dynamic_pointer_cast<kivProxy>(obj);
            auto master = proxy ? proxy->master() : nullptr;
            // A proxy that has a master leads to the master's diagram and the card closes. Without
            // one, the list opens and selectedItem() stores the pick as the master.
            if (master) {
                if (auto h = kivDelegate()) h->showDiagrammFor(master);
                dismissSelf();
            } else {
                push(std::make_shared<kivListController>(list, kivListController::kModeProxyMaster));
            }
            break;
        }
        case ObjectTypeDiagram:
            // Row 4 opens the checklist page; the step row that reloadChecklistRow() redraws is
            // the one after it, row 5.
            if (row == 4) push(std::make_shared<kivCardChecklistController>(kivDelegate_));
            break;
        case ObjectTypeComment:
            if (auto comment = std::dynamic_pointer_cast<kivComment>(obj)) {
                // The row index itself is stored as the style: a tap on row 2 stores style 2. The
                // order of the rows built for a comment must therefore follow the style values.
                comment->setCommentStyle(static_cast<uint64_t>(row));
                if (auto h = kivDelegate()) h->objectChanged();
                reload({kSectionOptions}, RowAnimation::None);
            }
            break;
        case ObjectTypeGroup:
            if (row == 1) push(std::make_shared<kivCardColorController>(kivDelegate_));
            break;
        default: break;
    }
}

// The section has three layouts. Without a version folder, or with a folder that has no drill-down
// yet, a tap opens the drill-down or offers to add one. With versions, row 0 is version 0, row 1
// is no version, rows from 2 on are versions 1 and up, and the row after the last version adds a
// new one.
void kivCardRootController::selectDrillDown(long row) {
    auto obj = object();
    if (!obj) return;
    auto h = kivDelegate();
    auto folder = versionFolder();
    if (!folder) {
        // Opening an existing drill-down is allowed on a read-only card; only adding one asks
        // isCanEdit().
        if (obj->haveDrillDown()) {
            if (h) h->drillDown();
            dismissSelf();
        } else if (isCanEdit()) {
            addDrillDown();
        }
        return;
    }
    if (!folder->haveDrillDown()) {
        if (isCanEdit()) addDrillDown();
        return;
    }
    const auto& versions = folder->versions();
    const long n = versions ? static_cast<long>(versions->size()) : 0;
    if (obj->kivType() == ObjectTypeDiagram && versions) {
        // Row 1 takes no part in the numbering, so later rows are shifted by one: row 0 gives
        // version 0, row 2 gives version 1, row 3 gives version 2.
        const long index = row == 0 ? 0 : row - 1;
        if (row != 1 && index < n) {
            const auto& v = (*versions)[static_cast<std::size_t>(index)];
            // This version is the very diagram the card shows, so going there would lead nowhere
            // new; its version page opens instead.
            if (v && v->linkID() == obj->kivID()) {
                push(std::make_shared<kivCardVersionController>(v, kivDelegate_));
                // The versions are held by the folder and not by the diagram on the card, so it is
                // the folder that is marked for saving. This happens on opening the page, whether
                // or not something is changed there.
                folder->setIsNeedSave(true);
                return;
            }
        }
    }
    // Without this return row 1 would reach the test below as index 0 and open version 0.
    if (row == 1) return;
    if (row == 0) {
        if (h) h->drillDown();
        dismissSelf();
        return;
    }
    // With three versions, rows 2 and 3 give versions 1 and 2, while row 4 gives index 3, which is
    // past the end and falls through to adding a version.
    if (row - 1 < n) {
        if (h) h->drillDownVersion(row - 1);
        // The card leaves with the diagram it showed: its table asks it nothing more.
        tableView().setDataSource({});
        tableView().setTableDelegate({});
        dismissSelf();
        return;
    }
    addFolderVersion();
}

// Finds the tapped row by counting the rows above it: first the time rows, then for resource
// objects one milestone row, then a row without action, then the calendar rows. The counts must
// match the rows that timingRows() builds, or taps land on the wrong action.
void kivCardRootController::selectTiming(long row) {
    auto obj = object();
    if (!obj || obj->kivType() == ObjectTypeProxy) return;
    auto timing = obj->timing();
    // One row without a timing, two with a timing that has no end, three when the end is known.
    const long n = !timing ? 1 : (timing->end() ? 3 : 2);
    const bool section200 = kivObject::kivTypeSection(obj->kivType()) == ObjectSectionResource;
    if (section200 && row == n) {
        openMilestone();
        return;
    }
    if (!timing) return;
    // The row without action. For a resource object with an end, n is 3: rows 0 to 2 are times,
    // row 3 is the milestone, m is 4 and the calendar rows start at 5. For another object without
    // an end, n and m are both 2.
    const long m = section200 ? n + 1 : n;
    if (kivCalendarWatch::calendarWatch()) {
        if (row == m) return;
        // When the object posts to reminders, rows past m do nothing: they fall through to the
        // last test, which wants a row below n.
        if (row > m && !obj->isRemindersPost()) {
            auto* watch = kivCalendarWatch::calendarWatch();
            // The cast gives null when checkObject() has no calendar event to offer, and then the
            // conditions page is shown in place of the event.
            auto event = std::dynamic_pointer_cast<platform::services::Event>(watch->checkObject(obj));
            if (!event) {
                push(std::make_shared<kivCardCalendarConditionsController>());
                return;
            }
            auto view = std::make_shared<platform::services::EventViewController>(watch->eventStore());
            view->setEvent(event);
            view->setAllowsEditing(true);
            view->setModalInPopover(false);
            // The card is the view's delegate, so the outcome comes back through
            // eventViewControllerDidComplete().
            view->setDelegate(std::static_pointer_cast<platform::services::EventViewDelegate>(
                std::static_pointer_cast<kivCardRootController>(shared_from_this())));
            push(view);
            return;
        }
    }
    if (row < n && isTimingPageFor(obj)) push(timingPage());
}

void kivCardRootController::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
    // Row 1 has to be refused here because the index below would turn it into version 0. When the
    // flag section has number 3, this section holds flags and no versions.
    if (indexPath.section != kSectionDrillDown || indexPath.row == 1 || flagSection() == kSectionDrillDown) return;
    auto folder = versionFolder();
    if (!folder || !folder->versions()) return;
    const auto& versions = *folder->versions();
    const long index = indexPath.row == 0 ? 0 : indexPath.row - 1;
    if (index >= static_cast<long>(versions.size())) return;
    push(std::make_shared<kivCardVersionController>(versions[static_cast<std::size_t>(index)], kivDelegate_));
    folder->setIsNeedSave(true);
}

// ---- pages ----

void kivCardRootController::openParameterTime() { push(std::make_shared<kivCardParmTimeController>(kivDelegate_)); }
void kivCardRootController::openParameterLateStart() {
    push(std::make_shared<kivCardParmLateStartController>(kivDelegate_));
}
void kivCardRootController::openParameterLink() { push(std::make_shared<kivCardParmLinkController>(kivDelegate_)); }
void kivCardRootController::openParameterImage() { push(std::make_shared<kivCardImageController>(kivDelegate_)); }

void kivCardRootController::openCalendars() {
    auto obj = object();
    auto self = std::static_pointer_cast<kivCardRootController>(shared_from_this());
    auto list = kivCalendarsListController::initWithMode(
        cra::kCalendarPickMode, std::static_pointer_cast<kivCalendarSelectionDelegate>(self));
    // The object's present calendar is ticked before the list appears; the choice comes back
    // through selectedCalendar().
    if (list && obj) list->setChecked(obj->calendar());
    push(list);
}

void kivCardRootController::openActualCalendar() {
    auto obj = object();
    auto actual = obj ? obj->actualCalendar() : nullptr;
    if (actual) push(kivCalendarController::initWithCalendar(actual, false));
}

void kivCardRootController::addAssignment() {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    auto assignment = kivAssignment::create();
    // The assignment is attached to the object before its page opens, so the page works on one the
    // object already holds.
    obj->addAssignment(assignment);
    openAssignment(assignment);
}

void kivCardRootController::openAssignment(const std::shared_ptr<kivAssignment>& assignment) {
    push(std::make_shared<kivAssignmentController>(assignment, kivDelegate_, isCanEdit()));
}

void kivCardRootController::addMaterialUsage() {
    auto obj = object();
    if (!obj || !isCanUseMaterials()) return;
    auto usage = kivMaterialUsage::create();
    obj->addMaterialUsage(usage);
    openMaterialUsage(usage);
}

void kivCardRootController::openMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage) {
    if (!usage) return;
    // A usage whose subtype is not kOwn gets the composed page, which is not given the card's edit
    // permission; an own usage gets the plain page together with isCanEdit().
    if (usage->subtype() != kivMaterialUsage::kOwn)
        push(std::make_shared<kivMaterialComposedUsageController>(usage, kivDelegate_));
    else
        push(std::make_shared<kivMaterialUsageController>(usage, kivDelegate_, isCanEdit()));
    // Sent for each usage opened, new or not, and so it also reports the one that
    // addMaterialUsage() has just attached.
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::openLocations(bool destination) {
    // Remembers which end of the object is being edited. The role call-backs carry no such
    // argument and read it from here.
    isDestinationLocationEdit_ = destination;
    auto self = std::static_pointer_cast<kivCardRootController>(shared_from_this());
    push(kivLocationsListController::initWithMode(
        destination ? kivLocationsListController::kModeDestination : kivLocationsListController::kModeSource,
        std::static_pointer_cast<kivLocationsSelectionDelegate>(self)));
}

void kivCardRootController::openTintColor() {
    auto obj = object();
    if (!obj || !isCanEdit()) return;
    // The host hears of a change only when giveFirstTint() answers true. This comes before the
    // color page is pushed, so that page starts from an object that has been through it.
    if (kivAuxPageDelegate::giveFirstTint(*obj))
        if (auto h = kivDelegate()) h->objectChanged();
    push(std::make_shared<kivCardColorController>(kivDelegate_));
}

void kivCardRootController::openMilestone() { push(std::make_shared<kivCardMilestoneController>(kivDelegate_)); }

void kivCardRootController::addNewLink(int32_t direction) {
    // Direction 1 becomes true and every other value false.
    push(std::make_shared<kivCardPortObjectController>(direction == 1, kivDelegate_));
}

void kivCardRootController::addDrillDown() {
    auto folder = versionFolder();
    // With a version folder it is the folder's type that must allow a drill-down, not the type of
    // the object on the card.
    std::shared_ptr<kivObject> concerned = folder ? std::static_pointer_cast<kivObject>(folder) : object();
    if (!concerned || !kivObject::kivTypeCanDrillDown(concerned->kivType())) return;
    // Makes sure selectedItem() takes the coming pick as a drill-down and not as the target of a
    // folder move.
    isMoveList_ = false;
    auto self = std::static_pointer_cast<kivCardRootController>(shared_from_this());
    push(std::make_shared<kivListController>(std::static_pointer_cast<kivListDelegate>(self),
                                             kivListController::kModeDrillDown));
}

void kivCardRootController::addFolderVersion() {
    auto folder = versionFolder();
    if (!folder) return;
    folder->addVersion();
    if (folder->versions() && isViewLoaded() && tableView().numberOfSections() > kSectionDrillDown) {
        // The count is taken after the addition. When two versions become three, the new one has
        // index 2 and, with row 1 skipped, stands in row 3, where the row for adding stood until
        // now.
        const long row = static_cast<long>(folder->versions()->size());
        // Compares the rows the table holds with the rows the model now gives. A single insertion
        // is valid only if they differ by exactly one; otherwise the table would find its counts
        // inconsistent, so the section is reloaded as a whole.
        if (tableView().numberOfRows(kSectionDrillDown) + 1 == numberOfRows(tableView(), kSectionDrillDown))
            tableView().insertRows({{kSectionDrillDown, row}}, RowAnimation::Automatic);
        else
            reload({kSectionDrillDown}, RowAnimation::None);
    }
}

// ---- list screen ----

std::shared_ptr<kivDiagramm> kivCardRootController::openDiagramm() {
    auto h = kivDelegate();
    return h ? h->diagramm() : nullptr;
}

uint64_t kivCardRootController::listKivID() {
    auto d = openDiagramm();
    return d ? d->kivID() : 0;
}

// Clears the move flag, so that a later pick for another purpose is not mistaken for a folder
// move.
void kivCardRootController::dismissList() { isMoveList_ = false; }

// One call-back for three uses of the list, told apart in this order: a proxy takes the item as
// its master, a pending move takes it as the target, and otherwise the item becomes the object's
// drill-down.
void kivCardRootController::selectedItem(const kivListItem& item) {
    auto obj = object();
    if (!obj) return;
    auto h = kivDelegate();
    if (obj->kivType() == ObjectTypeProxy) {
        auto proxy = std::dynamic_pointer_cast<kivProxy>(obj);
        if (!proxy) return;
        proxy->setMaster(item.kivID, item.diagrammID);
        // Refusal is detected by reading the master back: if there is none after setMaster(), the
        // pick was not accepted and the user is told. The host is notified and the list closes in
        // either case.
        if (!proxy->master()) showAlert("Can not set object", "Cycle depence detected");
        if (h) h->objectChanged();
        pop();
        if (isViewLoaded()) tableView().reloadData();
        return;
    }
    if (isMoveList_) {
        // Cleared before anything can return, so a refused move does not leave the next pick
        // marked as a move.
        isMoveList_ = false;
        // Taken before the move, because this is the diagram asked to carry it out.
        auto from = obj->diagramm();
        // An item with drillDownID 0 gives a null target. There is then no diagram to test the
        // folder against, and null is what move() receives.
        auto target = item.drillDownID != 0 ? kivDiagramm::loadByID(item.drillDownID) : nullptr;
        // A folder never goes into its own drill-down or below it: it would cut itself off.
        if (target && kivGeneralPageDelegate::isAboveDiagramm(obj, target)) {
            // After a refusal only the list closes and the card stays open; after a move the card
            // itself is dismissed.
            pop();
            showAlert("Can not move folder", "A folder can not be moved into its own diagrams");
            return;
        }
        if (from) from->move(obj, target);
        if (h) h->objectChanged();
        dismissSelf();
        return;
    }
    if (!kivObject::kivTypeCanDrillDown(obj->kivType())) return;
    obj->addDrillDownUsing(item.drillDownID);
    if (h) h->objectChanged();
    pop();
    // Objects whose table lacks one of these sections are no problem, since reload() leaves out
    // what is not there.
    reload({kSectionDrillDown, kSectionTiming}, RowAnimation::None);
}

// ---- calendars, locations, roles ----

void kivCardRootController::selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    auto obj = object();
    // The permission is asked again at the moment of the pick, because openCalendars() opens the
    // list without asking. On a read-only card the pick is ignored and the list stays open.
    if (!obj || !isCanEdit()) return;
    obj->setCalendar(calendar);
    if (auto h = kivDelegate()) h->objectChanged();
    pop();
}

void kivCardRootController::selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) {
    auto obj = object();
    // The end comes from the argument, not from isDestinationLocationEdit_; the flag is only reset
    // at the end of this method.
    if (obj) kivAuxPageDelegate::placeLocation(obj, location, destination);
    pop();
    if (auto h = kivDelegate()) h->objectChanged();
    isDestinationLocationEdit_ = false;
}

void kivCardRootController::selectLocationRolesDestination(bool destination) {
    isDestinationLocationEdit_ = destination;
    auto self = std::static_pointer_cast<kivCardRootController>(shared_from_this());
    push(kivLocationRolesController::initWithDelegate(std::static_pointer_cast<kivLocationRolesControllerDelegate>(self)));
}

// The roles set on the allocation of the end being edited, while locationRolesMask() gives the
// roles of the location behind that allocation. Both answer 0 when the object or the allocation is
// missing.
uint64_t kivCardRootController::locationRoles() {
    auto obj = object();
    if (!obj) return 0;
    auto a = isDestinationLocationEdit_ ? obj->destinationAllocation() : obj->allocation();
    return a ? a->locationRoles() : 0;
}

uint64_t kivCardRootController::locationRolesMask() {
    auto obj = object();
    if (!obj) return 0;
    auto a = isDestinationLocationEdit_ ? obj->destinationAllocation() : obj->allocation();
    auto location = a ? a->location() : nullptr;
    return location ? location->locationRoles() : 0;
}

void kivCardRootController::locationRolesChanged(uint64_t mask) {
    auto obj = object();
    if (!obj) return;
    // The last argument is true only when the destination is being edited and the object really
    // has a destination allocation.
    kivAuxPageDelegate::applyLocationRoles(*obj, mask, isDestinationLocationEdit_ && obj->destinationAllocation());
    if (auto h = kivDelegate()) h->objectChanged();
}

// ---- switches and segments ----

void kivCardRootController::lockChanged(bool on) {
    auto obj = object();
    if (!obj) return;
    // The comparison must come before the setter, since afterwards the two values would agree. An
    // unchanged switch thus does not mark the object for saving.
    if (obj->isHiddenOrLocked() != on) obj->setIsNeedSave(true);
    obj->setIsHiddenOrLocked(on);
}

void kivCardRootController::syncPlanChanged(bool on) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d) return;
    if (d->isSyncPlan() != on) d->setIsNeedSave(true);
    d->setIsSyncPlan(on);
}

void kivCardRootController::showFooterChanged(bool on) {
    auto obj = object();
    // An unchanged value ends here, so neither a save mark nor a notice to the host results from
    // it.
    if (!obj || obj->isFlagA() == on) return;
    obj->setIsFlagA(on);
    obj->setIsNeedSave(true);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::startFixerChanged(bool on) {
    auto obj = object();
    if (!obj) return;
    obj->setIsStartDateFixed(on);
    obj->setIsNeedSave(true);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::setGroupMixColor(bool on) {
    auto group = std::dynamic_pointer_cast<kivGroup>(object());
    // The cast alone does not settle it: the object must also report the group type before its
    // color mix is touched.
    if (!group || group->kivType() != ObjectTypeGroup) return;
    group->setIsColorMix(on);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::setFolderTiming(bool on) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(object());
    if (!folder) return;
    folder->setIsShowTiming(on);
    reload({kSectionTiming}, RowAnimation::None);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::setFolderUseTiming(bool on) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(object());
    if (!folder) return;
    folder->setIsUseTiming(on);
    // Both sections are rebuilt here, whereas setFolderTiming() redraws the timing section alone.
    reload({kSectionOptions, kSectionTiming}, RowAnimation::None);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::calendarPostTypeChanged(long segment) {
    auto obj = object();
    if (!obj) return;
    // The segment's index is stored as the post type, so the order of the segments has to follow
    // the type values.
    obj->setExtAppPostType(static_cast<int32_t>(segment));
    if (!kivCalendarWatch::calendarWatch() || !isViewLoaded()) return;
    const long rows = tableView().numberOfRows(kSectionTiming);
    // Only the last timing row is redrawn. Its index comes from the table's own count, and the
    // test for zero keeps it from becoming -1.
    if (rows > 0) tableView().reloadRows({{kSectionTiming, rows - 1}}, RowAnimation::None);
}

void kivCardRootController::groupLayoutChanged(long segment) {
    auto obj = object();
    // A negative segment means that none is chosen; cast to an unsigned number, -1 would be stored
    // as 18446744073709551615.
    if (!obj || segment < 0) return;
    obj->setAltCount(static_cast<uint64_t>(segment));
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::calendarChanged(bool on) {
    auto obj = object();
    if (!obj) return;
    obj->setIsCalendarPost(on);
    // The setting is already stored at this point; these conditions only decide whether there is a
    // row to redraw.
    if (kivObject::timingMode() != kivTiming::kPlan || !kivCalendarWatch::calendarWatch() || !isViewLoaded()) return;
    const long rows = tableView().numberOfRows(kSectionTiming);
    if (rows > 0) tableView().reloadRows({{kSectionTiming, rows - 1}}, RowAnimation::None);
}

void kivCardRootController::setCommentBorder(bool on) {
    auto comment = std::dynamic_pointer_cast<kivComment>(object());
    if (!comment) return;
    comment->setIsThinLines(on);
    if (auto h = kivDelegate()) h->objectChanged();
}

// ---- checklist step row ----

int64_t kivCardRootController::diagramNumber() {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    // Any object that is not of the diagram type gives 0, even if its class is kivDiagramm.
    return d && d->kivType() == ObjectTypeDiagram ? d->checklistNumber() : 0;
}

int64_t kivCardRootController::selectedNumber() { return diagramNumber(); }

void kivCardRootController::checkNumber(int64_t number, bool checked) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || d->kivType() != ObjectTypeDiagram) return;
    if (checked) checklistCheckNumber(*d, number);
    else checklistUncheckNumber(*d, number);
    reloadChecklistRow();
}

void kivCardRootController::stepAction(int64_t code) {
    auto d = std::dynamic_pointer_cast<kivDiagramm>(object());
    if (!d || d->kivType() != ObjectTypeDiagram) return;
    // Codes that carry no promotion are ignored; for the others the value obtained is the
    // checklist number to go to.
    const auto promotion = kivChecklistStepCell::stepActionPromotion(code);
    if (!promotion) return;
    // The checklist is advanced before the analyse branch, because that branch closes the card and
    // returns without reaching the row reload.
    checklistPromoteToNumber(*d, *promotion);
    if (code == kivChecklistStepCell::kAnalyseStep) {
        // The host is held by a shared pointer through both calls, so it stays alive for the
        // analysis even though the card is dismissed first.
        if (auto h = kivDelegate()) {
            h->dismissCard();
            h->analyseAsProject();
        }
        return;
    }
    reloadChecklistRow();
}

void kivCardRootController::reloadChecklistRow() {
    if (!isViewLoaded() || tableView().numberOfSections() <= kSectionOptions) return;
    // Row 5 exists only when the section has more than five rows; asking the table first avoids
    // reloading a row it does not have.
    if (tableView().numberOfRows(kSectionOptions) > 5) tableView().reloadRows({{kSectionOptions, 5}}, RowAnimation::None);
}

// ---- the calendar event view ----

// The identifier stored is the item's external one, as posting stores it on the timings.
void kivCardRootController::eventViewControllerDidComplete(platform::services::EventViewController& controller,
                                                           platform::services::EventViewAction action) {
    const auto& event = controller.event();
    std::optional<std::string> id;
    // An empty identifier is passed on as no identifier, so that an empty text is not stored as
    // the event's id.
    if (event && !event->calendarItemExternalIdentifier.empty()) id = event->calendarItemExternalIdentifier;
    eventViewDidComplete(static_cast<int32_t>(action), id);
}

void kivCardRootController::eventViewDidComplete(int32_t action, const std::optional<std::string>& eventID) {
    auto obj = object();
    // Event ids are touched only in plan mode and for an object with a timing; in other cases the
    // outcome of the event view is ignored.
    if (!obj || !obj->timing() || kivObject::timingMode() != kivTiming::kPlan || !kivCalendarWatch::calendarWatch()) return;
    if (action == cra::kEventDeleted) {
        // Deleting the event counts as switching calendar posting off for this object, and the
        // timing section is rebuilt to show it.
        obj->setIsCalendarPost(false);
        reload({kSectionTiming}, RowAnimation::None);
    } else if (obj->calendarEventID() != eventID) {
        // Reached only when the id differs, so closing the view on the same event does not mark
        // the object for saving. If the event came without an id, the stored one is cleared.
        obj->setCalendarEventID(eventID);
        obj->setIsNeedSave(true);
    }
}
