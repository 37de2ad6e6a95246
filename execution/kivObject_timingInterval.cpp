// The current timing of an object and its best known duration: filled in with the run engine.
#include "core/kivObject.h"

// SEAM: kivObject::timing (the timing of the current mode; stopped timings are not known yet)
std::shared_ptr<kivTiming> kivObject::timing() { return timingMode() == 1 ? planTiming_ : realTiming_; }

// SEAM: kivObject::bestTimingInterval (no timings with dates yet)
double kivObject::bestTimingInterval() { return -1; }

// SEAM: kivObject::setLateStartTime (no timings to shift yet)
void kivObject::setLateStartTime(double v) { setLateStartTimeDirect(v); }
