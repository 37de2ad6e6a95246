// Walks over the object and drill-down tree (the object's side: it forwards to its drill-down)
// and the identity reset that makes a tree store itself as new rows.
#include "core/kivDiagramm.h"
#include "core/kivObject.h"

namespace {
constexpr uint64_t kFlagCompleteBonusFixed = 0x1;
constexpr uint64_t kFlagSystemObject = 0x80;
}  // namespace

void kivObject::hierarchySave() {
    isTransientObject_ = false;
    save();
    if (auto d = drillDown()) d->hierarchySave();
}

void kivObject::hierarchySetFlag(uint64_t flags) {
    // Sets only; nothing is cleared, and a change is recorded whatever the bits.
    if (flags & kFlagCompleteBonusFixed) isCompleteBonusFixed_ = true;
    if (flags & kFlagSystemObject) isSystemObject_ = true;
    parmChanged();
    if (auto d = drillDown()) d->hierarchySetFlag(flags);
}

std::shared_ptr<kivObject> kivObject::hierarchyFindObject(uint64_t id) {
    if (id == 0) return nullptr;
    if (kivID_ == id) return shared_from_this();
    auto d = drillDown();
    return d ? d->hierarchyFindObject(id) : nullptr;
}

std::shared_ptr<kivObject> kivObject::hierarchyFindCopy(const std::shared_ptr<kivObject>& source) {
    if (!source) return nullptr;
    if (sourceObject() == source) return shared_from_this();
    auto d = drillDown();
    return d ? d->hierarchyFindCopy(source) : nullptr;
}

void kivObject::hierarchyLinkObject(const std::shared_ptr<kivObject>& root) {
    if (auto d = drillDown()) d->hierarchyLinkObject(root);
}

void kivObject::clearIDFull(bool full) {
    const uint64_t oldID = kivID_;
    sourceObjectID_ = static_cast<int64_t>(oldID);
    kivID_ = 0;
    // The stored GUID, not one made on demand: a record without one has nothing to keep.
    if (!kivRefGUID_) kivRefGUID_ = kivGUID_;
    if (full) kivGUID_.reset();
    timingID_ = 0;
    planTimingID_ = 0;
    clearTimingsID();
    diagrammID_ = 0;
    // The drill-down is loaded while its id is still known, then reset with the object.
    if (haveDrillDown()) {
        if (auto d = drillDown()) d->clearIDFull(full);
    }
    drillDownID_ = 0;
    isTemporaryID_ = false;
    calendarEventID_.reset();
    isNeedSave_ = true;
}
