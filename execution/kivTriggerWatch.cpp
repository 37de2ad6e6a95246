#include "execution/kivTriggerWatch.h"

kivTriggerWatch& kivTriggerWatch::sharedWatch() {
    static kivTriggerWatch made;
    return made;
}
// SEAM: kivTriggerWatch::setTimerDate (no triggers are registered yet)
void kivTriggerWatch::setTimerDate() {}
// SEAM: kivTriggerWatch::initFromBase (no triggers are registered yet)
void kivTriggerWatch::initFromBase() {}
