#pragma once
// A timing of `mode` on `o` from `start` to `end` (open when none) at `progress`, written
// directly, as the Gantt benches fill their diagrams.
#include <memory>
#include <optional>

#include "core/kivObject.h"
#include "execution/kivTiming.h"

namespace bench {

inline std::shared_ptr<kivTiming> timing(const std::shared_ptr<kivObject>& o, int32_t mode, double start,
                                         std::optional<double> end, float progress) {
    auto t = std::make_shared<kivTiming>();
    t->setObject(o);
    t->setMode(mode);
    t->setStartDirect(start);
    if (end) t->setEndDirect(*end);
    t->setProgress(progress);
    return t;
}

}  // namespace bench
