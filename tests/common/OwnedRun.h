#pragma once
// A run given to an object with a timing that knows it, so that each of its steps is reported
// to the object's diagram (a timing without object is a change of unknown reach).
#include <memory>

#include "core/kivObject.h"
#include "execution/kivTiming.h"

namespace plenvio_test {

inline std::shared_ptr<kivTiming> ownedRun(const std::shared_ptr<kivObject>& o, float progress) {
    auto t = std::make_shared<kivTiming>();
    t->setObject(o);
    t->setProgress(progress);
    o->setRealTiming(t);
    return t;
}

}  // namespace plenvio_test
