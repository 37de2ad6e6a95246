#include "scheduling/kivTimeBuffer.h"

void kivTimeBuffer::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = 302;
    setTimeUnitType(kivObject::defaultTimeUnits());
}
