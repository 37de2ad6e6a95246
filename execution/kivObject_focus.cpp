// The focus object and the object's membership of the task queues.
#include "core/kivObject.h"

// SEAM: kivObject::setFocusObject (no focus object is kept yet)
void kivObject::setFocusObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivObject::clearFocusObject
void kivObject::clearFocusObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivObject::checkCompletedFocusObject (no focus object to move on)
void kivObject::checkCompletedFocusObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivObject::focusObject (no focus object is kept yet)
std::shared_ptr<kivObject> kivObject::focusObject() { return nullptr; }
// SEAM: kivObject::setFocusObjectID
void kivObject::setFocusObjectID(uint64_t) {}
// SEAM: kivObject::addToTaskQueue (no task queues yet)
void kivObject::addToTaskQueue() {}
// SEAM: kivObject::removeFromTaskQueue
void kivObject::removeFromTaskQueue() {}
