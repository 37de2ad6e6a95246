// The Gantt screen's object card and the edits made from the chart: presenting the card
// (popover on the tablet, modal elsewhere), answering it as its host, new objects, type
// changes, deletion with its confirmation, drilling down and leaving for the diagram screen.
//
// Card state: closed; in a popover (tablet, isModalCard NO, the screen holds the popover);
// modal (isModalCard YES). A popover card may turn modal. Every way of closing ends with no
// focus row and a hidden edit frame.
//
// Delayed change: idle or pending. A change while pending only moves the fire date, so a burst
// of changes refreshes the chart once, the given delay after the last one.
#include <algorithm>

#include "core/ShownName.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/screens/AppServices.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttCardHost.h"
#include "gantt/kivGanttTipView.h"
#include "gantt/kivGanttViewController.h"
#include "inspector/kivCardController.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/Toolbar.h"

using platform::Rect;
using namespace platform::ui;

namespace ganttcard {

// The keys are looked up through platform::localized when the sheet is built. A translation of the
// first must keep %@, because deleteObject puts the object's shown name there.
constexpr const char* kSureDeleteObjectKey = "Sure delete object: %@?";
constexpr const char* kCancelKey = "Cancel";
constexpr const char* kDeleteKey = "Delete";
// Where a new object is placed, as near as the diagram has room.
const Rect kNewObjectRect{62, 92, 150, 120};
// From the end of the tablet's toolbar: the new-object button.
constexpr size_t kNewObjectItemFromEnd = 6;

}  // namespace ganttcard

// ---- opening and presenting ----

void kivGanttViewController::openObject() {
    // With no focus row the anchor stays an empty rectangle. That does no harm, because
    // openObjectStage then finds no cardObject and anchors the card at the toolbar button instead.
    if (!ganttCache_) return;
    Rect anchor;
    if (focusItem_) {
        ganttCache_->setItemTimingMode(focusItem_);
        anchor = ganttCache_->itemNamesRect(focusItem_);
    }
    openObjectStage(kCardStageFirst, anchor, namesView_.get());
}

// The focus row and the class-wide timing mode are both set before the card is built, because
// cardTiming reads them each time the card asks. With mode 1 the card gets the plan timing of the
// tapped bar's object. The mode is not put back here; openFlowChart, for one, restores
// savedTimingMode_ when leaving.
void kivGanttViewController::openTimingForItem(const std::shared_ptr<kivGanttCacheItem>& item, int32_t mode,
                                               const Rect& rect) {
    focusItem_ = item;
    kivObject::setTimingMode(mode);
    openObjectStage(kCardStageTiming, rect, graphView_.get());
}

// The card is given only the host and a stage, and learns its object by asking cardObject. The
// caller therefore sets or clears focusItem_ first, which also decides between `rect` and the
// toolbar button as the anchor.
void kivGanttViewController::openObjectStage(int64_t stage, const Rect& rect, View* view) {
    const auto stage32 = static_cast<int32_t>(stage);
    if (!Device::isTablet()) {
        isModalCard_ = true;
        auto card = std::make_shared<kivCardController>(cardHost_, false, stage32);
        presentViewController(card, true);
        return;
    }
    isModalCard_ = false;
    auto card = std::make_shared<kivCardController>(cardHost_, false, stage32);
    // The screen keeps one popover at a time, shared with the list-number picker, so the one still
    // held is closed before its reference is replaced.
    if (presentPopover()) presentPopover()->dismiss(true);
    auto popover = PopoverController::create(card);
    setPresentPopover(popover);
    popover->setPopoverContentSize(platform::Size{kCardWidth, kCardHeight});
    // The screen holds the popover and the popover holds this closure, so a strong pointer here
    // would form a cycle that keeps both alive.
    std::weak_ptr<kivGanttViewController> weak = std::static_pointer_cast<kivGanttViewController>(shared_from_this());
    popover->didDismiss = [weak](PopoverController& p) {
        if (auto self = weak.lock()) self->popoverControllerDidDismissPopover(p);
    };
    if (cardObject()) {
        popover->presentFromRect(rect, view, ArrowAny, true);
        return;
    }
    // A new object: the card opens at the new-object button.
    auto* bar = toolbar();
    // On the tablet's 12 items this gives index 12 − 6 = 6, the new-object button. The size check
    // also keeps the unsigned subtraction from wrapping on a shorter bar.
    if (!bar || bar->items().size() < ganttcard::kNewObjectItemFromEnd) return;
    popover->passthroughViews.clear();
    popover->presentFromBarButtonItem(*bar->items()[bar->items().size() - ganttcard::kNewObjectItemFromEnd], ArrowAny,
                                      true);
}

// The stored reference is dropped only if it is still this popover, so a callback from one already
// replaced does not discard its successor.
void kivGanttViewController::popoverControllerDidDismissPopover(PopoverController& popover) {
    if (presentPopover().get() == &popover) setPresentPopover(nullptr);
    if (graphView_) graphView_->hideFrame();
    focusItem_.reset();
}

// ---- answers to the card ----

std::shared_ptr<kivObject> kivGanttViewController::cardObject() const { return focusItem_ ? focusItem_->obj() : nullptr; }

// The timing depends on the row as well as the object: the context comes from the focus row and
// the mode from the class-wide setting. A non-null object implies a focus row, so focusItem_ can
// be read here.
std::shared_ptr<kivTiming> kivGanttViewController::cardTiming() const {
    auto obj = cardObject();
    return obj ? obj->timingFor(focusItem_->context(), kivObject::timingMode()) : nullptr;
}

// The diagram that holds the object comes first, since it need not be the one on screen. The shown
// diagram answers for a new object or one without a holder.
std::shared_ptr<kivDiagramm> kivGanttViewController::cardDiagramm() const {
    if (auto obj = cardObject())
        if (auto holder = obj->diagramm()) return holder;
    return diagramm();
}

// A card that turned modal on the tablet has no popover left, so it closes through the second
// branch, like the phone's. Afterwards cardObject returns null, so a caller that still needs the
// object must take it beforehand.
void kivGanttViewController::dismissCard() {
    if (Device::isTablet() && presentPopover()) {
        presentPopover()->dismiss(true);
        setPresentPopover(nullptr);
    } else if (presentedViewController()) {
        dismissViewController(true);
    }
    if (graphView_) graphView_->hideFrame();
    focusItem_.reset();
}

// Works only on a tablet popover; a card that is already modal is left alone. The code leaves
// focusItem_ untouched, so the new card answers for the same object, at the given stage and
// editing state.
void kivGanttViewController::needModalCard(bool editing, int32_t stage) {
    if (!Device::isTablet() || !presentPopover()) return;
    auto popover = presentPopover();
    setPresentPopover(nullptr);
    popover->dismiss(true);
    isModalCard_ = true;
    auto card = std::make_shared<kivCardController>(cardHost_, editing, stage);
    card->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presentViewController(card, true);
}

// ---- edits ----

void kivGanttViewController::selectedObjectType(int32_t type) {
    auto shown = diagramm();
    if (!shown) return;
    auto obj = kivObject::kivObjectByType(type);
    if (!obj) {
        dismissCard();
        return;
    }
    // A folder without a nested diagram gets one before it joins the shown diagram.
    if (obj->kivType() == ObjectTypeFolder && !obj->haveDrillDown()) obj->addDrillDownUsing(0);
    // The free place is sought while the diagram does not yet hold the object.
    obj->setRect(shown->safeRectForRect(ganttcard::kNewObjectRect));
    shown->addNewObject(obj);
    shown->extendSize();
    // The reload comes between adding the object and looking up its row, so that the cache can
    // know the new object. The lookup may still give null, and then no card is reopened.
    ganttCache_->reloadObjects();
    focusItem_ = ganttCache_->itemOfObject(obj);
    if (Device::isTablet()) {
        if (presentPopover()) {
            presentPopover()->dismiss(false);
            setPresentPopover(nullptr);
        }
        if (focusItem_) {
            if (namesScrollView_) {
                // The row is shown with 10 points around it: a row at (0, 100) sized 200 by 30
                // asks for (−10, 90) sized 220 by 50. Scrolling is not animated, so the row is in
                // place when openObject anchors the popover to it.
                const Rect r = ganttCache_->itemNamesRect(focusItem_);
                namesScrollView_->scrollRectToVisible(Rect{r.x - 10, r.y - 10, r.width + 20, r.height + 20}, false);
            }
            // Only the tablet opens a second card. On the phone the modal card stays up, and
            // cardObject now answers with the new object.
            openObject();
        }
    }
    updateDiagrammView(false);
}

// The object is kept in a local because dismissCard clears the focus row. When transformTo gives
// nothing the cache is left as it was, but the card still closes and the chart is redrawn.
void kivGanttViewController::transformObjectType(int32_t type) {
    if (auto obj = cardObject()) {
        if (auto replacement = obj->transformTo(type)) ganttCache_->transformObject(obj, replacement);
        dismissCard();
        updateDiagrammView(false);
        return;
    }
    dismissCard();
}

void kivGanttViewController::objectChanged() {
    updateDiagrammView(true);
    // The edit frame and the tip are placed after the refresh, since a changed object can move its
    // row and bars.
    if (graphView_) graphView_->updateFrameFor(focusItem_);
    if (tipView_) tipView_->layoutTip();
    updateDiagrammProgress();
}

// With a delay of 0.5 s, changes at 0, 0.3 and 0.6 s give one refresh at 1.1 s. The latest delay
// wins even when it is shorter: a call with 1 s replaces a wait of 5 s.
void kivGanttViewController::objectChangedWithDelay(double seconds) {
    if (objectChangeTimer_ && objectChangeTimer_->isValid()) {
        objectChangeTimer_->setFireDate(platform::Clock::now() + seconds);
        return;
    }
    std::weak_ptr<kivGanttViewController> weak = std::static_pointer_cast<kivGanttViewController>(shared_from_this());
    objectChangeTimer_ = platform::Timer::scheduled(seconds, false, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->objectChangedTimerFire();
    });
}

void kivGanttViewController::stopObjectChangedTimer() {
    if (!objectChangeTimer_) return;
    objectChangeTimer_->invalidate();
    objectChangeTimer_.reset();
}

// The timer is cleared before the refresh, so a change reported during it schedules a new timer
// instead of moving the one that is firing.
void kivGanttViewController::objectChangedTimerFire() {
    stopObjectChangedTimer();
    objectChanged();
}

// ---- drilling down and leaving ----

void kivGanttViewController::drillDown() {
    auto obj = cardObject();
    if (!obj || !obj->haveDrillDown()) return;
    dismissTip();
    showThisDiagramm(obj->drillDown());
}

// The cast gives null both for no focus object and for an object that is not a folder, so neither
// does anything. A version without a diagram is ignored too.
void kivGanttViewController::drillDownVersion(int64_t version) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(cardObject());
    if (!folder || !folder->haveDrillDown()) return;
    if (auto d = folder->diagrammForVersion(version)) showThisDiagramm(d);
}

void kivGanttViewController::openFlowChart() {
    // The timing mode is shared by the whole class, so the saved one is put back before the
    // diagram screen takes over.
    kivObject::setTimingMode(savedTimingMode_);
    auto obj = cardObject();
    if (auto app = AppServices::shared()) app->setRootViewTo(RootViewTypeDiagram, obj);
}

// ---- deleting ----

void kivGanttViewController::deleteObject() {
    auto obj = cardObject();
    if (!obj) return;
    const std::string title =
        platform::format(platform::localized(ganttcard::kSureDeleteObjectKey), shownName(*obj).text);
    deleteSheet_ = std::make_shared<ActionSheet>(title, platform::localized(ganttcard::kCancelKey),
                                                 platform::localized(ganttcard::kDeleteKey));
    deleteSheet_->tag = kDeleteSheetTag;
    std::weak_ptr<kivGanttViewController> weak = std::static_pointer_cast<kivGanttViewController>(shared_from_this());
    // The closure is stored in the sheet itself, so a strong pointer to the sheet would keep it
    // alive for good.
    std::weak_ptr<ActionSheet> weakSheet = deleteSheet_;
    deleteSheet_->clickedButtonAtIndex = [weak, weakSheet](int index) {
        auto self = weak.lock();
        auto sheet = weakSheet.lock();
        if (self && sheet) self->actionSheetClickedButtonAtIndex(*sheet, index);
    };
    // Nothing is deleted yet. The answer asks cardObject again, and does nothing if there is no
    // focus row by then.
    deleteSheet_->showFromRect(ganttCache_->itemNamesRect(focusItem_), namesView_.get(), true);
    dismissTip();
    updateDiagrammView(true);
}

void kivGanttViewController::actionSheetClickedButtonAtIndex(const ActionSheet& sheet, int buttonIndex) {
    if (sheet.tag == kRenumberSheetTag) {
        resetListOrdersAnswer(buttonIndex);
        return;
    }
    if (sheet.tag != kDeleteSheetTag) return;
    // The closure that calls this holds its own strong reference, so `sheet` stays valid for the
    // next line after the member is released.
    if (&sheet == deleteSheet_.get()) deleteSheet_.reset();
    if (buttonIndex != sheet.destructiveButtonIndex()) return;
    auto obj = cardObject();
    if (!obj) return;
    // The object is removed from the diagram that holds it, which need not be the one shown.
    if (auto holder = obj->diagramm()) holder->deleteObject(obj);
    updateDiagrammView(true);
    focusItem_.reset();
}
