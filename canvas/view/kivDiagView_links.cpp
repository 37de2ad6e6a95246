// Drawing and editing links by touch: the link modes of the touch machine (6 new link, 7 link
// being drawn, 8 link edit, 14 quick link from the link handle). The route geometry belongs to
// kivLink; this file decides when each route operation runs and what is recorded for undo.
#include <algorithm>
#include <cmath>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/view/TouchMachine.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "platform/foundation/runtime/UndoManager.h"

using platform::Point;
using platform::Rect;

namespace {

// Half the side of the hit square around a route point, a port alternative or a midpoint.
constexpr double kLinkHitHalf = 20;
// The shortest segment that can be split (|dx| + |dy|), as the edit layer marks it.
constexpr double kLinkSplitLength = 80;
// A release this far (squared) from the band's end counts as far.
constexpr double kLinkFarSquared = 400;
constexpr double kLinkClearance = 20;
constexpr double kQuickLinkInner = 30;

bool linkHit(Point centre, Point p) {
    return std::fabs(p.x - centre.x) <= kLinkHitHalf && std::fabs(p.y - centre.y) <= kLinkHitHalf;
}

bool hasBit(int64_t type, int64_t bit) { return (type & bit) != 0; }

// The type of the object a quick link creates from a source of type `source`.
int32_t quickLinkTargetType(int32_t source) {
    if (source >= ObjectTypeCommonProcess && source <= ObjectTypeCommonProcess + 2)
        return source == ObjectTypeDataProcess ? ObjectTypeDataResource : ObjectTypeCommonResource;
    if (source == ObjectTypeDataResource || source == ObjectTypeDataDocument) return ObjectTypeDataProcess;
    return ObjectTypeCommonProcess;
}

}  // namespace

void kivDiagView::resetLinkPortAlternatives() {
    // The link offers its alternatives itself; the frame layer shows the current ones.
    editFrameLayer_->setNeedsDisplay();
}

std::shared_ptr<kivLink> kivDiagView::linkEditPress(Point p) {
    std::shared_ptr<kivLink> link = editedLink_;
    if (!link) return nullptr;
    bool touched = false;
    for (const int64_t end : {static_cast<int64_t>(LinkPointStart), static_cast<int64_t>(LinkPointEnd)}) {
        const int64_t n = link->numberOfAlternativesFor(end);
        for (int64_t k = 0; k < n; ++k) {
            const Point alt = link->alternativeAtIndex(k, end);
            if (!linkHit(alt, p)) continue;
            recordLinkEdit();
            link->setIsLinkTouched(true);
            if (end == LinkPointStart) link->setOutPortTo(alt);
            else link->setInPortTo(alt);
            resetLinkPortAlternatives();
            touched = true;
            break;
        }
    }
    editedLinkPoint_ = -1;
    const int64_t count = link->count();
    for (int64_t k = 0; k < count; ++k) {
        if (!linkHit(link->points()[k].point, p)) continue;
        editedLinkPoint_ = k;
        isPointDrag_ = true;
        if (delegate_ != nullptr) delegate_->willStartEditObject();
        ancorPoint_ = link->points()[k].point;
        touched = true;
        break;
    }
    for (int64_t k = 0; count > 1 && k + 1 < count; ++k) {
        const Point a = link->points()[k].point, b = link->points()[k + 1].point;
        if (std::fabs(b.x - a.x) + std::fabs(b.y - a.y) < kLinkSplitLength) continue;
        if (!linkHit(Point{(a.x + b.x) / 2, (a.y + b.y) / 2}, p)) continue;
        editedLinkPoint_ = -1;
        isPointDrag_ = false;
        recordLinkEdit();
        link->addSplitPairAfter(k);
        editLayer_->setNeedsDisplay();
        touched = true;
        break;
    }
    return touched ? link : nullptr;
}

void kivDiagView::linkPress(Point p, const std::shared_ptr<kivObject>& touched) {
    if (editMode_ == EditModeNewLink) {
        if (!touched || touched->kivType() == ObjectTypeGroup || !diagramm_) return;
        editedLink_ = kivLink::createWithFrom(touched, p);
        editedLink_->setDiagramm(diagramm_);
        editedLinkPoint_ = 0;
        ancorPoint_ = editedLink_->points()[0].point;
        isPointDrag_ = true;
        if (delegate_ != nullptr) delegate_->willStartEditObject();
        editMode_ = EditModeLinkDrawn;
        fitEditLayers();
        updateObjectsLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
        return;
    }
    if (editMode_ == EditModeLinkDrawn && editedLink_ && editedLinkPoint_ != -1 && linkHit(ancorPoint_, p)) {
        isPointDrag_ = true;
        if (delegate_ != nullptr) delegate_->willStartEditObject();
        ancorPoint_ = editedLink_->points()[editedLinkPoint_].point;
        fitEditLayers();
        editFrameLayer_->setNeedsDisplay();
    }
}

namespace {

// Keeps the band of a link being drawn away from its source (the first segments only).
void keepBandFromSource(kivLink& link, int64_t i, Point p, Point& anchor, double c) {
    const Point p0 = link.points()[0].point;
    const int64_t d = kivLink::directionForPort(p0, link.from());
    if (d == 4 || d == 8) {
        if (i == 0) anchor.x = p0.x;
        if (anchor.x == p0.x) anchor.y = d == 4 ? std::min(p.y, p0.y - c) : std::max(p.y, p0.y + c);
    } else {
        if (i == 0) anchor.y = p0.y;
        if (anchor.y == p0.y) anchor.x = d == 1 ? std::min(p.x, p0.x - c) : std::max(p.x, p0.x + c);
    }
}

}  // namespace

void kivDiagView::linkMoved(Point p) {
    if (!editedLink_ || !isPointDrag_ || editedLinkPoint_ < 0) return;
    if (editMode_ == EditModeLinkEdit) {
        recordLinkEdit();
        editedLink_->movePoint(editedLinkPoint_, p);
        fitEditLayers();
        editLayer_->setNeedsDisplay();
        return;
    }
    if (editMode_ != EditModeLinkDrawn) return;
    const int64_t i = editedLinkPoint_;
    const kivLinkPoint P = editedLink_->points()[i];
    if (i >= 1) {
        ancorPoint_ = std::fabs(P.point.x - p.x) > std::fabs(P.point.y - p.y) ? Point{p.x, P.point.y} : Point{P.point.x, p.y};
    } else {
        if (hasBit(P.type, 1)) ancorPoint_.x = p.x;
        if (hasBit(P.type, 2)) ancorPoint_.y = p.y;
    }
    if (i <= 1) keepBandFromSource(*editedLink_, i, p, ancorPoint_, i == 0 ? 0 : kLinkClearance);
}

void kivDiagView::linkReleased(Point p) {
    if (!editedLink_ || !isPointDrag_) return;
    auto link = editedLink_;
    if (editMode_ == EditModeLinkEdit) {
        isPointDrag_ = false;
        // A route point let go where it was pressed leaves the link as it was: not marked as
        // shaped by hand, and no undo step. A dragged one was recorded at its first move.
        if (isLinkEditRecorded_) {
            link->setIsLinkTouched(true);
            if (editedLinkPoint_ >= 0) link->fitToGird(editedLinkPoint_);
            if (link->from()) link->from()->checkLink(link);
        }
        fitEditLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
        return;
    }
    if (editMode_ != EditModeLinkDrawn || editedLinkPoint_ < 0 || !diagramm_) return;
    const int64_t i = editedLinkPoint_;
    const double dx = ancorPoint_.x - p.x, dy = ancorPoint_.y - p.y;
    const bool far = dx * dx + dy * dy >= kLinkFarSquared;
    std::shared_ptr<kivObject> t;
    if (far) t = diagramm_->objectForPoint(p);
    else if (!(ancorPoint_ == link->points()[i].point)) t = diagramm_->objectForPoint(ancorPoint_);
    if (t && t->isHidden()) t.reset();
    if (t && t != link->from() && t->kivType() != ObjectTypeGroup) {
        if (far) {
            if (i != 0) link->removePointsFrom(i, i);
            link->buildTo(p, t, 0);
        } else {
            link->closeTo(t, ancorPoint_);
        }
        diagramm_->addNewLink(link);
        undoManager_->registerUndo(this, [this, link] { undoAddLink(link); });
        becomeFirstResponder();
        setUndoActionName("adding link");
        sendUndoState();
        editMode_ = EditModeEdit;
        editedLinkPoint_ = -1;
        editedLink_.reset();
        isPointDrag_ = false;
        updateObjectsLayers();
        if (delegate_ != nullptr) delegate_->editModeChanged();
    } else if (far && t != link->from()) {
        if (i != 0) link->removePointsFrom(i, i);
        link->buildTo(p, nullptr, 0);
        editedLinkPoint_ = link->count() - 1;
        link->setIsLinkTouched(true);
        ancorPoint_ = link->points()[editedLinkPoint_].point;
    } else {
        if (i <= 1) {
            if (i == 0) {
                const int64_t type = link->points()[0].type;
                if (hasBit(type, 1)) ancorPoint_.x = p.x;
                if (hasBit(type, 2)) ancorPoint_.y = p.y;
            }
            keepBandFromSource(*link, i, p, ancorPoint_, kLinkClearance);
        }
        link->addPoint(ancorPoint_);
        editedLinkPoint_ = link->count() - 1;
        ancorPoint_ = link->points()[editedLinkPoint_].point;
    }
    isPointDrag_ = false;
    fitEditLayers();
    editLayer_->setNeedsDisplay();
    headerLayer_->setNeedsDisplay();
    if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::quickLinkMoved(Point p) {
    ancorPoint_ = p;
    auto o = diagramm_ ? diagramm_->objectForPoint(p) : nullptr;
    if (o && (o == editedObject_ || o->kivType() == ObjectTypeGroup || o->isHidden())) o.reset();
    pointedObject_ = o;
    fitEditLayers();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::quickLinkReleased(Point p) {
    quickLinkMoved(p);
    auto source = editedObject_;
    auto target = pointedObject();
    activeMarker_ = touchmachine::HandleNone;
    pointedObject_.reset();
    if (!diagramm_ || !source) {
        editMode_ = EditModeEdit;
        return;
    }
    if (target) {
        auto link = kivLink::createWithFrom(source, target);
        link->setDiagramm(diagramm_);
        if (target->rect().inset(kQuickLinkInner, kQuickLinkInner).contains(p)) link->buildLink();
        else link->buildLinkForInPort(p);
        diagramm_->addNewLink(link);
        undoManager_->registerUndo(this, [this, link] { undoAddLink(link); });
        becomeFirstResponder();
        setUndoActionName("adding link");
        sendUndoState();
        cancelCurrentMode();
        // Selecting the link joins the step and names it "editing link".
        startEditLink(link);
        if (delegate_ != nullptr) delegate_->editModeChanged();
        return;
    }
    Rect r = rectForQLinkObject();
    if (r.width != 0) r = kivObject::fitRectToGird(r);
    if (r.width == 0 || !diagramm_->checkNewRect(r, nullptr)) {
        editMode_ = EditModeEdit;
        fitEditLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
        updateObjectsLayers();
        return;
    }
    auto obj = kivObject::kivObjectByType(quickLinkTargetType(source->kivType()));
    obj->setRect(r);
    diagramm_->addNewObject(obj);
    auto link = kivLink::createWithFrom(source, obj);
    link->setDiagramm(diagramm_);
    link->buildLink();
    diagramm_->addNewLink(link);
    // One step: undoing the object removes its links with it. Selecting the object joins the
    // step, which keeps the creation's name.
    undoManager_->registerUndo(this, [this, obj] { undoAddObject(obj); });
    cancelCurrentMode();
    selectObject(obj);
    setUndoActionName("adding object");
    sendUndoState();
    if (delegate_ != nullptr) delegate_->editModeChanged();
}
