#include "scheduling/kivTimeBuffer.h"

void kivTimeBuffer::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeTimeBuffer;
    setTimeUnitType(kivObject::defaultTimeUnits());
}
