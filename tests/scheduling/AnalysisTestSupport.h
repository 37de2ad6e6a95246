#pragma once
// Small project diagrams for the analysis, buffer and fever-chart tests: processes with
// estimates in hours (no calendars, so work and calendar seconds agree), buffers, documents
// and plan timings laid by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "scheduling/kivTimeBuffer.h"
#include "tests/execution/RunEngineFixture.h"

namespace analysistest {

using runtest::kHour;
using runtest::kPlan;
using runtest::kReal;

class AnalysisTest : public runtest::RunEngineTest {
protected:
    // A process of `hours` whose buffer share (half of pessimistic minus expected) is
    // `bufferHours`.
    std::shared_ptr<kivObject> task(const std::string& name, double hours, double bufferHours = 0,
                                    int32_t type = runtest::kProcessType,
                                    std::shared_ptr<kivDiagramm> in = nullptr) {
        auto o = object(name, type, std::move(in));
        estimate(o, hours, bufferHours);
        return o;
    }
    static void estimate(const std::shared_ptr<kivObject>& o, double hours, double bufferHours = 0) {
        o->setTimeUnitType(TimeUnitHour);
        o->setOptimisticTimeDirect(-1);
        o->setMostLikelyTimeDirect(-1);
        o->setExpectedTimeDirect(hours * kHour);
        o->setPessimisticTimeDirect((hours + 2 * bufferHours) * kHour);
    }
    std::shared_ptr<kivTimeBuffer> buffer(const std::string& name, std::shared_ptr<kivDiagramm> in = nullptr) {
        return std::dynamic_pointer_cast<kivTimeBuffer>(object(name, runtest::kTimeBufferType, std::move(in)));
    }
    std::shared_ptr<kivObject> document(const std::string& name, double hours = 0) {
        return task(name, hours, 0, ObjectTypeDocument);
    }

    // A plan timing from `start` to `end` (no end when end is 0), made the current one.
    static std::shared_ptr<kivTiming> plan(const std::shared_ptr<kivObject>& o, double start, double end = 0) {
        auto t = kivTiming::newTimingFor(o);
        t->setMode(kPlan);
        t->setStartDirect(start);
        if (end != 0) t->setEndDirect(end);
        o->addTiming(t);
        o->selectTimingFor(kPlan);
        return t;
    }

    static std::string names(const std::vector<std::shared_ptr<kivObject>>& list) {
        std::string out;
        for (const auto& o : list) out += (out.empty() ? "" : " ") + o->name().value_or("?");
        return out;
    }
    static std::string names(const std::optional<std::vector<std::shared_ptr<kivObject>>>& list) {
        return list ? names(*list) : "(none)";
    }
    // The names of the objects (stored order) that carry the mark.
    std::string marked(bool (kivObject::*mark)() const) const {
        std::vector<std::shared_ptr<kivObject>> out;
        for (const auto& o : diagram->kivObjects())
            if (((*o).*mark)()) out.push_back(o);
        return names(out);
    }
    // The links (as "from>to", stored order) that carry the mark.
    std::string markedLinks(bool (kivLink::*mark)() const) const {
        std::string out;
        for (const auto& l : diagram->kivLinks()) {
            if (!((*l).*mark)()) continue;
            out += (out.empty() ? "" : " ") + l->from()->name().value_or("?") + ">" + l->to()->name().value_or("?");
        }
        return out;
    }
};

}  // namespace analysistest
