// The material usages of an object: the ordered list, the materials-changed mark that makes
// the roll-up above recompose, and the list as the row, the archive, the clone, the identity
// reset and the registry walks reach it.
//
// Invariants:
// - `materialUsages` is absent while empty and ordered by subtype (own usages, then the
//   roll-ups of the drill-down), each kind in insertion order.
// - Every usage in the list has this object as owner.
// - A folder never holds the materials-changed mark.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "scheduling/materials/RollUpMarks.h"

namespace {

constexpr const char* kMaterialUsagesKey = "kivObject-materialUsages";
constexpr size_t kListRoom = 5;

}  // namespace

// ---- the list ----

const std::optional<kivObject::MaterialUsageList>& kivObject::materialUsagesMt() {
    if (haveDrillDown()) {
        auto d = drillDown();
        if (d && d->isMaterialsChanghed()) d->composeDiagramMaterialUsages();
    }
    return materialUsages_;
}

void kivObject::addMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage) {
    if (!usage) return;
    if (!materialUsages_) {
        materialUsages_.emplace();
        materialUsages_->reserve(kListRoom);
    }
    auto& list = *materialUsages_;
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& u) { return u->subtype() > usage->subtype(); });
    list.insert(at, usage);
    usage->setObject(shared_from_this());
    setIsMaterialsChanghed(true);
}

void kivObject::removeMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage) {
    if (!materialUsages_ || !usage) return;
    usage->deleteFromBase();
    std::erase(*materialUsages_, usage);
    setIsMaterialsChanghed(true);
    if (materialUsages_->empty()) materialUsages_.reset();
}

void kivObject::setIsMaterialsChanghedMt(bool v) {
    // Up level by level in a loop: a chain of drill-downs may be thousands of levels deep.
    std::shared_ptr<kivObject> held;  // keeps the level being marked alive
    for (kivObject* at = this; at;) {
        if (at->kivType_ == ObjectTypeFolder) return;
        at->isMaterialsChanghed_ = v;
        if (!v || at->kivType_ == ObjectTypeDiagram) return;
        // The diagram's mark makes its parent object roll the usages up again when next read.
        auto d = at->diagramm();
        if (!d) return;
        // Within a roll-up, a level its own marking already took to the top stays marked with
        // everything above it: climbing on would change nothing.
        if (rollup_marks::isMarkedToTop(*d)) return;
        d->markMaterialsChanghed(true);
        rollup_marks::climbedThrough(*d);
        held = d->parent();
        at = held.get();
    }
}

void kivObject::removeComposedMaterialUsages() {
    if (!materialUsages_) return;
    MaterialUsageList composed;
    for (const auto& u : *materialUsages_) {
        if (u->isComposed()) composed.push_back(u);
    }
    for (const auto& u : composed) removeMaterialUsage(u);
}

// ---- row and archive ----

void kivObject::saveMaterialUsages() {
    if (!materialUsages_) return;
    const MaterialUsageList list = *materialUsages_;
    for (const auto& u : list) u->save();
}

void kivObject::deleteMaterialUsagesFromBase() {
    if (!materialUsages_) return;
    for (const auto& u : *materialUsages_) u->deleteFromBase();
    // Roll-ups belong to the drill-down's contents; own usages stay, so the object can be
    // placed again.
    std::erase_if(*materialUsages_, [](const auto& u) { return u->subtype() != kivMaterialUsage::kOwn; });
    if (materialUsages_->empty()) materialUsages_.reset();
}

void kivObject::encodeMaterialUsagesWithCoder(platform::KeyedArchiver& coder) {
    if (!materialUsages_) return;
    MaterialUsageList own;
    for (const auto& u : *materialUsages_) {
        if (u->subtype() == kivMaterialUsage::kOwn) own.push_back(u);
    }
    if (!own.empty()) coder.encodeObjects(kMaterialUsagesKey, own);
}

void kivObject::decodeMaterialUsagesWithCoder(platform::KeyedUnarchiver& coder) {
    materialUsages_.reset();
    auto list = coder.decodeObjects<kivMaterialUsage>(kMaterialUsagesKey);
    if (!list) return;
    auto self = shared_from_this();
    for (const auto& u : *list) u->setObject(self);
    if (!list->empty()) materialUsages_ = std::move(*list);
}

bool kivObject::loadMaterialUsageLink(const std::shared_ptr<kivObjectLink>& link) {
    auto u = std::dynamic_pointer_cast<kivMaterialUsage>(link);
    if (!u) return false;
    u->setObject(shared_from_this());
    if (!materialUsages_) {
        materialUsages_.emplace();
        materialUsages_->reserve(kListRoom);
    }
    materialUsages_->push_back(u);
    return true;
}

// ---- clone, identity and walks ----

void kivObject::copyMaterialUsagesTo(const std::shared_ptr<kivObject>& clone) {
    if (!clone || !materialUsages_) return;
    MaterialUsageList copies;
    copies.reserve(materialUsages_->size());
    for (const auto& u : *materialUsages_) {
        if (u->subtype() == kivMaterialUsage::kOwn) copies.push_back(u->copy());
    }
    if (copies.empty()) return;
    for (const auto& c : copies) c->setObject(clone);
    clone->materialUsages_ = std::move(copies);
    clone->setIsMaterialsChanghed(true);
}

void kivObject::clearMaterialUsagesID() {
    if (!materialUsages_) return;
    for (const auto& u : *materialUsages_) u->setKivObjectID(0);
}

void kivObject::replaceMaterialResourceIDs(const RegistryIDMap& map) {
    if (!materialUsages_) return;
    for (const auto& u : *materialUsages_) u->setResourceID(map(u->resourceID()));
}

RecordSet<kivMaterialResource> kivObject::addOwnMaterialResources(RecordSet<kivMaterialResource> set) {
    const auto& list = materialUsagesMt();
    if (!list) return set;
    for (const auto& u : *list) {
        auto r = u->resource();
        if (!r) continue;
        if (!set) {
            set.emplace();
            set->reserve(10);
        }
        if (std::find(set->begin(), set->end(), r) == set->end()) set->push_back(r);
    }
    return set;
}
