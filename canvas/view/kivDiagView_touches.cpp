// The canvas's four touch handlers: one finger drives the editing machine of TouchMachine.h.
// A touch start is classified (what lies under the finger, in the fixed order of hit tests)
// and the table's row for (mode, set, target) says what runs and which mode follows; a touch
// end is classified and looked up the same way, so every gesture ends in a resting mode.
// Moves follow the finger per mode without changing it.
//
// Rules that hold here:
// - Only the first touch of a gesture counts; locations are the canvas's (diagram) points.
// - In the edit modes, while the canvas can scroll, a start is held for the touch delay; a
//   move meanwhile is ignored, an end replays it first, so a short tap still counts.
// - A moved or resized object is applied to the diagram at every move through its placement
//   (sizeObject, fit NO), so it never overlaps another's margin and its links follow; a
//   refused frame leaves the object where it last was while the frame follows the finger. On
//   release it is snapped to the grid; a tap that moved nothing snaps nothing, so the routes
//   of its links stay as they were drawn. A press that selects records the selection's step
//   ("editing object", "editing link", "select", "deselect") in its own event. The moves and
//   the release are one undo step (beginGestureStep at the first move, endGestureStep at the
//   release or cancel), whatever they do: a drag that ends in a drag-and-drill is one step
//   with it. On what was selected before the press, the first change records it ("editing
//   object" at the object's first move or resize, "moving selection" at the set's first
//   move, or at the release's snap when no move was accepted); moves that change nothing
//   leave no step.
// - A cancelled touch completes nothing: no snap, no mode change.
#include <cmath>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditGuidesLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/layers/kivDiagFlashLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/TouchMachine.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivProxy.h"
#include "objects/kivGroup.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/views/Touch.h"

using platform::Point;
using platform::Rect;
using namespace platform::ui;
namespace tmc = touchmachine;

namespace {
Point touchLocationOf(const TouchSet& touches, const View* view) {
    auto t = touches.anyObject();
    return t ? t->locationInView(view) : Point{};
}
Point touchPreviousOf(const TouchSet& touches, const View* view) {
    auto t = touches.anyObject();
    return t ? t->previousLocationInView(view) : Point{};
}
// The guides follow resize handle m (1 to 5) held at p: the corner, or the one edge it moves.
void guideHandle(kivDiagEditGuidesLayer& guides, int32_t m, Point p) {
    switch (m) {
        case tmc::HandleCorner: guides.setPoint({p.x - tmc::kHandleOffset, p.y - tmc::kHandleOffset}); break;
        case tmc::HandleRight: guides.setX(p.x - tmc::kHandleOffset); break;
        case tmc::HandleBottom: guides.setY(p.y - tmc::kHandleOffset); break;
        case tmc::HandleLeft: guides.setX(p.x + tmc::kHandleOffset); break;
        case tmc::HandleTop: guides.setY(p.y + tmc::kHandleOffset); break;
        default: break;
    }
}
bool touchCanTakeDrill(const std::shared_ptr<kivObject>& o) { return o && kivObject::kivTypeCanDrillDown(o->kivType()); }
// A proxy shows its master's diagram; YES when the object was a proxy.
bool touchShowProxyMaster(const std::shared_ptr<kivObject>& obj, kivDiagViewDelegate* delegate) {
    if (obj->kivType() != ObjectTypeProxy) return false;
    auto* proxy = dynamic_cast<kivProxy*>(obj.get());
    if (auto master = proxy ? proxy->master() : nullptr; master && delegate != nullptr) delegate->showDiagrammFor(master);
    return true;
}
}  // namespace

// ---- touch start ----

void kivDiagView::touchesBegan(const TouchSet& touches, const Event& event) {
    const Point p = touchLocationOf(touches, this);
    previousLocation_ = p;
    if (textMode_ != TextModeNone && textLayer_->frame().contains(p)) {
        stopTouchTimer();
        dropHeldTouches();
        return;
    }
    // Any press puts the edit menu away first; a press on the selection still counts as a tap
    // on it (the menu is asked again below, once it has gone).
    auto& menu = MenuController::shared();
    if (menu.isMenuVisible()) menu.setMenuVisible(false, true);
    if (editedSet_ && editedSet_->isEmpty()) removeSelection();
    const bool replaying = delayedEvent_ && &event == delayedEvent_.get();
    if (editMode_ != EditModeView && !replaying && delegate_ != nullptr && delegate_->isScrollEnabled()) {
        stopTouchTimer();
        holdTouches(touches, event);
        touchTimer_ = platform::Timer::scheduled(tmc::kTouchDelay, false, [this](platform::Timer&) { touchTimerFire(); });
        return;
    }
    setDropTarget(nullptr);
    if (editFrameLayer_->isFocus()) {
        editFrameLayer_->setIsFocus(false);
        editFrameLayer_->setNeedsDisplay();
    }
    isRectDrag_ = false;
    isSelectionTouch_ = false;
    isDragSignificant_ = false;
    isLayerShiftTouch_ = false;
    isObjectEditRecorded_ = false;
    isLinkEditRecorded_ = false;
    isSetMoveRecorded_ = false;
    dragHome_.reset();
    stopTextEditing();
    stopTouchTimer();

    const bool withSet = editedSet_ != nullptr;
    if (auto badge = orderBadgeAt(p)) {
        if (tmc::transitionFor(editMode_, withSet, tmc::Gesture::Press, tmc::Target::OrderBadge)) startOrderDrag(badge, p);
        return;
    }
    if (editMode_ == EditModeView) {
        viewModeBegan(p);
        return;
    }
    if (editMode_ == EditModeListOrderDrag) {
        // The press after a list-order drag ends it (the table's resting mode).
        editMode_ = (diagramm_ && diagramm_->isHiddenOrLocked()) ? EditModeView : EditModeEdit;
        cancelCurrentMode();
        editModeChanged();
        if (delegate_ != nullptr) delegate_->editModeChanged();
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
    // A gesture whose end never came ends here, before this press records anything.
    endGestureStep();
    editModeBegan(p, menu.isMenuVisible());
}

// What a press in an edit mode lands on; `decided` once a handle or the set took it.
struct kivDiagView::PressTarget {
    tmc::Target target = tmc::Target::Any;
    std::shared_ptr<kivLink> link;
    std::shared_ptr<kivObject> obj;
    bool decided = false;
};

void kivDiagView::editModeBegan(Point p, bool menuVisible) {
    if (!diagramm_) return;
    PressTarget hit;
    if (editedSet_) pressOnSet(p, hit);
    // The selected link's own press (alternatives, route points, segments).
    if (!hit.decided && editedLink_ && editMode_ == EditModeLinkEdit) hit.link = linkEditPress(p);
    // The selected object's handles (the delete mode picks, it does not resize).
    if (!hit.decided && editedObject_ && editMode_ != EditModeDelete) pressOnObjectHandles(p, menuVisible, hit);
    if (!hit.decided) pressUnderFinger(p, hit);

    const auto row = tmc::transitionFor(editMode_, editedSet_ != nullptr, tmc::Gesture::Press, hit.target);
    if (!row) return;
    startPressAction(*row, p, menuVisible, hit);
    if (row->next >= 0 && diagramm_) editMode_ = row->next;
}

// The selection set's handles, then its inside.
void kivDiagView::pressOnSet(Point p, PressTarget& hit) {
    activeMarker_ = tmc::HandleNone;
    for (int32_t m = tmc::HandleCorner; m <= tmc::HandleTop && !hit.decided; ++m) {
        if (tmc::inSquare(p, tmc::handleCentre(m, editRect_), tmc::kHandleSquare)) {
            activeMarker_ = m;
            hit.target = tmc::Target::SetHandle;
            hit.decided = true;
        }
    }
    if (!hit.decided && editRect_.contains(p)) {
        hit.target = tmc::Target::InsideSet;
        hit.decided = true;
    }
}

// The edited object's handles: the five resize handles, then a group's label handle or
// another object's link handle; the guides follow the handle taken.
void kivDiagView::pressOnObjectHandles(Point p, bool menuVisible, PressTarget& hit) {
    activeMarker_ = tmc::HandleNone;
    int32_t handle = tmc::HandleNone;
    for (int32_t m = tmc::HandleCorner; m <= tmc::HandleTop && handle == tmc::HandleNone; ++m)
        if (tmc::inSquare(p, tmc::handleCentre(m, editRect_), tmc::kHandleSquare)) handle = m;
    auto* group = editedObject_->kivType() == ObjectTypeGroup ? dynamic_cast<kivGroup*>(editedObject_.get()) : nullptr;
    if (handle == tmc::HandleNone) {
        if (group != nullptr) {
            auto c = tmc::labelHandleCentre(group->altCount(), editRect_, group->labelWidth(), group->labelHeight());
            if (c && tmc::inSquare(p, *c, tmc::kHandleSquare)) handle = tmc::HandleLabel;
        } else if (tmc::inSquare(p, tmc::handleCentre(tmc::HandleLink, editRect_), tmc::kLinkHandleSquare)) {
            handle = tmc::HandleLink;
        }
    }
    const bool allowed =
        handle != tmc::HandleNone &&
        (group == nullptr || handle == tmc::HandleLabel || tmc::groupMarkerAllowed(group->altCount(), handle));
    if (!allowed) {
        if (editRect_.contains(p) && !menuVisible) isSelectionTouch_ = true;
        return;
    }
    activeMarker_ = handle;
    guideHandle(*guidesLayer_, handle, p);
    hit.target = handle == tmc::HandleLink ? tmc::Target::LinkHandle : tmc::Target::ObjectHandle;
    hit.decided = true;
}

// What lies under the finger: a link, else an object (on another layer too).
void kivDiagView::pressUnderFinger(Point p, PressTarget& hit) {
    if (!hit.link) hit.link = diagramm_->linkForPoint(p);
    if (!hit.link) {
        hit.obj = diagramm_->objectForPoint(p);
        if (!hit.obj) hit.obj = shiftLayerToObjectAt(p);
    }
    if (editMode_ == EditModeNewObject) {
        hit.target = diagramm_->checkNewRectPoint(p) ? tmc::Target::FreePoint : tmc::Target::Empty;
    } else if (hit.link) {
        hit.target = tmc::Target::Link;
    } else if (hit.obj) {
        const bool drill = hit.obj->isDrillDownPress(p);
        if (hit.obj == editedObject_ && !(editMode_ == EditModeEdit && drill)) {
            hit.target = tmc::Target::Selected;
        } else {
            hit.target = drill ? tmc::Target::DrillMark : tmc::Target::Object;
        }
    } else {
        hit.target = tmc::Target::Empty;
    }
}

void kivDiagView::startPressAction(const tmc::Transition& row, Point p, bool menuVisible, const PressTarget& hit) {
    const int32_t modeBefore = editMode_;
    const auto& link = hit.link;
    const auto& obj = hit.obj;
    switch (row.action) {
        case tmc::Action::ResizeSet:
            editMode_ = EditModeSelectionFrame;
            if (delegate_ != nullptr) delegate_->willStartEditObject();
            break;
        case tmc::Action::MoveSet:
            editMode_ = EditModeSelectionMove;
            moveOffset_ = {0, 0};
            // The set's rectangles are recorded when it first moves.
            becomeFirstResponder();
            if (delegate_ != nullptr) delegate_->willStartEditObject();
            if (!menuVisible) isSelectionTouch_ = true;
            break;
        case tmc::Action::QuickLink:
            pointedObject_.reset();
            editMode_ = EditModeQuickLink;
            ancorPoint_ = p;
            fitEditLayers();
            editFrameLayer_->setNeedsDisplay();
            // The drag is the band's, not the scroll view's (a pan would cancel it halfway).
            if (delegate_ != nullptr) delegate_->willStartEditObject();
            break;
        case tmc::Action::ResizeObject:
            editMode_ = EditModeHandleDrag;
            editLayer_->setNeedsDisplay();
            editFrameLayer_->setNeedsDisplay();
            if (delegate_ != nullptr) delegate_->willStartEditObject();
            break;
        case tmc::Action::EditLink:
            startEditLink(link);
            break;
        case tmc::Action::RubberBand:
            startSelection(p);
            isSelectionTouch_ = true;
            break;
        case tmc::Action::DrillDown:
            if (!touchShowProxyMaster(obj, delegate_)) {
                editedObject_ = obj;
                drillDown();
            }
            break;
        case tmc::Action::SelectObject:
            editMode_ = EditModeObjectSelected;
            startEditObject(obj);
            if (modeBefore == EditModeEdit) isSelectionTouch_ = false;
            break;
        case tmc::Action::KeepObject:
            if (modeBefore == EditModeEdit) {
                editMode_ = EditModeObjectSelected;
                editFrameLayer_->setNeedsDisplay();
            } else if (delegate_ != nullptr) {
                delegate_->willStartEditObject();
            }
            break;
        case tmc::Action::AddToSet:
            editedSet_->addObject(obj);
            editedSet_->resetFrame();
            editRect_ = editedSet_->rect();
            fitEditLayers();
            updateObjectsLayers();
            editLayer_->setNeedsDisplay();
            editFrameLayer_->setNeedsDisplay();
            break;
        case tmc::Action::DropSet:
            removeSelection();
            break;
        case tmc::Action::Deselect:
            editMode_ = EditModeEdit;
            if (editedObject_) startEditObject(nullptr);
            if (link) startEditLink(link);
            break;
        case tmc::Action::NewRect:
            editRect_ = Rect{p.x, p.y, 0, 0};
            editMode_ = EditModeNewObjectRect;
            if (delegate_ != nullptr) delegate_->willStartEditObject();
            fitEditLayers();
            editFrameLayer_->setNeedsDisplay();
            guidesLayer_->setPoint(p);
            break;
        case tmc::Action::PickCandidate:
            pickDeleteCandidate(link, obj);
            break;
        case tmc::Action::LinkGesture:
            linkPress(p, obj);
            break;
        default:
            break;
    }
}

void kivDiagView::pickDeleteCandidate(const std::shared_ptr<kivLink>& link, const std::shared_ptr<kivObject>& obj) {
    const bool changed = link != editedLink_ || obj != editedObject_;
    editedLink_ = link;
    editedLinkPoint_ = -1;
    editedObject_ = obj;
    if (obj) editRect_ = obj->rect();
    if (delegate_ != nullptr) delegate_->willStartEditObject();
    if (changed) {
        fitEditLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
        updateObjectsLayers();
    }
}

// ---- touch move ----

void kivDiagView::touchesMoved(const TouchSet& touches, const Event& event) {
    const Point p = touchLocationOf(touches, this);
    const Point q = touchPreviousOf(touches, this);
    previousLocation_ = p;
    if (textMode_ != TextModeNone || delayedEvent_) return;
    if (editMode_ == EditModeListOrderDrag && isOrderDrag_) {
        moveOrderDrag(p);
        return;
    }
    if (editMode_ == EditModeView) {
        viewModeMoved(p);
        return;
    }
    if (fitLayer_->frame().contains(p)) {
        fitLayer_->touchesMoved(touches, event);
        return;
    }
    if (!diagramm_) return;
    if (!isGestureStepOpen_) beginGestureStep();
    if (!isDragSignificant_ && tmc::beyond(p, ancorPoint_, tmc::kSlop)) {
        isDragSignificant_ = true;
        editLayer_->setNeedsDisplay();
        updateObjectsLayers();
    }
    if (editMode_ == EditModeDelete) {
        auto link = diagramm_->linkForPoint(p);
        pickDeleteCandidate(link, link ? nullptr : diagramm_->objectForPoint(p));
        return;
    }
    if (editedLink_) {
        linkMoved(p);
        fitEditLayers();
        editFrameLayer_->setNeedsDisplay();
    }
    if (editMode_ == EditModeNewObjectRect) {
        editRect_.width = std::max(p.x - editRect_.x, 0.0);
        editRect_.height = std::max(p.y - editRect_.y, 0.0);
        fitEditLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
        guidesLayer_->setRect(editRect_);
    }
    if (editedObject_) objectMoved(p, q);
    if (editedSet_) selectionTouchMoved(p, q);
}

void kivDiagView::objectMoved(Point p, Point q) {
    if (tmc::beyond(p, q, tmc::kTapSlop)) isSelectionTouch_ = false;
    auto* group = editedObject_->kivType() == ObjectTypeGroup ? dynamic_cast<kivGroup*>(editedObject_.get()) : nullptr;
    if (editMode_ == EditModeQuickLink) {
        quickLinkMoved(p);
    } else if (editMode_ == EditModeHandleDrag) {
        const int32_t m = activeMarker_;
        if (m >= tmc::HandleCorner && m <= tmc::HandleTop) editRect_ = tmc::resizedObjectRect(editRect_, m, p);
        guideHandle(*guidesLayer_, m, p);
        if (m == tmc::HandleLabel && group != nullptr) {
            const Rect& r = editRect_;
            switch (group->altCount()) {
                // The finger holds the label handle, which sits outside the label's corner.
                case kivGroup::ModeBox:
                    group->setLabelWidth(p.x - r.x - 2 * tmc::kHandleOffset);
                    group->setLabelHeight(p.y - r.y - 2 * tmc::kHandleOffset);
                    break;
                case kivGroup::ModeHorizontalLane: group->setLabelHeight(p.x - r.x - tmc::kHandleOffset); break;
                case kivGroup::ModeVerticalLane: group->setLabelHeight(p.y - r.y - tmc::kHandleOffset); break;
                default: break;
            }
        }
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
    } else {
        // The object is being moved; a lane keeps to its axis.
        const double dx = p.x - q.x, dy = p.y - q.y;
        const uint64_t placement = group != nullptr ? group->altCount() : kivGroup::ModeBox;
        if (group == nullptr || placement != kivGroup::ModeVerticalLane) editRect_.y += dy;
        if (group == nullptr || placement != kivGroup::ModeHorizontalLane) editRect_.x += dx;
        if (group == nullptr) {
            auto under = diagramm_->objectForPoint(p);
            setDropTarget(under && under != editedObject_ && touchCanTakeDrill(under) ? under : nullptr);
        }
        guidesLayer_->setRect(editRect_);
    }
    if (editMode_ != EditModeQuickLink) {
        // Recorded at the first move of a gesture on the object selected before it (the press
        // that selects it records it); a tap records nothing more.
        keepDragHome();
        recordObjectEdit();
        diagramm_->sizeObject(editedObject_, editRect_, false);
        unsettledObject_ = editedObject_;
    }
    fitEditLayers();
    if (group != nullptr) editLayer_->setNeedsDisplay();
}

void kivDiagView::selectionTouchMoved(Point p, Point q) {
    if (editMode_ == EditModeSelectionMove) {
        const double dx = p.x - q.x, dy = p.y - q.y;
        if (tmc::beyond(p, q, tmc::kTapSlop)) isSelectionTouch_ = false;
        editRect_.x += dx;
        editRect_.y += dy;
        moveOffset_.width += dx;
        moveOffset_.height += dy;
        const bool accepted = editedSet_->checkMove(moveOffset_.width, moveOffset_.height);
        if (editedSet_->isWrongChanged()) editFrameLayer_->setNeedsDisplay();
        if (accepted) {
            // Recorded at the set's first move of the gesture; a tap on it records nothing.
            if (!isSetMoveRecorded_) {
                isSetMoveRecorded_ = true;
                startMoveSelection(moveOffset_.width, moveOffset_.height);
            } else {
                editedSet_->moveBy(moveOffset_.width, moveOffset_.height);
            }
            moveOffset_ = {0, 0};
        }
        auto under = diagramm_->objectForPoint(p);
        setDropTarget(under && !editedSet_->isMember(under.get()) && touchCanTakeDrill(under) ? under : nullptr);
    } else if (editMode_ == EditModeSelectionFrame) {
        editRect_ = tmc::resizedSetRect(editRect_, activeMarker_, p);
        editedSet_->setSelectFrame(editRect_);
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
        if (editedSet_->isObjectsChanged()) {
            editLayer_->setNeedsDisplay();
            updateObjectsLayers();
        }
    }
    fitEditLayers();
}

// ---- touch end ----

void kivDiagView::touchesEnded(const TouchSet& touches, const Event& event) {
    // The gesture's undo step ends with it, whichever way the release goes; the canvas and
    // its diagram are then at rest.
    struct StepEnd {
        kivDiagView& canvas;
        ~StepEnd() {
            canvas.endGestureStep();
            canvas.dragHome_.reset();
            canvas.checkAtRest();
        }
    } stepEnd{*this};
    const Point p = touchLocationOf(touches, this);
    previousLocation_ = p;
    if (textMode_ != TextModeNone) return;
    if (editMode_ != EditModeView && delayedEvent_) {
        // A tap shorter than the delay: its start first.
        const TouchSet held = delayedTouches_;
        touchesBegan(held, *delayedEvent_);
        dropHeldTouches();
    }
    stopTouchTimer();
    isDragSignificant_ = false;
    if (editMode_ == EditModeView) {
        viewModeEnded(p);
        return;
    }
    if (editMode_ == EditModeListOrderDrag) {
        endOrderDrag(p);
        return;
    }
    if (fitLayer_->frame().contains(p)) {
        fitLayer_->touchesEnded(touches, event);
        return;
    }
    guidesLayer_->guidesOff();
    editModeEnded(p);
}

void kivDiagView::editModeEnded(Point p) {
    if (!diagramm_) return;
    // What the release means.
    tmc::Target target = tmc::Target::Any;
    std::shared_ptr<kivObject> t;
    if (editMode_ == EditModeNewObjectRect) {
        editRect_ = kivObject::fitRectToGird(editRect_);
        target = diagramm_->checkNewRect(editRect_, nullptr) ? tmc::Target::Accepted : tmc::Target::Refused;
    } else if (editMode_ == EditModeDelete || editMode_ == EditModeQuickLink ||
               (editedLink_ && (editMode_ == EditModeLinkDrawn || editMode_ == EditModeLinkEdit))) {
        target = tmc::Target::Any;
    } else if (editedObject_) {
        t = diagramm_->objectForPoint(p);
        const bool drill = t && t != editedObject_ && editedObject_->kivType() != ObjectTypeGroup && touchCanTakeDrill(t);
        target = drill ? tmc::Target::DrillTarget : tmc::Target::Selected;
    } else if (editedSet_) {
        if (editedSet_->isEmpty()) {
            target = tmc::Target::Empty;
        } else {
            t = diagramm_->objectForPoint(p);
            target = t && !editedSet_->isMember(t.get()) && touchCanTakeDrill(t) ? tmc::Target::DrillTarget : tmc::Target::InsideSet;
        }
    }
    const auto row = tmc::transitionFor(editMode_, editedSet_ != nullptr, tmc::Gesture::Release, target);
    auto action = row ? row->action : tmc::Action::ViewRelease;
    if (action == tmc::Action::DragAndDrill && !dragAndDrillTo(t)) {
        // Nothing could be moved down: the gesture ends as a plain move.
        action = editedSet_ ? tmc::Action::SettleSet : tmc::Action::SettleObject;
    }
    switch (action) {
        case tmc::Action::OfferDeletion:
            deleteAction();
            if (delegate_ != nullptr) delegate_->objectEditingDone();
            return;
        case tmc::Action::LinkGesture:
            if (editMode_ == EditModeQuickLink) {
                quickLinkReleased(p);
            } else {
                linkReleased(p);
            }
            break;
        case tmc::Action::OpenNewRect:
        case tmc::Action::RefuseNewRect:
            if (action == tmc::Action::OpenNewRect) {
                openObject();
            } else {
                editMode_ = EditModeNewObject;
                editRect_ = {};
            }
            fitEditLayers();
            editLayer_->setNeedsDisplay();
            headerLayer_->setNeedsDisplay();
            if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
            editFrameLayer_->setNeedsDisplay();
            break;
        case tmc::Action::SettleObject: {
            editMode_ = EditModeObjectSelected;
            auto obj = editedObject_;
            // A tap on an object off the grid snaps it: that is a change too. A tap on one on
            // the grid changes nothing, the routes of its links included.
            if (kivObject::fitRectToGird(obj->rect()) != obj->rect()) recordObjectEdit();
            settleObject(obj);
            editRect_ = obj->rect();
            fitEditLayers();
            editLayer_->setNeedsDisplay();
            editFrameLayer_->setNeedsDisplay();
            updateObjectsLayers();
            if (!isSelectionTouch_) break;
            // A tap on the object already selected.
            const double now = platform::Clock::now();
            if (!objectSelectTime_ || now - *objectSelectTime_ < tmc::kDoubleTap) {
                openObject();
            } else if (obj->isDrillDownPress(p)) {
                if (!touchShowProxyMaster(obj, delegate_)) drillDown();
            } else if (obj->nameRect().contains(p)) {
                textMode_ = TextModeName;
                textLayer_->startEditing();
                // No editor opened: the canvas must not wait for one.
                if (!textLayer_->isEditing()) textMode_ = TextModeNone;
            } else if (obj->descriptionRect().contains(p)) {
                textMode_ = TextModeDescription;
                textLayer_->startEditing();
                // No editor opened: the canvas must not wait for one.
                if (!textLayer_->isEditing()) textMode_ = TextModeNone;
            } else {
                showEditMenu({{"Card", "card:"}}, obj->rect().inset(-tmc::kObjectMenuInset, -tmc::kObjectMenuInset));
            }
            break;
        }
        case tmc::Action::SettleSet:
            if (editMode_ == EditModeSelectionMove) {
                // The snap moves the members and their links: a tap on a set off the grid, or a
                // drag whose every move was refused, records it as the set's move.
                const platform::Size snap = editedSet_->girdOffset();
                if (isSetMoveRecorded_) {
                    editedSet_->fitToGird();
                } else if (snap != platform::Size{}) {
                    isSetMoveRecorded_ = true;
                    startMoveSelection(snap.width, snap.height);
                }
                moveOffset_ = {0, 0};
            }
            editedSet_->resetFrame();
            editRect_ = editedSet_->rect();
            fitEditLayers();
            editLayer_->setNeedsDisplay();
            editFrameLayer_->setNeedsDisplay();
            updateObjectsLayers();
            if (isSelectionTouch_) showEditMenu({{"Drill", "drillSet:"}}, editedSet_->rect().inset(-tmc::kSetMenuInset, -tmc::kSetMenuInset));
            break;
        case tmc::Action::EndEmptySet:
            if (isSelectionTouch_) {
                const Rect r = editedSet_->rect();
                ancorPoint_ = {r.x + r.width / 2, r.y};
                std::vector<std::pair<std::string, std::string>> items;
                if (r.width >= tmc::kNewObjectMinWidth && r.height >= tmc::kNewObjectMinHeight)
                    items.emplace_back("New object", "newObjectFromSet:");
                showEditMenu(items, r.inset(-tmc::kSetMenuInset, -tmc::kSetMenuInset));
            }
            break;
        default:
            break;
    }
    if (row && row->next >= 0) editMode_ = row->next;
    previousLocation_ = {0, 0};
    if (delegate_ != nullptr) delegate_->objectEditingDone();
}

void kivDiagView::showEditMenu(std::vector<std::pair<std::string, std::string>> items, const Rect& rect) {
    std::vector<MenuItem> menuItems;
    for (auto& [title, action] : items) menuItems.push_back(MenuItem{std::move(title), std::move(action)});
    auto& menu = MenuController::shared();
    becomeFirstResponder();
    menu.setMenuItems(std::move(menuItems));
    menu.setTargetRect(rect, this);
    menu.setMenuVisible(true, true);
}

// ---- touch cancel ----

void kivDiagView::touchesCancelled(const TouchSet& touches, const Event& event) {
    stopTouchTimer();
    dropHeldTouches();
    isDragSignificant_ = false;
    isHeaderTouch_ = false;
    isLayerShiftTouch_ = false;
    previousLocation_ = {0, 0};
    stopTextEditing();
    if (editMode_ != EditModeView) {
        fitLayer_->touchesCancelled(touches, event);
        guidesLayer_->guidesOff();
    }
    endGestureStep();
    dragHome_.reset();
    checkAtRest();
}

void kivDiagView::checkAtRest() const {
    PV_CHECK_INVARIANT(verifyEditState());
    if (diagramm_) PV_CHECK_INVARIANT(diagramm_->verifyAtRest());
}

// ---- the touch delay ----

void kivDiagView::holdTouches(const TouchSet& touches, const Event& event) {
    delayedTouches_ = touches;
    delayedEvent_ = std::make_unique<Event>(event);
}

void kivDiagView::dropHeldTouches() {
    delayedTouches_ = TouchSet{};
    delayedEvent_.reset();
}

void kivDiagView::touchTimerFire() {
    stopTouchTimer();
    if (delayedEvent_) {
        // The held start, now that the finger stayed.
        auto touches = delayedTouches_;
        const Event& event = *delayedEvent_;
        touchesBegan(touches, event);
        dropHeldTouches();
        return;
    }
    if (editMode_ != EditModeView) return;
    // A long press in view mode selects what lies under it.
    editMode_ = EditModeObjectSelected;
    if (!diagramm_) return;
    if (auto obj = diagramm_->objectForPoint(ancorPoint_)) {
        editModeChanged();
        if (delegate_ != nullptr) delegate_->editModeChanged();
        startEditObject(obj);
    }
}

// ---- list-order badges ----

std::shared_ptr<kivObject> kivDiagView::orderBadgeAt(Point p) {
    if (!diagramm_ || diagramm_->isHiddenOrLocked() || editedSet_ || !kivObject::isListOrders()) return nullptr;
    for (const auto& o : diagramm_->kivObjects()) {
        const Rect b = o->listOrderRect();
        if (b.isEmpty()) continue;
        const Rect area{b.x - tmc::kBadgeShiftLeft, b.y - tmc::kBadgeGrowth, b.width, b.height + 2 * tmc::kBadgeGrowth};
        if (area.contains(p)) return o;
    }
    return nullptr;
}

void kivDiagView::startOrderDrag(const std::shared_ptr<kivObject>& obj, Point p) {
    cancelCurrentMode();
    editedObject_ = obj;
    editMode_ = EditModeListOrderDrag;
    fitEditLayers();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    if (delegate_ != nullptr) delegate_->willStartEditObject();
    isOrderDrag_ = true;
    isNewOrder_ = true;
    ancorPoint_ = p;
    pointedObject_.reset();
    const auto count = static_cast<int64_t>(diagramm_->kivObjects().size());
    if (obj->listOrder() >= count || diagramm_->objectByListOrder(obj->listOrder() + 1)) isNewOrder_ = false;
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::moveOrderDrag(Point p) {
    ancorPoint_ = p;
    auto pointed = diagramm_ ? diagramm_->objectForPoint(p) : nullptr;
    if (pointed == editedObject_ && !isNewOrder_) pointed.reset();
    pointedObject_ = pointed;
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::endOrderDrag(Point p) {
    ancorPoint_ = p;
    if (isOrderDrag_ && diagramm_ && editedObject_) {
        auto pointed = diagramm_->objectForPoint(p);
        if (pointed == editedObject_) pointed.reset();
        if (pointed) diagramm_->setListOrder(editedObject_->listOrder() + (isNewOrder_ ? 1 : 0), pointed);
    }
    pointedObject_.reset();
    isNewOrder_ = false;
    isOrderDrag_ = false;
    editFrameLayer_->setNeedsDisplay();
    updateObjectsLayers();
    if (delegate_ != nullptr) delegate_->objectEditingDone();
}

// ---- view mode ----

void kivDiagView::viewModeBegan(Point p) {
    isHeaderTouch_ = headerLayer_->isHeaderTouch(p);
    if (!diagramm_) return;
    if (!diagramm_->isHiddenOrLocked() && diagramm_->objectForPoint(p)) {
        ancorPoint_ = p;
        touchTimer_ = platform::Timer::scheduled(tmc::kLongPress, false, [this](platform::Timer&) { touchTimerFire(); });
    } else if (shiftLayerToObjectAt(p)) {
        isLayerShiftTouch_ = true;
    }
}

void kivDiagView::viewModeMoved(Point p) {
    if (touchTimer_ && tmc::beyond(p, ancorPoint_, tmc::kSlop)) stopTouchTimer();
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
        if (!touchShowProxyMaster(obj, delegate_)) drillDown();
    } else if (obj->isImagePress(p)) {
        if (delegate_ != nullptr) delegate_->showImage(obj->image(), obj->imageRect());
    } else {
        openObject();
    }
}
