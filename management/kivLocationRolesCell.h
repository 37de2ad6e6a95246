#pragma once
// A row showing a role mask: the pictogram strip and, beside it, either one role's name
// (one-role form) or all role names ("No roles" when none). isOneRole and disabled are set
// before the mask, since setting the mask lays the cell out.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewCell.h"

class kivLocationRolesIconView;
namespace platform::ui {
class Label;
}

class kivLocationRolesCell : public platform::ui::TableViewCell {
public:
    kivLocationRolesCell(platform::ui::CellStyle style, std::string reuseIdentifier);

    uint64_t locationRoles() const { return locationRoles_; }
    void setLocationRoles(uint64_t roles);
    bool isOneRole() const { return isOneRole_; }
    void setIsOneRole(bool v) { isOneRole_ = v; }
    bool disabled() const { return disabled_; }
    void setDisabled(bool v) { disabled_ = v; }

    kivLocationRolesIconView* iconView() const { return iconView_.get(); }
    platform::ui::Label* rolesDesc() const { return rolesDesc_.get(); }

    void layoutSubviews() override;

private:
    void placeLabel();
    void chooseFont();

    uint64_t locationRoles_ = 0;
    bool isOneRole_ = false;
    bool disabled_ = false;
    std::shared_ptr<kivLocationRolesIconView> iconView_;
    std::shared_ptr<platform::ui::Label> rolesDesc_;
};
