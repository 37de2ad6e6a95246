// Run feature of the object: timings, task queues and the focus object.
#include "core/kivObject.h"

// SEAM: kivObject::saveTimings
void kivObject::saveTimings() {}
// SEAM: kivObject::loadTimings (attaches no timings yet)
void kivObject::loadTimings() {}
// SEAM: kivObject::deleteAllTimings
void kivObject::deleteAllTimings() {}
// SEAM: kivObject::encodeTimingsWithCoder
void kivObject::encodeTimingsWithCoder(platform::KeyedArchiver&) {}
// SEAM: kivObject::decodeTimingsWithCoder
void kivObject::decodeTimingsWithCoder(platform::KeyedUnarchiver&) {}
// SEAM: kivObject::removeFromTaskQueue
void kivObject::removeFromTaskQueue() {}
// SEAM: kivObject::clearFocusObject
void kivObject::clearFocusObject(const std::shared_ptr<kivObject>&) {}
