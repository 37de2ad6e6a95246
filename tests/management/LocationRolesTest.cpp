// The roles picker's rules (what may be added, what only removed, what the owner is told), the
// fixed role order, the summary texts and the strip widths.
#include <gtest/gtest.h>

#include "core/kivLocation.h"
#include "management/kivLocationRolesCell.h"
#include "management/kivLocationRolesController.h"
#include "management/kivLocationRolesIconView.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"

using platform::ui::AccessoryType;

namespace {

// Plays the owner of the picker. A change is stored as well as logged, so a later locationRoles()
// answers with the new mask, and an empty log means the owner was never told.
struct RolesOwner : kivLocationRolesControllerDelegate {
    uint64_t roles = 0, offered = 63;
    std::vector<uint64_t> changes;
    uint64_t locationRoles() override { return roles; }
    uint64_t locationRolesMask() override { return offered; }
    void locationRolesChanged(uint64_t mask) override {
        roles = mask;
        changes.push_back(mask);
    }
};

}  // namespace

TEST(LocationRolesPicker, RowsFollowTheRoleTableNotTheBits) {
    // Bit 32 sits in row 3, ahead of 8 and 16, so a role must not be computed by shifting 1 by the
    // row number. Rows past the sixth and negative rows give 0, meaning no role.
    const uint64_t expected[] = {1, 2, 4, 32, 8, 16, 0, 0};
    for (long row = 0; row < 8; ++row) EXPECT_EQ(kivLocationRolesController::roleForRow(row), expected[row]) << row;
    EXPECT_EQ(kivLocationRolesController::roleForRow(-1), 0u);
}

TEST(LocationRolesPicker, TogglingByOfferedMask) {
    struct Case {
        uint64_t start, offered;
        long row;
        uint64_t after;
        bool told;
    };
    // A tap flips the bit of its row if that role is offered or already held. In the fourth case 4
    // | 8 is 12 and row 2 is bit 4: it is not in the offered mask 1, but it is held, so it goes
    // and 8 remains. In the third case it is neither, so nothing happens.
    const Case cases[] = {
        {0, 63, 0, 1, true},              // add an offered role
        {1 | 32, 63, 3, 1, true},         // remove Landmark (row 3, bit 32)
        {0, 1 | 2, 2, 0, false},          // Home not offered: nothing, owner not told
        {4 | 8, 1, 2, 8, true},           // Home not offered but held: may be removed
        {0, 63, 5, 16, true},             // Destination is the last row
    };
    for (const auto& c : cases) {
        auto owner = std::make_shared<RolesOwner>();
        // Held and offered roles are in place before the picker is made, so it finds the right
        // values whenever it reads them.
        owner->roles = c.start;
        owner->offered = c.offered;
        auto picker = kivLocationRolesController::initWithDelegate(owner);
        ASSERT_TRUE(picker);
        picker->view();
        auto& table = picker->tableView();
        picker->didSelectRow(table, {1, c.row});
        EXPECT_EQ(picker->locationRoles(), c.after) << c.start << " row " << c.row;
        // The owner hears only of real changes; a refused tap must leave the log empty, not repeat
        // the old mask.
        EXPECT_EQ(!owner->changes.empty(), c.told) << c.start << " row " << c.row;
        if (c.told) {
            EXPECT_EQ(owner->changes.back(), c.after);
        }
        // Taps on the summary change nothing.
        picker->didSelectRow(table, {0, 0});
        EXPECT_EQ(picker->locationRoles(), c.after);
    }
}

TEST(LocationRolesPicker, TableShowsChecksDimmingAndSummary) {
    auto owner = std::make_shared<RolesOwner>();
    owner->roles = 1 | 16;
    // Offered and held differ on purpose: Workplace is offered but not held, so its row is bright
    // without a checkmark. Home, Landmark and Source are not offered and are dimmed.
    owner->offered = 1 | 2 | 16;
    auto picker = kivLocationRolesController::initWithDelegate(owner);
    picker->view();
    auto& table = picker->tableView();
    EXPECT_EQ(picker->title(), "Location roles");
    EXPECT_EQ(picker->numberOfRows(table, 0), 1);
    EXPECT_EQ(picker->numberOfRows(table, 1), 6);
    EXPECT_EQ(picker->titleForHeader(table, 1), "Select roles");
    EXPECT_FALSE(picker->willSelectRow(table, {0, 0}));

    auto summary = std::dynamic_pointer_cast<kivLocationRolesCell>(picker->cellForRow(table, {0, 0}));
    ASSERT_TRUE(summary);
    // The summary joins the held roles with commas in table order, here rows 0 and 5.
    EXPECT_EQ(summary->rolesDesc()->text(), "Warehouse, Destination");
    const char* names[] = {"Warehouse", "Workplace", "Home", "Landmark", "Source", "Destination"};
    for (long row = 0; row < 6; ++row) {
        auto cell = std::dynamic_pointer_cast<kivLocationRolesCell>(picker->cellForRow(table, {1, row}));
        ASSERT_TRUE(cell);
        const uint64_t role = kivLocationRolesController::roleForRow(row);
        EXPECT_EQ(cell->rolesDesc()->text(), names[row]);
        // Dimming depends on the offered mask alone and the checkmark on the held mask alone, so
        // each is computed from its own field of the owner.
        EXPECT_EQ(cell->disabled(), (owner->offered & role) == 0) << names[row];
        EXPECT_DOUBLE_EQ(cell->rolesDesc()->alpha(), cell->disabled() ? 0.4 : 1.0);
        EXPECT_EQ(cell->accessoryType(), (owner->roles & role) ? AccessoryType::Checkmark : AccessoryType::None);
    }
}

// The picker cannot work without an owner to read from and report to, so creation gives null and
// callers must check for it.
TEST(LocationRolesPicker, NoDelegateNoPicker) { EXPECT_FALSE(kivLocationRolesController::initWithDelegate(nullptr)); }

TEST(LocationRolesViews, StripWidthFollowsPictograms) {
    // One strip goes through all cases, so its width must also shrink again, as from 70 to 50 in
    // the last step, while the left edge and height stay put.
    kivLocationRolesIconView strip({5, 7, 30, 30});
    struct Case {
        uint64_t roles;
        double width;
    };
    // Source and Destination share one pictogram.
    for (const auto& c : {Case{0, 30}, Case{1, 30}, Case{8 | 16, 30}, Case{1 | 2, 50}, Case{1 | 2 | 4 | 32, 70}, Case{4 | 8, 50}}) {
        // One pictogram takes 30 pt and a second adds 20, and an empty strip keeps the 30. The
        // width does not grow by one step per bit: the four roles 1 | 2 | 4 | 32 give 70, not 90.
        strip.setLocationRoles(c.roles);
        EXPECT_DOUBLE_EQ(strip.frame().width, c.width) << c.roles;
        EXPECT_DOUBLE_EQ(strip.frame().x, 5);
        EXPECT_DOUBLE_EQ(strip.frame().height, 30);
    }
}

TEST(LocationRolesViews, SummaryTextAndFont) {
    kivLocationRolesCell cell(platform::ui::CellStyle::Default, "x");
    cell.setFrame({0, 0, 600, 44});
    cell.setLocationRoles(0);
    EXPECT_EQ(cell.rolesDesc()->text(), "No roles");
    EXPECT_DOUBLE_EQ(cell.iconView()->frame().width, 30);
    EXPECT_DOUBLE_EQ(cell.rolesDesc()->font().size(), 18);
    // All six names do not fit a narrow row at 18 pt: the text drops to 12 pt.
    cell.setFrame({0, 0, 220, 44});
    // The frame was narrowed first, so the font is chosen for the new width when the roles arrive.
    cell.setLocationRoles(63);
    EXPECT_EQ(cell.rolesDesc()->text(), "Warehouse, Workplace, Home, Landmark, Source, Destination");
    EXPECT_DOUBLE_EQ(cell.rolesDesc()->font().size(), 12);
    // The text starts 17 pt past the width of the strip, so it moves right as more pictograms are
    // shown.
    EXPECT_DOUBLE_EQ(cell.rolesDesc()->frame().x, cell.iconView()->frame().width + 17);
    // One-role form: the first role in table order, on one line.
    kivLocationRolesCell one(platform::ui::CellStyle::Default, "y");
    one.setIsOneRole(true);
    // Bit 8 is the lower number, but Landmark (32) is row 3 and Source (8) is row 4, so Landmark
    // is the one shown.
    one.setLocationRoles(32 | 8);
    EXPECT_EQ(one.rolesDesc()->text(), "Landmark");
    EXPECT_EQ(one.rolesDesc()->numberOfLines(), 1);
}
