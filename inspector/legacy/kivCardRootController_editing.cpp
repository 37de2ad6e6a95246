// The single-table card's edit state (viewing and editing, the delayed update of typed text),
// its stages, and the deletes, inserts and moves of its rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardChecklistController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivLinksPageDelegate.h"
#include "inspector/legacy/kivCardRootController.h"
#include "inspector/legacy/kivCardTiming6Controller.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::BarButtonItem;
using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;
using platform::ui::RowAnimation;
using platform::ui::SystemItem;
using platform::ui::TableView;

namespace card_root_editing {

// The Foundation version at and below which the older timing page is used.
constexpr double kLegacyFoundation = 993;

// A decision's option texts as a list that ends at the first missing text.
std::vector<OptString> presentOptions(kivObject& obj) {
    // The list stops at the first gap, so entry i always belongs to the i-th of A to D. With A and
    // B set and C missing it holds two entries, whatever D contains. The moves and the deletes
    // below rely on this when they turn a row number into an index.
    std::vector<OptString> list;
    for (const OptString& s : {obj.stringA(), obj.stringB(), obj.stringC(), obj.stringD()}) {
        if (!s) break;
        list.push_back(s);
    }
    return list;
}

// An index past the end gives a missing text, so writing four slots back from a shorter list
// clears the slots that have no entry.
OptString at(const std::vector<OptString>& list, std::size_t i) { return i < list.size() ? list[i] : OptString{}; }

bool isLandscape() {
    // Only the two landscape values count. Every other orientation the device reports is taken as
    // not landscape.
    const auto o = platform::ui::Device::orientation();
    return o == platform::ui::Orientation::LandscapeLeft || o == platform::ui::Orientation::LandscapeRight;
}

}  // namespace card_root_editing

namespace cre = card_root_editing;

// ---- edit state ----

void kivCardRootController::setEditButton() {
    editButton_ = BarButtonItem::system(SystemItem::Edit, [this](BarButtonItem&) { startEdit(); });
    navigationItem().setRightBarButtonItem(editButton_);
}

void kivCardRootController::needModalCard() {
    // Without a host the request is dropped.
    if (auto h = kivDelegate()) h->needModalCard(true, 0);
}

void kivCardRootController::reloadForEditChange() {
    // flagSection() is taken as the index of the last section, and the tests below leave out
    // sections a shorter card does not have. With 9 the inputs, outputs, work, material and
    // parameters are all reloaded; with 7 the inputs and outputs drop out; with 5 only the work
    // section is left of these.
    const long last = flagSection();
    const long count = last + 1;
    std::vector<long> sections;
    if (last >= 9) sections.insert(sections.end(), {kSectionInputs, kSectionOutputs});
    if (count >= 6) sections.push_back(kSectionWork);
    if (count > 6) sections.push_back(kSectionMaterial);
    if (auto obj = object()) {
        if (obj->kivType() == ObjectTypeFolder || obj->kivType() == ObjectTypeDiagram) sections.push_back(kSectionDrillDown);
        if (obj->kivType() == ObjectTypeComment) sections.push_back(kSectionOptions);
    }
    // From eight sections up, what was gathered so far fades and the list is emptied, so that the
    // type and name are reloaded apart, without animation. Below eight the list is kept, and
    // everything goes into the one unanimated reload at the end.
    if (count >= 8) {
        sections.push_back(kSectionParm);
        reload(sections, RowAnimation::Fade);
        sections.clear();
    }
    sections.insert(sections.end(), {kSectionType, kSectionName});
    reload(sections, RowAnimation::None);
}

void kivCardRootController::startEdit() {
    if (!isCanEdit()) return;
    auto h = kivDelegate();
    // A card that is modal already (made again by this very call, in editing) asks no more.
    if (h && platform::ui::Device::isTablet() && cre::isLandscape() && !h->isModalCard()) h->needModalCard(true, 0);
    // Done takes the place of Edit; saveEdited puts Edit back through setEditButton.
    navigationItem().setRightBarButtonItem(BarButtonItem::system(SystemItem::Done, [this](BarButtonItem&) { saveEdited(); }));
    // Editing is switched on before the reload because the lists have add rows only while editing.
    // The reload must count the rows of the new state.
    tableView().setEditing(true, true);
    reloadForEditChange();
}

void kivCardRootController::saveEdited() {
    setEditButton();
    // The texts are taken while the editors still exist. Leaving editing comes next and the reload
    // last, so the rows are rebuilt for viewing.
    saveFields();
    tableView().setEditing(false, true);
    reloadForEditChange();
}

// What was typed is in the object already (it is written as it is typed): cancelling only
// leaves editing.
void kivCardRootController::cancelEdited() {
    // The handler holds the host weakly, so the button neither keeps it alive nor calls one that
    // is gone.
    std::weak_ptr<kivCardDelegate> weakHost = kivDelegate_;
    navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [weakHost](BarButtonItem&) {
        if (auto h = weakHost.lock()) h->dismissCard();
    }));
    setEditButton();
    // Dropping the editors leaves a running update delay alone, so text typed just before
    // cancelling is still reported when the timer fires.
    nameEdit_.reset();
    descEdit_.reset();
    tableView().setEditing(false, true);
    // The add rows of the lists leave with editing: every section whose rows change is
    // reloaded, as after Done (reloading only the parameters and the names would leave the
    // table's counts behind the lists').
    reloadForEditChange();
}

// Done writes each editor's text and marks the object, as one undo step back to the texts the
// editors began with.
void kivCardRootController::saveFields() {
    auto h = kivDelegate();
    auto obj = object();
    if (!h || !obj) return;
    // Without an open editor no undo group is opened, and only the report at the end of the method
    // remains.
    if (nameEdit_ || descEdit_) {
        kivObject::TextUndo undo;
        undo.manager = h->undoManager();
        undo.target = this;
        // An undo step can outlive both the card and its host, so the refresh holds them weakly
        // and skips whichever is gone.
        std::weak_ptr<kivCardDelegate> weakHost = h;
        auto weakSelf = weak_from_this();
        undo.refresh = [weakHost, weakSelf] {
            if (auto hh = weakHost.lock()) hh->objectChanged();
            if (auto self = std::static_pointer_cast<kivCardRootController>(weakSelf.lock())) self->tableView().reloadData();
        };
        // The group makes one undo take back both texts. It is opened and closed under the same
        // test, so the calls stay balanced, and without a manager the texts are still written.
        if (undo.manager != nullptr) undo.manager->beginUndoGrouping();
        // The description first, so that a step that changed both is named for the name.
        if (descEdit_) {
            undo.before = descBefore_;
            obj->editText(kivObject::EditedText::Description, descEdit_->text(), undo);
            // A dropped editor also marks its text as saved. When dismissSelf has saved and
            // viewWillDisappear then calls saveFields again, this block is skipped and no second
            // undo step is made.
            descEdit_.reset();
            isNeedCheck_ = true;
        }
        if (nameEdit_) {
            undo.before = nameBefore_;
            obj->editText(kivObject::EditedText::Name, nameEdit_->text(), undo);
            nameEdit_.reset();
            isNeedCheck_ = true;
        }
        if (undo.manager != nullptr) undo.manager->endUndoGrouping();
    }
    // The report goes out now instead of after the delay, and a waiting timer is cancelled with
    // it.
    updateDelayFire();
}

void kivCardRootController::textViewDidChange(platform::ui::TextView& view) {
    auto obj = object();
    if (!obj) return;
    // The view is recognised by its address. A missing editor matches no view, and text from any
    // other view returns before anything is marked. No undo data is passed here: the step back to
    // the starting text is made once, in saveFields.
    if (&view == nameEdit_.get()) obj->editText(kivObject::EditedText::Name, view.text());
    else if (&view == descEdit_.get()) obj->editText(kivObject::EditedText::Description, view.text());
    else return;
    isNeedCheck_ = true;
    updateEditedObject();
}

void kivCardRootController::updateEditedObject() {
    // While a timer is waiting, each further keystroke only moves its fire date. Five letters
    // typed quickly therefore give one update, kUpdateDelay after the last letter, not five.
    if (updateDelay_ && updateDelay_->isValid()) {
        updateDelay_->setFireDate(platform::Clock::now() + kUpdateDelay);
        return;
    }
    updateDelay_ = platform::Timer::scheduled(kUpdateDelay, false, [this](platform::Timer&) { updateDelayFire(); });
}

// isNeedCheck stays set once an edit was made: every later update reports again.
void kivCardRootController::updateDelayFire() {
    // This runs from the timer and also directly from saveFields. Cancelling first keeps a waiting
    // timer from reporting the same edit again, and clearing the pointer lets the next keystroke
    // start a new one.
    if (updateDelay_) {
        updateDelay_->invalidate();
        updateDelay_.reset();
    }
    if (!isNeedCheck_) return;
    auto obj = object();
    // The calendar check comes before the host is told, and is made only when a watch exists and
    // the object is a calendar post.
    if (auto* watch = kivCalendarWatch::calendarWatch(); watch && obj && obj->isCalendarPost()) watch->checkObject(obj);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::dismissSelf() {
    // Saving must come first: saveFields returns at once without a host, and the host is let go at
    // the end of this method.
    if (isEditing()) saveFields();
    if (auto h = kivDelegate()) h->dismissCard();
    kivDelegate_.reset();
}

void kivCardRootController::viewWillAppear(bool animated) {
    // The reload on each appearance picks up what a page pushed from here has changed in the
    // meantime.
    tableView().reloadData();
    TableViewController::viewWillAppear(animated);
}

void kivCardRootController::viewWillDisappear(bool animated) {
    // This covers the ways of leaving that do not pass through Done or dismissSelf, such as
    // another page being pushed over this one during editing.
    if (isEditing()) saveFields();
    TableViewController::viewWillDisappear(animated);
}

void kivCardRootController::viewDidLayoutSubviews() {
    TableViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().width;
    // Only a new width reloads the rows. It is stored before the reload, so a layout pass that the
    // reload itself causes finds the same width and stops here.
    if (width == layoutWidth_) return;
    layoutWidth_ = width;
    tableView().reloadData();
}

// ---- stages ----

bool kivCardRootController::isTimingPageFor(const std::shared_ptr<kivObject>& obj) {
    // An object with a drill-down has no timing page, nor does a folder or a proxy. A time buffer
    // has one only in plan mode, and every other type in either mode.
    if (!obj || obj->haveDrillDown()) return false;
    const int32_t type = obj->kivType();
    if (type == ObjectTypeFolder || type == ObjectTypeProxy) return false;
    return type != ObjectTypeTimeBuffer || kivObject::timingMode() == kivTiming::kPlan;
}

bool kivCardRootController::isLegacyPlatform() {
    // The floor makes the whole of 993 count as old: 993.5 becomes 993 and passes, while 994.0
    // does not.
    return std::floor(platform::ui::Device::foundationVersionNumber()) <= cre::kLegacyFoundation;
}

std::shared_ptr<platform::ui::ViewController> kivCardRootController::timingPage() {
    if (isLegacyPlatform())
        return std::make_shared<kivCardTiming6Controller>(kivDelegate_);
    return std::make_shared<kivCardTimingController>(kivDelegate_);
}

void kivCardRootController::pushStage(int32_t stage) {
    auto obj = object();
    switch (stage) {
        case kStageTiming: {
            // All three conditions are checked before a page is made, so a request for a stage
            // that does not fit the object is silently ignored.
            if (!obj || !obj->timing() || !isTimingPageFor(obj)) return;
            auto page = timingPage();
            // timingPage() returns the common base class, so the casts find out which page was
            // made and add the dismiss button to that one.
            if (auto* modern = dynamic_cast<kivCardTimingController*>(page.get())) modern->addDismissButton();
            if (auto* legacy = dynamic_cast<kivCardTiming6Controller*>(page.get())) legacy->addDismissButton();
            push(page);
            return;
        }
        case kStageDecision:
            if (isCanEdit()) push(std::make_shared<kivCardDecisionStepController>(kivDelegate_), false);
            return;
        case kStageTime:
            if (isCanEdit() && obj) openParameterTime();
            return;
        case kStageChecklist:
            if (obj && obj->kivType() == ObjectTypeDiagram) push(std::make_shared<kivCardChecklistController>(kivDelegate_));
            return;
        default: return;
    }
}

// ---- moves ----

IndexPath kivCardRootController::targetIndexPathForMove(TableView&, const IndexPath& from, const IndexPath& proposed) {
    // Row 0 of the options is no option and can't be a target. A drag above the section or onto
    // row 0 lands on row 1, and a drag below it lands on the last option.
    if (from.section == kSectionOptions) {
        if (proposed.section == kSectionOptions && proposed.row != 0) return proposed;
        if (proposed.section < kSectionOptions || (proposed.section == kSectionOptions && proposed.row == 0))
            return {kSectionOptions, 1};
        auto obj = object();
        // Options are counted from row 1, so the count is also the last option's row: with three
        // options the rows are 1 to 3.
        const long last = obj && obj->kivType() == ObjectTypeDecisionPoint ? static_cast<long>(obj->altCount()) : 1;
        return {kSectionOptions, last};
    }
    if (from.section == kSectionDrillDown) {
        auto folder = versionFolder();
        // The first version is at row 0, the title at row 1 and the others from row 2, so n
        // versions end at row n. With three versions they occupy rows 0, 2 and 3. A missing
        // version list counts as none.
        const long n = folder && folder->versions() ? static_cast<long>(folder->versions()->size()) : 0;
        // With fewer than two versions there is nothing to reorder, and returning the source row
        // cancels the drag.
        if (n < 2) return from;
        if (proposed.section < kSectionDrillDown) return {kSectionDrillDown, 0};
        if (proposed.section > kSectionDrillDown) return {kSectionDrillDown, n};
        // The title's row can't be a target; a drop on it counts as a drop at the top.
        if (proposed.row == 1) return {kSectionDrillDown, 0};
        return {kSectionDrillDown, std::min(proposed.row, n)};
    }
    return {from.section, 1};
}

void kivCardRootController::moveRow(TableView&, const IndexPath& from, const IndexPath& to) {
    auto obj = object();
    if (from.section == kSectionDrillDown) {
        auto folder = versionFolder();
        if (from.row == 1 || to.row == 1 || !folder) return;
        // The title takes up row 1, so each row below it stands one higher than its version's
        // index: row 0 is version 0, row 2 is version 1, row 3 is version 2.
        const int64_t src = from.row >= 1 ? from.row - 1 : from.row;
        const int64_t dst = to.row >= 1 ? to.row - 1 : to.row;
        folder->moveVersionFrom(src, dst);
        // Once the table has finished its own move, the "Versions" title goes back to row 1.
        std::weak_ptr<platform::ui::ViewControllerBase> weakSelf = shared_from_this();
        const bool toTop = to.row == 0, fromTop = from.row == 0;
        platform::RunLoop::main().postEvent([weakSelf, toTop, fromTop] {
            auto self = std::static_pointer_cast<kivCardRootController>(weakSelf.lock());
            if (!self || !self->isViewLoaded()) return;
            auto& table = self->tableView();
            // Moving row 2 to the top turns first, title, second into second, first, title, so the
            // title is at row 2 and goes up by one.
            if (toTop) table.moveRow({kSectionDrillDown, 2}, {kSectionDrillDown, 1});
            // Moving the top row down leaves the title at row 0, and it goes down by one.
            if (fromTop) table.moveRow({kSectionDrillDown, 0}, {kSectionDrillDown, 1});
        });
    } else if (from.section == kSectionOptions) {
        if (to.section != kSectionOptions || !obj || obj->kivType() != ObjectTypeDecisionPoint || from.row == 0 ||
            to.row == 0)
            return;
        for (const auto& p : {from, to})
            if (auto cell = tableView().cellForRow(p)) cell->textLabel().setText("#:");
        auto list = cre::presentOptions(*obj);
        const auto a = static_cast<std::size_t>(from.row - 1), b = static_cast<std::size_t>(to.row - 1);
        // Both places must hold a text, otherwise the order stays as it was. Moving row 1 to row 3
        // in A, B, C gives a = 0 and b = 2: erasing leaves B, C and inserting at 2 gives B, C, A.
        // As b is below the old size, it is still a valid place after the erase.
        if (a < list.size() && b < list.size()) {
            const OptString moved = list[a];
            list.erase(list.begin() + static_cast<long>(a));
            list.insert(list.begin() + static_cast<long>(b), moved);
        }
        obj->setStringA(cre::at(list, 0));
        obj->setStringB(cre::at(list, 1));
        obj->setStringC(cre::at(list, 2));
        obj->setStringD(cre::at(list, 3));
    } else {
        return;
    }
    if (obj) obj->setIsNeedSave(true);
    if (auto h = kivDelegate()) h->objectChanged();
}

// ---- commits ----

void kivCardRootController::commitOption(CellEditingStyle style, long row) {
    auto obj = object();
    if (!obj || style != CellEditingStyle::Delete) return;
    auto h = kivDelegate();
    if (obj->kivType() == ObjectTypeProxy) {
        // For a proxy, deleting the row takes away its master; the option texts are not touched.
        if (auto proxy = std::dynamic_pointer_cast<kivProxy>(obj)) proxy->setNewMaster(nullptr);
        tableView().reloadData();
        if (h) h->objectChanged();
        return;
    }
    // With two options left a delete is refused, so a decision never falls below two this way. Row
    // 0 is not an option either.
    if (obj->kivType() != ObjectTypeDecisionPoint || row < 1 || obj->altCount() < 3) return;
    auto list = cre::presentOptions(*obj);
    const auto index = static_cast<std::size_t>(row - 1);
    // Deleting row 2 of A, B, C, D leaves A, C, D. B then takes C's text, C takes D's, and the
    // count drops from 4 to 3, so the fourth slot is no longer counted.
    if (index < list.size()) list.erase(list.begin() + static_cast<long>(index));
    // D keeps its text: only A to C are written back.
    obj->setStringA(cre::at(list, 0));
    obj->setStringB(cre::at(list, 1));
    obj->setStringC(cre::at(list, 2));
    obj->setAltCount(obj->altCount() - 1);
    obj->setIsNeedSave(true);
    if (h) h->objectChanged();
    reload({kSectionOptions}, RowAnimation::None);
}

void kivCardRootController::commitDrillDown(CellEditingStyle style, long row) {
    auto obj = object();
    if (!obj) return;
    auto folder = versionFolder();
    if (style == CellEditingStyle::Insert) {
        // An insert adds a version to a folder that already has a drill-down; in every other case
        // it creates the drill-down.
        if (obj->kivType() == ObjectTypeFolder && obj->haveDrillDown()) addFolderVersion();
        else addDrillDown();
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    if (row == 0) {
        // Row 0 deletes the whole drill-down, from the version folder if there is one and
        // otherwise from the object itself.
        std::shared_ptr<kivObject> concerned = folder ? std::static_pointer_cast<kivObject>(folder) : obj;
        concerned->deleteDrillDown();
        reload({kSectionDrillDown}, RowAnimation::None);
        return;
    }
    // Row 1 is the title and is ignored. From row 2 the index is the row less one: with three
    // versions row 3 deletes index 2, and row 4 is refused.
    if (row >= 2 && folder && folder->versions() && row - 1 < static_cast<long>(folder->versions()->size())) {
        folder->deleteVersionAtIndex(row - 1);
        reload({kSectionDrillDown}, RowAnimation::None);
    }
}

void kivCardRootController::commitParm(CellEditingStyle style, int32_t kind, long row) {
    auto obj = object();
    if (!obj) return;
    // An insert only opens the page where the value is chosen. Nothing is changed here yet, so
    // there is no reload and no report.
    if (style == CellEditingStyle::Insert) {
        switch (kind) {
            case kParmExpectedTime: openParameterTime(); break;
            case kParmLateStart: openParameterLateStart(); break;
            case kParmCalendar: openCalendars(); break;
            case kParmLink: openParameterLink(); break;
            case kParmIllustration: openParameterImage(); break;
            case kParmTint: openTintColor(); break;
            case kParmSource: openLocations(false); break;
            case kParmDestination: openLocations(true); break;
            default: break;
        }
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    const bool swipe = isRowEditing_;
    enum { kRow, kSection } after = kRow;
    switch (kind) {
        // The cleared value differs by kind: -1 for the expected time, 0 for the late start.
        case kParmExpectedTime: obj->setExpectedTime(-1); break;
        case kParmLateStart:
            if (obj->lateStartTime() != 0) obj->setLateStartTime(0);
            break;
        case kParmCalendar:
            obj->setCalendar(nullptr);
            after = kSection;
            break;
        case kParmLink:
            obj->setLinkRef(std::nullopt);
            obj->setLinkTitle(std::nullopt);
            obj->setIsNeedSave(true);
            break;
        case kParmIllustration:
            obj->setImage(nullptr);
            obj->setIsNeedSave(true);
            break;
        case kParmTint:
            // Only the alpha is cleared, as zero alpha stands for no tint; an object without a
            // tint is not marked for saving.
            if (obj->colorAlpha() != 0) {
                obj->setColorAlpha(0);
                obj->setIsNeedSave(true);
            }
            break;
        case kParmSource:
            // Only an allocation of the object's own is removed.
            if (kivAuxPageDelegate::ownAllocation(*obj)) obj->setAllocation(nullptr);
            break;
        case kParmDestination: obj->setDestinationAllocation(nullptr); break;
        default: return;
    }
    const bool location = kind == kParmSource || kind == kParmDestination;
    // A row that leaves the list on a swipe takes the section with it; in list edit mode the
    // row stays (as an add row).
    if (after == kSection || (!location && swipe)) {
        reload({kSectionParm}, RowAnimation::None);
    } else if (isViewLoaded() && row < tableView().numberOfRows(kSectionParm) &&
               tableView().numberOfRows(kSectionParm) == parmSectionNumberOfRows()) {
        // One row can be reloaded only while the table's count agrees with the list's. If the
        // table still has six rows and the list five, the whole section is reloaded instead.
        tableView().reloadRows({{kSectionParm, row}}, RowAnimation::None);
    } else {
        reload({kSectionParm}, RowAnimation::None);
    }
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardRootController::commitLink(CellEditingStyle style, bool inputs, long row) {
    if (style == CellEditingStyle::Insert) {
        addNewLink(inputs ? 1 : 0);
        return;
    }
    auto obj = object();
    auto h = kivDelegate();
    auto d = h ? h->diagramm() : nullptr;
    if (style != CellEditingStyle::Delete || !obj || !d) return;
    // The list is taken before the delete, so its size below is still the old count. With three
    // links one row is deleted; with a single one the section is reloaded, and for inputs the
    // timing section too.
    const auto links = inputs ? obj->inputsFull() : obj->outputsFull();
    if (row < 0 || row >= static_cast<long>(links.size())) return;
    kivLinksPageDelegate::deleteLink(h, d, links[static_cast<std::size_t>(row)]);
    if (links.size() > 1) tableView().deleteRows({{inputs ? kSectionInputs : kSectionOutputs, row}}, RowAnimation::Fade);
    else if (inputs) reload({kSectionInputs, kSectionTiming}, RowAnimation::None);
    else reload({kSectionOutputs}, RowAnimation::None);
}
