// The outline list's state on a small fixture tree: search through collapsed branches,
// collapse and expand, the modes, the brief filter and what the delegate receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "navigation/kivListController.h"
#include "platform/foundation/time/Clock.h"
#include "tests/core/CoreTestSupport.h"

namespace {

// Picks are copied as they arrive, so later changes to the list's own items do not reach picked.
// open stays null in these tests; resource is what the list gets from listKivID.
class RecordingListDelegate : public kivListDelegate {
public:
    void dismissList() override { ++dismissed; }
    std::shared_ptr<kivDiagramm> openDiagramm() override { return open; }
    void selectedItem(const kivListItem& item) override { picked.push_back(std::make_shared<kivListItem>(item)); }
    uint64_t listKivID() override { return resource; }

    int dismissed = 0;
    std::shared_ptr<kivDiagramm> open;
    kivListItem::List picked;
    uint64_t resource = 0;
};

class ListControllerTest : public coretest::CoreTest {
protected:
    // Leaves no objects but those of kiv_type 1, and no timings or links, so the expected lists
    // are made up of the four rows put here.
    void SetUp() override {
        CoreTest::SetUp();
        coretest::exec(db(), "DELETE FROM kiv_object WHERE kiv_type!=1");
        coretest::exec(db(), "DELETE FROM kiv_timing");
        coretest::exec(db(), "DELETE FROM kiv_object_link");
        // Top (opens 2) > Middle (opens 3) > Leaf "Hidden Needle"; Other at the top level.
        put(10, 1, 2, "Top", "", 0);
        put(11, 2, 3, "Middle", "", 0);
        // The searched word stands only in the description, so a hit on this row proves that
        // descriptions are searched too.
        put(12, 3, 0, "leaf", "a hidden NEEDLE here", 0);
        put(13, 1, 0, "Other", "", 500);
        delegate_ = std::make_shared<RecordingListDelegate>();
    }

    // d is the diagram the object lies on and dd the one it opens, 0 for none. name and desc go
    // straight between SQL quotes, so they must contain no apostrophe.
    void put(int64_t id, int64_t d, int64_t dd, const std::string& name, const std::string& desc, double x) {
        coretest::exec(db(), "INSERT INTO kiv_object(object_id,kiv_type,diagramm_id,name,description,drilldown_id,"
                             "rect_x,rect_y,timing,plan_timing,object_flags) VALUES(" +
                                 std::to_string(id) + ",101," + std::to_string(d) + ",'" + name + "','" + desc +
                                 "'," + std::to_string(dd) + "," + std::to_string(x) + ",0,0,0,0)");
    }

    static std::vector<std::string> names(const kivListItem::List& l) {
        std::vector<std::string> out;
        for (const auto& r : l) out.push_back(r->name);
        return out;
    }

    std::shared_ptr<RecordingListDelegate> delegate_;
};

using Names = std::vector<std::string>;

TEST_F(ListControllerTest, SearchFindsRowsInsideCollapsedBranchesAfterTheDelay) {
    kivListController list(delegate_, 1);
    list.collapseAll();
    EXPECT_EQ(names(list.visibleItems()), (Names{"Top", "Other"}));
    list.setSearchText("NEED");
    ASSERT_TRUE(list.searchDeadline());
    // Compared without a margin, so the clock must stand still between setSearchText and this
    // line.
    EXPECT_DOUBLE_EQ(*list.searchDeadline(), platform::Clock::now() + 1.5);
    EXPECT_EQ(list.itemsCount(), 2);  // nothing filters before the search runs
    list.searchNow();
    // The match stands alone: Top and Middle, which lead to it, are not listed with it.
    EXPECT_EQ(names(list.visibleItems()), (Names{"leaf"}));
    list.setSearchText("");
    list.searchNow();
    EXPECT_EQ(names(list.visibleItems()), (Names{"Top", "Other"}));  // collapse state kept
}

TEST_F(ListControllerTest, CollapseHidesTheSubtreeAndExpandShowsChildrenCollapsed) {
    kivListController list(delegate_, 1);
    ASSERT_EQ(names(list.visibleItems()), (Names{"Top", "Middle", "leaf", "Other"}));
    auto top = list.itemForRow(0);
    list.switchItem(top);
    EXPECT_EQ(names(list.visibleItems()), (Names{"Top", "Other"}));
    // Opening Top again brings back only its direct children. Middle returns collapsed, so leaf
    // stays hidden until Middle is opened or expandAll runs.
    list.switchItem(top);
    EXPECT_EQ(names(list.visibleItems()), (Names{"Top", "Middle", "Other"}));
    EXPECT_TRUE(list.itemForRow(1)->flags & kivListItem::kCollapsed);
    list.collapseAll();
    list.expandAll();
    EXPECT_EQ(list.itemsCount(), 4);
}

TEST_F(ListControllerTest, ModesLoadTheirRowsAndPickersHandOverAnEmptyFirstRow) {
    kivListController pick(delegate_, 3);
    EXPECT_EQ(names(pick.visibleItems()), (Names{"Top", "Middle"}));
    pick.selectFirstRow();
    ASSERT_EQ(delegate_->picked.size(), 1u);
    EXPECT_EQ(delegate_->picked[0]->kivID, 0u);
    // Row 1 is still Middle: the empty row that selectFirstRow hands over, with kivID 0, takes no
    // index of its own.
    pick.selectRow(1);
    EXPECT_EQ(delegate_->picked.back()->name, "Middle");

    kivListController browse(delegate_, 0);
    EXPECT_EQ(browse.itemsCount(), 0);  // nothing runs
    // In mode 0 this hands nothing over: picked keeps the two entries from above, as both lists
    // share the delegate.
    browse.selectFirstRow();
    EXPECT_EQ(delegate_->picked.size(), 2u);
    browse.listModeChange(2);
    EXPECT_EQ(browse.mode(), 1);
    EXPECT_EQ(browse.selectedSegment(), 2);
    EXPECT_EQ(browse.endOfRange() - browse.startOfRange(), 10);

    kivListItem r;
    r.drillDownID = 2;
    browse.markOpenDiagramm(r);
    EXPECT_FALSE(r.isOpenDiagramm);  // no open diagram
}

TEST_F(ListControllerTest, BriefFilterOfAssignmentsKeepsRunningPlans) {
    coretest::exec(db(), "INSERT INTO kiv_timing(timing_id,start_date,end_date,progress,timing_flags) VALUES"
                         "(1,1699990000,1699995000,1,0),(2,1699990000,0,0.2,0)");
    coretest::exec(db(), "UPDATE kiv_object SET timing=1,plan_timing=2 WHERE object_id=12");
    // Resource 7 is assigned to leaf and Other. Top and Middle appear in the full list only as the
    // way down to leaf.
    coretest::exec(db(), "INSERT INTO kiv_object_link(ol_object_id,linked_id,ol_int_parm,ol_float_parm,"
                         "link_subtype,link_type) VALUES(12,7,0,100,0,1),(13,7,0,50,0,1)");
    delegate_->resource = 7;
    kivListController list(delegate_, 6);
    EXPECT_EQ(names(list.visibleItems()), (Names{"Top", "Middle", "leaf", "Other"}));
    EXPECT_EQ(list.selectedSegment(), 1);
    list.listModeChange(0);
    // leaf stays because its plan, at 0.2 and without an end, still runs although its real timing
    // is finished. Other is assigned but has no timing, so it drops out, and Top and Middle go as
    // well.
    EXPECT_EQ(names(list.visibleItems()), (Names{"leaf"}));
    EXPECT_DOUBLE_EQ(list.startOfRange(), 1699990000);
    // Ten past the only stored end: 1699995000 + 10.
    EXPECT_DOUBLE_EQ(list.endOfRange(), 1699995010);
}

}  // namespace
