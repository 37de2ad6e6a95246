// Going down into the edited object's diagram and back up to the parent diagram (the screen
// does the switch and its zoom), opening a folder's versions, and drag-and-drill: moving a
// selection down into another object's drill-down.
//
// Drag-and-drill rules that hold:
// - The moved set is the selection, else the edited object alone; the diagram itself never
//   moves. A target among the moved objects is refused.
// - Links that crossed the set's border are re-pointed to the target as new links; a link
//   that already ran between the target and the set is dropped, never turned into a loop.
// - The whole move is one undo step, "drag&drill": undo brings the moved objects and their
//   links back, removes the re-pointed links and a target made for the move, and takes the
//   copies out of an existing target's drill-down again.
#include <algorithm>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/UndoManager.h"

using platform::Point;
using platform::Rect;

namespace drill_view {

// A target made for a set stands inside the set's rectangle shrunk by this, at most this big.
constexpr double kTargetInset = 20;
constexpr double kTargetMaxWidth = 150;
constexpr double kTargetMaxHeight = 120;
// Where the moved set lands in the drill-down.
constexpr double kDrillOrigin = 42;

// The folder version's diagram, or nothing.
std::shared_ptr<kivDiagramm> versionOf(const std::shared_ptr<kivObject>& obj, int64_t version) {
    if (!obj || obj->kivType() != ObjectTypeFolder || !obj->haveDrillDown()) return nullptr;
    auto folder = std::dynamic_pointer_cast<kivFolder>(obj);
    return folder ? folder->diagrammForVersion(version) : nullptr;
}

}  // namespace drill_view

void kivDiagView::drillDown() {
    if (!editedObject_ || delegate_ == nullptr) return;
    if (editedObject_->kivType() == ObjectTypeDiagram) drillDownVersion(0);
    // The version switch may have shown another diagram and ended the edit.
    if (!editedObject_ || delegate_ == nullptr) return;
    if (auto inner = editedObject_->drillDown()) delegate_->drillDownTo(inner, editedObject_->rect());
}

void kivDiagView::drillDownVersion(int64_t version) {
    if (!editedObject_ || delegate_ == nullptr) return;
    auto obj = editedObject_;
    if (obj->kivType() == ObjectTypeFolder) {
        if (auto v = drill_view::versionOf(obj, version)) delegate_->drillDownTo(v, obj->rect());
        return;
    }
    if (obj->kivType() == ObjectTypeDiagram && obj == diagramm_) {
        if (auto v = drill_view::versionOf(diagramm_->parent(), version)) delegate_->showDiagramm(v->kivID());
    }
}

void kivDiagView::rollUp() {
    if (!diagramm_ || delegate_ == nullptr) return;
    auto holder = diagramm_->parent();
    if (!holder) return;
    if (auto outer = holder->diagramm()) delegate_->rollUpTo(outer, holder->rect());
}

Rect kivDiagView::rectForDrillTarget(const Rect& setRect) {
    using namespace drill_view;
    Rect r = setRect.inset(kTargetInset, kTargetInset);
    if (r.width > kTargetMaxWidth) {
        r.x += (r.width - kTargetMaxWidth) / 2;
        r.width = kTargetMaxWidth;
    }
    if (r.height > kTargetMaxHeight) {
        r.y += (r.height - kTargetMaxHeight) / 2;
        r.height = kTargetMaxHeight;
    }
    return kivObject::fitRectToGird(r);
}

bool kivDiagView::dragAndDrillTo(const std::shared_ptr<kivObject>& wanted) {
    if (!diagramm_) return false;
    editFrameLayer_->setIsDrop(false);
    // The set to move.
    std::shared_ptr<kivObjectSet> set;
    if (editedObject_ && editedObject_ != diagramm_) {
        set = editedSet_;
        if (!set) {
            set = kivObjectSet::setFor(diagramm_);
            set->addObject(editedObject_);
            set->resetFrame();
        }
    } else {
        set = editedSet_;
    }
    if (!set || set->isEmpty()) return false;
    if (wanted && (wanted == diagramm_ || set->isMember(wanted.get()))) return false;

    auto target = wanted;
    if (!target) {
        target = kivObject::kivObjectByType(set->typeToPresent());
        if (!target) return false;
    }
    undoDragAndDrill();
    const bool madeTarget = !wanted;
    if (madeTarget) {
        target->setRect(rectForDrillTarget(set->rect()));
        registerUndoAddObject(target);
        diagramm_->addObject(target);
        undoObjects_.push_back(target);
    }
    if (!target->haveDrillDown()) target->addDrillDownUsing(0);
    auto inner = target->drillDown();

    // Taken before anything leaves the diagram.
    const auto inputs = set->inputLinks();
    const auto outputs = set->outputLinks();
    auto moved = set->copy();
    const auto objects = set->kivObjects();

    for (const auto& obj : objects) {
        removeTOCButtonForObject(obj);
        undoAddObject(obj);
    }
    auto repoint = [&](const std::shared_ptr<kivLink>& link, bool input) {
        if ((input ? link->from() : link->to()) == target) return;
        auto copy = link->copy();
        if (input) {
            copy->setTo(target);
        } else {
            copy->setFrom(target);
        }
        registerUndoAddLink(copy);
        diagramm_->addLink(copy);
        copy->buildLink();
    };
    for (const auto& link : inputs) repoint(link, true);
    for (const auto& link : outputs) repoint(link, false);

    if (inner && moved) {
        inner->addObjectSet(*moved, Point{moved->bounds().width / 2 + drill_view::kDrillOrigin, drill_view::kDrillOrigin});
        // A target that was there before keeps its drill-down after an undo: the copies leave it.
        if (!madeTarget) registerUndoAddCopies(inner, moved->kivObjects(), moved->kivLinks());
        inner->setIsNeedCheckStatus(true);
        inner->checkCompleteStatusFull();
    }
    target->checkSelfFull();
    diagramm_->waveFromObject(target, nullptr, kivTiming::kPlan);
    diagramm_->waveFromObject(target, nullptr, kivTiming::kReal);

    removeSelection();
    editFrameLayer_->setIsWrong(false);
    startEditObject(target);
    setUndoActionName("drag&drill");
    sendUndoState();
    update();
    return true;
}

void kivDiagView::drillSet() { dragAndDrillTo(nullptr); }
