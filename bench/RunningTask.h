#pragma once
// The i-th of the tasks the queue benchmarks run: a process in a grid of 100 columns with a real
// timing started on `start` less i % 600 minutes, numbered for the queues 1000 * (i % 4) + 1 + i / 4.
#include <memory>
#include <string>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"

namespace bench {

inline std::shared_ptr<kivObject> addRunningTask(kivDiagramm& d, int i, double start) {
    auto o = makeRecord<kivProcess>("Task " + std::to_string(i),
                                    platform::Rect{22 + (i % 100) * 200.0, 62 + (i / 100) * 200.0, 150, 100});
    d.addObject(o, true);
    auto t = kivTiming::newTimingFor(o);
    t->setMode(kivTiming::kReal);
    t->setStartDirect(start - 60.0 * (i % 600));
    o->addTiming(t);
    o->setRealTiming(t);
    o->setQueuePriority(1000 * (i % 4) + 1 + i / 4);
    return o;
}

}  // namespace bench
