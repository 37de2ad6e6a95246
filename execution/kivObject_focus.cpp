// The focus object and the object's membership of the task queues.
// The focus is kept as an object, an identifier, or both: after start-up only the stored
// identifier is known, and the object is loaded when first asked for. Whenever both are
// set, the identifier is the object's.
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

// The priority an object without one of its own is routed by: the Active queue's first slot.
constexpr int64_t kUnsetQueuePriority = 1001;

struct Focus {
    std::shared_ptr<kivObject> object;
    uint64_t id = 0;

    void clear() {
        object.reset();
        id = 0;
    }
};

Focus& focus() {
    static Focus* made = [] {
        auto* f = new Focus;
        platform::registerReset("kivObject.focus", [f] { f->clear(); });
        return f;
    }();
    return *made;
}

}  // namespace

std::shared_ptr<kivObject> kivObject::focusObject() {
    Focus& f = focus();
    if (!f.object && f.id != 0) {
        f.object = objectByID(f.id);
        if (!f.object) f.id = 0;
    }
    return f.object;
}

void kivObject::setFocusObjectID(uint64_t id) {
    Focus& f = focus();
    f.object.reset();
    f.id = id;
}

void kivObject::setFocusObject(const std::shared_ptr<kivObject>& obj) {
    Focus& f = focus();
    f.object = obj;
    f.id = obj ? obj->kivID() : 0;
}

void kivObject::clearFocusObject(const std::shared_ptr<kivObject>& obj) {
    Focus& f = focus();
    if (!obj) {
        f.clear();
    } else if (f.object) {
        if (f.object == obj) f.clear();
    } else if (f.id != 0 && obj->kivID() == f.id) {
        f.clear();
    }
}

void kivObject::checkCompletedFocusObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    Focus& f = focus();
    if (!f.object) {
        if (f.id != 0 && obj->kivID() == f.id) f.clear();
        return;
    }
    if (f.object != obj) return;
    // The next open real run in list order takes the focus.
    if (auto d = obj->diagramm()) {
        if (auto next = d->firstOpenRealRun(obj.get())) {
            setFocusObject(next);
            return;
        }
    }
    f.clear();
}

void kivObject::resetQueuePriority(int64_t priority) {
    if (priority == queuePriority_) return;
    queuePriority_ = priority;
    setIsNeedSave(true);
}

int64_t kivObject::realQueuePriority() const {
    return queuePriority_ == 0 ? kUnsetQueuePriority : queuePriority_;
}

void kivObject::addToTaskQueue() {
    // A drill-down's work is queued as the objects inside it; a folder is no task.
    if (haveDrillDown() || kivType_ == ObjectTypeFolder) return;
    if (!inMainFolderVersion()) return;
    // Only a real run in progress is a task: an object whose drill-down is deleted is offered
    // again whether it runs or not, and one being deleted has lost its runs already.
    if (!isRunning(kivTiming::kReal)) return;
    kivTaskQueueManager::queueManager().addObject(shared_from_this());
}

void kivObject::removeFromTaskQueue() {
    // Before the manager is made no object is queued; making it here would load the store
    // in the middle of the caller's change.
    if (auto* manager = kivTaskQueueManager::managerIfMade()) manager->removeObject(shared_from_this());
    resetQueuePriority(0);
}
