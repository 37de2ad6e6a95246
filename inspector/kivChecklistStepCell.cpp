#include "inspector/kivChecklistStepCell.h"

// SEAM: kivChecklistStepCell (the step views are not built yet: a plain row's height)
double kivChecklistStepCell::cellFullHeightForNumber(int64_t, double) { return 44; }
