// Time units and estimates of an object: the plain stores used while loading.
#include "core/kivObject.h"

namespace {
template <class T>
void store(T& field, T value, bool& needSave) {
    if (field != value) {
        field = value;
        needSave = true;
    }
}
}  // namespace

// SEAM: kivObject::setTimeUnitType
void kivObject::setTimeUnitType(int32_t v) { store(timeUnitType_, v, isNeedSave_); }
// SEAM: kivObject::setExpectedTimeDirect
void kivObject::setExpectedTimeDirect(double v) { store(expectedTime_, v, isNeedSave_); }
// SEAM: kivObject::setOptimisticTimeDirect
void kivObject::setOptimisticTimeDirect(double v) { store(optimisticTime_, v, isNeedSave_); }
// SEAM: kivObject::setPessimisticTimeDirect
void kivObject::setPessimisticTimeDirect(double v) { store(pessimisticTime_, v, isNeedSave_); }
// SEAM: kivObject::setMostLikelyTimeDirect
void kivObject::setMostLikelyTimeDirect(double v) { store(mostLikelyTime_, v, isNeedSave_); }
// SEAM: kivObject::setLateStartTimeDirect
void kivObject::setLateStartTimeDirect(double v) { store(lateStartTime_, v, isNeedSave_); }
// SEAM: kivObject::setCompleteBonusDirect
void kivObject::setCompleteBonusDirect(int64_t v) { completeBonus_ = v; }
