// The current timing of an object and its best known duration: filled in with the run engine.
#include "core/kivObject.h"

// SEAM: kivObject::bestTimingInterval (no timings with dates yet)
double kivObject::bestTimingInterval() { return -1; }

// SEAM: kivObject::setLateStartTime (no timings to shift yet)
void kivObject::setLateStartTime(double v) { setLateStartTimeDirect(v); }
