#include "execution/kivTrigger.h"

void kivTrigger::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeTrigger;
    altCount_ = 1;  // manual activation
    gH_ = 20;
    gR_ = 10;
}
