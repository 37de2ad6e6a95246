// Going down into the edited object's diagram and back up to the parent diagram (the screen
// does the switch and its zoom), opening a folder's versions, and drag-and-drill: moving a
// selection down into another object's drill-down.
//
// Drag-and-drill rules that hold:
// - The moved set is the selection, else the edited object alone; the diagram itself never
//   moves. A target among the moved objects is refused.
// - Links that crossed the set's border are re-pointed to the target as new links; a link
//   that already ran between the target and the set is dropped, never turned into a loop.
// - The whole move is one undo step, "drag&drill", together with the drag whose release made
//   it (the touch machine's gesture step); a selection made by the drag's press is a step of
//   its own before it. Undone, it leaves the store as it was before the drag: the moved
//   objects are back where the drag took them from, their links too, the re-pointed links gone, a target
//   made for the move gone, and an existing target has lost the copies, the list numbers its
//   members had before, and a drill-down made for the move. Redo gives the state after.
// - The undo of what happened inside the target's drill-down finds that drill-down and the
//   copies through the target when it runs, never through records kept from the move: a later
//   step undone first (the target itself moved on) brings the target's drill-down back as new
//   records, under the same ids.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/AppDelegate_Base.h"
#include "core/RowDeleteBatch.h"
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
    setDropTarget(nullptr);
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
    // Run last on undo, once the objects and their links are back: where the drag took them.
    registerUndoDragHome();
    const bool madeTarget = !wanted;
    if (madeTarget) {
        target->setRect(rectForDrillTarget(set->rect()));
        registerUndoAddObject(target);
        diagramm_->addObject(target);
        undoObjects_.push_back(target);
    }
    if (!target->haveDrillDown()) {
        const bool preview = target->isPreview();
        target->addDrillDownUsing(0);
        // A target made for the move takes its drill-down along when it goes.
        if (!madeTarget && target->haveDrillDown()) registerUndoAddDrillDown(target, preview);
    }
    auto inner = target->drillDown();

    // A move: the rows of the objects that leave go with the copies' write, in one transaction.
    std::optional<RowDeleteBatch> move(std::in_place, RowDeleteBatch::Write::WithNext);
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
        kivDiagramm::ListOrderChanges renumbered;
        inner->addObjectSet(*moved, Point{moved->bounds().width / 2 + drill_view::kDrillOrigin, drill_view::kDrillOrigin},
                            &renumbered);
        // A target that was there before keeps its drill-down after an undo: the copies leave it.
        if (!madeTarget) registerUndoAddCopies(target, moved->kivObjects(), renumbered);
        inner->setIsNeedCheckStatus(true);
        inner->checkCompleteStatusFull();
    }
    move.reset();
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

// ---- undo of what a drag-and-drill did inside an existing target ----

namespace drill_view {

std::shared_ptr<kivDiagramm> drillDownOf(const std::shared_ptr<kivObject>& target) {
    return target && target->haveDrillDown() ? target->drillDown() : nullptr;
}

// The member of the drill-down a record stands for: the record while it is a member, else the
// member under its id (the same row, brought back as a new record by a step undone earlier).
std::shared_ptr<kivObject> memberFor(kivDiagramm& inner, const std::shared_ptr<kivObject>& o) {
    if (!o) return nullptr;
    if (inner.hasMember(o.get())) return o;
    if (o->kivID() == 0) return nullptr;
    auto found = inner.objectByID(o->kivID());
    return found && inner.hasMember(found.get()) ? found : nullptr;
}

// The numbers as they are now, and then as given, of the members the numbers name.
kivDiagView::ListOrders swapListOrders(kivDiagramm& inner, const kivDiagView::ListOrders& numbers) {
    kivDiagView::ListOrders now;
    std::vector<std::pair<std::shared_ptr<kivObject>, int64_t>> apply;
    for (const auto& [o, number] : numbers) {
        if (auto m = memberFor(inner, o)) {
            now.emplace_back(m, m->listOrder());
            apply.emplace_back(m, number);
        }
    }
    for (const auto& [m, number] : apply)
        if (m->listOrder() != number) m->setListOrder(number);
    if (!apply.empty()) inner.setSortedObjects(std::nullopt);
    return now;
}

}  // namespace drill_view

void kivDiagView::registerUndoAddCopies(const std::shared_ptr<kivObject>& target, const kivObjectSet::ObjectList& copies,
                                        const ListOrders& numbers) {
    if (!target || copies.empty()) return;
    undoManager_->registerUndo(this, [this, target, copies, numbers] { undoAddCopies(target, copies, numbers); });
}

void kivDiagView::undoAddCopies(const std::shared_ptr<kivObject>& target, const kivObjectSet::ObjectList& copies,
                                const ListOrders& numbers) {
    auto inner = drill_view::drillDownOf(target);
    if (!inner) return;
    kivObjectSet::ObjectList present;
    kivObjectSet::LinkList links;
    std::unordered_set<const kivLink*> seen;
    for (const auto& c : copies) {
        auto m = drill_view::memberFor(*inner, c);
        if (!m) continue;
        present.push_back(m);
        for (const auto& l : inner->linksAt(m.get()))
            if (seen.insert(l.get()).second) links.push_back(l);
    }
    kivObjectSet gone(inner);
    gone.setKivObjects(present);
    inner->removeObjectSet(gone);
    // The members the copies pushed along get their numbers back.
    const ListOrders after = drill_view::swapListOrders(*inner, numbers);
    undoManager_->registerUndo(this, [this, target, present, links, after] { undoDeleteCopies(target, present, links, after); });
    drillTargetChanged(target, inner);
}

void kivDiagView::undoDeleteCopies(const std::shared_ptr<kivObject>& target, const kivObjectSet::ObjectList& copies,
                                   const kivObjectSet::LinkList& links, const ListOrders& numbers) {
    auto inner = drill_view::drillDownOf(target);
    if (!inner) return;
    for (const auto& obj : copies) {
        // Its row was deleted with it: written again under its id, its drill-down with it.
        inner->restoreObject(obj);
        obj->setIsNeedSave(true);
        if (obj->haveDrillDown()) {
            if (auto dd = obj->drillDown()) kivDiagramm::addDiagrammToCache(dd);
        }
    }
    for (const auto& link : links) {
        inner->addLink(link);
        link->setIsNeedSave(true);
    }
    const ListOrders before = drill_view::swapListOrders(*inner, numbers);
    registerUndoAddCopies(target, copies, before);
    drillTargetChanged(target, inner);
}

void kivDiagView::registerUndoAddDrillDown(const std::shared_ptr<kivObject>& target, bool preview) {
    if (!target) return;
    undoManager_->registerUndo(this, [this, target, preview] { undoAddDrillDown(target, preview); });
}

void kivDiagView::undoAddDrillDown(const std::shared_ptr<kivObject>& target, bool preview) {
    auto inner = drill_view::drillDownOf(target);
    const bool previewAfter = target->isPreview();
    undoManager_->registerUndo(this, [this, target, inner, previewAfter] { undoDeleteDrillDown(target, inner, previewAfter); });
    if (!inner) return;
    target->deleteDrillDown();
    // Its row names the drill-down no more, and shows what it showed before.
    target->setIsPreview(preview);
    target->setIsNeedSave(true);
    drillTargetChanged(target, nullptr);
}

void kivDiagView::undoDeleteDrillDown(const std::shared_ptr<kivObject>& target, const std::shared_ptr<kivDiagramm>& inner,
                                      bool preview) {
    const bool previewBefore = target ? target->isPreview() : false;
    registerUndoAddDrillDown(target, previewBefore);
    if (!target || !inner || target->haveDrillDown()) return;
    target->setIsPreview(preview);
    target->addDrillDown(inner);
    kivDiagramm::addDiagrammToCache(inner);
    // Its rows were deleted with it: written again under their ids.
    for (const auto& o : inner->kivObjects()) o->setIsNeedSave(true);
    for (const auto& l : inner->kivLinks()) l->setIsNeedSave(true);
    target->setIsNeedSave(true);
    AppDelegate_Base::saveShared([&inner] { inner->hierarchySave(); });
    drillTargetChanged(target, inner);
}

void kivDiagView::drillTargetChanged(const std::shared_ptr<kivObject>& target, const std::shared_ptr<kivDiagramm>& inner) {
    if (inner) {
        inner->setIsNeedCheckStatus(true);
        inner->checkCompleteStatusFull();
    }
    target->checkSelfFull();
    undoObjects_.push_back(target);
}

// ---- the drop target while dragging ----

void kivDiagView::setDropTarget(const std::shared_ptr<kivObject>& target) {
    // With no drop marked, the pointed object may be another mode's (quick link, list order).
    if (!target && !editFrameLayer_->isDrop()) return;
    const bool changed = pointedObject_.lock() != target;
    pointedObject_ = target;
    editFrameLayer_->setIsDrop(target != nullptr);
    if (changed) editFrameLayer_->setNeedsDisplay();
}
