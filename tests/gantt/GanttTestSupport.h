#pragma once
// A Gantt chart over the run engine's test bed: timings placed by hand (no run engine), a
// cache over the test diagram, and readers of its rows.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"
#include "tests/execution/RunEngineFixture.h"

namespace gantttest {

using runtest::kPlan;
using runtest::kReal;
inline constexpr double kDay = 86400;

class GanttTest : public runtest::RunEngineTest {
protected:
    // A timing of the object placed as loading places it: dates, progress and context as given.
    static std::shared_ptr<kivTiming> timing(const std::shared_ptr<kivObject>& obj, int32_t mode, double start,
                                             std::optional<double> end = std::nullopt, float progress = 0,
                                             OptString context = std::nullopt) {
        auto t = std::make_shared<kivTiming>();
        t->setMode(mode);
        t->setContext(context);
        t->setStartDirect(start);
        if (end) t->setEndDirect(*end);
        t->setProgress(progress);
        obj->addTiming(t);
        return t;
    }

    // A cache over the test diagram (or another), built as the screen builds it.
    std::unique_ptr<kivGanttCache> chart(std::shared_ptr<kivDiagramm> d = nullptr) {
        auto cache = std::make_unique<kivGanttCache>();
        cache->setDiagramm(d ? d : diagram);
        return cache;
    }

    // The rows as "name@context:indent" with "*" for a cycle row and "+" for an expanded one
    // (a reused row keeps a stale flag, which counts only for objects with a drill-down).
    static std::vector<std::string> rows(const kivGanttCache& cache) {
        std::vector<std::string> out;
        for (const auto& item : cache.ganttItems()) {
            std::string s = item->obj()->name().value_or("?");
            if (item->context()) s += "@" + *item->context();
            s += ":" + std::to_string(item->indentLevel());
            if (item->isCycle()) s += "*";
            if (item->isExpanded() && item->obj()->haveDrillDown()) s += "+";
            out.push_back(s);
        }
        return out;
    }
};

}  // namespace gantttest
