#include "objects/kivResource.h"

void kivResource::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeCommonResource;
    gH_ = 20;
}

void kivResource::setKivType(int32_t t) {
    switch (t) {
        case ObjectTypeCommonResource: kivType_ = t; gR_ = 0; gH_ = 20; break;
        case ObjectTypeDataResource: kivType_ = t; gR_ = 0; gH_ = 0; break;
        case ObjectTypeDocument: kivType_ = t; gR_ = 20; gH_ = 10; break;
        case ObjectTypeDataDocument: kivType_ = t; gR_ = 20; gH_ = 0; break;
        case ObjectTypeResourcePack: kivType_ = t; gR_ = 0; gH_ = 25; break;
        default: break;
    }
    isNeedSave_ = true;
}
