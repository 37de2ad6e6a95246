/*
 * Keeps an assignment's values in the generic slots of the object link, with the resource and the
 * group also held as in-memory references beside their stored identifiers. The resource is looked
 * up by its identifier on first use; the group is not looked up here, and prepareToSave brings its
 * stored identifier up to date.
 */
#include "core/kivAssignment.h"

#include "core/WorkCalendars.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"

namespace {
}  // namespace

std::shared_ptr<kivAssignment> kivAssignment::create() { return makeObjectLink<kivAssignment>(); }

void kivAssignment::init() {
    kivObjectLink::init();
    linkType_ = ObjectLinkTypeAssignment;
    floatParm_[0] = kFullTime;
    resource_.reset();
    group_.reset();
    isNeedSave_ = true;
}

void kivAssignment::initWithAssignment(const kivAssignment& other) {
    init();
    initWithLink(other);
    group_ = other.group_;
}

std::shared_ptr<kivAssignment> kivAssignment::copy() const {
    auto a = std::make_shared<kivAssignment>();
    a->initWithAssignment(*this);
    return a;
}

std::shared_ptr<kivWorkResource> kivAssignment::resource() {
    // An identifier of 0 asks for no look-up; one that finds nothing is not remembered, so the
    // next call tries again.
    if (!resource_ && linkID_ != 0) resource_ = kivWorkResource::workResourceByID(linkID_);
    return resource_;
}

void kivAssignment::setResource(const std::shared_ptr<kivWorkResource>& resource) {
    if (resource == resource_) return;
    // In place before setResourceID compares identifiers, so the reference survives there and
    // needs no look-up.
    resource_ = resource;
    setResourceID(resource ? resource->kivID() : 0);
}

void kivAssignment::setResourceID(uint64_t id) {
    if (id == linkID_) return;
    linkID_ = id;
    // The next `resource` looks the new identifier up; a resource set with it is kept.
    if (resource_ && resource_->kivID() != id) resource_.reset();
    setIsNeedSave(true);
}

void kivAssignment::setUnits(double units) {
    if (units == floatParm_[0]) return;
    floatParm_[0] = units;
    setIsNeedSave(true);
}

void kivAssignment::setAddMode(int32_t mode) {
    if (mode == addMode()) return;
    intParm_[0] = mode;
    setIsNeedSave(true);
}

std::string kivAssignment::addModeString() const { return workCalendars().calendarAddModeString(addMode()); }

void kivAssignment::setGroupId(uint64_t id) {
    if (id == groupId()) return;
    intParm_[1] = static_cast<int64_t>(id);
    if (id != 0) subtype_ = kFromGroup;
    // The owner's list of assignments is the same: only this row changes.
    kivObjectLink::setIsNeedSave(true);
}

void kivAssignment::setGroup(const std::shared_ptr<kivObject>& group) {
    group_ = group;
    if (group) subtype_ = kFromGroup;
    intParm_[1] = group ? static_cast<int64_t>(group->kivID()) : 0;
    kivObjectLink::setIsNeedSave(true);
}

bool kivAssignment::isFromGroup(const std::shared_ptr<kivObject>& object) const {
    if (subtype_ != kFromGroup || !object) return false;
    // Identity comes first because a group without a row yet may still have identifier 0.
    if (group_.lock() == object) return true;
    // Covers an assignment that has only the stored identifier; 0 is ruled out, or two groups
    // without identifiers would match.
    return groupId() != 0 && groupId() == object->kivID();
}

void kivAssignment::setIsNeedSave(bool v) {
    isNeedSave_ = v;
    // Clearing the mark leaves the owner's changed flag alone.
    if (!v) return;
    noteOwner();
    if (auto owner = object()) owner->setIsAssignmentsChanghed(true);
}

void kivAssignment::prepareToSave() {
    // A group that got its row after the assignment was made is recorded now.
    auto g = group_.lock();
    if (g && g->kivID() != groupId()) {
        // Written directly, not through setGroupId, so saving does not notify the owner.
        intParm_[1] = static_cast<int64_t>(g->kivID());
        isNeedSave_ = true;
    }
}
