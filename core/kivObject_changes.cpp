// The object's change bookkeeping: how a change is recorded (marked for saving, stamped, its
// diagram told) and how others hear of it.
//
// Rules that hold:
// - Nothing is recorded while the record is being filled (isLoadingInProcess): a row or an
//   archive being read is no change.
// - A record marked for saving is in its diagram's save set (core/SaveSet.h); a stored record
//   without a diagram makes every diagram's next save ask all of its members.
// - A diagram's own row and its layers are written by each of its saves, so a diagram never
//   joins a save set.
// - The need-save flag is written here, by a record's first state and by its save, nowhere
//   else (.ci/change-marks): every change goes through setIsNeedSave or a name that calls it
//   or recordChange (core/kivObject.h says what each adds).
#include "core/kivObject.h"

#include "core/RunStateRevision.h"
#include "core/SaveSet.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"

namespace {

constexpr double kSafeNotificationDelay = 1.0;

}  // namespace

void kivObject::recordChange() {
    runstate::edited();
    if (isLoadingInProcess_) return;
    isNeedSave_ = true;
    noteUnsaved();
    objectTimestamp_ = platform::Clock::now();
    if (kivType_ != ObjectTypeDiagram) {
        if (auto d = diagramm()) d->objectChanged();
    }
}

void kivObject::markUnsaved() {
    runstate::edited();
    isNeedSave_ = true;
    noteUnsaved();
}

void kivObject::noteUnsaved() {
    // A diagram's own row and its layers are written by each of its saves. One the cache let go
    // of while something else held it (a folder's drill-down, a version, a queued task's
    // diagram) joins the cache again at a change, or no save would walk it or count it.
    if (kivType_ == ObjectTypeDiagram) {
        if (keptRow_ != 0)
            if (auto self = std::dynamic_pointer_cast<kivDiagramm>(weak_from_this().lock()))
                kivDiagramm::addDiagrammToCache(self);
        return;
    }
    if (auto d = diagramm_.lock()) {
        if (d->keptRow() != 0) kivDiagramm::addDiagrammToCache(d);
        d->memberUnsaved(*this);
    } else if (kivID_ != 0 && !isLoadingInProcess_) {
        // A stored object that names no diagram: only a walk of every diagram is sure to find
        // it. One without a row, or being read, is being made, copied or decoded, and joining a
        // diagram notes it.
        SaveSet::distrustAll();
    }
}

void kivObject::setIsNeedSave(bool v) {
    // A member marked already is in its diagram's set of unsaved records (core/SaveSet.h):
    // a drag marks every member of a selection again at every move.
    if (v && !(isNeedSave_ && !diagramm_.expired())) noteUnsaved();
    if (v == isNeedSave_) return;
    isNeedSave_ = v;
    if (v && !isLoadingInProcess_) objectChanged();
}

void kivObject::objectChanged() { recordChange(); }

void kivObject::timingChanged() {
    if (kivType_ != ObjectTypeFolder) recordChange();
    setTimingTimestamp(objectTimestamp_);
}

void kivObject::parmChanged() {
    recordChange();
    setParmTimestamp(objectTimestamp_);
}

void kivObject::makeObjectChangedNotification(const std::shared_ptr<kivObject>& obj) {
    std::weak_ptr<kivObject> weak = obj;
    platform::dispatchMain([weak] {
        auto sender = weak.lock();
        if (!sender) return;
        platform::NotificationQueue::defaultQueue().enqueueWhenIdle(ObjectDidChangedNotification,
                                                                    static_cast<const void*>(sender.get()));
    });
}

void kivObject::makeChangedNotification() { makeObjectChangedNotification(shared_from_this()); }

void kivObject::makeSafeChangedNotification() {
    std::weak_ptr<kivObject> weak = weak_from_this();
    platform::dispatchMain([weak] {
        platform::RunLoop::main().performAfterDelay(kSafeNotificationDelay, [weak] {
            if (auto obj = weak.lock()) obj->makeChangedNotification();
        });
    });
}
