#pragma once
// An assignment of a work resource to an object (object link of type 1): the resource, its
// share in percent and how its calendar joins the object's calendar.
//
// Slots: linkID the resource, floatParm the units, intParm the add mode, intParm1 the group
// identifier; subtype 0 own, 1 copied from the parent object, 2 copied from a group.
// The group reference is weak; the setters that go through setIsNeedSave flag the owner's
// assignments as changed, the group setters and prepareToSave mark only the record.
#include "core/kivObjectLink.h"

class kivWorkResource;

class kivAssignment : public kivObjectLink {
public:
    static constexpr uint64_t kOwn = 0;
    static constexpr uint64_t kFromParent = 1;
    static constexpr uint64_t kFromGroup = 2;
    // The units of a whole resource (100 %), which the screens leave unwritten.
    static constexpr double kFullTime = 100.0;

    static std::shared_ptr<kivAssignment> create();
    void init() override;
    // A copy of the other's slots and group reference: no row, no owner, dirty.
    void initWithAssignment(const kivAssignment& other);
    std::shared_ptr<kivAssignment> copy() const;

    std::string codingClassName() const override { return "kivAssignment"; }

    std::shared_ptr<kivWorkResource> resource();
    void setResource(const std::shared_ptr<kivWorkResource>& resource);
    uint64_t resourceID() const { return linkID(); }
    void setResourceID(uint64_t id);
    double units() const { return floatParm(); }
    void setUnits(double units);
    int32_t addMode() const { return static_cast<int32_t>(intParm()); }
    void setAddMode(int32_t mode);
    std::string addModeString() const;
    uint64_t groupId() const { return static_cast<uint64_t>(intParm1()); }
    void setGroupId(uint64_t id);
    std::shared_ptr<kivObject> group() const { return group_.lock(); }
    void setGroup(const std::shared_ptr<kivObject>& group);
    bool isFromGroup(const std::shared_ptr<kivObject>& object) const;

    void setIsNeedSave(bool v) override;
    void prepareToSave() override;

private:
    std::shared_ptr<kivWorkResource> resource_;
    std::weak_ptr<kivObject> group_;
};
