// Walks over the object and drill-down tree (the object's side: it forwards to its drill-down)
// and the identity reset that makes a tree store itself as new rows. The walks run on a
// TreeWalk: what the recursive form called is scheduled, in the same order.
#include <algorithm>

#include "core/TreeWalk.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"

namespace {
// The bits that hierarchySetFlagStep acts on: 0x81 sets both fields, while 0x2 sets neither but
// still goes down the tree.
constexpr uint64_t kFlagCompleteBonusFixed = 0x1;
constexpr uint64_t kFlagSystemObject = 0x80;
}  // namespace

// ---- the walks: each runs its steps on a TreeWalk ----

void kivObject::hierarchySave() {
    // The step holds a shared pointer to its object, so the object outlives the walk. This needs
    // the object to be owned by a shared_ptr already, as do the other walks here.
    TreeWalk::run([self = shared_from_this()](TreeWalk& w) { self->hierarchySaveStep(w); });
}

void kivObject::hierarchySetFlag(uint64_t flags) {
    TreeWalk::run([self = shared_from_this(), flags](TreeWalk& w) { self->hierarchySetFlagStep(flags, w); });
}

std::shared_ptr<kivObject> kivObject::hierarchyFindObject(uint64_t id) {
    // Zero is the id of an object that has been reset by clearIDFullStep, so searching for it
    // could match unrelated objects.
    if (id == 0) return nullptr;
    std::shared_ptr<kivObject> found;
    // found is a local captured by reference and passed on to later steps; it is read as soon as
    // run() returns, so no step may be kept beyond the run.
    TreeWalk::run([self = shared_from_this(), id, &found](TreeWalk& w) { self->hierarchyFindObjectStep(id, found, w); });
    return found;
}

std::shared_ptr<kivObject> kivObject::hierarchyFindCopy(const std::shared_ptr<kivObject>& source) {
    if (!source) return nullptr;
    std::shared_ptr<kivObject> found;
    TreeWalk::run([self = shared_from_this(), &source, &found](TreeWalk& w) {
        self->hierarchyFindCopyStep(source, found, w);
    });
    return found;
}

void kivObject::hierarchyLinkObject(const std::shared_ptr<kivObject>& root) {
    TreeWalk::run([self = shared_from_this(), &root](TreeWalk& w) { self->hierarchyLinkObjectStep(root, w); });
}

void kivObject::hierarchyReassign() {
    TreeWalk::run([self = shared_from_this()](TreeWalk& w) { self->hierarchyReassignStep(w); });
}

void kivObject::hierarchyReplaceIDs(int32_t kind, const RegistryIDMap& map) {
    TreeWalk::run([self = shared_from_this(), kind, &map](TreeWalk& w) { self->hierarchyReplaceIDsStep(kind, map, w); });
}

// The set comes in by value and is returned, so a caller can pass the result of one walk into the
// next and collect over several trees. The steps share it by reference.
RecordSet<kivCalendar> kivObject::usedCalendars(RecordSet<kivCalendar> set) {
    TreeWalk::run([self = shared_from_this(), &set](TreeWalk& w) { self->usedCalendarsStep(set, w); });
    return set;
}

RecordSet<kivWorkResource> kivObject::usedWorkResources(RecordSet<kivWorkResource> set) {
    TreeWalk::run([self = shared_from_this(), &set](TreeWalk& w) { self->usedWorkResourcesStep(set, w); });
    return set;
}

RecordSet<kivMaterialResource> kivObject::usedMaterialResources(RecordSet<kivMaterialResource> set) {
    TreeWalk::run([self = shared_from_this(), &set](TreeWalk& w) { self->usedMaterialResourcesStep(set, w); });
    return set;
}

RecordSet<kivLocation> kivObject::usedLocations(RecordSet<kivLocation> set) {
    TreeWalk::run([self = shared_from_this(), &set](TreeWalk& w) { self->usedLocationsStep(set, w); });
    return set;
}

void kivObject::clearIDFull(bool full) {
    TreeWalk::run([self = shared_from_this(), full](TreeWalk& w) { self->clearIDFullStep(full, w); });
}

// ---- the object's steps: its own part, then its drill-down ----

void kivObject::hierarchySaveStep(TreeWalk& walk) {
    // Cleared before save(), so the save already sees an object that is no longer transient. The
    // object is saved before its drill-down is scheduled.
    isTransientObject_ = false;
    save();
    if (auto d = drillDown()) walk.then([d](TreeWalk& w) { d->hierarchySaveStep(w); });
}

void kivObject::hierarchySetFlagStep(uint64_t flags, TreeWalk& walk) {
    // Sets only; nothing is cleared, and a change is recorded whatever the bits.
    if (flags & kFlagCompleteBonusFixed) {
        // completionInputChanged() follows the assignment so that whatever it triggers sees the
        // new value.
        isCompleteBonusFixed_ = true;
        completionInputChanged();
    }
    if (flags & kFlagSystemObject) isSystemObject_ = true;
    parmChanged();
    if (auto d = drillDown()) walk.then([d, flags](TreeWalk& w) { d->hierarchySetFlagStep(flags, w); });
}

void kivObject::hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk) {
    if (id == 0) return;
    if (kivID_ == id) {
        found = shared_from_this();
        // Ends the walk at the first match in walk order; the drill-down of the matching object
        // isn't searched.
        walk.stop();
        return;
    }
    if (auto d = drillDown()) walk.then([d, id, &found](TreeWalk& w) { d->hierarchyFindObjectStep(id, found, w); });
}

void kivObject::hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                                      TreeWalk& walk) {
    if (!source) return;
    // Compares the source by pointer, not by id, so the copy has to resolve to the very same
    // instance as the one searched for.
    if (sourceObject() == source) {
        found = shared_from_this();
        walk.stop();
        return;
    }
    if (auto d = drillDown()) {
        walk.then([d, &source, &found](TreeWalk& w) { d->hierarchyFindCopyStep(source, found, w); });
    }
}

// An object does nothing for itself here; it only hands root on to its drill-down.
void kivObject::hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk) {
    if (auto d = drillDown()) walk.then([d, &root](TreeWalk& w) { d->hierarchyLinkObjectStep(root, w); });
}

void kivObject::clearIDFullStep(bool full, TreeWalk& walk) {
    // The drill-down is loaded while the ids are still known, so it finds this object as its
    // parent; it is reset with the object.
    auto inner = haveDrillDown() ? drillDown() : nullptr;
    // Remembered because kivID_ is zeroed next, while the allocations further down are still
    // matched by the old id. An object with id 42 ends with kivID_ 0 and sourceObjectID_ 42.
    const uint64_t oldID = kivID_;
    sourceObjectID_ = static_cast<int64_t>(oldID);
    kivID_ = 0;
    // The stored GUID, not one made on demand: a record without one has nothing to keep.
    if (!storedRefGUID()) setKivRefGUID(kivGUID_);
    // Must come after the reference GUID was taken from kivGUID_; the other way round there would
    // be nothing left to copy. Without full the object keeps its GUID and loses only its ids.
    if (full) kivGUID_.reset();
    // Called once the id and GUID both have their new values, so what it triggers doesn't see a
    // half-changed identity.
    identityChanged();
    timingID_ = 0;
    planTimingID_ = 0;
    clearTimingsID();
    if (assignments_) {
        for (const auto& a : *assignments_) a->setKivObjectID(0);
    }
    // The object's own allocations follow it to its new row (inherited ones keep their owner).
    for (const auto& a : {allocation_, destinationAllocation_}) {
        // For an object that had id 42, an allocation owned by 42 goes to 0 and one owned by 7
        // stays.
        if (a && a->kivObjectID() == oldID) a->setKivObjectID(0);
    }
    clearMaterialUsagesID();
    diagrammID_ = 0;
    // Scheduled ahead of the closing step below, so the drill-down and all under it are reset
    // while this object still holds its drillDownID_.
    if (inner) walk.then([inner, full](TreeWalk& w) { inner->clearIDFullStep(full, w); });
    // The closing step, run after the drill-down's part. It captures a shared pointer because this
    // function has returned by then, and marks the object unsaved only when its ids are all
    // cleared.
    walk.then([self = shared_from_this()](TreeWalk&) {
        self->drillDownID_ = 0;
        self->isTemporaryID_ = false;
        self->setCalendarEventID(std::nullopt);
        self->markUnsaved();
    });
}

namespace {

// The kind values accepted by hierarchyReplaceIDsStep; callers pass them as plain numbers, so they
// must stay in step with those callers.
constexpr int32_t kReplaceCalendar = 3;
constexpr int32_t kReplaceWorkResource = 4;
constexpr int32_t kReplaceMaterialResource = 5;
constexpr int32_t kReplaceLocation = 6;

// Appends a record unless it is null or the same pointer is already there, keeping first-seen
// order: A, B, A gives A, B. The set stays unset until the first real record, so an unset result
// means that nothing was found. The search is linear.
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

void kivObject::hierarchyReassignStep(TreeWalk& walk) {
    auto d = diagramm();
    // An object without a diagram gets a null parent. The object is handled before its drill-down.
    reassignParent(d ? d->parent() : nullptr);
    if (auto dd = drillDown()) walk.then([dd](TreeWalk& w) { dd->hierarchyReassignStep(w); });
}

void kivObject::hierarchyReplaceIDsStep(int32_t kind, const RegistryIDMap& map, TreeWalk& walk) {
    switch (kind) {
        case kReplaceCalendar:
            // The map is asked about each id, replaced or not, so it must return an id unchanged
            // when it has no replacement.
            if (const uint64_t to = map(calendarID_); to != calendarID_) {
                // The loaded calendar belongs to the old id and is dropped first; writing the id
                // last makes it stand whatever setCalendar() does to it.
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
            // An unknown kind ends here without going into the drill-down, where it would change
            // nothing either.
            return;
    }
    if (auto d = drillDown()) walk.then([d, kind, &map](TreeWalk& w) { d->hierarchyReplaceIDsStep(kind, map, w); });
}

void kivObject::usedCalendarsStep(RecordSet<kivCalendar>& set, TreeWalk& walk) {
    addOnce(set, calendar());
    // Asks whether there is a drill-down before fetching it, as the other collecting steps do.
    if (haveDrillDown()) {
        if (auto d = drillDown()) walk.then([d, &set](TreeWalk& w) { d->usedCalendarsStep(set, w); });
    }
}

void kivObject::usedWorkResourcesStep(RecordSet<kivWorkResource>& set, TreeWalk& walk) {
    if (assignments_) {
        for (const auto& a : *assignments_) {
            // Inherited assignments belong to their parent or group, which is visited itself.
            if (a->subtype() == kivAssignment::kOwn) addOnce(set, a->resource());
        }
    }
    if (haveDrillDown()) {
        if (auto d = drillDown()) walk.then([d, &set](TreeWalk& w) { d->usedWorkResourcesStep(set, w); });
    }
}

void kivObject::usedMaterialResourcesStep(RecordSet<kivMaterialResource>& set, TreeWalk& walk) {
    // The set is moved out and replaced by the returned one, so the reference shared with later
    // steps holds the full collection again before the next step runs.
    set = addOwnMaterialResources(std::move(set));
    if (haveDrillDown()) {
        if (auto d = drillDown()) walk.then([d, &set](TreeWalk& w) { d->usedMaterialResourcesStep(set, w); });
    }
}

void kivObject::usedLocationsStep(RecordSet<kivLocation>& set, TreeWalk& walk) {
    // Source and destination may share a location; addOnce then keeps one entry, and an allocation
    // without a location adds none.
    if (allocation_) addOnce(set, allocation_->location());
    if (destinationAllocation_) addOnce(set, destinationAllocation_->location());
    if (haveDrillDown()) {
        if (auto d = drillDown()) walk.then([d, &set](TreeWalk& w) { d->usedLocationsStep(set, w); });
    }
}
