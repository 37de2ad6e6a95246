// The canvas's touches. View mode: a press on an object starts the long-press timer; a tap
// on the header opens the diagram's card; a tap on an object acts on the mark it hits
// (timing strip, external link, drill-down, illustration) or opens its card. In the edit
// modes the fit-controls panel takes the touches that fall on it.
#include <cmath>

#include "canvas/kivObjectSet.h"
#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/layers/kivDiagFlashLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "execution/kivProxy.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/views/Touch.h"

using platform::Point;
using namespace platform::ui;

namespace {
Point locationOf(const TouchSet& touches, const View* view) {
    auto t = touches.anyObject();
    return t ? t->locationInView(view) : Point{};
}
}  // namespace

void kivDiagView::touchesBegan(const TouchSet& touches, const Event& event) {
    const Point p = locationOf(touches, this);
    previousLocation_ = p;
    if (textMode_ != 0 && textLayer_->frame().contains(p)) {
        stopTouchTimer();
        return;
    }
    auto& menu = MenuController::shared();
    if (menu.isMenuVisible()) menu.setMenuVisible(false, true);
    if (editedSet_ && editedSet_->isEmpty()) removeSelection();
    isRectDrag_ = false;
    isSelectionTouch_ = false;
    isDragSignificant_ = false;
    isLayerShiftTouch_ = false;
    stopTextEditing();
    stopTouchTimer();
    if (editMode_ == EditModeView) {
        viewModeBegan(p);
        return;
    }
    if (fitLayer_->frame().contains(p)) {
        fitLayer_->touchesBegan(touches, event);
        return;
    }
    // Where pasted objects land; the canvas takes the keyboard's edit commands from now on.
    ancorPoint_ = p;
    becomeFirstResponder();
    flashLayer_->flashAt(p);
}

void kivDiagView::touchesMoved(const TouchSet& touches, const Event& event) {
    const Point p = locationOf(touches, this);
    previousLocation_ = p;
    if (textMode_ != 0) return;
    if (editMode_ == EditModeView) {
        viewModeMoved(p);
        return;
    }
    if (fitLayer_->frame().contains(p)) fitLayer_->touchesMoved(touches, event);
}

void kivDiagView::touchesEnded(const TouchSet& touches, const Event& event) {
    const Point p = locationOf(touches, this);
    previousLocation_ = p;
    if (textMode_ != 0) return;
    stopTouchTimer();
    isDragSignificant_ = false;
    if (editMode_ == EditModeView) {
        viewModeEnded(p);
        return;
    }
    if (fitLayer_->frame().contains(p)) fitLayer_->touchesEnded(touches, event);
}

void kivDiagView::touchesCancelled(const TouchSet& touches, const Event& event) {
    stopTouchTimer();
    isDragSignificant_ = false;
    isHeaderTouch_ = false;
    isLayerShiftTouch_ = false;
    fitLayer_->touchesCancelled(touches, event);
}

void kivDiagView::viewModeBegan(Point p) {
    isHeaderTouch_ = headerLayer_->isHeaderTouch(p);
    if (!diagramm_ || diagramm_->isHiddenOrLocked()) return;
    if (diagramm_->objectForPoint(p)) {
        ancorPoint_ = p;
        touchTimer_ = platform::Timer::scheduled(kLongPressDelay, false, [this](platform::Timer&) { touchTimerFire(); });
    }
}

void kivDiagView::viewModeMoved(Point p) {
    if (touchTimer_ && (std::abs(p.x - ancorPoint_.x) > kPressSlop || std::abs(p.y - ancorPoint_.y) > kPressSlop)) {
        stopTouchTimer();
    }
    isHeaderTouch_ = headerLayer_->isHeaderTouch(p);
}

void kivDiagView::viewModeEnded(Point p) {
    if (!diagramm_) return;
    if (isHeaderTouch_ && headerLayer_->isHeaderTouch(p)) {
        isHeaderTouch_ = false;
        editedObject_ = diagramm_;
        openObject();
        return;
    }
    if (isLayerShiftTouch_) {
        isLayerShiftTouch_ = false;
        return;
    }
    editedObject_ = diagramm_->objectForPoint(p);
    if (!editedObject_ || editedObject_->isHidden()) return;
    auto obj = editedObject_;
    if (obj->isTimingPress(p)) {
        openTiming(p);
    } else if (obj->isLinkPress(p)) {
        obj->activateLink();
    } else if (obj->isDrillDownPress(p)) {
        if (obj->kivType() == ObjectTypeProxy) {
            auto* proxy = dynamic_cast<kivProxy*>(obj.get());
            if (auto master = proxy ? proxy->master() : nullptr; master && delegate_ != nullptr) {
                delegate_->showDiagrammFor(master);
            }
        } else {
            drillDown();
        }
    } else if (obj->isImagePress(p)) {
        if (delegate_ != nullptr) delegate_->showImage(obj->image(), obj->imageRect());
    } else {
        openObject();
    }
}
