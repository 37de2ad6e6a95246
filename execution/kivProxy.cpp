#include "execution/kivProxy.h"

void kivProxy::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = 401;
    altCount_ = 0;
    gR_ = 10;
}

void kivProxy::setKivType(int32_t) {
    kivType_ = 401;
    isNeedSave_ = true;
}
