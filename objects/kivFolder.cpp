#include "objects/kivFolder.h"

void kivFolder::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = 501;
    gR_ = 15;
    gH_ = 0;
}

void kivFolder::setKivType(int32_t) { kivType_ = 501; }
