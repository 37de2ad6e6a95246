#pragma once
// The row of an object's allocation to a location: the location's icon, name and roles.
// Modes: 0 own, 1 inherited from the enclosing diagram's object, 2 inherited from a group,
// 3 destination.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewCell.h"

class kivLocation;

// Told when the roles icon of an own or destination row is tapped while editing.
class kivLocationCellDelegate {
public:
    virtual ~kivLocationCellDelegate() = default;
    virtual void selectLocationRolesDestination(bool destination) = 0;
};

class kivLocationCell : public platform::ui::TableViewCell {
public:
    static constexpr int32_t kModeOwn = 0;
    static constexpr int32_t kModeFromParent = 1;
    static constexpr int32_t kModeFromGroup = 2;
    static constexpr int32_t kModeDestination = 3;

    // initWithStyle:reuseIdentifier:
    kivLocationCell(platform::ui::CellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<kivLocation>& location() const { return location_; }
    void setLocation(const std::shared_ptr<kivLocation>& location);
    uint64_t locationRoles() const { return locationRoles_; }
    void setLocationRoles(uint64_t roles);
    int32_t mode() const { return mode_; }
    void setMode(int32_t mode);
    std::shared_ptr<kivLocationCellDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivLocationCellDelegate> delegate) { kivDelegate_ = std::move(delegate); }

private:
    std::shared_ptr<kivLocation> location_;
    uint64_t locationRoles_ = 0;
    int32_t mode_ = kModeOwn;
    std::weak_ptr<kivLocationCellDelegate> kivDelegate_;
};
