// The outline rows on a fixture store written straight into the tables: flattening with
// late parents and deep trees, sibling order, the filters of the loaders, assignments,
// one diagram's subtree and one work resource's objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/kivListItem.h"
#include "platform/foundation/database/HeldStatement.h"
#include "tests/core/CoreTestSupport.h"

namespace {

// Filled by position in the tests: id, the diagram the object sits in, the diagram it opens, name,
// then optional position, flags and type. A row whose diagramm equals another row's drillDown is
// that row's child, and drillDown 0 means it opens none. With {10, 1, 2, "A"} and {11, 2, 0,
// "A1"}, A1 nests under A. Reordering the fields would change what the brace lists below mean.
struct FixtureObject {
    int64_t id;
    int64_t diagramm;
    int64_t drillDown;
    std::string name;
    double x = 0, y = 0;
    int64_t flags = 0;
    int32_t type = 101;
};

class ListItemTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        clearStore();
    }

    // Rows of kiv_type 1 stay; the fixtures' default type 101 is deleted. Timings and links go
    // too, because the tests reuse object ids such as 10 and an old assignment would still match
    // the new row.
    void clearStore() {
        coretest::exec(db(), "DELETE FROM kiv_object WHERE kiv_type!=1");
        coretest::exec(db(), "DELETE FROM kiv_timing");
        coretest::exec(db(), "DELETE FROM kiv_object_link");
    }

    void object(const FixtureObject& o) {
        // Both timing columns start at 0, so an object has no timing until timing() points one of
        // them at a record.
        coretest::exec(db(), "INSERT INTO kiv_object(object_id,kiv_type,diagramm_id,name,object_flags,drilldown_id,"
                             "rect_x,rect_y,timing,plan_timing) VALUES(" +
                                 std::to_string(o.id) + "," + std::to_string(o.type) + "," +
                                 std::to_string(o.diagramm) + ",'" + o.name + "'," + std::to_string(o.flags) + "," +
                                 std::to_string(o.drillDown) + "," + std::to_string(o.x) + "," +
                                 std::to_string(o.y) + ",0,0)");
    }

    // A timing record on the object: real (column "timing") or plan ("plan_timing").
    void timing(int64_t objectID, bool plan, double start, double end, double progress, int64_t flags = 0) {
        // The counter is shared by the tests of one run and clearStore() does not reset it, so a
        // new record cannot collide with an earlier id. The first id handed out is 1001.
        static int64_t next = 1000;
        int64_t id = ++next;
        coretest::exec(db(), "INSERT INTO kiv_timing(timing_id,start_date,end_date,progress,timing_flags,"
                             "timing_object_id) VALUES(" +
                                 std::to_string(id) + "," + std::to_string(start) + "," + std::to_string(end) +
                                 "," + std::to_string(progress) + "," + std::to_string(flags) + "," +
                                 std::to_string(objectID) + ")");
        // The object must be stored before this call, since the UPDATE reaches only an existing
        // row. Repeating the call for the same column moves the pointer to the newer record and
        // leaves the earlier one in the table.
        coretest::exec(db(), std::string("UPDATE kiv_object SET ") + (plan ? "plan_timing" : "timing") + "=" +
                                 std::to_string(id) + " WHERE object_id=" + std::to_string(objectID));
    }

    // Nothing checks that the object exists, which lets a test link a resource to an id that has
    // no row.
    void assign(int64_t objectID, int64_t resource, double units = 100, int64_t addType = 0, int64_t origin = 0) {
        coretest::exec(db(), "INSERT INTO kiv_object_link(ol_object_id,linked_id,ol_int_parm,ol_float_parm,"
                             "link_subtype,link_type) VALUES(" +
                                 std::to_string(objectID) + "," + std::to_string(resource) + "," +
                                 std::to_string(addType) + "," + std::to_string(units) + "," +
                                 std::to_string(origin) + ",1)");
    }

    // "name:level" for every row, in order.
    static std::vector<std::string> shape(const kivListItem::List& l) {
        // Name and level together pin order and nesting, so one comparison catches a misplaced row
        // as well as a wrong depth.
        std::vector<std::string> out;
        for (const auto& r : l) out.push_back(r->name + ":" + std::to_string(r->indentLevel));
        return out;
    }
};

using Shape = std::vector<std::string>;

// Asks for diagram 1, which holds the top level in the other tests, and for one that nothing
// opens; both must come back empty.
TEST_F(ListItemTest, EmptyStoreGivesEmptyListsEverywhere) {
    EXPECT_TRUE(kivListItem::allList().empty());
    EXPECT_TRUE(kivListItem::briefList().empty());
    EXPECT_TRUE(kivListItem::mainList().empty());
    EXPECT_TRUE(kivListItem::diagrammList(1).empty());
    EXPECT_TRUE(kivListItem::diagrammList(7).empty());
    EXPECT_TRUE(kivListItem::resourceList(3).empty());
}

// The table's natural order decides which rows arrive before their parents.
TEST_F(ListItemTest, FlatteningPlacesEveryRowUnderItsParent) {
    struct Case {
        const char* what;
        std::vector<FixtureObject> objects;
        Shape expected;
    };
    // Rows in diagram 1 get level 0. In the reversed chain D arrives first, yet its level 3
    // follows only once C, B and A are known: A opens 2, B opens 3, C opens 4. In the last case no
    // row opens diagram 5, so X1 stays at level 0 and has to come after A's run, although it was
    // inserted between A1 and A.
    const std::vector<Case> cases = {
        {"parents first",
         {{10, 1, 2, "A", 10, 10}, {11, 2, 0, "A1", 10, 10}, {12, 2, 0, "A2", 200, 10}, {13, 1, 0, "B", 200, 10}},
         {"A:0", "A1:1", "A2:1", "B:0"}},
        {"children before their parent",
         {{11, 2, 0, "A1", 10, 10}, {12, 2, 0, "A2", 200, 10}, {13, 1, 0, "B", 200, 10}, {10, 1, 2, "A", 10, 10}},
         {"A:0", "A1:1", "A2:1", "B:0"}},
        {"a deep chain in reverse",
         {{14, 4, 0, "D", 0, 0}, {13, 3, 4, "C", 0, 0}, {12, 2, 3, "B", 0, 0}, {11, 1, 2, "A", 0, 0}},
         {"A:0", "B:1", "C:2", "D:3"}},
        {"a grandchild before its parent, after the grandparent",
         {{10, 1, 2, "A", 0, 0}, {12, 3, 0, "B1", 0, 0}, {11, 2, 3, "B", 0, 0}, {13, 1, 0, "C", 500, 0}},
         {"A:0", "B:1", "B1:2", "C:0"}},
        {"orphans of another diagram stay out of the adopted run",
         {{11, 2, 0, "A1", 0, 0}, {21, 5, 0, "X1", 0, 0}, {10, 1, 2, "A", 0, 0}},
         {"A:0", "A1:1", "X1:0"}},
    };
    for (const auto& c : cases) {
        // The cases share ids, and SetUp() empties the store only before the first of them.
        clearStore();
        for (const auto& o : c.objects) object(o);
        EXPECT_EQ(shape(kivListItem::allList()), c.expected) << c.what;
    }
}

// Heights 10 and 50 count as the same line, so x 10 beats x 300; heights 10 and 150 do not, so the
// upper row wins despite its larger x. The exact tolerance is not pinned, only that a gap of 40 is
// inside it and 140 outside.
TEST_F(ListItemTest, SiblingOrderTimingsThenCanvasPosition) {
    struct Case {
        const char* what;
        FixtureObject a, b;
    };
    // In every case "first" must precede "second", whichever the table returns first.
    const std::vector<Case> cases = {
        {"y close: x decides", {10, 1, 0, "first", 10, 10}, {11, 1, 0, "second", 300, 50}},
        {"y far apart: y decides", {10, 1, 0, "first", 300, 10}, {11, 1, 0, "second", 10, 150}},
    };
    for (const auto& c : cases) {
        // Only the insertion order is swapped; each object keeps its id and position.
        for (bool reversed : {false, true}) {
            clearStore();
            object(reversed ? c.b : c.a);
            object(reversed ? c.a : c.b);
            EXPECT_EQ(shape(kivListItem::allList()), (Shape{"first:0", "second:0"})) << c.what;
        }
    }
    // Finished before unfinished even when started later; real timing before plan only.
    clearStore();
    object({10, 1, 0, "plan only", 0, 0});
    object({11, 1, 0, "running", 0, 0});
    object({12, 1, 0, "finished", 900, 900});
    // The start dates run against the expected order: 9000 before kNow for the plan, 5000 for the
    // running row, 100 for the finished one. Sorting by start alone would reverse the result, and
    // the finished row's position at 900,900 would put it last as well.
    timing(10, true, coretest::kNow - 9000, coretest::kNow, 0);
    timing(11, false, coretest::kNow - 5000, 0, 0.5);
    timing(12, false, coretest::kNow - 100, coretest::kNow, 1.0);
    EXPECT_EQ(shape(kivListItem::allList()), (Shape{"finished:0", "running:0", "plan only:0"}));
}

TEST_F(ListItemTest, LoadsWideIdentifiersAndClearsDisplayBits) {
    // This is 8589934597; cut to 32 bits it would become 5.
    const int64_t big = (int64_t{1} << 33) + 5;
    // The flags add up to 279. Loading must clear 1, 2, 4 and 16 and keep 256.
    object({big, 1, big + 1, "wide", 0, 0, 1 | 2 | 4 | 16 | 256});
    // The child hangs on the wide drill-down id, so parent matching has to work beyond 32 bits
    // too.
    object({big + 2, big + 1, 0, "child", 0, 0});
    // An end of 0 is read back as no end date, and timing flag 1 as stopped.
    timing(big, false, coretest::kNow - 60, 0, 0.25, 1);
    auto rows = kivListItem::allList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->kivID, static_cast<uint64_t>(big));
    EXPECT_EQ(rows[0]->drillDownID, static_cast<uint64_t>(big + 1));
    EXPECT_EQ(rows[0]->flags, 256);
    EXPECT_TRUE(rows[0]->isStopped);
    EXPECT_FLOAT_EQ(rows[0]->progress, 0.25f);
    EXPECT_FALSE(rows[0]->end.has_value());
    EXPECT_EQ(shape(rows), (Shape{"wide:0", "child:1"}));
}

TEST_F(ListItemTest, BriefMainAndUserGuideFilters) {
    object({10, 1, 2, "guide", 0, 0, kivListItem::kSystemObject});
    object({11, 1, 0, "running", 100, 0});
    object({12, 1, 0, "stopped", 200, 0});
    object({13, 1, 0, "finished", 300, 0});
    object({14, 1, 0, "plan runs", 400, 0});
    timing(11, false, coretest::kNow - 60, 0, 0.5);
    timing(12, false, coretest::kNow - 60, 0, 0.5, 1);
    timing(13, false, coretest::kNow - 60, coretest::kNow, 1.0);
    timing(14, true, coretest::kNow - 60, 0, 0.5);
    // The guide runs like object 11, so the user guide setting alone decides whether the brief
    // list shows it.
    timing(10, false, coretest::kNow - 60, 0, 0.5);
    delegate->setIsUserGuideInLists(false);
    // The stopped row, the finished row and the one with only a plan timing all drop out here.
    EXPECT_EQ(shape(kivListItem::briefList()), (Shape{"running:0"}));
    EXPECT_EQ(kivListItem::allList().size(), 4u);
    // The main list shows the guide even while the setting keeps it out of the other two lists.
    EXPECT_EQ(shape(kivListItem::mainList()), (Shape{"guide:0"}));
    delegate->setIsUserGuideInLists(true);
    EXPECT_EQ(kivListItem::allList().size(), 5u);
    EXPECT_EQ(kivListItem::briefList().size(), 2u);
}

TEST_F(ListItemTest, AssignmentsKeepTheFirstTenAndSkipResourceZero) {
    object({10, 1, 0, "busy", 0, 0});
    assign(10, 0);
    // With the link to resource 0 this makes twelve links on one object. Zero is skipped without
    // using a slot, so resource 1 lands at index 0, resource 10 at index 9, and resource 11 is
    // dropped.
    for (int i = 1; i <= 11; ++i) assign(10, i, 10.0 * i, i % 3, i == 2 ? 2 : 0);
    assign(99, 5);  // an object that is not listed
    auto rows = kivListItem::allList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->workResourcesCount, 10);
    EXPECT_EQ(rows[0]->workResources[0].workResource, 1);
    EXPECT_EQ(rows[0]->workResources[9].workResource, 10);
    EXPECT_EQ(rows[0]->workResources[1].originType, 2);
    // Index 2 holds resource 3, hence 10 * 3 units.
    EXPECT_FLOAT_EQ(rows[0]->workResources[2].units, 30.0f);
}

TEST_F(ListItemTest, DiagramSubtreeAndWorkResourceSelection) {
    object({10, 1, 2, "A", 0, 0});
    object({11, 2, 3, "B", 0, 0});
    object({12, 3, 4, "C", 0, 0});
    object({13, 4, 5, "D", 0, 0});
    object({14, 5, 0, "E", 0, 0});
    object({15, 1, 0, "Z", 500, 0});
    object({16, 2, 0, "B2", 500, 0});
    assign(14, 7);

    auto sub = kivListItem::diagrammList(3);
    // The list starts with B, the row that opens diagram 3, and levels count from there. A, Z and
    // B2 lie outside that subtree.
    EXPECT_EQ(shape(sub), (Shape{"B:0", "C:1", "D:2", "E:3"}));
    // C at level 1 opens a diagram and arrives collapsed, which is why D at level 2 is hidden.
    EXPECT_TRUE(sub[1]->flags & kivListItem::kCollapsed);
    EXPECT_TRUE(sub[2]->flags & kivListItem::kHidden);
    EXPECT_FALSE(sub[0]->flags & kivListItem::kHidden);

    auto root = kivListItem::diagrammList(1);
    // No row opens diagram 1, so the list starts with its contents, and A rather than an opener
    // has level 0.
    EXPECT_EQ(root.size(), 7u);
    EXPECT_TRUE(root[1]->flags & kivListItem::kCollapsed);  // B, level 1, opens a diagram
    EXPECT_TRUE(root[2]->flags & kivListItem::kHidden);      // C, level 2

    EXPECT_TRUE(kivListItem::diagrammList(42).empty());
    // Only E is assigned to resource 7. Its chain of parents comes along to keep the nesting,
    // while Z and B2 are left out.
    EXPECT_EQ(shape(kivListItem::resourceList(7)), (Shape{"A:0", "B:1", "C:2", "D:3", "E:4"}));
}

}  // namespace
