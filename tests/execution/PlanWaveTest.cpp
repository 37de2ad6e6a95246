// Plan waves carried by the autoplanner: the runs a small diagram ends with (recorded from the
// recursive waves the work queue replaced), and a chain 10,000 steps long, planned to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

class PlanWave : public RunEngineTest {
protected:
    void SetUp() override {
        RunEngineTest::SetUp();
        kivObject::setUseAutoplanner(true);
    }

    std::shared_ptr<kivObject> add(const std::string& name, double hours, std::shared_ptr<kivDiagramm> in = nullptr) {
        auto o = object(name, kProcessType, std::move(in));
        if (hours > 0) o->setExpectedTime(hours * kHour);
        return named[name] = o;
    }

    // Every plan run of the named objects: state, start and end in hours after Monday 00:00,
    // port and context.
    std::string plans() {
        std::ostringstream out;
        for (const auto& [name, o] : named) {
            out << name << ":";
            for (const auto& t : o->planTimings()) {
                auto hours = [](const OptDate& d) {
                    return d ? std::to_string(std::lround((*d - monday(0)) / 60.0)) : std::string("-");
                };
                out << " " << kivObject::timingState(t) << "@" << hours(t->start()) << "-" << hours(t->end()) << "p"
                    << t->port() << "'" << kivTiming::safeContext(t->context()) << "'";
            }
            out << "\n";
        }
        return out.str();
    }

    std::map<std::string, std::shared_ptr<kivObject>> named;
};

TEST_F(PlanWave, ASmallDiagramIsPlannedAsBefore) {
    // A -> B -> C -> E, A -> D -> E; E -> F (drilling into X -> Y) -> G; H alone.
    add("A", 1), add("B", 2), add("C", 1), add("D", 0.5), add("E", 1), add("F", 0), add("G", 1), add("H", 3);
    link(named["A"], named["B"]), link(named["B"], named["C"]), link(named["C"], named["E"]);
    link(named["A"], named["D"]), link(named["D"], named["E"]);
    link(named["E"], named["F"]), link(named["F"], named["G"]);
    auto sub = drillDown(named["F"]);
    add("X", 1, sub), add("Y", 2, sub);
    link(named["X"], named["Y"]);

    diagram->diagrammRun(kPlan);
    EXPECT_EQ(plans(),
              "A: 2@540-600p0''\nB: 2@600-720p0''\nC: 2@720-780p0''\nD: 2@600-630p0''\nE: 2@780-840p0''\n"
              "F: 2@840-1020p0''\nG: 2@1020-1080p0''\nH: 2@540-720p0''\nX: 2@840-900p0''\nY: 2@900-1020p0''\n");

    // A later start moves everything behind it.
    named["A"]->setStartDate(monday(10), kPlan, std::nullopt);
    EXPECT_EQ(plans(),
              "A: 2@600-660p0''\nB: 2@660-780p0''\nC: 2@780-840p0''\nD: 2@660-690p0''\nE: 2@840-900p0''\n"
              "F: 2@900-1080p0''\nG: 2@1080-1140p0''\nH: 2@540-720p0''\nX: 2@900-960p0''\nY: 2@960-1080p0''\n");
}

// The same diagram behind a chain of 150 steps: its waves run past the depth where waves stop
// nesting and go through the queue instead.
TEST_F(PlanWave, PastTheNestingDepthTheQueueGivesTheSameRuns) {
    auto lead = chain(150);
    for (const auto& o : lead) o->setExpectedTime(60);
    add("A", 1), add("B", 2), add("C", 1), add("D", 0.5), add("E", 1), add("F", 0), add("G", 1), add("H", 3);
    link(lead.back(), named["A"]);
    link(named["A"], named["B"]), link(named["B"], named["C"]), link(named["C"], named["E"]);
    link(named["A"], named["D"]), link(named["D"], named["E"]);
    link(named["E"], named["F"]), link(named["F"], named["G"]);
    auto sub = drillDown(named["F"]);
    add("X", 1, sub), add("Y", 2, sub);
    link(named["X"], named["Y"]);

    diagram->diagrammRun(kPlan);
    EXPECT_EQ(plans(),
              "A: 2@690-750p0''\nB: 2@750-870p0''\nC: 2@870-930p0''\nD: 2@750-780p0''\nE: 2@930-990p0''\n"
              "F: 2@990-1170p0''\nG: 2@1170-1230p0''\nH: 2@540-720p0''\nX: 2@990-1050p0''\nY: 2@1050-1170p0''\n");
    lead.front()->setStartDate(monday(10), kPlan, std::nullopt);
    EXPECT_EQ(plans(),
              "A: 2@750-810p0''\nB: 2@810-930p0''\nC: 2@930-990p0''\nD: 2@810-840p0''\nE: 2@990-1050p0''\n"
              "F: 2@1050-1230p0''\nG: 2@1230-1290p0''\nH: 2@540-720p0''\nX: 2@1050-1110p0''\nY: 2@1110-1230p0''\n");
}

TEST_F(PlanWave, ATenThousandStepChainIsPlannedToItsEnd) {
    constexpr int kSteps = 10000;
    auto steps = chain(kSteps);
    for (const auto& o : steps) o->setExpectedTime(60);
    diagram->diagrammRun(kPlan);
    auto last = steps.back()->timingFor(std::nullopt, kPlan);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(steps.back()->timingState(kPlan, std::nullopt), kDone);
    EXPECT_EQ(last->end(), monday(9) + 60.0 * kSteps);
}

}  // namespace

namespace {

// Objects each drilling into a diagram holding the next, 10,000 levels, planned from the top:
// each level's run starts the next level's.
TEST_F(PlanWave, ADeepDrillDownChainIsPlanned) {
    constexpr int kLevels = 10000;
    std::vector<std::shared_ptr<kivObject>> levels;
    auto in = diagram;
    for (int i = 0; i < kLevels; ++i) {
        auto o = object("L", kProcessType, in);
        levels.push_back(o);
        if (i + 1 < kLevels) in = drillDown(o);
    }
    levels.back()->setExpectedTime(60);
    diagram->diagrammRun(kPlan);
    EXPECT_EQ(levels.back()->timingState(kPlan, std::nullopt), kDone);
    EXPECT_EQ(levels.front()->timingState(kPlan, std::nullopt), kDone);
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) (*it)->setDrillDown(nullptr);
}

}  // namespace
