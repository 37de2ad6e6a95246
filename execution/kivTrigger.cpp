#include "execution/kivTrigger.h"

void kivTrigger::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeTrigger;
    altCount_ = 1;  // manual activation
    gH_ = 20;
    gR_ = 10;
}

// SEAM: kivTrigger::checkTrigger (the trigger's firing is not built yet: it never fires)
void kivTrigger::checkTrigger(int32_t, const OptString&) {}
