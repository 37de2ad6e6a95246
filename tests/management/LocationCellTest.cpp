// The allocation cell: the name, the second line and the dimming for own, inherited and
// destination rows, the texts without a location, and the roles strip as a button only for an
// editable own or destination row.
#include <gtest/gtest.h>

#include "management/kivLocationCell.h"
#include "management/kivLocationIconView.h"
#include "management/kivLocationRolesIconView.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

using platform::ui::CellStyle;
namespace driver = platform::ui::driver;

namespace {

// Keeps the flag of each request in arrival order, so a test can check both how many requests came
// and for which side: {false} is one request for the own roles, {true} one for the destination.
struct RolesAsker : kivLocationCellDelegate {
    std::vector<bool> asked;
    void selectLocationRolesDestination(bool destination) override { asked.push_back(destination); }
};

class LocationCellRows : public loctest::LocationFixture {
protected:
    // Gives the row its size, editing state, location and roles before the mode, so the texts
    // checked by the tests come from a row that has all its inputs. Zero roles and no editing are
    // the defaults for tests that look only at the labels.
    std::shared_ptr<kivLocationCell> cell(const std::shared_ptr<kivLocation>& l, int32_t mode, uint64_t roles = 0,
                                          bool editing = false) {
        auto c = std::make_shared<kivLocationCell>(CellStyle::Default, "KivCardParmLocCell");
        c->setFrame({0, 0, 400, 44});
        c->setEditing(editing);
        c->setLocation(l);
        c->setLocationRoles(roles);
        c->setMode(mode);
        return c;
    }
};

}  // namespace

TEST_F(LocationCellRows, ModesWithALocation) {
    auto store = add(0, std::string("Central store"), std::string("CS"));
    // Name, short name and key all differ here, so the label text shows which one won: the short
    // name comes first.
    store->setShortName(std::string("Store"));
    struct Case {
        int32_t mode;
        std::string second;
        double alpha;
    };
    // Dimming and the second line are separate rules. Mode 3 has a second line but keeps full
    // alpha, while modes 1 and 2 have both the line and the 0.4 alpha.
    const Case cases[] = {{0, "", 1.0},
                          {1, "diagram assignment", 0.4},
                          {2, "group assignment", 0.4},
                          {3, "Destination location", 1.0}};
    for (const auto& c : cases) {
        auto row = cell(store, c.mode, 1 | 2);
        EXPECT_EQ(row->nameLabel()->text(), "Store") << c.mode;
        EXPECT_DOUBLE_EQ(row->nameLabel()->alpha(), c.alpha) << c.mode;
        const bool twoLines = c.mode != 0;
        // In mode 0 the second label may be absent or merely hidden; both count as a one-line row.
        EXPECT_EQ(row->modeLabel() && !row->modeLabel()->isHidden(), twoLines) << c.mode;
        if (twoLines) {
            EXPECT_EQ(row->modeLabel()->text(), c.second);
        }
        // Without a second line the name may use 34 pt of the 44 pt row; with one it shrinks to 20
        // pt to make room.
        EXPECT_DOUBLE_EQ(row->nameLabel()->frame().height, twoLines ? 20 : 34) << c.mode;
        // The strip is two icons wide and sits 7 pt from the right edge.
        EXPECT_DOUBLE_EQ(row->rolesIconView()->frame().width, 50);
        EXPECT_DOUBLE_EQ(row->rolesIconView()->frame().x, row->contentView().bounds().width - 57);
        EXPECT_EQ(row->iconView()->location(), store);
    }
}

TEST_F(LocationCellRows, WithoutALocationOneLine) {
    struct Case {
        int32_t mode;
        bool editing;
        std::string text;
    };
    // With no location the mode matters only while editing, where mode 3 asks for a destination.
    // Mode 2 gets no second line here, although it has one as soon as a location is set.
    const Case cases[] = {{0, false, "[location undefined]"}, {3, false, "[location undefined]"},
                          {0, true, "Select location"},       {2, true, "Select location"},
                          {3, true, "Select destination"}};
    for (const auto& c : cases) {
        auto row = cell(nullptr, c.mode, 0, c.editing);
        EXPECT_EQ(row->nameLabel()->text(), c.text);
        EXPECT_DOUBLE_EQ(row->nameLabel()->alpha(), 1.0);
        EXPECT_TRUE(!row->modeLabel() || row->modeLabel()->isHidden());
    }
}

TEST_F(LocationCellRows, ShortestNameFallsBackToNameThenKey) {
    auto named = add(0, std::string("Harbour"), std::string("H1"));
    auto keyed = add(0, std::nullopt, std::string("K7"));
    EXPECT_EQ(cell(named, 0)->nameLabel()->text(), "Harbour");
    EXPECT_EQ(cell(keyed, 0)->nameLabel()->text(), "K7");
    // A reused row takes the new location at once, and drops the second line.
    auto row = cell(named, 1);
    // The row began in mode 1, so its second label already exists and can be read without a null
    // check. After the switch to mode 0 it must be both hidden and emptied, or the old assignment
    // text could come back on reuse.
    row->setLocation(keyed);
    row->setMode(0);
    EXPECT_EQ(row->nameLabel()->text(), "K7");
    EXPECT_TRUE(row->modeLabel()->isHidden());
    EXPECT_EQ(row->modeLabel()->text(), "");
}

TEST_F(LocationCellRows, RolesStripAsksOnlyForEditableOwnOrDestination) {
    uitest::Screen screen;
    auto root = std::make_shared<platform::ui::ViewController>();
    screen.show(root);
    auto place = add(0, std::string("Yard"), std::nullopt, 1);
    auto asker = std::make_shared<RolesAsker>();
    struct Case {
        int32_t mode;
        bool editing;
        std::vector<bool> asked;
    };
    // Editing alone is not enough: modes 1 and 2 stay silent even then, and mode 0 stays silent
    // without it.
    const Case cases[] = {{0, true, {false}}, {3, true, {true}}, {1, true, {}}, {2, true, {}}, {0, false, {}}};
    for (const auto& c : cases) {
        // One recorder serves all cases, so it is emptied first; otherwise the {false} of the
        // first case would still be there in the second.
        asker->asked.clear();
        auto row = cell(place, c.mode, 1, c.editing);
        row->setKivDelegate(asker);
        root->view()->addSubview(row);
        driver::settle();
        driver::tapView(*row->rolesIconView());
        EXPECT_EQ(asker->asked, c.asked) << c.mode << (c.editing ? " editing" : "");
        // A tap on the name never asks.
        driver::tapView(*row->nameLabel());
        // The same list is compared again, because a request caused by the name would show up as
        // an extra entry.
        EXPECT_EQ(asker->asked, c.asked);
        // Every row has the same frame, so a row left behind would share its place with the next
        // one and could confuse the taps.
        row->removeFromSuperview();
    }
}
