// Small workflows run step by step with the settable clock: after every step each object's
// run is checked (state, start and port). Then rollback and resume on the same shapes.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "execution/kivCompleteManager.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

// What one object's run in one context must look like after a step.
struct Expect {
    std::string object;
    int32_t state;
    double startHour = -1;  // -1: not checked
    OptString context = std::nullopt;
    int64_t port = 0;
};

enum class Action { Done, Fail, Undo };

struct Step {
    Action action;
    std::string object;
    double hour;
    OptString context = std::nullopt;
    uint64_t outPort = 0;  // the option a completed run leaves by
    std::vector<Expect> after = {};
};

class Workflow : public RunEngineTest {
protected:
    std::map<std::string, std::shared_ptr<kivObject>> named;

    std::shared_ptr<kivObject> add(const std::string& name, std::shared_ptr<kivDiagramm> in = nullptr) {
        return named[name] = object(name, kProcessType, std::move(in));
    }
    std::shared_ptr<kivLink> join(const std::string& from, const std::string& to, uint64_t port = 0,
                                  uint64_t outPort = 0) {
        return link(named.at(from), named.at(to), port, outPort);
    }

    void perform(const Step& s) {
        setNow(monday(s.hour));
        auto o = named.at(s.object);
        switch (s.action) {
            case Action::Done:
                if (auto t = o->timingFor(s.context, kReal)) t->setOutPort(static_cast<int64_t>(s.outPort));
                o->setProgress(1.0f, kReal, s.context);
                break;
            case Action::Fail: o->failedOn(now(), kReal, s.context); break;
            case Action::Undo: o->setProgress(0.5f, kReal, s.context); break;
        }
    }

    void verify(const std::vector<Expect>& expects, const std::string& where) {
        for (const auto& e : expects) {
            SCOPED_TRACE(where + ": " + e.object + " in '" + kivTiming::safeContext(e.context) + "'");
            auto o = named.at(e.object);
            EXPECT_EQ(o->timingState(kReal, e.context), e.state);
            auto t = o->timingFor(e.context, kReal);
            if (!t) continue;
            if (e.startHour >= 0) {
                ASSERT_TRUE(t->start());
                EXPECT_EQ(*t->start(), monday(e.startHour));
            }
            EXPECT_EQ(t->port(), e.port);
        }
    }

    void run(const std::vector<Step>& steps) {
        diagram->diagrammRun(kReal);
        for (size_t i = 0; i < steps.size(); ++i) {
            perform(steps[i]);
            verify(steps[i].after, "step " + std::to_string(i + 1));
        }
    }
};

TEST_F(Workflow, Sequence) {
    add("A"), add("B"), add("C");
    join("A", "B"), join("B", "C");
    run({{Action::Done, "A", 10, {}, 0, {{"A", kDone, 9}, {"B", kRunning, 10}, {"C", kNone}}},
         {Action::Done, "B", 11, {}, 0, {{"B", kDone, 10}, {"C", kRunning, 11}}},
         {Action::Done, "C", 12, {}, 0, {{"C", kDone, 11}}}});
}

TEST_F(Workflow, ParallelSplitAndJoin) {
    for (auto n : {"A", "B", "C", "D"}) add(n);
    join("A", "B"), join("A", "C"), join("B", "D"), join("C", "D");
    // D joins both branches on one port: it starts at the later end.
    run({{Action::Done, "A", 10, {}, 0, {{"B", kRunning, 10}, {"C", kRunning, 10}, {"D", kNone}}},
         {Action::Done, "C", 11, {}, 0, {{"C", kDone}, {"D", kNone}}},
         {Action::Done, "B", 12, {}, 0, {{"D", kRunning, 12}}}});
}

TEST_F(Workflow, DecisionChoosesAnOutput) {
    for (auto n : {"A", "B", "C"}) add(n);
    join("A", "B", 0, 1), join("A", "C", 0, 2);
    run({{Action::Done, "A", 10, {}, 2, {{"B", kNone}, {"C", kRunning, 10}}},
         // Taking the decision back skips the branch it had started.
         {Action::Undo, "A", 11, {}, 0, {{"A", kRunning}, {"B", kNone}, {"C", kNone}}},
         {Action::Done, "A", 12, {}, 1, {{"B", kRunning, 12}, {"C", kNone}}}});
}

TEST_F(Workflow, LoopWithAnIterator) {
    for (auto n : {"A", "B", "C", "D"}) add(n);
    join("A", "B"), join("B", "C");
    join("C", "B", 1, 1)->setForsedLink(true);  // option 1 loops back into port A
    join("C", "D", 0, 2);                       // option 2 leaves the loop
    const OptString a = std::string("a"), a2 = std::string("a2");
    run({{Action::Done, "A", 10, {}, 0, {{"B", kRunning, 10}}},
         {Action::Done, "B", 11, {}, 0, {{"C", kRunning, 11}}},
         {Action::Done, "C", 12, {}, 1, {{"B", kRunning, 12, a, 1}, {"D", kNone}}},
         {Action::Done, "B", 13, a, 0, {{"C", kRunning, 13, a}}},
         {Action::Done, "C", 14, a, 1, {{"B", kRunning, 14, a2, 1}}},
         {Action::Done, "B", 15, a2, 0, {{"C", kRunning, 15, a2}}},
         {Action::Done, "C", 16, a2, 2, {{"D", kRunning, 16, a2}, {"B", kNone, -1, std::string("a3")}}}});
    // Every pass keeps its own run.
    EXPECT_EQ(named["B"]->contextsFor(kReal), (std::vector<std::string>{"", "a", "a2"}));
}

TEST_F(Workflow, NestedDiagramCompletesItsParent) {
    add("P"), add("Q");
    join("P", "Q");
    auto sub = drillDown(named["P"]);
    add("X", sub), add("Y", sub);
    join("X", "Y");
    run({{Action::Done, "X", 10, {}, 0, {{"P", kRunning, 9}, {"Y", kRunning, 10}, {"Q", kNone}}},
         {Action::Done, "Y", 11, {}, 0, {{"P", kDone, 9}, {"Q", kRunning, 11}}}});
    EXPECT_EQ(named["P"]->realTiming()->end(), monday(11));
    EXPECT_EQ(kivCompleteManager::sharedManager().completedDiagramms(), kivCompleteManager::DiagramList{sub});
}

TEST_F(Workflow, FailureTravelsAndEmergencyLinksCatchIt) {
    for (auto n : {"A", "B", "C", "D"}) add(n);
    join("A", "B"), join("B", "D");
    join("A", "C")->setIsEmergencyLink(true);
    // A failure through propagation holds no port.
    run({{Action::Fail, "A", 10, {}, 0,
          {{"A", kFailed}, {"B", kFailed, 9, {}, -1}, {"C", kRunning, 9}, {"D", kFailed, 9, {}, -1}}}});
    // Restoring the source restores what failed through it; without a ready port it is then
    // skipped, and the emergency branch is no longer wanted.
    named["A"]->restoredOnMode(kReal, std::nullopt);
    verify({{"A", kRunning}, {"B", kNone}, {"C", kNone}, {"D", kNone}}, "restored");
}

// ---- rollback and resume on the same shapes ----

TEST_F(Workflow, RollbackOfASequenceSkipsWhatFollowsAndRunsItAgain) {
    add("A"), add("B"), add("C");
    join("A", "B"), join("B", "C");
    run({{Action::Done, "A", 10}, {Action::Done, "B", 11}, {Action::Done, "C", 12},
         {Action::Undo, "A", 13, {}, 0, {{"A", kRunning, 9}, {"B", kNone}, {"C", kNone}}},
         {Action::Done, "A", 14, {}, 0, {{"B", kRunning, 14}, {"C", kNone}}}});
}

TEST_F(Workflow, ParentResumeAndRollbackReachIntoTheDrillDown) {
    add("P");
    auto sub = drillDown(named["P"]);
    add("X", sub), add("Y", sub), add("Z", sub);
    join("X", "Y");
    // Y alone makes the diagram: Z, another end object, shares the nothing that is left.
    named["Y"]->setIsCompleteBonusFixed(true);
    named["Y"]->setCompleteBonusDirect(100);
    run({{Action::Done, "X", 10},
         // Completion stops what still runs inside.
         {Action::Done, "Y", 11, {}, 0, {{"P", kDone}, {"Z", kStopped, 9}}},
         // The parent running again resumes it.
         {Action::Undo, "Y", 12, {}, 0, {{"P", kRunning}, {"Y", kRunning}, {"Z", kRunning, 9}}}});
    EXPECT_EQ(named["Z"]->completeBonus(), 0);

    // Removing the parent's run removes every run inside.
    named["P"]->removeTiming(kReal, std::nullopt);
    verify({{"P", kNone}, {"X", kNone}, {"Y", kNone}, {"Z", kNone}}, "rolled back");
}

}  // namespace
