/*
 * Draws the row for a location and its roles, and lets the roles icon act as a button of its own
 * while editing. setLocation and setLocationRoles just store values; setMode, called after them,
 * makes the subviews on first use, then fills and places them. The touch methods share
 * rolesTouch_, which is decided when a touch begins and settles whether its end goes to the
 * delegate or to the base cell.
 */
#include "management/kivLocationCell.h"

#include "core/kivLocation.h"
#include "management/kivLocationIconView.h"
#include "management/kivLocationRolesIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

namespace location_cell {
// Returns the key to localize, or nullptr for a mode without a second line, which setMode turns
// into an empty text.
const char* secondLine(int32_t mode) {
    switch (mode) {
        case kivLocationCell::kModeFromParent: return "diagramm assignment";
        case kivLocationCell::kModeFromGroup: return "group assignment";
        case kivLocationCell::kModeDestination: return "Destination location";
        default: return nullptr;
    }
}
}  // namespace location_cell

kivLocationCell::kivLocationCell(platform::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void kivLocationCell::setLocation(const std::shared_ptr<kivLocation>& location) { location_ = location; }
void kivLocationCell::setLocationRoles(uint64_t roles) { locationRoles_ = roles; }

void kivLocationCell::setMode(int32_t mode) {
    mode_ = mode;
    auto& content = contentView();
    if (!iconView_) {
        iconView_ = std::make_shared<kivLocationIconView>(location_, Rect{7, 7, 30, 30});
        content.addSubview(iconView_);
    } else {
        iconView_->setLocation(location_);
    }
    const double w = content.bounds().width - (isEditing() ? 10 : 0);
    if (!rolesIconView_) {
        rolesIconView_ = std::make_shared<kivLocationRolesIconView>(Rect{w - 37, 7, 30, 30});
        rolesIconView_->setBackgroundColor(Color::clear());
        rolesIconView_->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        content.addSubview(rolesIconView_);
    }
    rolesIconView_->setLocationRoles(locationRoles_);
    Rect rf = rolesIconView_->frame();
    // Placed anew on each call because w shrinks by 10 while editing. With w at 320 and an icon 30
    // wide, x is 283, leaving 7 at the right edge.
    rf.x = w - rf.width - 7;
    rolesIconView_->setFrame(rf);
    if (!nameLabel_) {
        nameLabel_ = std::make_shared<platform::ui::Label>(Rect{42, 5, w - 87, 20});
        nameLabel_->setFont(Font::boldSystemFont(17));
        nameLabel_->setBackgroundColor(Color::clear());
        nameLabel_->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(nameLabel_);
    }
    if (location_) {
        nameLabel_->setText(location_->shortestName());
    } else if (isEditing()) {
        nameLabel_->setText(platform::localized(mode == kModeDestination ? "Select destination" : "Select location"));
    } else {
        nameLabel_->setText(platform::localized("[location undefined]"));
    }
    // Text starts at 42 and stops 14 short of the icon: 320 - 63 - 30 = 227, so it ends at 269.
    const double textWidth = w - 63 - rf.width;
    if (mode != kModeOwn && location_) {
        if (!modeLabel_) {
            modeLabel_ = std::make_shared<platform::ui::Label>(Rect{42, 24, textWidth, 17});
            modeLabel_->setFont(Font::systemFont(12));
            modeLabel_->setTextColor(Color::white(0.5));
            modeLabel_->setBackgroundColor(Color::clear());
            modeLabel_->setAutoresizingMask(platform::ui::FlexibleWidth);
            content.addSubview(modeLabel_);
        }
        modeLabel_->setHidden(false);
        const char* line = location_cell::secondLine(mode);
        modeLabel_->setText(line ? platform::localized(line) : std::string());
        const bool inherited = mode == kModeFromParent || mode == kModeFromGroup;
        nameLabel_->setAlpha(inherited ? 0.4 : 1.0);
        modeLabel_->setFrame({42, 24, textWidth, 17});
        nameLabel_->setFrame({42, 5, textWidth, 20});
    } else {
        // A reused cell may have shown an inherited row before, so the second line is hidden and
        // the dimming undone; the name then gets a taller box to itself.
        if (modeLabel_) {
            modeLabel_->setHidden(true);
            modeLabel_->setText("");
        }
        nameLabel_->setAlpha(1.0);
        nameLabel_->setFrame({42, 5, textWidth, 34});
    }
}

bool kivLocationCell::rolesStripIsButton() const {
    return isEditing() && kivDelegate_.lock() && (mode_ == kModeOwn || mode_ == kModeDestination) && rolesIconView_;
}

bool kivLocationCell::touchInRoles(const platform::ui::TouchSet& touches) const {
    auto touch = touches.anyObject();
    if (!touch || !rolesIconView_) return false;
    return rolesIconView_->pointInside(touch->locationInView(rolesIconView_.get()));
}

void kivLocationCell::touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    // A touch claimed here is kept from the base class, so the row is not tapped as well.
    rolesTouch_ = rolesStripIsButton() && touchInRoles(touches);
    if (rolesTouch_) return;
    TableViewCell::touchesBegan(touches, event);
}

void kivLocationCell::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    if (rolesTouch_) {
        rolesTouch_ = false;
        // The conditions are tested again, since the mode, editing state or delegate may have
        // changed during the touch; lifting the finger outside the icon drops the tap.
        if (rolesStripIsButton() && touchInRoles(touches)) {
            if (auto delegate = kivDelegate_.lock()) delegate->selectLocationRolesDestination(mode_ == kModeDestination);
        }
        // The base class did not see this touch begin, so it is not told of the end either, even
        // when the delegate was not called.
        return;
    }
    TableViewCell::touchesEnded(touches, event);
}

void kivLocationCell::touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    rolesTouch_ = false;
    TableViewCell::touchesCancelled(touches, event);
}
