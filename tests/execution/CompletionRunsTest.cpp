// The completion check through its kept sums against the walk over every member, on plans of
// the shapes users run: each case is played twice, once checked each way, and after every step
// every run of the diagram, its weights, its parent's runs and the completed diagrams must agree.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "execution/RunTally.h"
#include "execution/kivCompleteManager.h"
#include "objects/kivFolder.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

// One playing of a case: the parent (a folder, as an import's, or a process) and its diagram.
struct Plan {
    std::shared_ptr<kivObject> parent;
    std::shared_ptr<kivDiagramm> sub;
    std::vector<std::shared_ptr<kivObject>> objects;
};

std::string dateText(const OptDate& d) { return d ? std::to_string(static_cast<int64_t>(*d)) : "-"; }

std::string runsText(const std::shared_ptr<kivObject>& o) {
    std::ostringstream s;
    for (int32_t mode : {kReal, kPlan}) {
        for (const auto& t : o->timingsForMode(mode)) {
            s << " [" << mode << " '" << kivTiming::safeContext(t->context()) << "' " << kivObject::timingState(t) << " "
              << dateText(t->start()) << " " << dateText(t->end()) << " " << t->progress() << "]";
        }
    }
    return s.str();
}

// What a step left: weights and runs in list order, the parent's runs, the diagrams completed.
std::string outcome(const Plan& p) {
    std::ostringstream s;
    for (const auto& o : p.sub->kivObjects()) s << o->name().value_or("") << " " << o->completeBonus() << runsText(o) << "\n";
    s << "parent" << runsText(p.parent) << "\ncompleted";
    for (const auto& d : kivCompleteManager::sharedManager().completedDiagramms()) s << " " << (d == p.sub ? "sub" : "other");
    return s.str();
}

class CompletionRuns : public RunEngineTest {
public:
    using RunEngineTest::advance;
    using RunEngineTest::link;
    using RunEngineTest::monday;
    using RunEngineTest::now;
    using Script = std::function<void(CompletionRuns&, Plan&, const std::function<void()>& step)>;

    // A parent of the type with a diagram, in the mode's parent context(s) when it is a process.
    Plan plan(const std::string& name, int32_t parentType) {
        Plan p;
        p.parent = object(name, parentType);
        p.sub = drillDown(p.parent);
        return p;
    }

    std::shared_ptr<kivObject> add(Plan& p, const std::string& name, int32_t type = kProcessType, double hours = 0) {
        auto o = object(name, type, p.sub);
        if (hours > 0) {
            o->setTimeUnitType(TimeUnitHour);
            o->setExpectedTimeDirect(hours * kHour);
        }
        p.objects.push_back(o);
        return o;
    }

    // The folder times its diagram, as an import's new folder does.
    static void timeFolder(Plan& p) { std::dynamic_pointer_cast<kivFolder>(p.parent)->setIsUseTiming(true); }

protected:
    // Plays the script with the kept sums, then with the walk, from the same clock; answers the
    // outcomes of each, step by step.
    std::pair<std::vector<std::string>, std::vector<std::string>> playBoth(int32_t parentType, const Script& script) {
        std::vector<std::string> kept, walked;
        for (bool index : {true, false}) {
            kivDiagramm::setUseCompletionIndex(index);
            kivCompleteManager::sharedManager().clearDiagramms();
            setNow(monday(9));
            Plan p = plan(index ? "Kept" : "Walked", parentType);
            auto& out = index ? kept : walked;
            script(*this, p, [&] {
                out.push_back(outcome(p));
                if (index) {
                    EXPECT_EQ(p.sub->verifyIndexes(), "") << "step " << out.size();
                }
            });
        }
        kivDiagramm::setUseCompletionIndex(true);
        return {kept, walked};
    }
};

struct Case {
    const char* name;
    int32_t parentType;
    CompletionRuns::Script script;
};

// Completes `o` in the mode at the clock, leaving by `outPort`.
void complete(const std::shared_ptr<kivObject>& o, int32_t mode, const OptString& context = std::nullopt,
              uint64_t outPort = 0) {
    if (auto t = o->timingFor(context, mode)) t->setOutPort(static_cast<int64_t>(outPort));
    o->setProgress(1.0f, mode, context);
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // More end objects than there is weight to share: the first hundred weigh 1, the others 0.
        {"an unlinked plan with estimates in a folder", ObjectTypeFolder,
         [](CompletionRuns& t, Plan& p, const auto& step) {
             for (int i = 0; i < 130; ++i) t.add(p, "T" + std::to_string(i), kProcessType, 1 + i % 3);
             CompletionRuns::timeFolder(p);
             step();
             for (int i = 0; i < 130; i += 7) {
                 t.advance(600);
                 complete(p.objects[static_cast<size_t>(i)], kReal);
                 step();
             }
             for (const auto& o : p.objects) complete(o, kReal);
             step();
             p.objects[5]->setProgress(0.5f, kReal, std::nullopt);  // one taken back
             step();
         }},
        {"a linked grid plan in a folder", ObjectTypeFolder,
         [](CompletionRuns& t, Plan& p, const auto& step) {
             constexpr int kColumns = 6, kRows = 5;
             for (int i = 0; i < kColumns * kRows; ++i) t.add(p, "G" + std::to_string(i), kProcessType, 2);
             for (int i = 0; i < kColumns * kRows; ++i) {
                 if (i % kColumns != kColumns - 1) t.link(p.objects[i], p.objects[i + 1]);
                 if (i + kColumns < kColumns * kRows) t.link(p.objects[i], p.objects[i + kColumns]);
             }
             CompletionRuns::timeFolder(p);
             step();
             for (const auto& o : p.objects) {
                 t.advance(900);
                 complete(o, kReal);
                 step();
             }
         }},
        {"a decision under a process, its option taken back and changed", kProcessType,
         [](CompletionRuns& t, Plan& p, const auto& step) {
             auto a = t.add(p, "A"), d = t.add(p, "D", ObjectTypeDecisionPoint), b = t.add(p, "B"), c = t.add(p, "C");
             t.link(a, d), t.link(d, b, 0, 1), t.link(d, c, 0, 2);
             for (int32_t mode : {kReal, kPlan}) p.parent->runOn(t.monday(9), mode, std::nullopt);
             step();
             for (int32_t mode : {kReal, kPlan}) {
                 t.advance(3600);
                 complete(a, mode);
                 complete(d, mode, std::nullopt, 2);
                 step();
                 complete(c, mode);
                 step();
                 d->setProgress(0.5f, mode, std::nullopt);
                 step();
                 complete(d, mode, std::nullopt, 1);
                 complete(b, mode);
                 step();
             }
         }},
        {"a diagram run in several parent contexts", kProcessType,
         [](CompletionRuns& t, Plan& p, const auto& step) {
             auto x = t.add(p, "X"), y = t.add(p, "Y"), z = t.add(p, "Z");
             t.link(x, y);
             for (const char* context : {"a", "b"}) p.parent->runOn(t.monday(9), kReal, std::string(context));
             step();
             for (const char* context : {"a/", "b/"}) {
                 t.advance(1800);
                 complete(x, kReal, std::string(context));
                 step();
             }
             complete(z, kReal, std::string("a/"));
             complete(y, kReal, std::string("a/"));
             step();
             z->failedOn(t.now(), kReal, std::string("b/"));
             step();
             complete(y, kReal, std::string("b/"));
             step();
         }},
        {"an end object failed beyond the reach of what runs", kProcessType,
         [](CompletionRuns& t, Plan& p, const auto& step) {
             auto x = t.add(p, "X"), y = t.add(p, "Y"), z = t.add(p, "Z"), w = t.add(p, "W");
             t.link(x, y), t.link(w, z);
             p.parent->runOn(t.monday(9), kReal, std::nullopt);
             step();
             t.advance(3600);
             w->failedOn(t.now(), kReal, std::nullopt);  // Z fails with it, never started
             step();
             w->restoredOnMode(kReal, std::nullopt);
             step();
             complete(w, kReal);
             complete(z, kReal);
             complete(x, kReal);
             complete(y, kReal);
             step();
         }},
        {"fixed weights beside shared ones, in the plan", kProcessType,
         [](CompletionRuns& t, Plan& p, const auto& step) {
             auto f = t.add(p, "F", kProcessType, 1), g = t.add(p, "G", kProcessType, 1);
             auto e1 = t.add(p, "E1", kProcessType, 1), e2 = t.add(p, "E2", kProcessType, 1);
             f->setIsCompleteBonusFixed(true);
             f->setCompleteBonusDirect(60);
             g->setIsCompleteBonusFixed(true);
             g->setCompleteBonusDirect(40);
             t.link(f, e1);
             for (int32_t mode : {kPlan, kReal}) p.parent->runOn(t.monday(9), mode, std::nullopt);
             step();
             for (const auto& o : {f, e1, g, e2}) {
                 t.advance(1200);
                 complete(o, kReal);
                 step();
             }
             g->failedOn(t.now(), kReal, std::nullopt);
             step();
         }},
    };
    return table;
}

TEST_F(CompletionRuns, TheKeptSumsAnswerAsTheWalkOnEveryShapeOfPlan) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto [kept, walked] = playBoth(c.parentType, c.script);
        ASSERT_EQ(kept.size(), walked.size());
        for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], walked[i]) << "step " << i + 1;
    }
}

}  // namespace

namespace {

// An unlinked plan with estimates whose every task ends as its folder starts it, as an import's
// folder runs it: each check looks at the runs that changed since the last one, so the looks
// grow with the plan, not with its square (a check over every run made 3,000 tasks 4.5 million).
TEST_F(CompletionRuns, ChecksOfAPlanLookAtWhatChangedNotAtTheWholePlan) {
    for (int n : {300, 3000}) {
        SCOPED_TRACE(n);
        Plan p = plan("Plan " + std::to_string(n), ObjectTypeFolder);
        for (int i = 0; i < n; ++i) add(p, "T" + std::to_string(i), kProcessType, 1);
        const uint64_t before = RunTally::looks();
        timeFolder(p);
        const uint64_t looks = RunTally::looks() - before;
        EXPECT_LT(looks, 10u * static_cast<uint64_t>(n));
        // And the plan did run through: every task is done in the plan.
        for (const auto& o : p.objects) ASSERT_EQ(o->timingState(kPlan, std::nullopt), kDone);
    }
}

}  // namespace
