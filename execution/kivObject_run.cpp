// Run feature of the object: timings, task queues and the focus object.
#include "core/kivObject.h"
#include "execution/kivTiming.h"

// SEAM: kivObject::saveTimings
void kivObject::saveTimings() {}
// SEAM: kivObject::loadTimings (attaches no timings yet)
void kivObject::loadTimings() {}
// SEAM: kivObject::deleteAllTimings
void kivObject::deleteAllTimings() {}
// SEAM: kivObject::encodeTimingsWithCoder
void kivObject::encodeTimingsWithCoder(platform::KeyedArchiver&) {}
// SEAM: kivObject::decodeTimingsWithCoder
void kivObject::decodeTimingsWithCoder(platform::KeyedUnarchiver&) {}
// SEAM: kivObject::removeFromTaskQueue
void kivObject::removeFromTaskQueue() {}
// SEAM: kivObject::clearFocusObject
void kivObject::clearFocusObject(const std::shared_ptr<kivObject>&) {}

// The run engine's operations that the object model calls. Until the engine exists an
// object has no timings: it is idle, nothing starts and nothing is recorded.

// SEAM: kivObject::timingFor (no timing records yet)
std::shared_ptr<kivTiming> kivObject::timingFor(const OptString&, int32_t) { return nullptr; }

OptString kivObject::timingContext(int32_t mode) {
    std::shared_ptr<kivTiming> t = mode == 0 ? realTiming_ : mode == 1 ? planTiming_ : nullptr;
    if (!t) return std::nullopt;
    return t->context();
}

OptString kivObject::timingContext() { return timingContext(timingMode()); }

int32_t kivObject::timingState(int32_t mode, const OptString& context) {
    return timingState(timingFor(context, mode));
}

int32_t kivObject::timingStateForPort(int64_t port, int32_t mode, const OptString& context) {
    return timingState(timingFor(context, mode), port);
}

// SEAM: kivObject::setProgress (progress:mode:context:)
void kivObject::setProgress(float, int32_t, const OptString&) {}
// SEAM: kivObject::setProgress (progress:date:mode:context:)
void kivObject::setProgress(float, const OptDate&, int32_t, const OptString&) {}
// SEAM: kivObject::setStartDate (date:check:mode:context:)
void kivObject::setStartDate(const OptDate&, bool, int32_t, const OptString&) {}
// SEAM: kivObject::setEndDate (date:mode:context:)
void kivObject::setEndDate(const OptDate&, int32_t, const OptString&) {}
// SEAM: kivObject::runsWithPort
void kivObject::runsWithPort(int64_t, const OptDate&, int32_t) {}
// SEAM: kivObject::runOn (port:mode:context:)
void kivObject::runOn(int64_t, int32_t, const OptString&) {}
// SEAM: kivObject::contextsFor (no timings, so no contexts)
std::vector<std::string> kivObject::contextsFor(int32_t) { return {}; }
// SEAM: kivObject::syncTimings (context)
void kivObject::syncTimings(const OptString&) {}
// SEAM: kivObject::bestTimingIntervalExp (no runs: the expected time, or -1 without one)
double kivObject::bestTimingIntervalExp(bool) {
    return (timeUnitType_ != 0 && expectedTime_ != -1.0) ? expectedTime_ : -1.0;
}
// SEAM: kivObject::realTimings
TimingList kivObject::realTimings() { return {}; }
// SEAM: kivObject::planTimings
TimingList kivObject::planTimings() { return {}; }
// SEAM: kivObject::isRunning (nothing runs)
bool kivObject::isRunning(int32_t) { return false; }
// SEAM: kivObject::addTiming
void kivObject::addTiming(const std::shared_ptr<kivTiming>&) {}
// SEAM: kivObject::setTiming (timing:mode:)
void kivObject::setTiming(const std::shared_ptr<kivTiming>&, int32_t) {}
// SEAM: kivObject::copyTimingsFrom (the source has no timing records)
void kivObject::copyTimingsFrom(const std::shared_ptr<kivObject>&) {}
// SEAM: kivObject::clearTimingsID
void kivObject::clearTimingsID() {}
// SEAM: kivObject::removeAllTimings
void kivObject::removeAllTimings(int32_t) {}
// SEAM: kivObject::addToTaskQueue (no task queues yet)
void kivObject::addToTaskQueue() {}
