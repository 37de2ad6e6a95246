// What is being edited: one object, one link or a selection set, and the objects that come
// in new (dropped from the pad, drawn from a selection frame, inserted from text).
//
// Rules that hold:
// - Only one of object, link and set is selected: selecting a link ends an object edit,
//   selecting an object drops a set, a rubber band deselects the object.
// - Selecting records an undo step: "editing object" (the object's rectangle and its links'
//   routes as they are), "editing link" (the link's route), "select" and "deselect"
//   (setSelection and removeSelection are each other's undo). So undo finds the geometry as it
//   was when the selection began, even when the selection is then left as it is. Selecting
//   the object or link already selected records nothing. Showing an object found elsewhere
//   (highliteObject) records nothing.
// - A step's name is the one set last in its group. An edit that selects what it made names
//   its step after the selection it makes: "adding object" for a new object, "paste objects"
//   for a paste; the selection belongs to that step.
// - A new object lands only where the diagram's placement accepts it (snapped to the grid
//   first); adding and selecting it is one undo step, "adding object", which removes it again.
#include <cmath>

#include "canvas/editing/kivInsertController.h"
#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditGuidesLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/view/TouchMachine.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/ViewController.h"

using platform::Point;
using platform::Rect;

namespace {
// The quick link's candidate keeps this far from the finger, and nothing is proposed while
// the finger is this close to the source.
constexpr double kQuickLinkGap = 20;
constexpr double kQuickLinkNear = 15;
// Above or below the finger when the drag is this much steeper than wide.
constexpr double kQuickLinkSteep = 1.5;
}  // namespace

void kivDiagView::startEditObject(const std::shared_ptr<kivObject>& obj) {
    if (obj) {
        editRect_ = obj->rect();
        editedLink_.reset();
        editedLinkPoint_ = -1;
    }
    if (obj != editedObject_) {
        hideEditMenu();
        editedObject_ = obj;
        objectSelectTime_ = platform::Clock::now();
        isObjectEditRecorded_ = false;
        if (obj) {
            becomeFirstResponder();
            // Recorded now, so that an undo step exists even when the object is left as it is;
            // a move in the same gesture is covered by it.
            recordEditingObject(obj);
            isObjectEditRecorded_ = true;
            if (diagramm_ && obj != diagramm_ && !obj->isInLayer(diagramm_->activeLayer())) {
                diagramm_->setActiveLayer(obj->minLayer());
                layersDidChanged(true);
            }
        }
        setDropTarget(nullptr);
        fitEditLayers();
        updateObjectsLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
    }
    if (delegate_ == nullptr) return;
    if (editedObject_) {
        delegate_->willStartEditObject();
    } else {
        delegate_->objectEditingDone();
    }
}

void kivDiagView::selectObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    if (editedSet_) removeSelection();
    editMode_ = EditModeObjectSelected;
    startEditObject(obj);
}

void kivDiagView::setSelection(const std::shared_ptr<kivObjectSet>& set) {
    if (!set) return;
    if (editedSet_) removeSelection();
    hideEditMenu();
    undoManager_->registerUndo(this, [this] { removeSelection(); });
    becomeFirstResponder();
    setUndoActionName("select");
    sendUndoState();
    moveOffset_ = {0, 0};
    isSetMoveRecorded_ = false;
    editedSet_ = set;
    editRect_ = set->rect();
    fitEditLayers();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::removeSelection() {
    if (!editedSet_) return;
    hideEditMenu();
    auto set = editedSet_;
    undoManager_->registerUndo(this, [this, set] { setSelection(set); });
    becomeFirstResponder();
    setUndoActionName("deselect");
    sendUndoState();
    editedSet_.reset();
    editMode_ = EditModeEdit;
    moveOffset_ = {0, 0};
    fitEditLayers();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::showInsertSheet(const std::string& text) {
    auto self = std::static_pointer_cast<kivDiagView>(shared_from_this());
    auto sheet = std::make_shared<kivInsertController>(std::weak_ptr<kivInsertDelegate>(self), text);
    if (platform::ui::Device::isTablet()) {
        // Sized by the sheet: its 500 x 500 and the navigation bar over it.
        presentInPopover(sheet, platform::Size{}, Rect{ancorPoint_.x - 10, ancorPoint_.y, 20, 20},
                         platform::ui::ArrowAny);
    } else if (delegate_ != nullptr) {
        if (auto* vc = delegate_->viewController()) vc->presentViewController(sheet, true);
    }
}

void kivDiagView::startEditLink(const std::shared_ptr<kivLink>& link) {
    if (link == editedLink_) return;
    hideEditMenu();
    if (editedObject_) cancelCurrentMode();
    if (link) {
        editMode_ = EditModeLinkEdit;
        editedLink_ = link;
        editedLinkPoint_ = -1;
        resetLinkPortAlternatives();
        becomeFirstResponder();
        // Recorded now, as for an object; a later gesture that reshapes it records it again.
        recordEditingLink(link);
        isLinkEditRecorded_ = false;
    } else {
        editMode_ = EditModeEdit;
        editedLink_.reset();
        editedLinkPoint_ = -1;
    }
    fitEditLayers();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::startSelection(const Point& p) {
    if (!diagramm_) return;
    if (editedObject_) startEditObject(nullptr);
    auto set = kivObjectSet::setFor(diagramm_);
    set->setRect(Rect{p.x, p.y, 0, 0});
    editRect_ = set->rect();
    editMode_ = EditModeSelectionFrame;
    activeMarker_ = touchmachine::HandleCorner;
    setSelection(set);
    if (delegate_ != nullptr) delegate_->willStartEditObject();
}

void kivDiagView::highliteObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !diagramm_) return;
    if (obj != diagramm_ && obj->diagramm() != diagramm_) return;
    cancelCurrentMode();
    editedObject_ = obj;
    editRect_ = obj->rect();
    editFrameLayer_->setIsFocus(true);
    if (obj != diagramm_ && !obj->isInLayer(diagramm_->activeLayer())) {
        diagramm_->setActiveLayer(obj->minLayer());
        layersDidChanged(true);
    }
    fitEditLayers();
    editFrameLayer_->setNeedsDisplay();
}

Rect kivDiagView::newObjectRectAt(const Point& p) { return Rect{p.x - 60, p.y - 50, 120, 100}; }

void kivDiagView::dragNewObjectOn(const Point& p) {
    const bool first = !isRectDrag_;
    if (first) cancelCurrentMode();
    isRectDrag_ = true;
    editRect_ = newObjectRectAt(p);
    fitEditLayers();
    if (first) editFrameLayer_->setNeedsDisplay();
    guidesLayer_->setRect(editRect_);
}

void kivDiagView::cancelDragNewObject() {
    isRectDrag_ = false;
    fitEditLayers();
    editFrameLayer_->setNeedsDisplay();
    guidesLayer_->guidesOff();
}

bool kivDiagView::addNewObjectOfType(int32_t type, const Point& p) {
    cancelCurrentMode();
    if (!diagramm_ || diagramm_->isHiddenOrLocked()) {
        guidesLayer_->guidesOff();
        return false;
    }
    const Rect r = kivObject::fitRectToGird(newObjectRectAt(p));
    if (!diagramm_->checkNewRect(r, nullptr)) {
        guidesLayer_->guidesOff();
        return false;
    }
    auto obj = kivObject::kivObjectByType(type);
    if (!obj) {
        editMode_ = EditModeEdit;
        guidesLayer_->guidesOff();
        if (delegate_ != nullptr) delegate_->editModeChanged();
        return false;
    }
    if (type == ObjectTypeFolder && !obj->haveDrillDown()) obj->addDrillDownUsing(0);
    obj->setRect(r);
    ListOrders numbers;
    diagramm_->addNewObject(obj, &numbers);
    registerUndoAddObject(obj);
    registerUndoListOrders(numbers);
    editMode_ = EditModeObjectSelected;
    guidesLayer_->guidesOff();
    if (delegate_ != nullptr) delegate_->editModeChanged();
    // Selecting it joins the step, which keeps the creation's name.
    startEditObject(obj);
    setUndoActionName("adding object");
    sendUndoState();
    showEditMenu({{"Card", "card:"}}, obj->rect().inset(-touchmachine::kObjectMenuInset, -touchmachine::kObjectMenuInset));
    return true;
}

void kivDiagView::newObjectFromSet() {
    if (!editedSet_ || !diagramm_) return;
    const Rect r = editedSet_->rect();
    removeSelection();
    editRect_ = kivObject::fitRectToGird(r);
    if (!diagramm_->checkNewRect(editRect_, nullptr)) return;
    editMode_ = EditModeNewObjectRect;
    openObject();
}

Rect kivDiagView::rectForQLinkObject() {
    if (editMode_ != EditModeQuickLink || !editedObject_ || pointedObject_.lock() || !diagramm_) return {};
    const Rect r = editedObject_->rect();
    const Point a = ancorPoint_;
    if (r.inset(-kQuickLinkNear, -kQuickLinkNear).contains(a)) return {};
    const double dx = a.x - (r.x + r.width / 2), dy = a.y - (r.y + r.height / 2);
    Rect c{0, 0, r.width, r.height};
    if (std::abs(dy) > kQuickLinkSteep * std::abs(dx)) {
        c.x = a.x - r.width / 2;
        c.y = dy > 0 ? a.y + kQuickLinkGap : a.y - kQuickLinkGap - r.height;
    } else {
        c.y = a.y - r.height / 2;
        c.x = dx > 0 ? a.x + kQuickLinkGap : a.x - kQuickLinkGap - r.width;
    }
    // Snapped as the release makes it, so that the object lands where the candidate is drawn.
    c = kivObject::fitRectToGird(c);
    return diagramm_->checkNewRect(c, nullptr) ? c : Rect{};
}

void kivDiagView::insertSet(const std::shared_ptr<kivObjectSet>& set) {
    if (!set || set->isEmpty() || !diagramm_ || diagramm_->isHiddenOrLocked()) return;
    // Only the members whose numbers the paste changes need restoring on undo: the diagram
    // names them, so no copy of every member's number is taken.
    ListOrders numbers;
    diagramm_->addObjectSet(*set, ancorPoint_, &numbers);
    registerUndoAddObjects(set->kivObjects());
    registerUndoListOrders(numbers);
    if (set->kivObjects().size() == 1) {
        selectObject(set->kivObjects().front());
    } else {
        setSelection(set);
    }
    setUndoActionName("paste objects");
    sendUndoState();
    if (diagramm_->extendSize()) resetDiagrammFrame();
    updateObjectsLayers();
}

void kivDiagView::dismisInsertController() {
    becomeFirstResponder();
    if (platform::ui::Device::isTablet()) {
        if (presentPopover_) {
            presentPopover_->dismiss(true);
            presentPopover_.reset();
        }
    } else if (delegate_ != nullptr) {
        if (auto* vc = delegate_->viewController(); vc != nullptr && vc->presentedViewController()) {
            vc->dismissViewController(true);
        }
    }
}
