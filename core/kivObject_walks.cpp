// Walks over the object and drill-down tree (the object's side: it forwards to its drill-down)
// and the identity reset that makes a tree store itself as new rows.
#include <algorithm>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
constexpr uint64_t kFlagCompleteBonusFixed = 0x1;
constexpr uint64_t kFlagSystemObject = 0x80;
}  // namespace

void kivObject::hierarchySave() {
    isTransientObject_ = false;
    save();
    if (auto d = drillDown()) d->hierarchySave();
}

void kivObject::hierarchySetFlag(uint64_t flags) {
    // Sets only; nothing is cleared, and a change is recorded whatever the bits.
    if (flags & kFlagCompleteBonusFixed) {
        isCompleteBonusFixed_ = true;
        completionInputChanged();
    }
    if (flags & kFlagSystemObject) isSystemObject_ = true;
    parmChanged();
    if (auto d = drillDown()) d->hierarchySetFlag(flags);
}

std::shared_ptr<kivObject> kivObject::hierarchyFindObject(uint64_t id) {
    if (id == 0) return nullptr;
    if (kivID_ == id) return shared_from_this();
    auto d = drillDown();
    return d ? d->hierarchyFindObject(id) : nullptr;
}

std::shared_ptr<kivObject> kivObject::hierarchyFindCopy(const std::shared_ptr<kivObject>& source) {
    if (!source) return nullptr;
    if (sourceObject() == source) return shared_from_this();
    auto d = drillDown();
    return d ? d->hierarchyFindCopy(source) : nullptr;
}

void kivObject::hierarchyLinkObject(const std::shared_ptr<kivObject>& root) {
    if (auto d = drillDown()) d->hierarchyLinkObject(root);
}

void kivObject::clearIDFull(bool full) {
    // The drill-down is loaded while the ids are still known, so it finds this object as its
    // parent; it is reset with the object.
    auto inner = haveDrillDown() ? drillDown() : nullptr;
    const uint64_t oldID = kivID_;
    sourceObjectID_ = static_cast<int64_t>(oldID);
    kivID_ = 0;
    // The stored GUID, not one made on demand: a record without one has nothing to keep.
    if (!kivRefGUID_) kivRefGUID_ = kivGUID_;
    if (full) kivGUID_.reset();
    identityChanged();
    timingID_ = 0;
    planTimingID_ = 0;
    clearTimingsID();
    if (assignments_) {
        for (const auto& a : *assignments_) a->setKivObjectID(0);
    }
    // The object's own allocations follow it to its new row (inherited ones keep their owner).
    for (const auto& a : {allocation_, destinationAllocation_}) {
        if (a && a->kivObjectID() == oldID) a->setKivObjectID(0);
    }
    clearMaterialUsagesID();
    diagrammID_ = 0;
    if (inner) inner->clearIDFull(full);
    drillDownID_ = 0;
    isTemporaryID_ = false;
    calendarEventID_.reset();
    isNeedSave_ = true;
}

namespace {

constexpr int32_t kReplaceCalendar = 3;
constexpr int32_t kReplaceWorkResource = 4;
constexpr int32_t kReplaceMaterialResource = 5;
constexpr int32_t kReplaceLocation = 6;

template <class T>
void addOnce(RecordSet<T>& set, const std::shared_ptr<T>& record) {
    if (!record) return;
    if (!set) {
        set.emplace();
        set->reserve(10);
    }
    if (std::find(set->begin(), set->end(), record) == set->end()) set->push_back(record);
}

}  // namespace

void kivObject::hierarchyReassign() {
    auto d = diagramm();
    reassignParent(d ? d->parent() : nullptr);
    if (auto dd = drillDown()) dd->hierarchyReassign();
}

void kivObject::hierarchyReplaceIDs(int32_t kind, const RegistryIDMap& map) {
    switch (kind) {
        case kReplaceCalendar:
            if (const uint64_t to = map(calendarID_); to != calendarID_) {
                if (calendar_) setCalendar(nullptr);
                calendarID_ = to;
            }
            break;
        case kReplaceWorkResource:
            if (assignments_) {
                for (const auto& a : *assignments_) a->setResourceID(map(a->resourceID()));
            }
            break;
        case kReplaceMaterialResource:
            replaceMaterialResourceIDs(map);
            break;
        case kReplaceLocation:
            for (const auto& a : {allocation_, destinationAllocation_}) {
                if (a) a->setLocationID(map(a->locationID()));
            }
            break;
        default:
            return;
    }
    if (auto d = drillDown()) d->hierarchyReplaceIDs(kind, map);
}

RecordSet<kivCalendar> kivObject::usedCalendars(RecordSet<kivCalendar> set) {
    addOnce(set, calendar());
    if (haveDrillDown()) {
        if (auto d = drillDown()) set = d->usedCalendars(std::move(set));
    }
    return set;
}

RecordSet<kivWorkResource> kivObject::usedWorkResources(RecordSet<kivWorkResource> set) {
    if (assignments_) {
        for (const auto& a : *assignments_) {
            // Inherited assignments belong to their parent or group, which is visited itself.
            if (a->subtype() == kivAssignment::kOwn) addOnce(set, a->resource());
        }
    }
    if (haveDrillDown()) {
        if (auto d = drillDown()) set = d->usedWorkResources(std::move(set));
    }
    return set;
}

RecordSet<kivMaterialResource> kivObject::usedMaterialResources(RecordSet<kivMaterialResource> set) {
    set = addOwnMaterialResources(std::move(set));
    if (haveDrillDown()) {
        if (auto d = drillDown()) set = d->usedMaterialResources(std::move(set));
    }
    return set;
}

RecordSet<kivLocation> kivObject::usedLocations(RecordSet<kivLocation> set) {
    if (allocation_) addOnce(set, allocation_->location());
    if (destinationAllocation_) addOnce(set, destinationAllocation_->location());
    if (haveDrillDown()) {
        if (auto d = drillDown()) set = d->usedLocations(std::move(set));
    }
    return set;
}
