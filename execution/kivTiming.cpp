#include "execution/kivTiming.h"

// SEAM: kivTiming::deleteFromBase
void kivTiming::deleteFromBase() {}
