// Material usages of an object recomputed from its timings.
#include "core/kivObject.h"

// SEAM: kivObject::validateUsagesInMode (objects hold no material usages yet)
void kivObject::validateUsagesInMode(int32_t) {}
// SEAM: kivObject::usagesRollbackInMode (objects hold no material usages yet)
void kivObject::usagesRollbackInMode(int32_t) {}
