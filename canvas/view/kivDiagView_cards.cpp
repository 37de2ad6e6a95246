// The object card and the timing control, opened from the canvas and talking back to it.
//
// Rules that hold:
// - The canvas shows one popover at a time (card, timing strip, undo menu, add-from-text
//   sheet, buffer hint): a new one first closes the old one. A tap outside a popover the
//   canvas presents is handled as the card's own Close.
// - Tablet: the card is a 400 x 504 popover, anchored to the header's touch strip for the
//   diagram's own card, else to the edited object, else to the new object's rectangle. Phone:
//   the card is presented modally. A card asked for as a sheet (its form button, the
//   checklist) is a 500 x 600 form sheet; isModalCard tells the card which buttons to show.
// - Closing the card ends the object edit; a card that was to give a new object its type
//   leaves mode 3 for mode 1.
// - A tap on a timing strip first tries to set the progress from the point; only when that
//   does not take does the timing control open (a popover on the tablet, the screen's panel
//   on the phone). An object with a drill-down is drilled into instead.
#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/view/CanvasCardHost.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "inspector/kivCardController.h"
#include "inspector/kivTimingBarController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/ViewController.h"

using platform::Point;
using platform::Rect;
using platform::ui::Device;
using platform::ui::PopoverController;

namespace canvas_cards {

constexpr platform::Size kCardPopoverSize{400, 504};
constexpr platform::Size kModalCardSize{500, 600};
// The header strip the diagram's own card points at.
constexpr double kHeaderAnchorHeight = 42;
// The stages the canvas opens the card at.
constexpr int32_t kStageFirstPage = 0;
constexpr int32_t kStageTiming = 1;
constexpr int32_t kStageChecklist = 4;
// The last run object is scrolled to with this margin.
constexpr double kLastRunMargin = 50;

Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

}  // namespace canvas_cards

std::weak_ptr<kivCardDelegate> kivDiagView::cardHost() { return cardHost_; }
std::weak_ptr<kivTimingDelegate> kivDiagView::timingHost() { return cardHost_; }

void kivDiagView::closePresentPopover() {
    if (!presentPopover_) return;
    auto old = std::move(presentPopover_);
    presentPopover_.reset();
    old->dismiss(true);
}

void kivDiagView::presentInPopover(const std::shared_ptr<platform::ui::ViewController>& content, const platform::Size& size,
                                   const Rect& anchor, unsigned arrows) {
    closePresentPopover();
    auto popover = PopoverController::create(content);
    if (size.width > 0) popover->setPopoverContentSize(size);
    popover->didDismiss = [this](PopoverController& closed) { popoverControllerDidDismissPopover(closed); };
    presentPopover_ = popover;
    popover->presentFromRect(anchor, this, arrows, true);
}

void kivDiagView::popoverControllerDidDismissPopover(PopoverController& popover) {
    if (presentPopover_.get() != &popover) return;
    presentPopover_.reset();
    dismissCard();
}

void kivDiagView::openObject() { openObjectStage(canvas_cards::kStageFirstPage); }

void kivDiagView::openObjectStage(int32_t stage) {
    const bool editing = stage == canvas_cards::kStageFirstPage && editMode_ != EditModeView;
    if (Device::isTablet()) {
        isModalCard_ = stage == canvas_cards::kStageChecklist;
        auto card = std::make_shared<kivCardController>(cardHost(), editing, stage);
        Rect anchor = editRect_;
        if (editedObject_ && editedObject_ == diagramm_) {
            anchor = headerLayer_->headerTouchRect();
            anchor.height = canvas_cards::kHeaderAnchorHeight;
        } else if (editedObject_) {
            anchor = editedObject_->selectRect();
        }
        presentInPopover(card, canvas_cards::kCardPopoverSize, anchor, platform::ui::ArrowAny);
        return;
    }
    isModalCard_ = true;
    auto card = std::make_shared<kivCardController>(cardHost(), editing, stage);
    if (delegate_ == nullptr) return;
    if (auto* vc = delegate_->viewController()) vc->presentViewController(card, true);
}

void kivDiagView::presentModalCard(bool editing, int32_t stage) {
    isModalCard_ = true;
    auto card = std::make_shared<kivCardController>(cardHost(), editing, stage);
    card->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    card->setPreferredContentSize(canvas_cards::kModalCardSize);
    if (delegate_ == nullptr) return;
    if (auto* vc = delegate_->viewController()) vc->presentViewController(card, true);
}

void kivDiagView::needModalCard(bool editing, int32_t stage) {
    if (!Device::isTablet() || !presentPopover_) return;
    closePresentPopover();
    presentModalCard(editing, stage);
}

void kivDiagView::dismissCard() {
    if (Device::isTablet() && presentPopover_) {
        closePresentPopover();
    } else if (delegate_ != nullptr) {
        if (auto* vc = delegate_->viewController(); vc != nullptr && vc->presentedViewController()) {
            vc->dismissViewController(true);
        }
    }
    if (editMode_ == EditModeNewObjectRect) {
        editMode_ = EditModeEdit;
        if (delegate_ != nullptr) delegate_->editModeChanged();
    }
    if (editedObject_ && editedObject_ == diagramm_) {
        if (delegate_ != nullptr) delegate_->editModeChanged();
        headerLayer_->setNeedsDisplay();
    }
    becomeFirstResponder();
    editedObject_.reset();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::selectedObjectType(int32_t type) {
    if (!diagramm_) return;
    auto obj = kivObject::kivObjectByType(type);
    if (!obj) {
        editMode_ = EditModeEdit;
        if (delegate_ != nullptr) delegate_->editModeChanged();
        dismissCard();
        return;
    }
    if (type == ObjectTypeFolder && !obj->haveDrillDown()) obj->addDrillDownUsing(0);
    obj->setRect(editRect_);
    ListOrders numbers;
    diagramm_->addNewObject(obj, &numbers);
    registerUndoAddObject(obj);
    registerUndoListOrders(numbers);
    editMode_ = EditModeEdit;
    if (delegate_ != nullptr) delegate_->editModeChanged();
    // Selecting it joins the step, which keeps the creation's name.
    startEditObject(obj);
    setUndoActionName("adding object");
    sendUndoState();
}

void kivDiagView::transformObjectType(int32_t type) {
    if (!editedObject_) return;
    if (auto replaced = editedObject_->transformTo(type)) editedObject_ = replaced;
    dismissCard();
    editLayer_->setNeedsDisplay();
    updateObjectsLayers();
    headerLayer_->setNeedsDisplay();
    if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
}

void kivDiagView::openTiming(const Point& p) {
    auto obj = editedObject_;
    if (!obj || !diagramm_ || !obj->timing()) return;
    if (obj->haveDrillDown()) {
        drillDown();
        return;
    }
    diagramm_->setLastRun(nullptr);
    if (obj->setProgressByPoint(p)) {
        editLayer_->setNeedsDisplay();
        updateTiming();
        if (auto last = diagramm_->lastRun(); last && delegate_ != nullptr)
            delegate_->focusToRect(canvas_cards::grown(last->rect(), canvas_cards::kLastRunMargin));
        return;
    }
    if (Device::isTablet()) {
        auto bar = std::make_shared<kivTimingBarController>(timingHost());
        presentInPopover(bar, bar->preferredContentSize(), obj->timingRect(),
                         platform::ui::ArrowUp | platform::ui::ArrowLeft | platform::ui::ArrowRight);
    } else if (delegate_ != nullptr) {
        delegate_->showTimingViewFor(obj);
    }
}

void kivDiagView::updateTiming() {
    updateObjectsLayers();
    headerLayer_->setNeedsDisplay();
    if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
}

void kivDiagView::dismissTiming() {
    becomeFirstResponder();
    if (Device::isTablet()) closePresentPopover();
    editedObject_.reset();
    objectLayer_->setNeedsDisplay();
    if (!diagramm_ || delegate_ == nullptr) return;
    if (auto last = diagramm_->lastRun())
        delegate_->focusToRect(canvas_cards::grown(last->rect(), canvas_cards::kLastRunMargin));
}

void kivDiagView::showTimingDetail() {
    if (Device::isTablet()) closePresentPopover();
    if (editedObject_) openObjectStage(canvas_cards::kStageTiming);
}

void kivDiagView::showChecklist() {
    if (!diagramm_) return;
    cancelCurrentMode();
    editMode_ = EditModeView;
    editModeChanged();
    if (delegate_ != nullptr) delegate_->editModeChanged();
    editedObject_ = diagramm_;
    closePresentPopover();
    presentModalCard(false, canvas_cards::kStageChecklist);
}
