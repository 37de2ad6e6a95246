#include "execution/kivProxy.h"

void kivProxy::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeProxy;
    altCount_ = 0;
    gR_ = 10;
}

void kivProxy::setKivType(int32_t) {
    kivType_ = ObjectTypeProxy;
    isNeedSave_ = true;
}
