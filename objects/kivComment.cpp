#include "objects/kivComment.h"

void kivComment::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeComment;
    gR_ = 10;
    gH_ = 0;
}

void kivComment::setKivType(int32_t) { kivType_ = ObjectTypeComment; }
