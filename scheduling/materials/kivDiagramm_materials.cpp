// The material roll-up of a diagram into its parent object: one roll-up usage (subtype 2)
// per material and direction, summing the usages of the diagram's objects, folders left out.
// Reading an object's usages rolls its drill-down up first when that one is marked, so the
// totals flow up level by level.
//
// Invariants: after a roll-up the parent holds exactly one roll-up per (material, direction)
// that something in the diagram uses, and the diagram's mark is clear. Marking a diagram
// marks the diagrams above it up to a folder, which never takes the mark; within a roll-up the
// marking stops where the roll-up's own marking already went (RollUpMarks.h), so a chain's
// roll-up costs its depth, not its depth squared.
#include "core/TreeWalk.h"
#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "scheduling/materials/RollUpMarks.h"

namespace {

std::shared_ptr<kivMaterialUsage> rollUpFor(const std::shared_ptr<kivObject>& parent,
                                            const std::shared_ptr<kivMaterialResource>& resource, bool producing) {
    const auto& list = parent->materialUsagesDirect();
    if (!list) return nullptr;
    for (const auto& u : *list) {
        if (u->isComposed() && u->resource() == resource && u->isProducing() == producing) return u;
    }
    return nullptr;
}

}  // namespace

void kivDiagramm::markMaterialsChanghed(bool v) {
    if (!v) rollup_marks::cleared(*this);
    if (v != isTOCNeedBuffer_) {
        isTOCNeedBuffer_ = v;
        // The mark is stored with the row, so it outlives the session. Storing it changes
        // nothing the user made: the diagram keeps its date, and one that needed no save
        // before is not sent to the cloud for it (a rewrite would make it look edited).
        if (!isNeedSave()) {
            const OptDate stamp = objectTimestamp();
            setIsNeedSave(true);
            setObjectTimestamp(stamp);
            setIsBlockSync(true);
        }
    }
}

void kivDiagramm::setIsMaterialsChanghed(bool v) {
    markMaterialsChanghed(v);
    // Every roll-up above must recompose, not only the parent's: a change deep down would
    // otherwise reach the top only after each level between had been read.
    if (v) {
        if (auto parentObject = parent()) parentObject->setIsMaterialsChanghed(true);
    }
}

void kivDiagramm::composeDiagramMaterialUsages() {
    rollup_marks::RollUp rollUp;
    TreeWalk::run([self = std::static_pointer_cast<kivDiagramm>(shared_from_this())](TreeWalk& w) {
        self->composeMaterialUsagesStep(w);
    });
}

// The marked drill-downs of the members roll up first, each when the sum would read its
// owner's usages, so the sums below are ready: the order of a roll-up nested in the reading.
void kivDiagramm::composeMaterialUsagesStep(TreeWalk& walk) {
    if (!parent() || !walk.firstVisit(this)) return;
    const ObjectList objects = kivObjects_.toVector();
    for (const auto& obj : objects) {
        if (obj->kivType() == ObjectTypeFolder) continue;
        walk.then([obj](TreeWalk& w) {
            if (!obj->haveDrillDown()) return;
            auto d = obj->drillDown();
            if (d && d->isMaterialsChanghed()) w.then([d](TreeWalk& inner) { d->composeMaterialUsagesStep(inner); });
        });
    }
    walk.then([self = std::static_pointer_cast<kivDiagramm>(shared_from_this())](TreeWalk&) {
        self->composeOwnMaterialUsages();
    });
}

// The sums of this diagram's members into its parent object.
void kivDiagramm::composeOwnMaterialUsages() {
    auto parentObject = parent();
    if (!parentObject) return;

    if (const auto& existing = parentObject->materialUsagesDirect()) {
        const MaterialUsageList list = *existing;
        for (const auto& u : list) {
            if (!u->isComposed()) continue;
            u->clearAmounts();
            u->setIsProducing(false);
            u->setIsInTotal(false);
        }
    }

    const ObjectList objects = kivObjects_.toVector();  // a nested roll-up may reach this diagram
    for (const auto& obj : objects) {
        if (obj->kivType() == ObjectTypeFolder) continue;
        const auto usages = obj->materialUsages();
        if (!usages) continue;
        for (const auto& u : *usages) {
            auto resource = u->resource();
            if (auto sum = rollUpFor(parentObject, resource, u->isProducing())) {
                sum->setAmountDirect(sum->amountDirect() + u->absoluteAmount());
                sum->setBuffer(sum->buffer() + u->buffer());
                sum->setAmountPlanDirect(sum->amountPlanDirect() + u->amountPlan());
                sum->setAmountRealDirect(sum->amountRealDirect() + u->amountReal());
                sum->setUsagesCount(sum->usagesCount() + 1);
                continue;
            }
            auto sum = kivMaterialUsage::create();
            sum->setSubtype(kivMaterialUsage::kComposed);
            sum->setIsProducing(u->isProducing());
            sum->setResource(resource);
            sum->setAmountDirect(u->absoluteAmount());
            sum->setAmountPlanDirect(u->amountPlan());
            sum->setAmountRealDirect(u->amountReal());
            sum->setBuffer(u->buffer());
            sum->setUsagesCount(1);
            parentObject->addMaterialUsage(sum);
        }
    }

    if (const auto& now = parentObject->materialUsagesDirect()) {
        MaterialUsageList unfed;
        for (const auto& u : *now) {
            if (u->isComposed() && u->usagesCount() == 0) unfed.push_back(u);
        }
        for (const auto& u : unfed) parentObject->removeMaterialUsage(u);
    }
    setIsMaterialsChanghed(false);
}
