#include "objects/kivGroup.h"

#include <algorithm>

void kivGroup::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeGroup;
    gR_ = 10;
    gH_ = 0;
    // The label box size and the group colour live in the base record's number and colour slots.
    numberParm1_ = std::max(rect.width - 20, 60.0);
    numberParm2_ = std::max(rect.height - 20, 30.0);
    colorRed_ = 0;
    colorGreen_ = 0;
    colorBlue_ = 205.0 / 255.0;
    colorAlpha_ = 0.1;
    altCount_ = 0;
}

void kivGroup::setKivType(int32_t) { kivType_ = ObjectTypeGroup; }

// SEAM: kivGroup::rectForRect (placement modes are not built yet: the rectangle as asked)
platform::Rect kivGroup::rectForRect(const platform::Rect& rect) const { return rect; }

// SEAM: kivGroup::labelRectForRect (placement modes are not built yet: the whole rectangle)
platform::Rect kivGroup::labelRectForRect(const platform::Rect& rect) const { return rect; }

// SEAM: kivGroup::resetGroup (group areas and membership are not built yet)
void kivGroup::resetGroup() {}

// SEAM: kivGroup::kivObjects (membership is not built yet: no members)
std::optional<std::vector<std::shared_ptr<kivObject>>> kivGroup::kivObjects() { return std::nullopt; }

// SEAM: kivGroup::setStoredObjects (membership is not built yet: no stored list is kept)
void kivGroup::setStoredObjects(std::optional<std::vector<std::shared_ptr<kivObject>>>) {}

// SEAM: kivGroup::hierarchyReassign (membership is not built yet: no members to pass on to)
void kivGroup::hierarchyReassign() {}
