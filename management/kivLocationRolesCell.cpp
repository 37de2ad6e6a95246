/*
 * Shows a role mask as a pictogram strip with a text label whose place depends on the strip's
 * width. Setting the mask builds both subviews the first time, fills them and places the label;
 * each later layout pass places the label again. The one-role and disabled flags are only read
 * while the mask is being set or the font chosen, so changing them alone redraws nothing.
 */
#include "management/kivLocationRolesCell.h"

#include "core/kivLocation.h"
#include "management/kivLocationRolesIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

kivLocationRolesCell::kivLocationRolesCell(platform::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void kivLocationRolesCell::setLocationRoles(uint64_t roles) {
    locationRoles_ = roles;
    auto& content = contentView();
    if (!iconView_) {
        iconView_ = std::make_shared<kivLocationRolesIconView>(Rect{7, 7, 30, 30});
        iconView_->setBackgroundColor(Color::clear());
        content.addSubview(iconView_);
        rolesDesc_ = std::make_shared<platform::ui::Label>(Rect{42, 5, content.bounds().width - 50, 34});
        rolesDesc_->setBackgroundColor(Color::clear());
        rolesDesc_->setTextColor(Color::white(0.1));
        rolesDesc_->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(rolesDesc_);
    }
    // This resizes the strip to its pictograms, so it must come before placeLabel, which reads
    // that width.
    iconView_->setLocationRoles(roles);
    if (isOneRole_) {
        rolesDesc_->setText(kivLocation::locationRoleName(roles));
        rolesDesc_->setNumberOfLines(1);
        rolesDesc_->setFont(Font::systemFont(18));
    } else {
        rolesDesc_->setText(roles ? kivLocation::locationRolesList(roles) : platform::localized("No roles"));
        rolesDesc_->setNumberOfLines(0);
    }
    rolesDesc_->setAlpha(disabled_ ? 0.4 : 1.0);
    placeLabel();
}

void kivLocationRolesCell::placeLabel() {
    // Layout can run before a mask was ever set, when neither subview exists yet.
    if (!iconView_) return;
    const double iconWidth = iconView_->frame().width;
    // The label starts 10 pt after the strip, which itself starts at 7, and stops 7 pt short of
    // the right edge: a 30 pt strip in 320 pt gives x = 47 and width 266.
    rolesDesc_->setFrame({iconWidth + 17, 5, contentView().bounds().width - iconWidth - 24, 34});
    chooseFont();
}

// The list of names stays at 18 pt while it fits with 10 pt to spare, else drops to 12 pt.
void kivLocationRolesCell::chooseFont() {
    if (isOneRole_ || !rolesDesc_) return;
    // Measured at 18 pt whatever font is set now, so a label that once dropped to 12 pt can grow
    // back. A text 260 wide needs 270, so a 266 pt label takes 12 pt.
    const double textWidth = platform::gfx::measureText(rolesDesc_->text(), Font::systemFont(18)).width;
    rolesDesc_->setFont(Font::systemFont(rolesDesc_->frame().width >= textWidth + 10 ? 18 : 12));
}

void kivLocationRolesCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    placeLabel();
}
