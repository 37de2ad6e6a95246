// The usageMaterial usage record: its three-point estimate, runs, rates, buffer and texts, and the
// usage list of an object with its row, archive, clone and deletion.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Durations are given in seconds here, so this is one hour.
constexpr double kHour = 3600;

// A usage with its slots written directly: amount, optimistic, most likely, pessimistic.
std::shared_ptr<kivMaterialUsage> estimate(double a, double o, double m, double p) {
    // The raw slots bypass setOptimistic() and its siblings, which would clamp the points and
    // recompute the amount. Slot 3 holds the optimistic point, slot 5 the most likely and slot 4
    // the pessimistic one; zero means not given.
    auto u = kivMaterialUsage::create();
    u->setFloatParm(a);
    u->setFloatParm3(o);
    u->setFloatParm5(m);
    u->setFloatParm4(p);
    return u;
}

// Registers the material as well, so a usage can refer to it by id and deleteMtResource() can find
// its users. Two fraction digits let amounts such as 2.5 show in full.
std::shared_ptr<kivMaterialResource> usageMaterial(const std::string& name, const std::string& units) {
    auto m = kivMaterialResource::create();
    m->setName(name);
    m->setUnits(units);
    m->setResourceType(1);
    m->setFractionDigits(2);
    kivMaterialResource::addMtResource(m);
    return m;
}

TEST(MaterialUsageRecord, NewUsageIsAnOwnFixedConsumptionAtFullRatio) {
    auto u = kivMaterialUsage::create();
    EXPECT_EQ(u->linkType(), ObjectLinkTypeMaterialUsage);
    EXPECT_EQ(u->subtype(), kivMaterialUsage::kOwn);
    EXPECT_EQ(u->iterationRatio(), 100);
    EXPECT_EQ(u->periodUnits(), 0);
    EXPECT_FALSE(u->isProducing());
    EXPECT_TRUE(u->isNeedSave());
    // Link type 3 is the value the rows are counted by further down. The factory has to answer it
    // with the usage class, or loaded rows would lack its behaviour.
    EXPECT_NE(std::dynamic_pointer_cast<kivMaterialUsage>(kivObjectLink::objectLinkByType(3)), nullptr);
}

TEST(MaterialUsageRecord, ResolvedPoints) {
    // The inputs are followed by the expected resolved points. A lone value is spread by half of M
    // to either side: M = 6 gives 3 and 9. Going back, P = 9 alone gives M = 9 / 1.5 = 6, and O =
    // 3 alone gives M = 2 * 3 = 6.
    struct Case {
        double a, o, m, p;
        double oR, mR, pR;
    } cases[] = {
        {6, 0, 0, 0, 3, 6, 9},        // only A
        {0, 0, 6, 9, 3, 6, 9},        // M and P: O = 2M - P
        {0, 0, 0, 9, 3, 6, 9},        // only P
        {0, 0, 6, 0, 3, 6, 9},        // only M
        {0, 3, 0, 0, 3, 6, 9},        // only O
        {0, 2, 0, 10, 2, 6, 10},      // O and P: M is their middle
        {0, 2, 5, 0, 2, 5, 8},        // O and M: P = 2M - O
        {7, 0, 6, 9, 3, 6, 9},        // A with points: the points decide
        {7, 1, 0, 0, 1, 2, 3},        // A with O alone: not "only A"
        {0, 0, 0, 0, 0, 0, 0},        // nothing
        {0, 1, 2, 4, 1, 2, 4},        // all given
    };
    for (const auto& c : cases) {
        auto u = estimate(c.a, c.o, c.m, c.p);
        SCOPED_TRACE(testing::Message() << c.a << " " << c.o << " " << c.m << " " << c.p);
        EXPECT_DOUBLE_EQ(u->optimisticR(), c.oR);
        EXPECT_DOUBLE_EQ(u->mostLikelyR(), c.mR);
        EXPECT_DOUBLE_EQ(u->pessimisticR(), c.pR);
    }
}

TEST(MaterialUsageRecord, PointsClampAndSetTheMean) {
    auto u = kivMaterialUsage::create();
    // Each point setter recomputes the amount as (O + 4M + P) / 6, with resolved values standing
    // in for points that are not given.
    u->setMostLikely(5);
    EXPECT_DOUBLE_EQ(u->amount(), 5);  // (2.5 + 20 + 7.5) / 6
    u->setPessimistic(8);
    // The order of the calls matters from here on, because each point is clamped against the ones
    // already stored.
    u->setOptimistic(9);  // lowered to M
    EXPECT_DOUBLE_EQ(u->optimistic(), 5);
    u->setOptimistic(2);
    EXPECT_DOUBLE_EQ(u->amount(), 5);  // (2 + 20 + 8) / 6
    u->setPessimistic(1);  // raised to O, then to M
    EXPECT_DOUBLE_EQ(u->pessimistic(), 5);
    u->setMostLikely(1);  // raised to O
    EXPECT_DOUBLE_EQ(u->mostLikely(), 2);
    u->setMostLikely(30);  // lowered to P
    EXPECT_DOUBLE_EQ(u->mostLikely(), 5);
    u->setPessimistic(0);  // a zero removes the point, unclamped
    EXPECT_DOUBLE_EQ(u->pessimistic(), 0);
    // With P removed, the mean uses the resolved one, 2M - O = 2 * 5 - 2 = 8, so the amount is the
    // same as before P was pushed down to 5.
    EXPECT_DOUBLE_EQ(u->amount(), (2 + 20 + 8) / 6.0);

    // An amount typed in without points is kept by the mean.
    auto typed = estimate(4, 0, 0, 0);
    // An amount of 4 alone resolves to 2, 4 and 6, and (2 + 16 + 6) / 6 is 4 again.
    typed->calculateAmount();
    EXPECT_DOUBLE_EQ(typed->amount(), 4);
    auto points = estimate(0, 2, 5, 8);
    // amountR() works from the points and leaves the stored amount, 0 here, out of account.
    EXPECT_DOUBLE_EQ(points->amountR(), 5);
    EXPECT_DOUBLE_EQ(estimate(0, 0, 0, 0)->amountR(), 0);
}

TEST(MaterialUsageRecord, ComposedUsageHasCountAndBufferInsteadOfPoints) {
    auto u = kivMaterialUsage::create();
    u->setSubtype(kivMaterialUsage::kComposed);
    u->setUsagesCount(3);
    u->setBuffer(1.5);
    // A composed usage must ignore the calls meant for an own one. The point and the plan count
    // set here leave no trace, and the usage count and buffer set before them survive.
    u->setOptimistic(7);
    u->setCountPlan(4);
    EXPECT_DOUBLE_EQ(u->usagesCount(), 3);
    EXPECT_DOUBLE_EQ(u->buffer(), 1.5);
    EXPECT_DOUBLE_EQ(u->optimistic(), 0);
    EXPECT_DOUBLE_EQ(u->pessimistic(), 0);
    EXPECT_EQ(u->countPlan(), 0);

    auto own = kivMaterialUsage::create();
    own->setUsagesCount(3);
    own->setBuffer(9);
    EXPECT_DOUBLE_EQ(own->usagesCount(), 0);
    // The buffer of a composed usage shares slot 4 with the pessimistic point of an own one.
    // setBuffer() therefore has to check the subtype, or it would overwrite an estimate.
    EXPECT_DOUBLE_EQ(own->floatParm4(), 0);
}

TEST(MaterialUsageRecord, RunsRescaleTheTotals) {
    // The first run counts in full and each further one by the ratio in percent. Three runs at 50
    // weigh 1 + 2 * 0.5 = 2, so a total of 30 gives 30 / 2 = 15 for the first run and 7.5 for each
    // of the others.
    struct Case {
        double total;
        int64_t count, ratio;
        double first, further;
    } shares[] = {
        {30, 3, 50, 15, 7.5},
        {30, 3, 100, 10, 10},
        {12, 0, 50, 12, 6},  // no runs counts as one
        {0, 3, 50, 0, 0},
    };
    for (const auto& c : shares) {
        auto u = kivMaterialUsage::create();
        // The ratio is set while the totals are still zero, because setIterationRatio() rescales
        // whatever totals it finds. The raw slots then take the plan total and count (2 and 4) and
        // the real ones (1 and 3).
        u->setIterationRatio(c.ratio);
        u->setFloatParm2(c.total);
        u->setIntParm4(c.count);
        u->setFloatParm1(c.total);
        u->setIntParm3(c.count);
        EXPECT_DOUBLE_EQ(u->iterationAmountPlan(true), c.first);
        EXPECT_DOUBLE_EQ(u->iterationAmountPlan(false), c.further);
        EXPECT_DOUBLE_EQ(u->iterationAmountReal(true), c.first);
        EXPECT_DOUBLE_EQ(u->iterationAmountReal(false), c.further);
    }

    // A new ratio keeps the first-run share of both totals.
    auto u = kivMaterialUsage::create();
    u->setIterationRatio(50);
    u->setFloatParm2(30);
    u->setIntParm4(3);
    u->setFloatParm1(20);
    u->setIntParm3(2);
    // The first run's share of the plan is 30 / 2 = 15, and three full runs make 45. For the real
    // total it is 20 / 1.5, and two full runs double it.
    u->setIterationRatio(100);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 45);                // 30 * 3 / 2
    EXPECT_DOUBLE_EQ(u->amountReal(), 20 * 2 / 1.5);      // 20 * 2 / 1.5

    // A new count keeps the first-run share too; a count of 0 empties the total.
    struct CountCase {
        // The total is divided by the weight of the old count and multiplied by that of the new
        // one. 10 for one run at 50 becomes 10 * 2 = 20 for three, and 20 for three goes back to
        // 10 for one. An old count of 0 is read as 1.
        double total;
        int64_t ratio, from, to;
        double result;
    } counts[] = {
        {10, 100, 1, 3, 30},
        {10, 50, 1, 3, 20},
        {20, 50, 3, 1, 10},
        {10, 100, 0, 2, 20},
        {10, 100, 2, 0, 0},
    };
    for (const auto& c : counts) {
        auto v = kivMaterialUsage::create();
        v->setIterationRatio(c.ratio);
        v->setFloatParm2(c.total);
        v->setIntParm4(c.from);
        // The old count went in through the raw slot, so only this call rescales the total. The
        // real total below follows the same rule with its own pair of slots.
        v->setCountPlan(c.to);
        EXPECT_EQ(v->countPlan(), c.to);
        EXPECT_DOUBLE_EQ(v->amountPlan(), c.result);
        v->setFloatParm1(c.total);
        v->setIntParm3(c.from);
        v->setCountReal(c.to);
        EXPECT_DOUBLE_EQ(v->amountReal(), c.result);
    }

    // A rate counts one run, whatever is asked, and its ratio rescales nothing.
    auto rate = kivMaterialUsage::create();
    // The unit is written to its slot directly; setPeriodUnits() would reset the totals on the
    // change from fixed to rate.
    rate->setIntParm1(3);
    rate->setFloatParm2(10);
    rate->setCountPlan(5);
    EXPECT_EQ(rate->countPlan(), 1);
    EXPECT_DOUBLE_EQ(rate->amountPlan(), 10);
    rate->setIterationRatio(50);
    EXPECT_DOUBLE_EQ(rate->amountPlan(), 10);
}

TEST(MaterialUsageRecord, SwitchingFixedAndRateResetsTheTotals) {
    auto u = kivMaterialUsage::create();
    u->setFloatParm1(8);
    u->setFloatParm2(9);
    u->setIntParm3(3);
    u->setIntParm4(3);
    // Totals of a fixed amount have no meaning for a rate, so the change drops both and restarts
    // both run counts at 1.
    u->setPeriodUnits(3);
    EXPECT_EQ(u->periodUnits(), 3);
    EXPECT_DOUBLE_EQ(u->amountReal(), 0);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 0);
    EXPECT_EQ(u->countReal(), 1);
    EXPECT_EQ(u->countPlan(), 1);
    // Between two rate units the totals stay.
    u->setFloatParm1(8);
    u->setFloatParm2(9);
    u->setPeriodUnits(4);
    EXPECT_DOUBLE_EQ(u->amountReal(), 8);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 9);
    // Going back to a fixed amount crosses the same border in the other direction and empties the
    // totals again.
    u->setPeriodUnits(0);
    EXPECT_DOUBLE_EQ(u->amountPlan(), 0);
}

TEST(MaterialUsageRecord, AmountForAPeriod) {
    auto calendar = std::make_shared<kivCalendar>();  // Monday to Friday, eight working hours a day
    // The summary times are worked out before amountForPeriod() needs the length of a working day
    // from the calendar.
    calendar->calculateSummaryTimes();
    struct Case {
        int32_t unit;
        double amount, seconds;
        // A plain pointer that may be null: without a calendar a day counts as 24 elapsed hours.
        // The shared pointer above keeps the object alive for the whole loop.
        kivCalendar* calendar;
        double result;
    } cases[] = {
        {0, 4, 99 * kHour, nullptr, 4},              // fixed: the amount
        {3, 2, 1.5 * kHour, nullptr, 3},             // 2 an hour
        {4, 2, 16 * kHour, nullptr, 2 * 16 / 24.0},  // a day of elapsed time
        {4, 2, 16 * kHour, calendar.get(), 4},       // a day of eight working hours
        {3, 0, 5 * kHour, nullptr, 0},
    };
    for (const auto& c : cases) {
        auto u = kivMaterialUsage::create();
        u->setIntParm1(c.unit);
        u->setFloatParm(c.amount);
        EXPECT_DOUBLE_EQ(u->amountForPeriod(c.seconds, c.calendar), c.result);
    }
}

// Gives each test a fresh diagram with one process in it, so marks, lists and rows can be followed
// from a usage through its owner up to the diagram.
class MaterialUsage : public CoreTest {
protected:
    // The order of these two members matters: task is created inside d, so d has to be initialised
    // first.
    std::shared_ptr<kivDiagramm> d = modeltest::diagram("D");
    std::shared_ptr<kivObject> task = modeltest::add(d, ObjectTypeCommonProcess, "Task");

    // Attaches a usage to the task, fixed unless a unit is given. Unit and amount go into their
    // slots before the usage has an owner.
    std::shared_ptr<kivMaterialUsage> usage(double amount, int32_t unit = 0) {
        auto u = kivMaterialUsage::create();
        u->setIntParm1(unit);
        u->setFloatParm(amount);
        task->addMaterialUsage(u);
        return u;
    }
};

TEST_F(MaterialUsage, AbsoluteAmountFollowsTheOwnersExpectedTime) {
    // Even a fixed amount counts as 0 while the usage belongs to no object.
    EXPECT_DOUBLE_EQ(estimate(5, 0, 0, 0)->absoluteAmount(), 0);  // no owner
    auto fixed = usage(5);
    auto rate = usage(2, 3);
    // A negative expected time means undefined. The fixed amount does not need it, while the rate
    // has no period to be multiplied by and gives 0.
    task->setExpectedTimeDirect(-1);
    EXPECT_DOUBLE_EQ(fixed->absoluteAmount(), 5);
    EXPECT_DOUBLE_EQ(rate->absoluteAmount(), 0);
    task->setExpectedTimeDirect(8 * kHour);
    // Two an hour over eight hours.
    EXPECT_DOUBLE_EQ(rate->absoluteAmount(), 16);
}

TEST_F(MaterialUsage, BufferReserveAndSignColour) {
    // A = 6 alone: P resolves to 9, so the buffer is 1.5 and the expected total 6.
    struct Case {
        bool producing;
        double plan;
        int32_t colour;
    } cases[] = {
        {false, 6, ctBaseText},        // reserve 1.5, the whole buffer
        {false, 6.9, ctBufferWarning},  // 0.6 of 1.5
        {false, 7.2, ctBufferAlert},    // 0.3 of 1.5
        {false, 8, ctBufferAlert},      // overdrawn: reserve 0
        {true, 6, ctBaseText},
        {true, 5, ctBufferWarning},    // 0.5 of 1.5
    };
    for (const auto& c : cases) {
        auto u = usage(6);
        // The flag reverses the direction in which the reserve is used up, which is why the same
        // amount of 6 serves both kinds.
        u->setFlags(c.producing ? uint64_t{MaterialUsageFlagProducing} : uint64_t{0});
        u->setFloatParm2(c.plan);
        EXPECT_DOUBLE_EQ(u->buffer(), 1.5);
        EXPECT_EQ(u->signColorType(), c.colour) << c.plan;
        task->removeMaterialUsage(u);
    }
    // An amount of 0 resolves to zero points and so has no buffer to measure a reserve against;
    // the colour stays the base one.
    EXPECT_EQ(usage(0)->signColorType(), ctBaseText);

    // A rate's buffer is the rate over the owner's buffer time; without one it has none.
    auto rate = usage(2, 3);
    task->setExpectedTimeDirect(2 * kHour);
    task->setPessimisticTimeDirect(4 * kHour);
    // Checked first because with a buffer time of 0 both sides of the next comparison would be 0
    // and it would show nothing.
    ASSERT_GT(task->bufferTime(), 0);
    EXPECT_DOUBLE_EQ(rate->buffer(), rate->amountForPeriod(task->bufferTime(), task->actualCalendar().get()));
    // An undefined buffer time (negative) gives no buffer, not a negative one.
    for (double t : {-1.0, 0.0}) {
        task->setExpectedTimeDirect(t);
        // The estimates are undefined as well, so the four-hour pessimistic time set above can no
        // longer yield a buffer.
        task->setOptimisticTimeDirect(-1);
        task->setMostLikelyTimeDirect(-1);
        task->setPessimisticTimeDirect(-1);
        EXPECT_LE(task->bufferTime(), 0);
        EXPECT_DOUBLE_EQ(rate->buffer(), 0);
        EXPECT_EQ(rate->signColorType(), ctBaseText);
    }
}

TEST_F(MaterialUsage, Texts) {
    auto flour = usageMaterial("Flour", "kg");
    auto u = usage(2.5);
    // Without a material there is nothing to format the number with: the amount becomes a pair of
    // brackets and the plan stays empty, while the units still have their default word.
    EXPECT_EQ(u->amountString(), "[]");
    EXPECT_EQ(u->amountPlanString(), "");
    EXPECT_EQ(u->units(), "units");
    u->setResource(flour);
    EXPECT_EQ(u->amountString(), "2.5 kg");
    EXPECT_EQ(u->units(), "kg");
    u->setIsProducing(true);
    EXPECT_EQ(u->amountString(), "+ 2.5 kg");
    u->setPeriodUnits(3);
    u->setFloatParm(2.5);
    EXPECT_EQ(u->amountString(), "+ 2.5 kg / h");
    EXPECT_EQ(u->amountUnits(), "kg / h");
    // The material has no units name, so the long form falls back to the short units.
    EXPECT_EQ(u->amountUnitsName(), "kg / h");
    task->setExpectedTimeDirect(2 * kHour);
    // In context the rate is multiplied by the owner's two hours: 2.5 * 2 = 5, and the period
    // disappears from the text.
    EXPECT_EQ(u->contextAmountString(), "+ 5 kg");
    // Without runs the object shows the amount in context; with a plan run, the plan.
    EXPECT_EQ(u->objectAmountString(), "+ 5 kg");
    // A plan amount alone does not change the object's text; it is the plan timing set next that
    // makes the plan count as a run.
    u->setFloatParm2(7);
    task->setPlanTiming(kivTiming::newTimingFor(task));
    // The timing mode is static, so it is switched for all objects at once and not for the task
    // alone.
    kivObject::setTimingMode(kivTiming::kPlan);
    EXPECT_EQ(u->objectAmountString(), "+ 7 kg");
    kivObject::setTimingMode(kivTiming::kReal);
    EXPECT_EQ(u->objectAmountString(), "+ 7 kg");  // no real run yet: the plan
    u->setFloatParm1(3);
    // The real amount of 3 was already stored, but it shows only now that a real run exists.
    task->setRealTiming(kivTiming::newTimingFor(task));
    EXPECT_EQ(u->objectAmountString(), "+ 3 kg");
}

TEST_F(MaterialUsage, ListKeepsOwnUsagesBeforeRollUps) {
    auto rollUp = kivMaterialUsage::create();
    rollUp->setSubtype(kivMaterialUsage::kComposed);
    task->addMaterialUsage(rollUp);
    auto first = usage(1);
    auto second = usage(2);
    ASSERT_TRUE(task->useMaterials());
    // The roll-up was added first and still comes last: own usages are inserted before it, in the
    // order they were added.
    EXPECT_EQ(*task->materialUsagesDirect(), (kivObject::MaterialUsageList{first, second, rollUp}));
    EXPECT_EQ(first->object(), task);
    EXPECT_TRUE(task->isMaterialsChanghed());
    EXPECT_TRUE(d->isMaterialsChanghed());
    // The loop runs over a list of its own, because each removal changes the task's list.
    for (const auto& u : kivObject::MaterialUsageList{first, second, rollUp}) task->removeMaterialUsage(u);
    EXPECT_FALSE(task->useMaterials());
    // Once the last usage is gone the list is absent, not empty, so callers have to test the
    // optional before using it.
    EXPECT_FALSE(task->materialUsages().has_value());
}

TEST_F(MaterialUsage, FolderNeverTakesTheMark) {
    auto folder = modeltest::add(d, ObjectTypeFolder, "F");
    d->setIsMaterialsChanghed(false);
    // Setting the mark on a folder neither sticks nor travels up, whereas the same call on a
    // process below marks the diagram too.
    folder->setIsMaterialsChanghed(true);
    EXPECT_FALSE(folder->isMaterialsChanghed());
    EXPECT_FALSE(d->isMaterialsChanghed());
    task->setIsMaterialsChanghed(true);
    EXPECT_TRUE(d->isMaterialsChanghed());
}

TEST_F(MaterialUsage, SettersTellTheOwner) {
    auto u = usage(1);
    // Clears the marks on diagram, task and usage before each change, so that a mark left by an
    // earlier setter cannot make a later one pass.
    auto check = [&](const char* what, auto change) {
        d->setIsMaterialsChanghed(false);
        task->setIsMaterialsChanghedMt(false);
        u->setIsNeedSave(false);
        change();
        EXPECT_TRUE(task->isMaterialsChanghed()) << what;
        EXPECT_TRUE(d->isMaterialsChanghed()) << what;
        EXPECT_TRUE(u->isNeedSave()) << what;
    };
    check("amount", [&] { u->setAmount(3); });
    check("resource", [&] { u->setResourceID(7); });
    check("producing", [&] { u->setIsProducing(true); });
    check("real amount", [&] { u->setAmountReal(2); });
    check("plan amount", [&] { u->setAmountPlan(2); });
    check("period", [&] { u->setPeriodUnits(2); });
    // The roll-up's own flag and the plan amount stored directly tell no one.
    d->setIsMaterialsChanghed(false);
    u->setIsInTotal(true);
    u->setAmountPlanDirect(11);
    EXPECT_FALSE(d->isMaterialsChanghed());
}

TEST_F(MaterialUsage, RowsSaveLoadAndDeleteWithTheirObject) {
    auto flour = usageMaterial("Flour", "kg");
    auto own = usage(4, 3);
    own->setResource(flour);
    own->setIsProducing(true);
    // The optimistic point replaces the typed amount: 1 alone resolves to 1, 2 and 3, and the mean
    // becomes (1 + 8 + 3) / 6 = 2. The reloaded amount is therefore compared with own->amount()
    // and not with 4.
    own->setOptimistic(1);
    own->setIterationRatio(60);
    auto rollUp = kivMaterialUsage::create();
    rollUp->setSubtype(kivMaterialUsage::kComposed);
    rollUp->setUsagesCount(2);
    rollUp->setBuffer(0.5);
    task->addMaterialUsage(rollUp);
    // Saving the diagram reaches the usages through their object, writes a row for each, the
    // roll-up included, and clears their marks.
    d->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=3"), 2);
    EXPECT_FALSE(own->isNeedSave());

    auto back = kivObject::loadByID(task->kivID());
    ASSERT_TRUE(back && back->materialUsagesDirect());
    ASSERT_EQ(back->materialUsagesDirect()->size(), 2u);
    auto u = back->materialUsagesDirect()->at(0);
    EXPECT_EQ(u->object(), back);
    // The row holds only the material's id; the usage finds the registered object through it, so
    // the pointers are equal.
    EXPECT_EQ(u->resource(), flour);
    EXPECT_TRUE(u->isProducing());
    EXPECT_EQ(u->periodUnits(), 3);
    EXPECT_EQ(u->iterationRatio(), 60);
    EXPECT_DOUBLE_EQ(u->optimistic(), 1);
    EXPECT_DOUBLE_EQ(u->amount(), own->amount());
    EXPECT_FALSE(u->isNeedSave());
    auto r = back->materialUsagesDirect()->at(1);
    // The count and the buffer are read back as such only if the subtype was stored too, since an
    // own usage answers 0 for its count.
    EXPECT_DOUBLE_EQ(r->usagesCount(), 2);
    EXPECT_DOUBLE_EQ(r->buffer(), 0.5);

    // Deleting the object deletes every usage row; the roll-up leaves its list, and the
    // parent's roll-up is due again.
    d->setIsMaterialsChanghed(false);
    d->deleteObject(task);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=3"), 0);
    // The fixture still holds the task after the deletion, so its list in memory can be inspected.
    EXPECT_EQ(*task->materialUsagesDirect(), kivObject::MaterialUsageList{own});
    EXPECT_TRUE(d->isMaterialsChanghed());
}

TEST_F(MaterialUsage, ArchiveKeepsOwnUsagesOnly) {
    auto own = usage(4);
    own->setResourceID(9);
    own->setMostLikely(4);
    auto rollUp = kivMaterialUsage::create();
    rollUp->setSubtype(kivMaterialUsage::kComposed);
    task->addMaterialUsage(rollUp);
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(task));
    // The decoder is given the archive classes of the diagram, which have to cover the object and
    // the usages inside it.
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivObject>(data, kivDiagramm::archiveClasses());
    ASSERT_TRUE(r.ok());
    auto back = r.value();
    ASSERT_TRUE(back->materialUsagesDirect());
    // Only the own usage travels; the roll-up is left out of the archive.
    ASSERT_EQ(back->materialUsagesDirect()->size(), 1u);
    auto u = back->materialUsagesDirect()->at(0);
    EXPECT_EQ(u->object(), back);
    EXPECT_EQ(u->resourceID(), 9u);
    EXPECT_DOUBLE_EQ(u->mostLikely(), 4);
    EXPECT_EQ(u->kivID(), 0u);

    auto bare = platform::KeyedArchiver::archivedData(platform::ArchiveValue(modeltest::add(d, ObjectTypeCommonProcess, "B")));
    auto none = platform::KeyedUnarchiver::unarchivedObject<kivObject>(bare, kivDiagramm::archiveClasses());
    ASSERT_TRUE(none.ok());
    // An object archived without usages comes back without a list, not with an empty one.
    EXPECT_FALSE(none.value()->useMaterials());
}

TEST_F(MaterialUsage, CloneCopiesOwnUsagesForItself) {
    auto own = usage(4);
    own->setResourceID(9);
    auto rollUp = kivMaterialUsage::create();
    rollUp->setSubtype(kivMaterialUsage::kComposed);
    task->addMaterialUsage(rollUp);
    // Saved first so that the original has a row. Otherwise the zero id expected of the copy would
    // prove nothing.
    d->save();
    auto c = task->clone(ObjectTypeCommonProcess, false);
    ASSERT_TRUE(c->materialUsagesDirect());
    ASSERT_EQ(c->materialUsagesDirect()->size(), 1u);
    auto copy = c->materialUsagesDirect()->at(0);
    EXPECT_NE(copy, own);
    // The copy belongs to the clone, and the original must keep its own owner, which is checked at
    // the end. Sharing one usage would tie both objects to the same row.
    EXPECT_EQ(copy->object(), c);
    EXPECT_EQ(copy->kivID(), 0u);
    EXPECT_EQ(copy->resourceID(), 9u);
    EXPECT_TRUE(copy->isNeedSave());
    EXPECT_TRUE(c->isMaterialsChanghed());
    EXPECT_EQ(own->object(), task);
}

TEST_F(MaterialUsage, IdentityResetAndMaterialReplacement) {
    auto own = usage(4);
    own->setResourceID(9);
    auto other = usage(1);
    other->setResourceID(3);
    // The save gives the task its id; clearing it below then has a value to remove.
    d->save();
    // Replaces material 9 with 12 throughout the diagram's tree and leaves usages of other
    // materials alone.
    d->hierarchyReplaceID(5, 9, 12);
    EXPECT_EQ(own->resourceID(), 12u);
    EXPECT_EQ(other->resourceID(), 3u);
    task->clearID();
    // Clearing the task's identity also clears the owner id kept in its usages, so they do not
    // point at the old row.
    EXPECT_EQ(own->kivObjectID(), 0u);
}

TEST_F(MaterialUsage, DeletingAMaterialRemovesItsUsagesEverywhere) {
    auto flour = usageMaterial("Flour", "kg");
    auto salt = usageMaterial("Salt", "g");
    auto second = modeltest::add(d, ObjectTypeCommonProcess, "Second");
    usage(1)->setResource(flour);
    usage(2)->setResource(salt);
    auto u = kivMaterialUsage::create();
    u->setResource(flour);
    second->addMaterialUsage(u);
    d->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=3"), 3);
    // The delete removes the material's usages from the objects in memory as well as from the
    // table. Otherwise the task and the second process would go on using a material that is gone.
    kivMaterialResource::deleteMtResource(flour);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=3"), 1);
    ASSERT_TRUE(task->materialUsagesDirect());
    ASSERT_EQ(task->materialUsagesDirect()->size(), 1u);
    EXPECT_EQ(task->materialUsagesDirect()->at(0)->resource(), salt);
    // Its only usage was of flour, so the second process loses its list altogether.
    EXPECT_FALSE(second->useMaterials());
}

TEST_F(MaterialUsage, UsedMaterialsOfATree) {
    auto flour = usageMaterial("Flour", "kg");
    auto salt = usageMaterial("Salt", "g");
    usage(1)->setResource(flour);
    // The task gets a diagram of its own, and salt is used only inside it, one level below the
    // usage of flour.
    auto inner = modeltest::nest(task);
    auto deep = modeltest::add(inner, ObjectTypeCommonProcess, "Deep");
    auto u = kivMaterialUsage::create();
    u->setResource(salt);
    deep->addMaterialUsage(u);
    auto all = d->usedMaterialResources(std::nullopt);
    ASSERT_TRUE(all);
    // The vectors are compared in order, and each material appears once.
    EXPECT_EQ(*all, (std::vector<std::shared_ptr<kivMaterialResource>>{flour, salt}));
    // The diagram's own objects answer with their roll-ups, so the drill-down's salt shows.
    auto own = d->usedMaterialResources();
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, (std::vector<std::shared_ptr<kivMaterialResource>>{flour, salt}));
}

}  // namespace
