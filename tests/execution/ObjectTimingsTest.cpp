// An object's timings: the list's order and current timings, the look-ups by mode and
// context, deleting, and the timings' rows, archive and copies with their object.
#include <gtest/gtest.h>

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;
using coretest::exec;
using coretest::scalar;

namespace {

// Builds the timings by hand rather than through runs, so each test controls mode, context and
// start itself and can check how the object orders, selects and stores them.
class ObjectTimings : public RunEngineTest {
protected:
    // The timing is created for the object but is not yet in its list or current; the test
    // attaches it with addTiming, setRealTiming or setPlanTiming. No end date is set, and context
    // nullopt stands for a run without a context.
    std::shared_ptr<kivTiming> timing(const std::shared_ptr<kivObject>& o, int32_t mode, std::optional<std::string> context,
                                      double start) {
        auto t = kivTiming::newTimingFor(o);
        t->setMode(mode);
        t->setContext(context);
        t->setStartDirect(start);
        return t;
    }
    // Writes a timing as R or P plus its context, with "-" for no context, so a missing context
    // can be told from an empty one. A mode other than kReal comes out as P.
    static std::vector<std::string> describe(const TimingList& list) {
        std::vector<std::string> out;
        for (const auto& t : list) out.push_back((t->mode() == kReal ? "R" : "P") + t->context().value_or("-"));
        return out;
    }
};

TEST_F(ObjectTimings, TwoCurrentTimingsNeedNoList) {
    auto o = object("A");
    auto real = timing(o, kReal, std::nullopt, 100);
    auto plan = timing(o, kPlan, std::nullopt, 50);
    o->setRealTiming(real);
    o->setPlanTiming(plan);
    EXPECT_FALSE(o->kivTimings());
    // Mode 100 takes in both modes here. Without a list the real timing comes first even though
    // the plan starts earlier (50 against 100); start order applies once a list exists.
    EXPECT_EQ(o->timingsForMode(100), (TimingList{real, plan}));
    EXPECT_EQ(o->parentContextsFor(kReal), std::vector<std::string>{""});
    EXPECT_EQ(o->contextsFor(100), std::vector<std::string>{""});
    // A timing without a context is reported under the empty string, and looking up the empty
    // string finds it again.
    EXPECT_EQ(o->timingFor(std::string(""), kReal), real);
    EXPECT_EQ(o->stdPlanTiming(), plan);
    EXPECT_TRUE(o->timingsForParentContext(std::string("a"), kReal).empty());
    EXPECT_FALSE(o->isHaveRealCycles());
    EXPECT_FALSE(o->isHavePlanCycles());
}

TEST_F(ObjectTimings, AddingBuildsTheSortedListAndSelectsTheLastOfEachMode) {
    auto o = object("A");
    auto real = timing(o, kReal, std::nullopt, 100);
    auto plan = timing(o, kPlan, std::nullopt, 100);
    o->setRealTiming(real);
    o->setPlanTiming(plan);
    // A third timing no longer fits in the two current slots, so the list is built and the two
    // current timings must be carried into it.
    o->addTiming(timing(o, kReal, "b", 100));
    o->addTiming(timing(o, kReal, "a", 100));
    ASSERT_TRUE(o->kivTimings());
    // Equal starts: real before plan, no context before a context, contexts in order.
    EXPECT_EQ(describe(*o->kivTimings()), (std::vector<std::string>{"R-", "Ra", "Rb", "P-"}));
    EXPECT_TRUE(o->isHaveRealCycles());
    EXPECT_FALSE(o->isHavePlanCycles());
    // All starts are 100, so the tie rules decide: Rb is the last real timing in the list and
    // becomes current, although Ra was added after it.
    EXPECT_EQ(o->realTiming()->context(), "b");
    EXPECT_EQ(o->planTiming(), plan);
    for (const auto& t : *o->kivTimings()) EXPECT_EQ(t->object(), o);

    auto later = timing(o, kReal, "a2", 300);
    o->addTiming(later);
    EXPECT_EQ(o->realTiming(), later);
    // The start at 10 puts this plan timing at the front of the list. Adding it therefore leaves
    // the current plan alone, while the real timing at 300 above went behind the others and took
    // over.
    auto earlier = timing(o, kPlan, "x", 10);
    o->addTiming(earlier);
    EXPECT_EQ(describe(*o->kivTimings()), (std::vector<std::string>{"Px", "R-", "Ra", "Rb", "P-", "Ra2"}));
    EXPECT_EQ(o->planTiming(), plan);  // the last plan timing in the list
    EXPECT_TRUE(o->isHavePlanCycles());
}

TEST_F(ObjectTimings, LookUpsByContextAndParentContext) {
    auto o = object("A");
    o->addTiming(timing(o, kReal, std::nullopt, 10));
    o->addTiming(timing(o, kReal, "a/", 20));
    o->addTiming(timing(o, kReal, "a/b", 30));
    o->addTiming(timing(o, kPlan, "b/", 40));
    EXPECT_EQ(o->contextsFor(kReal), (std::vector<std::string>{"", "a/", "a/b"}));
    EXPECT_EQ(o->contextsFor(100), (std::vector<std::string>{"", "a/", "a/b", "b/"}));
    // The parent context is the part before the slash: "a/" and "a/b" both give "a", listed once,
    // and a timing without a context gives the empty string.
    EXPECT_EQ(o->parentContextsFor(kReal), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(o->parentContextsFor(kPlan), (std::vector<std::string>{"b"}));
    EXPECT_EQ(describe(o->timingsForParentContext(std::string("a"), kReal)), (std::vector<std::string>{"Ra/", "Ra/b"}));
    EXPECT_EQ(o->contextsForParentContext(std::string("a"), 100), (std::vector<std::string>{"a/", "a/b"}));
    EXPECT_EQ(o->timingFor(std::string("a/b"), kReal)->start(), 30.0);
    // The context exists, but its timing is a real one; context and mode must both match.
    EXPECT_EQ(o->timingFor(std::string("a/b"), kPlan), nullptr);
    EXPECT_EQ(o->timingFor(std::string("b/"), 100), nullptr);  // only an exact mode matches
}

TEST_F(ObjectTimings, DeletingTimingsAndTheirRows) {
    auto o = object("A");
    o->save();
    auto only = timing(o, kReal, std::nullopt, 10);
    o->addTiming(only);
    o->saveTimings();
    // The identifier is non-zero once the row is written, so the count of 0 further down shows a
    // row that was really removed.
    ASSERT_NE(only->kivID(), 0u);
    o->deleteTiming(only);
    EXPECT_FALSE(o->kivTimings());
    EXPECT_EQ(o->realTiming(), nullptr);
    EXPECT_EQ(only->object(), nullptr);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 0);

    // Without a list: the current real timing goes with its row; a stranger is left alone.
    auto real = timing(o, kReal, std::nullopt, 10);
    o->setRealTiming(real);
    real->save();
    // Same mode, context and start as the current run, so deletion has to go by the timing itself
    // and not by equal values.
    auto stranger = timing(o, kReal, std::nullopt, 10);
    stranger->save();
    o->deleteTiming(stranger);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 2);
    o->deleteTiming(real);
    EXPECT_EQ(o->realTiming(), nullptr);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 1);

    // Deleting one of two selects the remaining one; deleting all drops everything.
    auto first = timing(o, kReal, std::nullopt, 10);
    auto second = timing(o, kReal, "a", 20);
    o->addTiming(first);
    o->addTiming(second);
    // Removing "a", the later run, hands the current slot back to the first one, and with a single
    // real run left the cycle flag drops as well.
    o->deleteTimingFor(std::string("a"), kReal);
    EXPECT_EQ(o->realTiming(), first);
    EXPECT_FALSE(o->isHaveRealCycles());
    o->addTiming(timing(o, kPlan, "a", 30));
    o->saveTimings();
    o->deleteAllTimings();
    EXPECT_FALSE(o->kivTimings());
    EXPECT_EQ(o->realTiming(), nullptr);
    EXPECT_EQ(o->planTiming(), nullptr);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 1);  // only the stranger's row
}

TEST_F(ObjectTimings, StoredCurrentIdentifiersWinAtLoad) {
    auto o = object("A");
    auto named = timing(o, kReal, std::nullopt, 10);
    auto later = timing(o, kReal, "a", 20);
    o->addTiming(later);
    // Whatever the order of adding, the run at 20 sorts last and is selected, so the choice of the
    // earlier run has to be made explicitly afterwards.
    o->addTiming(named);
    o->setRealTiming(named);  // the user went back to the first run
    diagram->save();
    o->save();
    ASSERT_NE(named->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT timing FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())),
              static_cast<int64_t>(named->kivID()));

    auto loaded = kivObject::loadByID(o->kivID());
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->kivTimings());
    EXPECT_EQ(loaded->kivTimings()->size(), 2u);
    // By start order the run at 20 would be current; the identifier stored in the object's row
    // brings back the one at 10.
    EXPECT_EQ(loaded->realTiming()->kivID(), named->kivID());
    EXPECT_EQ(loaded->realTiming()->object(), loaded);
    EXPECT_TRUE(loaded->isHaveRealCycles());
    EXPECT_EQ(loaded->planTiming(), nullptr);
}

TEST_F(ObjectTimings, ARowWithoutOwnerIsTakenByTheObjectThatNamesIt) {
    auto o = object("A");
    diagram->save();
    o->save();
    // The row is inserted with SQL because a timing made through newTimingFor would have an owner.
    // Here timing_object_id is 0, with start 100, end 200 and progress 1.
    exec(db(), "INSERT INTO kiv_timing (port,out_port,timing_flags,start_date,end_date,progress,run_count,"
               "timing_object_id,mode,context,event_id) VALUES (0,0,0,100,200,1,0,0,1,NULL,NULL)");
    const int64_t orphan = *scalar(db(), "SELECT max(timing_id) FROM kiv_timing");
    exec(db(), "UPDATE kiv_object SET timing=" + std::to_string(orphan) + " WHERE object_id=" + std::to_string(o->kivID()));
    auto loaded = kivObject::loadByID(o->kivID());
    ASSERT_NE(loaded->realTiming(), nullptr);
    EXPECT_EQ(loaded->realTiming()->mode(), kReal);
    // Ownership is taken in memory at load; the row itself is checked after saveTimings has
    // written the new owner.
    EXPECT_EQ(loaded->realTiming()->kivObjectID(), o->kivID());
    EXPECT_FALSE(loaded->kivTimings());
    loaded->saveTimings();
    EXPECT_EQ(scalar(db(), "SELECT timing_object_id FROM kiv_timing WHERE timing_id=" + std::to_string(orphan)),
              static_cast<int64_t>(o->kivID()));

    // A named row that belongs to another object is not taken over.
    auto other = object("B");
    other->save();
    // The orphan row now carries the first object's identifier, so naming it from a second object
    // must yield no current timing.
    exec(db(), "UPDATE kiv_object SET timing=" + std::to_string(orphan) + " WHERE object_id=" + std::to_string(other->kivID()));
    EXPECT_EQ(kivObject::loadByID(other->kivID())->realTiming(), nullptr);
}

TEST_F(ObjectTimings, ArchivedAndCopiedTimingsBecomeNewRows) {
    auto o = object("A");
    o->addTiming(timing(o, kReal, std::nullopt, 10));
    o->addTiming(timing(o, kPlan, std::nullopt, 10));
    o->addTiming(timing(o, kReal, "a", 20));
    // Adding the run "a" at 20 made it current. Going back to the run without a context lets the
    // checks below tell a kept choice from a fresh selection by start.
    o->setRealTiming(o->timingFor(std::nullopt, kReal));
    diagram->save();
    o->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 3);

    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(o)));
    auto decoded = platform::KeyedUnarchiver::unarchivedObject<kivObject>(data, kivDiagramm::archiveClasses());
    ASSERT_TRUE(decoded) << decoded.error();
    auto back = decoded.value();
    ASSERT_TRUE(back->kivTimings());
    EXPECT_EQ(back->kivTimings()->size(), 3u);
    EXPECT_FALSE(back->realTiming()->context());  // the archived current timing, not the latest
    EXPECT_EQ(back->realTiming()->object(), back);
    EXPECT_TRUE(back->isHaveRealCycles());

    // The copy starts outside the diagram. Its timings get identifier 0 and the need-save mark, so
    // saving inserts rows instead of overwriting those of the source.
    auto copy = kivObject::create();
    copy->copyTimingsFrom(o);
    ASSERT_TRUE(copy->kivTimings());
    EXPECT_EQ(copy->kivTimings()->size(), 3u);
    EXPECT_FALSE(copy->realTiming()->context());
    for (const auto& t : *copy->kivTimings()) {
        EXPECT_EQ(t->object(), copy);
        EXPECT_EQ(t->kivID(), 0u);
        EXPECT_TRUE(t->isNeedSave());
    }
    diagram->addObject(copy, true);
    copy->save();
    // Three rows of the source plus three of the copy. The decoded object was not saved and adds
    // none.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 6);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing WHERE timing_object_id=" + std::to_string(copy->kivID())), 3);
}

}  // namespace
