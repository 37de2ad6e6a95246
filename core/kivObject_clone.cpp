// Clone and transform: a fresh object of a type with the user-visible content of another, and
// the hand-over of identity, runs and drill-down when an object changes its type.
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/NotificationQueue.h"

namespace {
// Listeners to the transform notification find the replaced object under this key.
constexpr const char* kOldObjectKey = "OldObject";
}  // namespace

// The drill-down is copied between begin and end, while the clone still counts as loading, so
// attaching it is not recorded as a change. Returns null if no object of the type can be made.
std::shared_ptr<kivObject> kivObject::clone(int32_t type, bool cloneDown) {
    auto c = cloneBegin(type);
    if (!c) return nullptr;
    if (cloneDown && haveDrillDown()) cloneDrillDownTo(c);
    cloneEnd(c);
    return c;
}

// Returns the clone still in its loading state. Each successful call needs a matching cloneEnd, or
// later changes to the clone would go unrecorded.
std::shared_ptr<kivObject> kivObject::cloneBegin(int32_t type) {
    auto c = kivObjectByType(type);
    if (!c) return nullptr;
    c->setParent(nullptr);
    c->setIsLoadingInProcess(true);

    c->setName(name_);
    c->setDescription(description_);
    c->setRect(rect_);
    c->setCompleteBonus(completeBonus_);
    c->setIsCompleteBonusFixed(isCompleteBonusFixed_);
    c->setAltCount(altCount());
    c->setStringA(stringA());
    c->setStringB(stringB());
    c->setStringC(stringC());
    c->setStringD(stringD());
    c->setObjectDate(objectDate());
    c->setObjectPeriodType(objectPeriodType_);
    c->setObjectPeriodLenght(objectPeriodLenght_);
    c->setTimeUnitType(timeUnitType_);
    // Estimates are working time of the effective calendar, so they keep their meaning only
    // together with the calendar id and the assignments copied below.
    c->setExpectedTimeDirect(expectedTime_);
    c->setOptimisticTimeDirect(optimisticTime_);
    c->setPessimisticTimeDirect(pessimisticTime_);
    c->setMostLikelyTimeDirect(mostLikelyTime_);
    c->setLinkRefDirect(linkRef());
    c->setLinkTitleDirect(linkTitle());
    c->setNumberParm1(numberParm1_);
    c->setNumberParm2(numberParm2_);
    c->setColorRed(colorRed_);
    c->setColorGreen(colorGreen_);
    c->setColorBlue(colorBlue_);
    c->setColorAlpha(colorAlpha_);
    c->setListOrder(listOrder_);
    c->setLayers(layers_);
    c->setLateStartTimeDirect(lateStartTime_);
    c->setNameFontFace(nameFontFace());
    c->setNameFontSize(nameFontSize_);
    c->setDescriptionFontFace(descriptionFontFace());
    c->setDescriptionFontSize(descriptionFontSize_);
    c->setDescriptionLabelFontFace(descriptionLabelFontFace());
    c->setDescriptionLabelFontSize(descriptionLabelFontSize_);
    c->setIsHiddenOrLocked(isHiddenOrLocked_);
    c->isStartDateFixed_ = isStartDateFixed_;
    c->setIsExpandedInGantt(isExpandedInGantt_);
    c->setIsFlagA(isFlagA_);
    c->setImage(image_);
    c->setCalendarID(calendarID_);

    auto self = shared_from_this();
    c->copyTimingsFrom(self);
    copyAssignmentsTo(c);
    copyMaterialUsagesTo(c);
    return c;
}

void kivObject::cloneEnd(const std::shared_ptr<kivObject>& c) {
    auto self = shared_from_this();
    c->setDrillDownData(drillDownData());
    c->setSourceObject(self);
    c->setQueuePriority(queuePriority_);
    c->setExtAppPostType(extAppPostType());
    c->setTimingTimestamp(timingTimestamp());
    c->setParmTimestamp(parmTimestamp());
    c->setGeometryTimestamp(geometryTimestamp());

    c->setIsLoadingInProcess(false);
    // Must follow the end of loading. Marking the clone then goes through recordChange, which
    // stamps the current time, so the source's timestamp can be put back only afterwards: a source
    // stamped 100 and cloned at 500 gives 500 first, then 100.
    c->setIsNeedSave(true);
    // The clone carries the source's change times, although it is marked for saving.
    c->setObjectTimestamp(objectTimestamp_);
}

// Links both ways, target to copy and copy to target. If the diagram cannot be copied, the target
// stays without a drill-down.
void kivObject::cloneDrillDownTo(const std::shared_ptr<kivObject>& target) {
    auto d = drillDown();
    if (!d || !target) return;
    auto copy = d->copyDiagramm();
    if (!copy) return;
    target->setDrillDown(copy);
    copy->setParent(target);
}

std::shared_ptr<kivObject> kivObject::copy() {
    auto c = clone(kivType_, true);
    if (c) copyFinished(c);
    return c;
}

// Replaces this object with one of another type. Content is cloned, but runs, identity and
// drill-down are moved, so this object ends without an id, a drill-down or a need to be saved.
std::shared_ptr<kivObject> kivObject::transformTo(int32_t type) {
    if (!typeCanTransform(type)) return nullptr;
    auto self = shared_from_this();
    removeFromTaskQueue();
    auto c = clone(type, false);
    if (!c) return nullptr;

    // Runs: the very list when there is one; the current timings are the source's own
    // records (members of that list), not the copies the clone made.
    if (kivTimings_) {
        c->kivTimings_ = std::move(kivTimings_);
        kivTimings_.reset();
        runstate::changed(this);
        runstate::changed(c.get());
    }
    c->setPlanTiming(planTiming_);
    c->setRealTiming(realTiming_);
    // The moved timings still name the old object as their owner until this loop points them to
    // the new one.
    for (const auto& t : c->timingsForMode(kivTiming::kBothModes)) t->setObject(c);
    c->setKivID(kivID_);
    // The clone has already taken over the period and date; those of a trigger are not carried
    // into the new type, so they are cleared again.
    if (kivType_ == ObjectTypeTrigger) {
        c->setObjectPeriodLenght(0);
        c->setObjectPeriodType(0);
        c->setObjectDate(std::nullopt);
    }
    auto d = diagramm();
    if (d) d->replaceObject(self, c);

    if (haveDrillDown()) {
        // The same diagram changes hands without being copied, which is why the clone was made
        // without it. It is detached from this object first, so it never hangs under both.
        if (auto dd = drillDown()) {
            dd->setParent(nullptr);
            drillDown_.reset();
            drillDownID_ = 0;
            c->addDrillDown(dd, false);
        }
    }
    drillDown_.reset();
    drillDownID_ = 0;
    c->completeTransform();

    if (auto* watch = kivProxyWatch::proxyWatch()) watch->releaseWeakObject(this);
    // The new object carries this id now, and two objects must not share it.
    kivID_ = 0;
    identityChanged();
    setIsNeedSave(false);

    if (d) {
        // Real and plan runs are evaluated separately, so the diagram is brought up to date for
        // the new object in both modes.
        for (int32_t mode : {kivTiming::kReal, kivTiming::kPlan}) {
            if (!c->isSkipClass()) d->checkObject(c, nullptr, mode);
            d->waveFromObject(c, nullptr, mode);
            d->checkCompleteStatus(mode);
        }
    }
    // The new object stands in for the old one instead of being a copy of it, so the source link
    // set by cloneEnd is removed.
    c->setSourceObject(nullptr);
    // The old object left the task queue at the start; the new one enters it only if it is in a
    // real run and not a folder.
    if (c->kivType() != ObjectTypeFolder && c->isRunning(kivTiming::kReal)) c->addToTaskQueue();

    platform::UserInfo info;
    // Delivery waits until the queue is idle, and this shared pointer keeps the old object alive
    // for the listeners until then.
    info[kOldObjectKey] = self;
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle(ObjectDidTransformedNotification, c.get(),
                                                                std::move(info));
    return c;
}
