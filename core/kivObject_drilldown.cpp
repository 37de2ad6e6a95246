// The object's side of the drill-down tree: its diagram, a diagram's parent, its drill-down.
#include <unordered_set>
#include "core/AppDelegate_Base.h"
#include "core/TreeWalk.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/text/Localization.h"

namespace {
// Links an object to the diagram inside it and to what lies above it. The way down is the owning
// drillDown_ with drillDownID_; the way up is weak, through diagramm_ or parent_, and both are
// found by diagrammID_, which names the parent object for a diagram and the holding diagram for
// other objects. Accessors load a missing end by id. addDrillDown ties a diagram in, saves it and
// brings its runs into line, and deleteDrillDown undoes the tie.
constexpr const char* kTimingKeeperName = "# Timing Keeper";
constexpr const char* kTimingKeeperDescription = "# Timing Keeper desc";
const platform::Rect kTimingKeeperRect{42, 72, 130, 90};
}  // namespace

// The holder is not kept alive from here, so a caller must keep the returned pointer while using
// it. A failed load leaves diagrammID_ as it is, and the next call tries again.
std::shared_ptr<kivDiagramm> kivObject::diagramm() {
    if (auto d = diagramm_.lock()) return d;
    if (diagrammID_ == 0) return nullptr;
    auto d = kivDiagramm::loadByID(diagrammID_);
    if (d) diagramm_ = d;
    return d;
}

std::shared_ptr<kivObject> kivObject::parent() {
    if (kivType_ != ObjectTypeDiagram) return nullptr;
    if (auto p = parent_.lock()) return p;
    if (diagrammID_ == 0) return nullptr;
    auto p = objectByID(diagrammID_);
    parent_ = p;
    return p;
}

void kivObject::setDrillDown(const std::shared_ptr<kivDiagramm>& d) { drillDown_ = d; }

std::shared_ptr<kivDiagramm> kivObject::drillDown() {
    if (drillDown_) return drillDown_;
    // A record decoded from an archive has only what came with it: its ids name other rows.
    if (isTemporaryID_ || drillDownID() == 0) return nullptr;
    auto d = kivDiagramm::loadByID(drillDownID());
    setDrillDown(d);
    if (!d) {
        // Forgetting the id makes haveDrillDown() false from now on, so a missing diagram is
        // looked for once and not at each call.
        drillDownID_ = 0;
        return nullptr;
    }
    // A diagram that names another owner is kept but not adopted.
    if (d->diagrammID() == kivID_) d->setParent(shared_from_this());
    return d;
}

// An unsaved diagram has id 0, so nothing is remembered and the next call asks again. Once filled,
// the value stays even if setDrillDown changes the pointer.
uint64_t kivObject::drillDownID() {
    if (drillDownID_ != 0) return drillDownID_;
    if (drillDown_) drillDownID_ = drillDown_->kivID();
    return drillDownID_;
}

bool kivObject::haveDrillDown() { return drillDown_ != nullptr || drillDownID() != 0; }

void kivObject::deleteDrillDown() {
    auto d = haveDrillDown() ? drillDown() : nullptr;
    if (!d) {
        drillDownID_ = 0;
        return;
    }
    d->deleteDiagramm();
    // Both links are cut: with only parent_ emptied, parent() would find this object again through
    // diagrammID_.
    d->setDiagrammID(0);
    d->setParent(nullptr);
    drillDown_.reset();
    drillDownID_ = 0;
    isExpandedInGantt_ = false;
    removeComposedMaterialUsages();
    // Its work is no longer done inside the drill-down.
    if (kivType_ != ObjectTypeFolder) addToTaskQueue();
}

platform::Rect kivObject::defaultDiagrammRect() {
    auto app = AppDelegate_Base::sharedDelegate();
    if (app && app->isLowMemoryMode()) return platform::Rect{0, 0, 762, 762};
    return platform::Rect{0, 0, 1024, 954};
}

void kivObject::addDrillDownUsing(uint64_t diagramID) {
    if (haveDrillDown() || !kivTypeCanDrillDown(kivType_)) return;
    auto holder = diagramm();
    if (holder && holder->kivID() == 0) holder->save();
    parmChanged();
    if (isAutoThumbnails()) isPreview_ = true;
    std::shared_ptr<kivDiagramm> d;
    if (diagramID != 0) {
        if (auto source = kivDiagramm::loadByID(diagramID)) d = source->copyDiagramm();
    } else {
        d = kivDiagramm::diagrammWithName(name_, defaultDiagrammRect());
    }
    if (d) addDrillDown(d);
}

void kivObject::addDrillDown(const std::shared_ptr<kivDiagramm>& d, bool checkTiming) {
    setDrillDownData(std::nullopt);
    if (haveDrillDown() || !kivTypeCanDrillDown(kivType_)) return;
    auto holder = diagramm();
    if (holder && holder->kivID() == 0) holder->save();
    isExpandedInGantt_ = false;
    if (!d) return;

    auto self = shared_from_this();
    // The owner's id must be set before the save below. After a reload, drillDown() adopts a
    // diagram only if its diagrammID equals this object's kivID_.
    setDrillDown(d);
    d->setParent(self);
    d->setDiagrammID(kivID_);
    // This object's roll-up follows the new contents at the next read.
    d->setIsMaterialsChanghed(true);
    d->objectChanged();
    d->save();
    reassignChilds();
    removeFromTaskQueue();
    if (!checkTiming) return;

    if (kivType_ == ObjectTypeFolder) {
        setIsUseTiming(true);
        return;
    }
    if (isUseTimingKeepers() && d->kivObjects().empty()) {
        addTimingKeeper(d);
        return;
    }
    // The drill-down's runs follow this object's runs.
    d->diagrammRollback(kivTiming::kReal);
    d->diagrammRollback(kivTiming::kPlan);
    for (const auto& context : contextsFor(kivTiming::kReal)) {
        const OptString ctx(context);
        d->diagrammRun(kivTiming::kReal, ctx);
        d->setIsNeedCheckStatus(true);
        d->checkCompleteStatus(kivTiming::kReal, ctx);
        if (realTiming_ && realTiming_->isStopped()) d->diagrammCompleted(kivTiming::kReal, ctx);
    }
}

// Copies this object's finished timings into a new object inside d. With two contexts and both
// modes there are four candidates; if one has no end, three are copied. If none qualifies, the
// keeper is dropped and d stays unchanged.
void kivObject::addTimingKeeper(const std::shared_ptr<kivDiagramm>& d) {
    const auto contexts = contextsFor(kivTiming::kBothModes);
    if (contexts.empty()) return;
    auto keeper = kivObjectByType(ObjectTypeDataDocument);
    keeper->setIsLoadingInProcess(true);
    keeper->setName(platform::localized(kTimingKeeperName));
    keeper->setDescription(platform::localized(kTimingKeeperDescription));
    keeper->setRect(kTimingKeeperRect);
    keeper->setCompleteBonusDirect(100);
    keeper->setIsCompleteBonusFixed(true);
    keeper->setObjectPeriodType(objectPeriodType_);
    keeper->setObjectPeriodLenght(objectPeriodLenght_);
    keeper->setTimeUnitType(timeUnitType_);
    keeper->setExpectedTimeDirect(expectedTime_);
    keeper->setOptimisticTimeDirect(optimisticTime_);
    keeper->setPessimisticTimeDirect(pessimisticTime_);
    keeper->setMostLikelyTimeDirect(mostLikelyTime_);
    keeper->setCalendarID(calendarID_);
    keeper->setQueuePriority(queuePriority_);
    bool received = false;
    for (const auto& context : contexts) {
        for (int32_t mode : {kivTiming::kReal, kivTiming::kPlan}) {
            auto t = timingFor(OptString(context), mode);
            if (!t || !t->end()) continue;
            auto copy = t->copy();
            copy->setContext(kivTiming::childContextFor(OptString(context)));
            keeper->addTiming(copy);
            received = true;
        }
    }
    if (!received) return;
    // Loading ends before the save mark is set, since nothing is recorded while an object is being
    // filled.
    keeper->setIsLoadingInProcess(false);
    keeper->setIsNeedSave(true);
    keeper->setObjectTimestamp(objectTimestamp_);
    d->addNewObject(keeper);
}

// The marker overhangs the top right corner. For a rect at 100,50 of width 200 with gH_ 0, it
// starts at 260,40 and measures 60 by 60, so 260,40 hits and 320,40 misses: the right and bottom
// edges are excluded.
bool kivObject::isDrillDownPress(const platform::Point& p) {
    if (!haveDrillDown()) return false;
    const platform::Rect marker{rect_.x + rect_.width - 40 - gH_, rect_.y - 10, 60, 60};
    return p.x >= marker.x && p.y >= marker.y && p.x < marker.x + marker.width && p.y < marker.y + marker.height;
}

std::string kivObject::folderName() {
    if (auto d = diagramm_.lock()) return d->folderName();
    return name_.value_or("");
}

std::shared_ptr<kivDiagramm> kivObject::folderDiagramm() {
    return folderDiagrammFrom(diagramm_.lock());
}

std::shared_ptr<kivDiagramm> kivObject::folderDiagrammFrom(std::shared_ptr<kivDiagramm> d) {
    // Up the holders in a loop, so a deep chain costs no stack; a diagram met twice (a damaged
    // tree) ends the walk where it is. A sound tree is climbed without a visited set (every
    // save climbs, so the set's allocations showed); only a climb that finds a loop (Brent's
    // check: a saved diagram met again) climbs again keeping the set, for the same answer.
    {
        const kivObject* saved = nullptr;
        // The saved diagram is replaced after climbs 1, 3, 7, 15 and so on. The growing gap lets a
        // loop of any length fit between two replacements, where it is noticed.
        size_t power = 1, steps = 0;
        auto at = d;
        while (at) {
            auto p = at->parent();
            if (!p || p->kivType() == ObjectTypeFolder) return at;
            at = p->diagramm_.lock();
            if (at.get() == saved) break;  // a loop: find where it closes below
            if (++steps == power) {
                saved = at.get();
                power *= 2;
                steps = 0;
            }
        }
        if (!at) return at;
    }
    std::unordered_set<const kivObject*> seen;
    // Returns the first diagram met twice: climbing A, B, C and then B again gives B.
    while (d && seen.insert(d.get()).second) {
        auto p = d->parent();
        if (!p || p->kivType() == ObjectTypeFolder) return d;
        d = p->diagramm_.lock();
    }
    return d;
}

void kivObject::addFolderDiagrammTo(std::vector<std::shared_ptr<kivDiagramm>>& list) {
    TreeWalk::run([self = shared_from_this(), &list](TreeWalk& w) { self->addFolderDiagrammToStep(list, w); });
}

// Adds nothing for the object itself. The next level is queued on the walk instead of being called
// directly, and the captured d keeps that diagram alive until its step runs.
void kivObject::addFolderDiagrammToStep(std::vector<std::shared_ptr<kivDiagramm>>& list, TreeWalk& walk) {
    if (haveDrillDown()) {
        if (auto d = drillDown()) walk.then([d, &list](TreeWalk& w) { d->addFolderDiagrammToStep(list, w); });
    }
}

bool kivObject::inMainFolderVersion() {
    if (auto d = diagramm_.lock()) return d->inMainFolderVersion();
    return false;
}
