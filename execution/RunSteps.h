#pragma once
// The follow-up steps a run operation takes after changing one of the object's timings; each
// operation names the ones it takes, in its own order.
#include <memory>

#include "core/kivObject.h"

namespace runsteps {

// In the real mode, in a diagram that keeps its plan in step: the plan run follows.
void sync(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);
// A calendar-posted object updates its event or reminder.
void calendar(const std::shared_ptr<kivObject>& obj, const OptString& context);
// A master of proxies in the top-level context tells the proxy watch.
void proxy(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);
// Material usages are recomputed from the timings.
void usage(const std::shared_ptr<kivObject>& obj, int32_t mode);
// The change travels on to the successors, then the diagram's completion is checked.
void flow(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context);

// Where a run that started at `start` is taken to end when it is closed without a date: the
// start plus the object's best-known duration, else the end of the parent object's run in
// the parent context; in the real mode never after now.
OptDate expectedEnd(const std::shared_ptr<kivObject>& obj, double start, int32_t mode, const OptString& context);

}  // namespace runsteps
