// Timing state, progress and dates of an object.
#include "core/kivObject.h"

// SEAM: kivObject::checkSelfFull (no timings to re-check yet)
void kivObject::checkSelfFull() {}
