/*
 * Holds the location as an ID and a cached object, which location() looks up on first use.
 */
#include "core/kivAllocation.h"

#include "core/kivLocation.h"

std::shared_ptr<kivAllocation> kivAllocation::create() { return makeObjectLink<kivAllocation>(); }

void kivAllocation::init() {
    kivObjectLink::init();
    linkType_ = ObjectLinkTypeAllocation;
    location_.reset();
    isNeedSave_ = true;
}

void kivAllocation::initWithAllocation(const kivAllocation& other) {
    init();
    initWithLink(other);
}

std::shared_ptr<kivLocation> kivAllocation::location() {
    // A failed lookup is not remembered, so the next call tries again.
    if (!location_ && linkID_ != 0) {
        if (auto found = kivLocation::locationByID(linkID_)) setLocation(found);
    }
    return location_;
}

void kivAllocation::setLocation(const std::shared_ptr<kivLocation>& location) {
    if (location == location_) return;
    location_ = location;
    setLocationID(location ? location->kivID() : 0);
}

void kivAllocation::setLocationID(uint64_t id) {
    // Caching an object that already has this ID stops here and does not mark the record for
    // saving.
    if (id == linkID_) return;
    linkID_ = id;
    // Going from ID 5 to 7 drops cached object 5; setLocation has already stored object 7, so that
    // stays.
    if (location_ && location_->kivID() != id) location_.reset();
    setIsNeedSave(true);
}

void kivAllocation::setLocationRoles(uint64_t mask) {
    intParm_[0] = static_cast<int64_t>(mask);
    setIsNeedSave(true);
}
