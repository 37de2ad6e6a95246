#pragma once
// The row of an object's allocation to a location: the location's icon, name and roles.
// Modes: 0 own, 1 inherited from the enclosing diagram's object, 2 inherited from a group,
// 3 destination. An inherited row shows its name dimmed over a second line saying where it
// comes from; the destination row says so at full opacity; a row without a location shows
// one line. While editing, the roles strip of an own or destination row is a button that
// asks the delegate to edit those roles; every other touch is an ordinary row tap.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewCell.h"

class kivLocation;
class kivLocationIconView;
class kivLocationRolesIconView;
namespace platform::ui {
class Label;
}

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
    // Stores the mode and fills the whole cell; callers set the other properties first.
    void setMode(int32_t mode);
    std::shared_ptr<kivLocationCellDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivLocationCellDelegate> delegate) { kivDelegate_ = std::move(delegate); }

    kivLocationIconView* iconView() const { return iconView_.get(); }
    kivLocationRolesIconView* rolesIconView() const { return rolesIconView_.get(); }
    platform::ui::Label* nameLabel() const { return nameLabel_.get(); }
    platform::ui::Label* modeLabel() const { return modeLabel_.get(); }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    bool rolesStripIsButton() const;
    bool touchInRoles(const platform::ui::TouchSet& touches) const;

    std::shared_ptr<kivLocation> location_;
    uint64_t locationRoles_ = 0;
    int32_t mode_ = kModeOwn;
    std::weak_ptr<kivLocationCellDelegate> kivDelegate_;
    std::shared_ptr<kivLocationIconView> iconView_;
    std::shared_ptr<kivLocationRolesIconView> rolesIconView_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<platform::ui::Label> modeLabel_;
    bool rolesTouch_ = false;  // a touch began on the roles strip and is kept from the row
};
