#include "objects/kivProcess.h"

void kivProcess::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeCommonProcess;
    gR_ = 10;
    gH_ = 10;
}

void kivProcess::setKivType(int32_t t) {
    // Each subtype has its own outline depth; other codes leave the shape alone.
    switch (t) {
        case ObjectTypeCommonProcess: kivType_ = t; gR_ = 10; gH_ = 10; break;
        case ObjectTypeDataProcess: kivType_ = t; gR_ = 10; gH_ = 0; break;
        case ObjectTypeLogisticsProcess: kivType_ = t; gR_ = 10; gH_ = 30; break;
        default: break;
    }
    isNeedSave_ = true;
}
