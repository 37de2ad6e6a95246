#include "objects/kivResource.h"

void kivResource::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = 200;
    gH_ = 20;
}

void kivResource::setKivType(int32_t t) {
    switch (t) {
        case 200: kivType_ = t; gR_ = 0; gH_ = 20; break;
        case 201: kivType_ = t; gR_ = 0; gH_ = 0; break;
        case 202: kivType_ = t; gR_ = 20; gH_ = 10; break;
        case 203: kivType_ = t; gR_ = 20; gH_ = 0; break;
        case 204: kivType_ = t; gR_ = 0; gH_ = 25; break;
        default: break;
    }
    isNeedSave_ = true;
}
