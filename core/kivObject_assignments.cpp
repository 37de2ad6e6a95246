// Groups, assignments and allocations of an object: the ordered assignment list, what an
// object inherits from its parent object and its groups, its effective allocation, and the
// validation that follows assignment changes.
//
// Invariants:
// - `assignments` is absent while empty and ordered by subtype (own, parent copies, group
//   copies), each kind in insertion order.
// - At most one validation timer is pending; a burst of changes moves its fire date, so one
//   validation runs 0.7 s after the last change.
// - Only an allocation owned by this object is deleted from storage or archived with it.
#include <algorithm>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/runtime/Timer.h"

namespace {

constexpr double kValidationDelay = 0.7;

namespace assignkey {
constexpr const char* assignments = "kivObject-assignments";
constexpr const char* allocation = "kivObject-allocation";
constexpr const char* destinationAllocation = "kivObject-destinationAllocation";
}  // namespace assignkey

// Ownership is the allocation's own back reference, compared by identity. An allocation shared
// from a group or a parent object names that other object and gives false, as do a null allocation
// and one without an owner.
bool isOwnedBy(const std::shared_ptr<kivAllocation>& a, const kivObject* owner) {
    if (!a) return false;
    auto o = a->object();
    return o && o.get() == owner;
}

// Closed rectangles: touching edges count.
bool intersectsOrTouches(const platform::Rect& a, const platform::Rect& b) {
    // With a at x 0, width 10 and b at x 10, the test 10 <= 0 + 10 holds, so rectangles that share
    // only an edge match; with b at x 11 it fails. The y axis works the same way, and both axes
    // must overlap.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// A copy: inheritance may change the list while it is walked.
std::vector<std::shared_ptr<kivObject>> objectsOf(const std::shared_ptr<kivDiagramm>& d) { return d->kivObjects().toVector(); }

}  // namespace

// ---- the assignment list ----

void kivObject::addAssignment(const std::shared_ptr<kivAssignment>& assignment) {
    if (!assignment) return;
    if (!assignments_) {
        assignments_.emplace();
        assignments_->reserve(5);
    }
    auto& list = *assignments_;
    // The strict comparison finds the first entry of a higher subtype, so a new entry lands behind
    // those of its own kind. With an own entry, a parent copy and a group copy in the list,
    // another parent copy goes just before the group copy.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const auto& a) { return a->subtype() > assignment->subtype(); });
    assignment->setObject(shared_from_this());
    list.insert(at, assignment);
    setIsAssignmentsChanghed(true);
}

void kivObject::removeAssignment(const std::shared_ptr<kivAssignment>& assignment) {
    if (!assignments_ || !assignment) return;
    assignment->deleteFromBase();
    std::erase(*assignments_, assignment);
    if (assignments_->empty()) assignments_.reset();
    setIsAssignmentsChanghed(true);
}

// While the object is loading, a change is validated on the spot, without timer or notification.
// Passing false only clears the flag and leaves a pending timer alone.
void kivObject::setIsAssignmentsChanghed(bool v) {
    isAssignmentsChanghed_ = v;
    if (!v) return;
    if (isLoadingInProcess_) {
        validateObject();
        return;
    }
    // Changes at 10.0 s and 10.5 s first set the fire date to 10.7 and then move it to 11.2, so
    // the calendar and the children are worked through once.
    double fireDate = platform::Clock::now() + kValidationDelay;
    if (objectValidatorTimer_ && objectValidatorTimer_->isValid()) {
        objectValidatorTimer_->setFireDate(fireDate);
        return;
    }
    // The timer holds the object weakly, so a pending validation does not keep it alive, and a
    // timer that outlives it does nothing.
    std::weak_ptr<kivObject> weakSelf = weak_from_this();
    objectValidatorTimer_ = platform::Timer::scheduledAt(fireDate, 0, false, [weakSelf](platform::Timer& timer) {
        if (auto self = weakSelf.lock()) self->objectValidatorTimerFire(timer);
    });
    objectValidatorTimer_->setUsesModel(true);
}

// Can be called directly to validate at once. It cancels the pending timer first, so the same
// changes are not validated a second time when the delay ends.
void kivObject::validateObject() {
    if (objectValidatorTimer_) {
        objectValidatorTimer_->invalidate();
        objectValidatorTimer_.reset();
    }
    if (isAssignmentsChanghed_) {
        // Cleared before the work starts: a nested call, such as the one actualCalendar() makes
        // while there is no effective calendar, then skips this block instead of entering it
        // again.
        isAssignmentsChanghed_ = false;
        resetActualCalendar();
        // Changes travel down one level at a time. Each child whose copies are replaced sets its
        // own changed flag, and its own validation later passes the new list to its drill-down.
        if (drillDown_) reassignChilds();
    }
    isAllocationsChanghed_ = false;
}

// Only this delayed path notifies; a direct call of validateObject does not.
void kivObject::objectValidatorTimerFire(platform::Timer&) {
    validateObject();
    makeChangedNotification();
}

// ---- inheritance ----

void kivObject::reassignChilds() {
    if (!drillDown_) return;
    auto self = shared_from_this();
    for (const auto& child : objectsOf(drillDown_)) {
        if (!child->isSkipClass()) child->reassignParent(self);
    }
}

// Rebuilds the parent copies from scratch instead of comparing lists, so a repeated call leaves no
// duplicates. A null parent just removes them. Own entries and group copies stay untouched.
void kivObject::reassignParent(const std::shared_ptr<kivObject>& parent) {
    if (assignments_) {
        // Collected first because removeAssignment erases from the list, and drops it altogether
        // when it becomes empty, which would break the loop over it.
        AssignmentList copies;
        for (const auto& a : *assignments_) {
            if (a->subtype() == kivAssignment::kFromParent) copies.push_back(a);
        }
        for (const auto& a : copies) removeAssignment(a);
    }
    if (parent && parent->assignments()) {
        auto self = shared_from_this();
        AssignmentList inherited = *parent->assignments();
        for (const auto& a : inherited) {
            auto c = a->copy();
            c->setObject(self);
            // Set before addAssignment, which picks the position by subtype. Everything the parent
            // holds, its own inherited entries included, becomes a parent copy here, so
            // assignments reach deeper levels.
            c->setSubtype(kivAssignment::kFromParent);
            addAssignment(c);
        }
    }
    // An allocation that came from a former parent is dropped, as is one whose owner is gone; the
    // next allocation() call looks for a new one. The object's own allocation and one owned by a
    // group are kept.
    if (allocation_) {
        auto owner = allocation_->object();
        if (owner.get() != this && (!owner || owner->kivType() != ObjectTypeGroup)) allocation_.reset();
    }
}

void kivObject::addedToGroup(const std::shared_ptr<kivObject>& group) {
    if (!group) return;
    auto self = shared_from_this();
    if (group->assignments()) {
        AssignmentList fromGroup = *group->assignments();
        for (const auto& a : fromGroup) {
            // Parent copies of the group are left out: a member in the same drill-down receives
            // them through reassignParent and would otherwise hold them twice.
            if (a->subtype() == kivAssignment::kFromParent) continue;
            auto c = a->copy();
            c->setObject(self);
            // The tie to the group lets removedFromGroup pick out exactly these copies again,
            // leaving those of other groups in place.
            c->setGroup(group);
            addAssignment(c);
        }
    }
    auto groupAllocation = group->allocation();
    // The object's own allocation outranks the group's. An inherited one is replaced, and the
    // member then shares the group's allocation rather than getting a copy.
    if (!groupAllocation || isOwnedBy(allocation_, this)) return;
    if (kivType_ != ObjectTypeGroup && kivType_ != ObjectTypeFolder && isCanHaveAllocation()) setAllocation(groupAllocation);
}

void kivObject::removedFromGroup(const std::shared_ptr<kivObject>& group) {
    if (!group) return;
    if (assignments_) {
        AssignmentList copies;
        for (const auto& a : *assignments_) {
            if (a->isFromGroup(group)) copies.push_back(a);
        }
        for (const auto& a : copies) removeAssignment(a);
    }
    // Only an allocation owned by this group is given up. Since the group is its owner,
    // setAllocation does not delete it from storage.
    if (allocation_ && allocation_->object() == group) setAllocation(nullptr);
}

// Refreshes the copies after the group has changed. Removal has to come first, or it would also
// take the copies just added.
void kivObject::reassignGroup(const std::shared_ptr<kivObject>& group) {
    removedFromGroup(group);
    addedToGroup(group);
}

// ---- allocations ----

bool kivObject::isCanHaveAllocation() const { return kivType_ != ObjectTypeTimeBuffer && kivType_ != ObjectTypeProxy && kivType_ != ObjectTypeComment; }

// Resolves an inherited allocation on demand and keeps the result in allocation_, where later
// calls find it. The parent object is asked first and a touching group on a common layer overrides
// it; with several such groups the last in order wins. Nothing is stored for a failed search, so
// the next call searches again. Groups and folders report only what was set on them.
std::shared_ptr<kivAllocation> kivObject::allocation() {
    if (allocation_) return allocation_;
    if (kivType_ == ObjectTypeGroup || kivType_ == ObjectTypeFolder || !isCanHaveAllocation()) return allocation_;
    auto d = diagramm_.lock();
    if (!d) return nullptr;
    if (auto p = d->parent()) {
        if (auto inherited = p->allocation()) allocation_ = inherited;
    }
    // The groups in the order of the objects: no walk over every member.
    for (const auto& other : d->groups()) {
        if (other.get() == this || other->kivType() != ObjectTypeGroup) continue;
        // This cannot loop between groups, because a group's allocation() returns its own field
        // without searching.
        auto groupAllocation = other->allocation();
        if (groupAllocation && other->isCommonLayers(*this) && intersectsOrTouches(other->rect(), rect_)) {
            allocation_ = groupAllocation;
        }
    }
    return allocation_;
}

void kivObject::setAllocation(const std::shared_ptr<kivAllocation>& allocation) {
    // The replaced allocation leaves storage only if this object owns it; a shared one still
    // belongs to its group or parent. Setting the same pointer again deletes nothing.
    if (allocation_ != allocation && isOwnedBy(allocation_, this)) allocation_->deleteFromBase();
    allocation_ = allocation;
    // The owner must be set on the allocation before this call, as copyAssignmentsTo does;
    // otherwise it counts as shared and no change is recorded.
    if (isOwnedBy(allocation, this)) parmChanged();
    if (kivType_ == ObjectTypeGroup) {
        isAllocationsChanghed_ = true;
        validateObject();
    }
}

void kivObject::setDestinationAllocation(const std::shared_ptr<kivAllocation>& destination) {
    if (destinationAllocation_ && destinationAllocation_ != destination) destinationAllocation_->deleteFromBase();
    // Only a logistics process keeps a destination allocation. For other types the argument is
    // discarded and the field ends up empty.
    if (kivType_ != ObjectTypeLogisticsProcess) {
        destinationAllocation_.reset();
        return;
    }
    destinationAllocation_ = destination;
    if (destination) destination->setSubtype(kivAllocation::kDestination);
    parmChanged();
}

// ---- row and archive ----

void kivObject::saveAssignments() {
    if (isOwnedBy(allocation_, this)) allocation_->save();
    if (destinationAllocation_) destinationAllocation_->save();
    if (assignments_) {
        AssignmentList list = *assignments_;
        for (const auto& a : list) a->save();
    }
}

void kivObject::deleteAssignmentsFromBase() {
    if (assignments_) {
        AssignmentList list = *assignments_;
        for (const auto& a : list) a->deleteFromBase();
        // Inherited entries go; direct ones stay, so the object can be placed again.
        std::erase_if(*assignments_, [](const auto& a) { return a->subtype() != kivAssignment::kOwn; });
        if (assignments_->empty()) assignments_.reset();
    }
    // Cancelled outright instead of through validateObject, so the removal neither rebuilds the
    // calendar nor reaches into the drill-down.
    if (objectValidatorTimer_) {
        objectValidatorTimer_->invalidate();
        objectValidatorTimer_.reset();
    }
}

// Copies from the parent and the groups are not archived, since reassignParent and addedToGroup
// make them anew. An empty list writes no key, which decoding reads as no assignments.
void kivObject::encodeAssignmentsWithCoder(platform::KeyedArchiver& coder) {
    if (assignments_) {
        AssignmentList own;
        for (const auto& a : *assignments_) {
            if (a->subtype() == kivAssignment::kOwn) own.push_back(a);
        }
        if (!own.empty()) coder.encodeObjects(assignkey::assignments, own);
    }
    if (isOwnedBy(allocation_, this)) coder.encodeObject(assignkey::allocation, allocation_);
    if (destinationAllocation_) coder.encodeObject(assignkey::destinationAllocation, destinationAllocation_);
}

// Fills the fields directly instead of using addAssignment and setAllocation, so reading an
// archive starts no validation and deletes nothing from storage. Setting the owner on the
// allocation makes it count as the object's own when it is next saved or archived.
void kivObject::decodeAssignmentsWithCoder(platform::KeyedUnarchiver& coder) {
    auto self = shared_from_this();
    assignments_.reset();
    if (auto list = coder.decodeObjects<kivAssignment>(assignkey::assignments)) {
        for (const auto& a : *list) a->setObject(self);
        if (!list->empty()) assignments_ = std::move(*list);
    }
    allocation_ = coder.decodeObjectOf<kivAllocation>(assignkey::allocation);
    if (allocation_) allocation_->setObject(self);
    destinationAllocation_ = coder.decodeObjectOf<kivAllocation>(assignkey::destinationAllocation);
    if (destinationAllocation_) {
        destinationAllocation_->setObject(self);
        destinationAllocation_->setSubtype(kivAllocation::kDestination);
    }
    isAssignmentsChanghed_ = false;
}

// Returns true when the link was taken as an assignment or allocation of this object, false when
// it is neither or does not fit, such as a destination allocation on anything but a logistics
// process.
bool kivObject::loadAssignmentLink(const std::shared_ptr<kivObjectLink>& link) {
    if (auto a = std::dynamic_pointer_cast<kivAssignment>(link)) {
        a->setObject(shared_from_this());
        if (!assignments_) {
            assignments_.emplace();
            assignments_->reserve(5);
        }
        assignments_->push_back(a);
        return true;
    }
    if (auto al = std::dynamic_pointer_cast<kivAllocation>(link)) {
        if (al->subtype() == kivAllocation::kAllocation) {
            al->setObject(shared_from_this());
            allocation_ = al;
            return true;
        }
        if (al->subtype() == kivAllocation::kDestination && kivType_ == ObjectTypeLogisticsProcess) {
            al->setObject(shared_from_this());
            destinationAllocation_ = al;
            return true;
        }
    }
    return false;
}

// Own assignments are copied straight into the clone's list, without starting a validation.
// Inherited ones are left behind.
void kivObject::copyAssignmentsTo(const std::shared_ptr<kivObject>& clone) {
    if (!clone) return;
    if (assignments_) {
        AssignmentList copies;
        copies.reserve(assignments_->size());
        for (const auto& a : *assignments_) {
            if (a->subtype() == kivAssignment::kOwn) copies.push_back(a->copy());
        }
        if (!copies.empty()) {
            for (const auto& c : copies) c->setObject(clone);
            clone->assignments_ = std::move(copies);
        }
    }
    // Even an allocation shared from a group or parent becomes a separate record owned by the
    // clone. The field is read as it stands, so one not yet resolved is not searched for.
    if (allocation_) {
        auto copy = kivAllocation::create();
        copy->initWithAllocation(*allocation_);
        copy->setObject(clone);
        clone->setAllocation(copy);
    }
    if (destinationAllocation_) {
        auto copy = kivAllocation::create();
        copy->initWithAllocation(*destinationAllocation_);
        copy->setObject(clone);
        // A clone of a type other than logistics process drops this copy in the setter.
        clone->setDestinationAllocation(copy);
    }
}
