#pragma once
// An allocation of an object to a location (object link of type 4): the location and the
// roles it plays for the object. Subtype 0 the allocation, 1 the destination allocation of
// a logistics process. Slots: linkID the location, intParm the role mask.
#include "core/kivObjectLink.h"

class kivLocation;

class kivAllocation : public kivObjectLink {
public:
    static constexpr uint64_t kAllocation = 0;
    static constexpr uint64_t kDestination = 1;

    static std::shared_ptr<kivAllocation> create();
    void init() override;
    // A copy of the other's slots: no row, no owner, dirty.
    void initWithAllocation(const kivAllocation& other);

    std::string codingClassName() const override { return "kivAllocation"; }

    std::shared_ptr<kivLocation> location();
    void setLocation(const std::shared_ptr<kivLocation>& location);
    uint64_t locationID() const { return linkID(); }
    void setLocationID(uint64_t id);
    uint64_t locationRoles() const { return static_cast<uint64_t>(intParm()); }
    // Marks the record dirty every time, also for the same mask.
    void setLocationRoles(uint64_t mask);

private:
    std::shared_ptr<kivLocation> location_;
};
