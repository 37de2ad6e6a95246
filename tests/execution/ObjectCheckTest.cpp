// The object check's port logic, the exclusion of objects whose wave runs, and the
// completion weights of a diagram under its parent.
#include <gtest/gtest.h>

#include "execution/kivCompleteManager.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

class ObjectCheck : public RunEngineTest {
protected:
    void done(const std::shared_ptr<kivObject>& o, double hour) {
        setNow(monday(hour));
        o->setProgress(1.0f, kReal, std::nullopt);
    }
    void fail(const std::shared_ptr<kivObject>& o, double hour) {
        o->failedOn(monday(hour), kReal, std::nullopt);
    }
    // Started at `hour` without inputs, as a first object is.
    std::shared_ptr<kivObject> started(const std::string& name, double hour) {
        auto o = object(name);
        o->runOn(monday(hour), kReal, std::nullopt);
        return o;
    }
    static int32_t state(const std::shared_ptr<kivObject>& o) { return o->timingState(kReal, std::nullopt); }
};

TEST_F(ObjectCheck, TheEarliestReadyPortWinsAndTheLowerOnATie) {
    auto a = started("A", 9), b = started("B", 9);
    auto x = object("X");
    link(a, x, 1), link(b, x, 2);
    done(b, 10);
    EXPECT_EQ(x->realTiming()->port(), 2);
    EXPECT_EQ(x->realTiming()->start(), monday(10));
    done(a, 11);  // a later port changes nothing
    EXPECT_EQ(x->realTiming()->port(), 2);
    // Port B no longer ready: the run moves to port A and its date.
    b->setProgress(0.5f, kReal, std::nullopt);
    EXPECT_EQ(x->realTiming()->port(), 1);
    EXPECT_EQ(x->realTiming()->start(), monday(11));
    // Both ready at the same date: port A stays.
    a->realTiming()->setEnd(monday(12));
    done(b, 12);
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(x->realTiming()->port(), 1);
    EXPECT_EQ(x->realTiming()->start(), monday(12));
}

TEST_F(ObjectCheck, AWaitingPortKeepsTheObjectFromFailing) {
    auto a = started("A", 9), b = started("B", 9);
    auto x = object("X");
    link(a, x, 1), link(b, x, 2);
    a->markAsFailed(kReal, std::nullopt);
    a->realTiming()->setEnd(monday(10));
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(state(x), kNone);
    b->markAsFailed(kReal, std::nullopt);
    b->realTiming()->setEnd(monday(12));
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(state(x), kFailed);
    // It fails at the later of the two failures.
    EXPECT_EQ(x->realTiming()->end(), monday(12));
}

TEST_F(ObjectCheck, EmergencyLinksAreSatisfiedByFailureOnly) {
    auto a = started("A", 9);
    auto x = object("X");
    link(a, x)->setIsEmergencyLink(true);
    done(a, 10);
    EXPECT_EQ(state(x), kNone);
    a->setProgress(0.0f, kReal, std::nullopt);
    fail(a, 11);
    EXPECT_EQ(state(x), kRunning);
    EXPECT_EQ(x->realTiming()->start(), a->realTiming()->end());
}

TEST_F(ObjectCheck, ARunThatHappenedIsNeverMovedEarlier) {
    auto a = started("A", 9);
    auto x = object("X");
    link(a, x);
    done(a, 12);
    auto t = x->realTiming();
    t->setRunCount(1);
    a->realTiming()->setEnd(monday(10));
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(t->start(), monday(12));
    t->setRunCount(0);
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(t->start(), monday(10));
}

TEST_F(ObjectCheck, AUserFailureStaysWhileAPortIsReady) {
    auto a = started("A", 9);
    auto x = object("X");
    link(a, x);
    done(a, 10);
    x->markAsFailed(kReal, std::nullopt);
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(state(x), kFailed);
    // No port ready any more: the failed run is removed.
    a->setProgress(0.5f, kReal, std::nullopt);
    EXPECT_EQ(x->realTiming(), nullptr);
}

TEST_F(ObjectCheck, AnInputFromACommentCountsAsNone) {
    auto note = object("Note", kCommentType);
    auto x = object("X");
    link(note, x);
    diagram->checkObject(x, nullptr, kReal, std::nullopt);
    EXPECT_EQ(state(x), kRunning);
    EXPECT_EQ(x->realTiming()->start(), now());
}

TEST_F(ObjectCheck, ACycleOfPlainLinksEnds) {
    auto s = started("S", 9);
    auto a = object("A"), b = object("B");
    link(s, a), link(a, b), link(b, a, 1);
    done(s, 10);
    done(a, 11);
    done(b, 12);
    // A keeps its earlier port; taking S back moves A onto the loop's port, and the waves
    // that travel around the cycle stop at the object already propagating.
    s->setProgress(0.5f, kReal, std::nullopt);
    EXPECT_EQ(a->realTiming()->port(), 1);
    EXPECT_EQ(a->realTiming()->start(), monday(12));
    EXPECT_EQ(state(b), kDone);
}

TEST_F(ObjectCheck, AnObjectInTheExclusionSetIsLeftAlone) {
    auto x = object("X");
    kivDiagramm::ExclusionMap ex;
    ex["a"].insert(x.get());
    diagram->checkObject(x, &ex, kReal, std::string("a"));
    EXPECT_EQ(x->timingFor(std::string("a"), kReal), nullptr);
    diagram->checkObject(x, &ex, kReal, std::nullopt);  // another context: examined
    EXPECT_EQ(state(x), kRunning);
}

TEST_F(ObjectCheck, AModalFlowObjectRunsOncePerParentContext) {
    auto a = started("A", 9);
    auto m = object("M");
    m->setFlowMode(1);
    link(a, m);
    a->runOn(monday(9), kReal, std::string("b"));
    m->runOn(monday(9), kReal, std::string("b"));
    done(a, 10);
    // Examined in "b", it runs in the parent's child context (the top level) only.
    diagram->checkObject(m, nullptr, kReal, std::string("b"));
    EXPECT_EQ(m->timingFor(std::string("b"), kReal), nullptr);
    EXPECT_EQ(state(m), kRunning);
    EXPECT_EQ(m->realTiming()->start(), monday(10));
}

TEST_F(ObjectCheck, APlanBufferInFrontOfTheCriticalChainLendsItsStart) {
    // A buffer runs only behind something it protects.
    auto before = object("Before");
    auto buffer = object("Buffer", kTimeBufferType);
    link(before, buffer);
    auto x = object("X");
    x->setIsTOCCriticalPath(true);
    link(buffer, x);
    buffer->runOn(monday(9), kPlan, std::nullopt);
    buffer->setProgress(1.0f, monday(12), kPlan, std::nullopt);
    // X need not wait for the buffer's end, and the buffer ends where X starts.
    ASSERT_NE(x->planTiming(), nullptr);
    EXPECT_EQ(x->planTiming()->start(), monday(9));
    EXPECT_EQ(buffer->planTiming()->end(), monday(9));

    // Off the critical chain the buffer's end counts.
    auto y = object("Y");
    link(buffer, y);
    buffer->planTiming()->setEnd(monday(12));
    diagram->checkObject(y, nullptr, kPlan, std::nullopt);
    EXPECT_EQ(y->planTiming()->start(), monday(12));
}

// ---- completion weights ----

class Completion : public RunEngineTest {
protected:
    void SetUp() override {
        RunEngineTest::SetUp();
        parent = object("Parent");
        sub = drillDown(parent);
        parent->runOn(monday(9), kReal, std::nullopt);
    }
    std::shared_ptr<kivObject> inside(const std::string& name, int64_t fixedWeight = -1) {
        auto o = object(name, kProcessType, sub);
        if (fixedWeight >= 0) {
            o->setIsCompleteBonusFixed(true);
            o->setCompleteBonusDirect(fixedWeight);
        }
        o->runOn(monday(9), kReal, std::nullopt);
        return o;
    }
    void recompute() {
        sub->setIsNeedCheckStatus(true);
        sub->checkCompleteStatus(kReal, std::nullopt);
    }
    float parentProgress() { return parent->realTiming()->progress(); }

    std::shared_ptr<kivObject> parent;
    std::shared_ptr<kivDiagramm> sub;
};

TEST_F(Completion, EndObjectsShareWhatTheFixedWeightsLeave) {
    struct Case {
        std::vector<int64_t> fixed;  // -1: not fixed
        std::vector<int64_t> weights;
    };
    const Case cases[] = {
        {{-1, -1}, {50, 50}},
        {{-1, -1, -1}, {34, 33, 33}},
        {{100, -1, -1}, {100, 0, 0}},
        {{70, 60, -1}, {70, 60, 0}},
        {{40, -1, -1, -1}, {40, 20, 20, 20}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<kivObject>> objects;
        for (size_t i = 0; i < c.fixed.size(); ++i) objects.push_back(inside("O" + std::to_string(i), c.fixed[i]));
        recompute();
        for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->completeBonus(), c.weights[i]) << i;
        for (const auto& o : objects) sub->removeObject(o);
    }
}

TEST_F(Completion, ProgressFollowsTheDoneWeights) {
    auto a = inside("A"), b = inside("B");
    setNow(monday(10));
    a->setProgress(1.0f, kReal, std::nullopt);
    EXPECT_FLOAT_EQ(parentProgress(), 0.5f);
    setNow(monday(11));
    b->setProgress(1.0f, kReal, std::nullopt);
    EXPECT_EQ(parent->timingState(kReal, std::nullopt), kDone);
    EXPECT_EQ(parent->realTiming()->end(), monday(11));
}

TEST_F(Completion, AFixedFailureOfAHundredFailsTheParentAtItsEnd) {
    auto a = inside("A", 100);
    inside("B");
    a->markAsFailed(kReal, std::nullopt);
    EXPECT_EQ(parent->timingState(kReal, std::nullopt), kFailed);
    EXPECT_EQ(parent->realTiming()->end(), a->realTiming()->end());

    // Progress set again on a failed parent restores it first.
    a->markAsRestored(kReal, std::nullopt);
    EXPECT_EQ(parent->timingState(kReal, std::nullopt), kRunning);
}

TEST_F(Completion, AnUnreachableFailedEndObjectFailsTheParent) {
    // A -> B and C -> D: B and D are the end objects.
    auto a = inside("A"), c = inside("C");
    auto b = object("B", kProcessType, sub), d = object("D", kProcessType, sub);
    link(a, b), link(c, d);
    // D fails while A still runs on a path that can reach B but not D.
    c->failedOn(monday(10), kReal, std::nullopt);
    EXPECT_EQ(d->timingState(kReal, std::nullopt), kFailed);
    EXPECT_EQ(parent->timingState(kReal, std::nullopt), kFailed);
}

TEST_F(Completion, AFailedEndObjectThatARunningObjectReachesLeavesTheParentRunning) {
    // A -> B on port 0 and X -> B on port A: B fails, but A still runs and can reach it.
    auto a = inside("A"), x = inside("X");
    auto b = object("B", kProcessType, sub);
    link(a, b), link(x, b, 1);
    x->failedOn(monday(10), kReal, std::nullopt);
    b->failedOn(monday(10), kReal, std::nullopt);
    EXPECT_EQ(b->timingState(kReal, std::nullopt), kFailed);
    EXPECT_EQ(parent->timingState(kReal, std::nullopt), kRunning);
}

TEST_F(Completion, MovingTheParentsStartMovesTheFirstObjectsKeepingTheirLateStart) {
    auto a = inside("A"), b = inside("B");
    b->setLateStartTimeDirect(kHour);
    auto c = object("C", kProcessType, sub);
    link(a, c);
    parent->setStartDate(monday(13), kReal, std::nullopt);
    EXPECT_EQ(a->realTiming()->start(), monday(13));
    EXPECT_EQ(b->realTiming()->start(), monday(14));
    EXPECT_EQ(c->realTiming(), nullptr);
}

// ---- completion manager ----

TEST_F(Completion, TheManagerListsEachCompletedDiagramOnceInTheGlobalMode) {
    auto& manager = kivCompleteManager::sharedManager();
    auto other = kivDiagramm::diagrammWithName(std::string("Other"), platform::Rect{0, 0, 100, 100});
    manager.addDiagramm(sub, kReal);
    manager.addDiagramm(other, kReal);
    manager.addDiagramm(sub, kReal);
    manager.addDiagramm(sub, kPlan);
    EXPECT_EQ(manager.completedDiagramms(), (kivCompleteManager::DiagramList{other, sub}));
    manager.addFailedDiagramm(sub, kReal);
    EXPECT_TRUE(manager.failedDiagramms().empty());

    manager.clearDiagramms();
    manager.setEnabled(false);
    manager.addDiagramm(sub, kReal);
    EXPECT_TRUE(manager.completedDiagramms().empty());
    manager.setEnabled(true);

    // A plan-mode completion while the global mode is real is not listed.
    auto a = inside("A");
    a->runOn(monday(9), kPlan, std::nullopt);
    parent->runOn(monday(9), kPlan, std::nullopt);
    a->setProgress(1.0f, kPlan, std::nullopt);
    EXPECT_EQ(parent->timingState(kPlan, std::nullopt), kDone);
    EXPECT_TRUE(manager.completedDiagramms().empty());
    // Stopping a parent closes its diagram without listing it.
    auto b = inside("B");
    parent->stopTiming(parent->realTiming());
    EXPECT_EQ(b->timingState(kReal, std::nullopt), kStopped);
    EXPECT_TRUE(manager.completedDiagramms().empty());
}

}  // namespace
