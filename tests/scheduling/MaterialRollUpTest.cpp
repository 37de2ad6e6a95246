// The material roll-up of a drill-down into its parent object, on a two-level tree:
//
//   Project ── A (5 flour), B (3 flour, produces 2 bread), Sub ── C (4 flour), Folder (100 flour)
#include <gtest/gtest.h>

#include <tuple>

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Reading an object's usages is what brings its roll-ups up to date: a drill-down marked as
// changed is summed into its parent object and loses the mark. The tests therefore read once to
// reach a settled state, change something below, and read again.
class MaterialRollUp : public CoreTest {
protected:
    // The base set-up comes first, since the materials and diagrams are created on what it
    // prepares. The order of the uses calls matters as well: tests address a usage by its index,
    // so B's flour is 0 and its bread is 1.
    void SetUp() override {
        CoreTest::SetUp();
        flour = material("Flour");
        bread = material("Bread");
        root = modeltest::diagram("Root");
        project = modeltest::add(root, ObjectTypeCommonProcess, "Project");
        inner = modeltest::nest(project);
        a = modeltest::add(inner, ObjectTypeCommonProcess, "A");
        b = modeltest::add(inner, ObjectTypeCommonProcess, "B");
        sub = modeltest::add(inner, ObjectTypeCommonProcess, "Sub");
        folder = modeltest::add(inner, ObjectTypeFolder, "Folder");
        deep = modeltest::nest(sub);
        c = modeltest::add(deep, ObjectTypeCommonProcess, "C");
        uses(a, flour, 5);
        uses(b, flour, 3);
        uses(b, bread, 2, true);
        uses(c, flour, 4);
        uses(folder, flour, 100);
    }

    // The material is also registered with the resource class, besides being returned to the test.
    static std::shared_ptr<kivMaterialResource> material(const std::string& name) {
        auto m = kivMaterialResource::create();
        m->setName(name);
        kivMaterialResource::addMtResource(m);
        return m;
    }

    // The half amount in the first extra parameter lets a test tell the real sum from the planned
    // one: a planned 12 goes with a real 6.
    static std::shared_ptr<kivMaterialUsage> uses(const std::shared_ptr<kivObject>& o,
                                                  const std::shared_ptr<kivMaterialResource>& m, double amount,
                                                  bool producing = false) {
        auto u = kivMaterialUsage::create();
        u->setResource(m);
        u->setIsProducing(producing);
        u->setFloatParm(amount);
        u->setFloatParm2(amount);
        u->setFloatParm1(amount / 2);
        o->addMaterialUsage(u);
        return u;
    }

    // The object's roll-ups as (material, producing, amount, count), in list order.
    static std::vector<std::tuple<std::string, bool, double, double>> rollUps(const std::shared_ptr<kivObject>& o) {
        std::vector<std::tuple<std::string, bool, double, double>> out;
        // This goes through materialUsages() and not the Direct getter, because this read triggers
        // the summing.
        if (const auto& list = o->materialUsages()) {
            for (const auto& u : *list) {
                // Usages entered on the object itself are skipped, so only the sums made from its
                // drill-down remain.
                if (!u->isComposed()) continue;
                out.emplace_back(u->resource() ? u->resource()->name().value_or("") : "", u->isProducing(),
                                 u->amountDirect(), u->usagesCount());
            }
        }
        return out;
    }

    using Rows = std::vector<std::tuple<std::string, bool, double, double>>;

    std::shared_ptr<kivMaterialResource> flour, bread;
    std::shared_ptr<kivDiagramm> root, inner, deep;
    std::shared_ptr<kivObject> project, a, b, sub, folder, c;
};

TEST_F(MaterialRollUp, SumsByMaterialAndDirectionAtEveryLevel) {
    // Sub's own roll-up of C counts in Project's as one usage; the folder is left out.
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 12, 3}, {"Bread", true, 2, 1}}));
    // Sub sums C's 4. Project then adds 5 from A, 3 from B and this 4 to get 12 in three usages,
    // without the folder's 100.
    EXPECT_EQ(rollUps(sub), (Rows{{"Flour", false, 4, 1}}));
    // Reading has cleared the marks on both levels.
    EXPECT_FALSE(inner->isMaterialsChanghed());
    EXPECT_FALSE(deep->isMaterialsChanghed());
    auto flourSum = project->materialUsagesDirect()->at(0);
    EXPECT_DOUBLE_EQ(flourSum->amountPlan(), 12);
    EXPECT_DOUBLE_EQ(flourSum->amountReal(), 6);
    EXPECT_FALSE(flourSum->isInTotal());
    // Each fixed usage's buffer is half of 1.5 A minus A.
    EXPECT_DOUBLE_EQ(flourSum->buffer(), 0.25 * 12);
}

TEST_F(MaterialRollUp, ADeepChangeReachesEveryLevelAbove) {
    ASSERT_EQ(rollUps(project), (Rows{{"Flour", false, 12, 3}, {"Bread", true, 2, 1}}));
    // The first read cleared the marks, so those checked next can only come from this change,
    // which has to climb from C's diagram to the one above.
    c->materialUsagesDirect()->at(0)->setAmount(10);
    EXPECT_TRUE(deep->isMaterialsChanghed());
    EXPECT_TRUE(inner->isMaterialsChanghed());
    // 5 + 3 + 10 = 18. The count stays 3, as an amount changed and no usage came or went.
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 18, 3}, {"Bread", true, 2, 1}}));
    EXPECT_EQ(rollUps(sub), (Rows{{"Flour", false, 10, 1}}));
}

TEST_F(MaterialRollUp, RollUpsVanishWithTheirSources) {
    ASSERT_EQ(rollUps(project).size(), 2u);
    b->removeMaterialUsage(b->materialUsagesDirect()->at(1));  // the bread
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 12, 3}}));
    // Without A's 5 the sum falls from 12 to 7, and the count from 3 to 2.
    inner->deleteObject(a);
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 7, 2}}));
    // This was Sub's only source, so its roll-up disappears instead of staying with an amount of
    // 0, and Project is left with B's 3.
    c->removeMaterialUsage(c->materialUsagesDirect()->at(0));
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 3, 1}}));
    EXPECT_TRUE(rollUps(sub).empty());
    EXPECT_FALSE(sub->useMaterials());
}

TEST_F(MaterialRollUp, MovesAndDrillDownChangesReachTheRollUps) {
    ASSERT_EQ(rollUps(project).size(), 2u);
    inner->move(a, deep);  // A's flour now counts through Sub
    // C's 4 and A's 5 make 9 in two usages. One level up the sum is still 12, but it now consists
    // of only two usages: B's and Sub's roll-up.
    EXPECT_EQ(rollUps(sub), (Rows{{"Flour", false, 9, 2}}));
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 12, 2}, {"Bread", true, 2, 1}}));

    // A new object brings its usages along.
    auto fresh = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    uses(fresh, flour, 1);
    inner->addNewObject(fresh);
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 13, 3}, {"Bread", true, 2, 1}}));
    // Removing the new object restores the state before it, so the next sums start from 12 again.
    inner->deleteObject(fresh);

    // Without its drill-down Sub sums nothing.
    sub->deleteDrillDown();
    EXPECT_FALSE(sub->useMaterials());
    // What A and C contributed went with the drill-down; B's 3 flour and 2 bread are left.
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 3, 1}, {"Bread", true, 2, 1}}));

    // A drill-down attached later is summed at the next read, marked or not.
    auto later = modeltest::diagram("Later");
    uses(modeltest::add(later, ObjectTypeCommonProcess, "D"), bread, 6);
    // Adding D's usage may leave a mark, so it is taken off to show that attaching the diagram is
    // enough to have it summed.
    later->setIsMaterialsChanghed(false);
    sub->addDrillDown(later);
    EXPECT_EQ(rollUps(sub), (Rows{{"Bread", false, 6, 1}}));
    // Consumed and produced bread stay separate rows, the consumed one first.
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 3, 1}, {"Bread", false, 6, 1}, {"Bread", true, 2, 1}}));
}

TEST_F(MaterialRollUp, ConsumedAndProducedMaterialGetARollUpEach) {
    ASSERT_EQ(rollUps(project).size(), 2u);
    // The two directions are not set off against each other: 1 consumed and 2 produced do not
    // become 1.
    uses(a, bread, 1);  // a consumes what b produces
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 12, 3}, {"Bread", false, 1, 1}, {"Bread", true, 2, 1}}));
    // Once nothing consumes it, the direction's roll-up goes.
    a->removeMaterialUsage(a->materialUsagesDirect()->at(1));
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 12, 3}, {"Bread", true, 2, 1}}));
}

TEST_F(MaterialRollUp, UnmarkedDrillDownKeepsItsStoredRollUps) {
    ASSERT_EQ(rollUps(project).size(), 2u);
    // The 99 is written straight into the stored roll-up. With the mark off, the next read does
    // not sum again, so it survives in place of the 12 the sources would give.
    project->materialUsagesDirect()->at(0)->setFloatParm(99);
    inner->setIsMaterialsChanghed(false);
    EXPECT_EQ(rollUps(project), (Rows{{"Flour", false, 99, 3}, {"Bread", true, 2, 1}}));
}

TEST_F(MaterialRollUp, RollUpsAreStoredAndTheMarkTravelsWithTheRow) {
    // This save comes before the test has read any roll-up; the second one has to store the sums
    // made in between.
    root->hierarchySave();
    ASSERT_EQ(rollUps(project).size(), 2u);
    root->hierarchySave();
    // The three rows are Project's flour, Project's bread and Sub's flour.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=3 AND link_subtype=2"), 3);
    // The bit 1024 in the diagram's flags holds the mark: clear after the read, set again once A's
    // amount changes.
    EXPECT_EQ(scalar(db(), "SELECT object_flags & 1024 FROM kiv_object WHERE object_id=" + std::to_string(inner->kivID())), 0);
    a->materialUsagesDirect()->at(0)->setAmount(1);
    // The diagram is saved without a read in between, which would have cleared the mark first.
    inner->save();
    EXPECT_EQ(scalar(db(), "SELECT object_flags & 1024 FROM kiv_object WHERE object_id=" + std::to_string(inner->kivID())),
              1024);
}

TEST_F(MaterialRollUp, ADiagramWithoutParentKeepsItsMark) {
    auto lone = modeltest::diagram("Lone");
    auto x = modeltest::add(lone, ObjectTypeCommonProcess, "X");
    uses(x, flour, 1);
    ASSERT_TRUE(lone->isMaterialsChanghed());
    // There is no parent object to receive the sums, so the mark has to stay.
    lone->composeDiagramMaterialUsages();
    EXPECT_TRUE(lone->isMaterialsChanghed());
}

}  // namespace
