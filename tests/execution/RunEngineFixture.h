#pragma once
// The run engine's test bed: a launched delegate over a fresh database, an empty diagram in
// the cache and a clock pinned at a Monday 09:00 that tests move by hand. Objects are placed
// as loading places them (no calendar, nothing started), so dates are plain seconds unless a
// test gives an object a calendar.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/scheduling/SchedulingTestSupport.h"

namespace runtest {

using schedtest::at;
using schedtest::kHour;
using schedtest::local;

inline constexpr int32_t kReal = kivTiming::kReal;
inline constexpr int32_t kPlan = kivTiming::kPlan;
inline constexpr int32_t kProcessType = ObjectTypeCommonProcess;
inline constexpr int32_t kTimeBufferType = ObjectTypeTimeBuffer;
inline constexpr int32_t kCommentType = ObjectTypeComment;

// Timing states.
inline constexpr int32_t kNone = 0, kRunning = 1, kDone = 2, kStopped = 3, kFailed = 4;

class RunEngineTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        setNow(monday(9));
        kivObject::setTimingMode(kReal);
        diagram = kivDiagramm::diagrammWithName(std::string("Run"), platform::Rect{0, 0, 2000, 1500});
    }

    // Monday 2 March 2026 at the hour (the tests run in UTC), and the days after it.
    static double monday(double hour, int days = 0) { return at(2026, 3, 2 + days) + hour * kHour; }
    static double now() { return platform::Clock::now(); }
    static void setNow(double t) { platform::Clock::set(t); }
    static void advance(double seconds) { platform::Clock::advance(seconds); }

    // An object of the type placed in the diagram (or another) without starting it.
    std::shared_ptr<kivObject> object(const std::string& name, int32_t type = kProcessType,
                                      std::shared_ptr<kivDiagramm> in = nullptr) {
        auto o = kivObject::kivObjectByType(type);
        o->setName(name);
        o->setRect(platform::Rect{100.0 + 200.0 * placed_++, 100, 150, 100});
        (in ? in : diagram)->addObject(o, true);
        return o;
    }

    std::shared_ptr<kivLink> link(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to,
                                  uint64_t port = 0, uint64_t outPort = 0) {
        auto l = kivLink::create();
        l->setFrom(from);
        l->setTo(to);
        l->setPort(port);
        l->setOutPort(outPort);
        from->diagramm()->addLink(l);
        return l;
    }

    // A chain of processes first -> ... -> last.
    std::vector<std::shared_ptr<kivObject>> chain(int count) {
        std::vector<std::shared_ptr<kivObject>> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(object("P" + std::to_string(i + 1)));
            if (i > 0) link(out[i - 1], out[i]);
        }
        return out;
    }

    // The object's new drill-down diagram (empty, no timing keeper).
    std::shared_ptr<kivDiagramm> drillDown(const std::shared_ptr<kivObject>& parent) {
        auto d = kivDiagramm::diagrammWithName(parent->name(), platform::Rect{0, 0, 1000, 800});
        d->setParent(parent);
        parent->setDrillDown(d);
        return d;
    }

    // Monday to Friday, 09:00-17:00.
    static std::shared_ptr<kivCalendar> nineToFive() {
        auto c = schedtest::weekly({{9 * 3600, 17 * 3600, 100}}, 0x3e);
        kivCalendar::addCalendar(c);
        return c;
    }

    std::shared_ptr<kivDiagramm> diagram;

private:
    int placed_ = 0;
};

}  // namespace runtest
