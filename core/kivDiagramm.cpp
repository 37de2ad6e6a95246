// The diagram as a container: its properties, adding and removing objects and links,
// folder questions and placing a pasted object set.
//
// Invariants: every member object and link refers back to the diagram weakly and carries
// the diagram's `kivID` as its `diagrammID`; any change of membership drops `sortedObjects`.
#include "core/kivDiagramm.h"
#include "platform/foundation/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/DiagramSharing.h"
#include "core/ErrorTexts.h"
#include "core/ListOrderIndex.h"
#include "core/OrderedLinks.h"
#include "core/PasteNumbering.h"
#include "core/RowDeleteBatch.h"
#include "core/RowSupport.h"
#include "core/RunParts.h"
#include "core/SaveJournal.h"
#include "core/TreeWalk.h"
#include "core/WorkCalendars.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramLayer.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "objects/kivGroup.h"
#include "platform/foundation/runtime/NotificationQueue.h"

namespace {

constexpr const char* kDiagramFromDiagramWarning = "Warning: diagram from diagram request.";
// Distance between the rings of the paste placement search.
constexpr double kPasteStep = 20.0;
// Rings searched before the paste placement gives up and takes the wanted offset.
constexpr int kPasteRings = 1000;

template <class T>
void eraseFrom(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

void kivDiagramm::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeDiagram;
    setKivObjects({});
    kivObjects_.reserve(15);
    setKivLinks({});
    kivLinks_.reserve(20);
    lastRun_.reset();
    isNeedCheckStatus_ = false;
    isStartDateFixed_ = true;  // plan runs follow real runs
    sortedObjects_.reset();
    kivLayers_.reset();
    // Two-phase creation: the cache needs the shared owner, which exists once init runs.
    addDiagrammToCache(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
}

std::shared_ptr<kivDiagramm> kivDiagramm::diagrammWithName(const OptString& name, const platform::Rect& rect) {
    return makeRecord<kivDiagramm>(name, rect);
}

// ---- properties kept in inherited fields ----

void kivDiagramm::setIsSyncPlan(bool v) {
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    TreeWalk::run([self, v](TreeWalk& w) { self->setIsSyncPlanStep(v, w); });
}

// The drill-downs take the setting (and synchronise) before the diagram synchronises itself.
void kivDiagramm::setIsSyncPlanStep(bool v, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    isStartDateFixed_ = v;
    markUnsaved();
    for (const auto& o : kivObjects_) {
        if (auto dd = o->drillDown()) walk.then([dd, v](TreeWalk& w) { dd->setIsSyncPlanStep(v, w); });
    }
    if (v) {
        walk.then([self = std::static_pointer_cast<kivDiagramm>(shared_from_this())](TreeWalk&) { self->forceSyncPlan(); });
    }
}

void kivDiagramm::setActiveLayer(int64_t v) {
    layers_ = static_cast<uint64_t>(v);
    markUnsaved();
}

void kivDiagramm::setChecklistNumber(int64_t v) {
    altCount_ = static_cast<uint64_t>(v);
    markUnsaved();
}

void kivDiagramm::setGanttPortraitNamesWidth(double v) {
    numberParm1_ = v;
    markUnsaved();
}

void kivDiagramm::setGanttLandscapeNamesWidth(double v) {
    numberParm2_ = v;
    markUnsaved();
}

// ---- members ----

bool kivDiagramm::loadObjectLink(const std::shared_ptr<kivObjectLink>& link) {
    if (kivObject::loadObjectLink(link)) return true;
    auto layer = std::dynamic_pointer_cast<kivDiagramLayer>(link);
    if (!layer) return false;
    insertByOrderNo(kivLayers_, layer);
    layer->setObject(shared_from_this());
    return true;
}

void kivDiagramm::addObject(const std::shared_ptr<kivObject>& obj, bool isLoad) { addMember(obj, isLoad, false); }

void kivDiagramm::restoreObject(const std::shared_ptr<kivObject>& obj) { addMember(obj, false, true); }

void kivDiagramm::addMember(const std::shared_ptr<kivObject>& obj, bool isLoad, bool restoring) {
    if (!obj) return;
    obj->takeBackRowDelete();
    appendMember(obj);
    obj->setDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
    // The containing diagram's own id, so a lazy diagram load finds this diagram.
    obj->setDiagrammID(kivID_);
    if (!isLoad) {
        // A member without a calendar takes the parent's, else the default one.
        if (!obj->isSkipClass() && !obj->calendar()) {
            auto holder = parent();
            auto c = holder ? holder->calendar() : nullptr;
            if (!c) c = workCalendars().defaultCalendar();
            if (c) obj->setCalendar(c);
        }
        if (auto g = std::dynamic_pointer_cast<kivGroup>(obj)) {
            // Starts from an empty member list, so everything it covers is told it joined.
            g->setStoredObjects(kivGroup::ObjectList{});
        } else {
            obj->reassignParent(parent());
            const ObjectList groups = groups_;  // a group's reset may change the diagram
            for (const auto& o : groups) {
                if (o != obj && o->rect().intersects(obj->rect())) {
                    if (auto g = std::dynamic_pointer_cast<kivGroup>(o)) g->resetGroup();
                }
            }
        }
    }
    // An archived drill-down (kept when the object was deleted or copied) comes back as a
    // new tree of rows; restored, as it was: each record under its own id and GUID while the
    // id is free, so that what names them (links, addresses, undo steps) finds them again.
    if (!obj->haveDrillDown() && obj->drillDownData()) {
        if (auto d = unarchiveDiagramm(*obj->drillDownData())) {
            d->hierarchyLinkObject(d);
            if (!restoring) d->clearID();
            d->setIsTransientObject(isTransientObject_);
            obj->addDrillDown(d);
            // A transient diagram writes nothing, its new members included.
            if (!isTransientObject_) obj->hierarchySave();
        }
    }
    obj->setDrillDownData(std::nullopt);
    sortedObjects_.reset();
}

void kivDiagramm::addNewObject(const std::shared_ptr<kivObject>& obj, ListOrderChanges* renumbered) {
    if (!obj) return;
    addObject(obj);
    if (kivLayers_) obj->addToLayer(activeLayer());
    obj->setIsNeedSave(true);
    obj->setIsTransientObject(isTransientObject_);
    if (!obj->isSkipClass()) {
        // A new object joins the runs of the diagram's parent contexts.
        for (int32_t mode : {kivTiming::kReal, kivTiming::kPlan}) {
            for (const auto& pc : parentContextsFor(mode)) {
                const OptString parentContext = kivTiming::trueContext(pc);
                const OptString context = kivTiming::childContextFor(parentContext);
                if (obj->timingFor(context, mode)) continue;
                if (auto date = isNeedRunNewObjectOnParentContext(mode, parentContext)) obj->runOn(date, mode, context);
            }
        }
        if (obj->useMaterials()) obj->setIsMaterialsChanghed(true);
    }
    if (kivObject::isAutoOrder()) {
        if (int64_t order = bestListOrderForRect(obj->rect()); order != 0) setListOrder(order, obj, renumbered);
    }
    resetGroups();
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
}

void kivDiagramm::addLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    appendLink(link);
    link->setDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
    link->setDiagrammID(kivID_);
}

void kivDiagramm::addLinks(const LinkList& links) {
    appendLinks(links);
    const auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    for (const auto& link : links) {
        if (!link) continue;
        link->setDiagramm(self);
        link->setDiagrammID(kivID_);
    }
}

void kivDiagramm::addNewLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    addLink(link);
    link->setLayer(static_cast<uint64_t>(activeLayer()));
    checkObjectFull(link->to(), nullptr);
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
}

void kivDiagramm::detachObject(const std::shared_ptr<kivObject>& obj) {
    // In the order of kivLinks, a link from the object to itself once.
    LinkList touching = linksFrom(obj.get());
    for (const auto& l : linksTo(obj.get()))
        if (l->from() != obj) touching.push_back(l);
    std::stable_sort(touching.begin(), touching.end(), [this](const auto& a, const auto& b) {
        return linkEntries_.at(a.get()).order < linkEntries_.at(b.get()).order;
    });
    for (const auto& l : touching) deleteLink(l);
    if (lastRun_.lock() == obj) lastRun_.reset();
    clearFocusObject(obj);
}

void kivDiagramm::removeObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    RowDeleteBatch rows;  // the links' rows go in one commit
    detachObject(obj);
    if (obj->useMaterials()) obj->setIsMaterialsChanghed(true);
    eraseMember(obj);
    sortedObjects_.reset();
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
}

void kivDiagramm::deleteObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    // The rows of the object, its links and what hangs on them go in one commit.
    RowDeleteBatch rows;
    detachObject(obj);
    // The parent's roll-up must lose what the deleted object used.
    if (obj->useMaterials()) setIsMaterialsChanghed(true);
    obj->deleteFromBase();
    eraseMember(obj);
    sortedObjects_.reset();
    resetGroups();
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
}

void kivDiagramm::deleteLink(const std::shared_ptr<kivLink>& link) {
    if (!link) return;
    RowDeleteBatch rows;
    auto keep = link;  // the list may hold the last reference
    eraseLink(keep);
    checkObjectFull(keep->to(), nullptr);
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
    keep->deleteFromBase();
}

// ---- questions ----

std::shared_ptr<kivDiagramm> kivDiagramm::diagramm() {
    platform::log::warning(kDiagramFromDiagramWarning);
    return std::static_pointer_cast<kivDiagramm>(shared_from_this());
}

std::string kivDiagramm::folderName() {
    if (auto p = parent()) return p->folderName();
    return name_.value_or("");
}

std::shared_ptr<kivDiagramm> kivDiagramm::folderDiagramm() {
    return folderDiagrammFrom(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
}

bool kivDiagramm::inMainFolderVersion() {
    auto p = parent();
    if (!p) return true;
    if (p->kivType() == ObjectTypeFolder) return p->drillDown().get() == this;
    auto d = p->diagramm();
    return d ? d->inMainFolderVersion() : true;
}

int32_t kivDiagramm::syncMode() {
    if (kivID_ == 1) {
        return diagramSharing().isOn() ? SyncModeCatalog : SyncModeNone;
    }
    // A folder keeps its sharing mode in altCount (objects/kivFolder.h).
    if (auto p = parent(); p && p->kivType() == ObjectTypeFolder) return static_cast<int32_t>(p->altCount());
    return SyncModeNone;
}

OptString kivDiagramm::kivRefGUID() {
    if (!storedRefGUID()) {
        auto p = parent();
        bool ordinaryDrillDown = kivID_ != 1 && p && p->kivType() != ObjectTypeFolder;
        if (!ordinaryDrillDown && p) setKivRefGUID(p->kivRefGUID());
    }
    return storedRefGUID();
}

void kivDiagramm::resetGroups() {
    const ObjectList groups = groups_;
    for (const auto& o : groups) {
        if (auto g = std::dynamic_pointer_cast<kivGroup>(o)) g->resetGroup();
    }
}

bool kivDiagramm::persentListOrder(int64_t listOrder) const {
    if (listOrder == 0) return false;
    return std::any_of(kivObjects_.begin(), kivObjects_.end(),
                       [&](const auto& o) { return o->listOrder() == listOrder; });
}

// ---- pasted object sets ----

namespace {

// Whether every member of a set fits at an offset, as the set's move check answers, without
// keeping the failing members: the search stops at the first member that fails and asks that
// one first next time, since offsets a step apart mostly fail on the same member.
// The leftmost and the topmost member are asked the place limits first (the checks' own): an
// offset that takes either past the diagram's left or top edge fails for that member, so
// the rings that lie there (a set wider than the room left of the wanted place walks
// hundreds of them) cost two limit checks each instead of a place check.
class PasteFit {
public:
    PasteFit(kivDiagramm& diagram, const kivObjectSet& set) : diagram_(diagram), members_(set.kivObjects()) {
        for (size_t i = 0; i < members_.size(); ++i) {
            const platform::Rect& r = members_[i]->rect();
            if (r.x < members_[leftmost_]->rect().x) leftmost_ = i;
            if (r.y < members_[topmost_]->rect().y) topmost_ = i;
        }
    }
    bool operator()(double dx, double dy) {
        const size_t n = members_.size();
        for (size_t k : {leftmost_, topmost_}) {
            if (k < n && !diagram_.keepsPlaceLimits(members_[k]->rect().offset(dx, dy), members_[k])) return false;
        }
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (first_ + i) % n;
            const auto& o = members_[k];
            if (!diagram_.checkNewRect(o->rect().offset(dx, dy), o, &members_)) {
                first_ = k;
                return false;
            }
        }
        return true;
    }

private:
    kivDiagramm& diagram_;
    const kivDiagramm::ObjectList& members_;
    size_t first_ = 0;
    size_t leftmost_ = 0, topmost_ = 0;
};

}  // namespace

platform::Point kivDiagramm::objectSetPasteOffset(kivObjectSet& set, const platform::Point& location) {
    // Nothing moves during the search: its checks share one grid of the places taken.
    PlacementSession placement(*this);
    PasteFit fits(*this, set);
    platform::Rect r = set.rect();
    double dx = toGirdInterval(static_cast<float>(location.x - (r.x + r.width * 0.5)));
    double dy = toGirdInterval(static_cast<float>(location.y - r.y));
    platform::Point found{dx, dy};
    bool placed = fits(dx, dy);
    // Rings around the wanted offset; bounded so that a full canvas cannot hang the paste.
    for (int n = 1; !placed && n <= kPasteRings; ++n) {
        for (int k = 1; k <= n && !placed; ++k) {
            platform::Point c{dx + kPasteStep * n, dy + kPasteStep * (k - 1)};
            if (fits(c.x, c.y)) {
                found = c;
                placed = true;
            }
        }
        for (int j = 0; j <= n && !placed; ++j) {
            platform::Point c{dx + kPasteStep * j, dy + kPasteStep * n};
            if (fits(c.x, c.y)) {
                found = c;
                placed = true;
            }
        }
    }
    set.moveBy(found.x, found.y);
    return found;
}

namespace {

// All rows of a paste in one transaction: one flush of the disk, not one per object. The
// deletes a move held (a cut before this paste) go in the same one, so the move is in the file
// whole or not at all. One that does not commit leaves every pasted record marked and the
// deletes owed, for the next save; the outcome is told once, as a save tells it.
void savePasted(const kivDiagramm::ObjectList& objects) {
    platform::Database* db = rowsupport::database();
    auto app = AppDelegate_Base::sharedDelegate();
    std::optional<AppDelegate_Base::HeldReports> held;
    if (app) held.emplace(*app);
    std::optional<SaveJournal> journal;
    if (db != nullptr) journal.emplace(*db);
    RowDeleteBatch::writeOwed();
    for (const auto& o : objects) o->hierarchySave();
    if (!journal) return;
    platform::SqlResult r = journal->commit();
    if (r && held && held->anyReported()) r = journal->firstFailure();
    held.reset();
    if (!r) AppDelegate_Base::reportShared(AppDelegate_Base::unsavedMessage(r));
}

}  // namespace

void kivDiagramm::addObjectSet(kivObjectSet& set, const platform::Point& location, ListOrderChanges* renumbered) {
    set.setDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
    objectSetPasteOffset(set, location);
    addObjectSet(set, renumbered);
}

void kivDiagramm::addObjectSet(kivObjectSet& set, ListOrderChanges* renumbered) {
    if (set.diagramm().get() != this) return;
    int64_t order = kivObject::isAutoOrder() ? bestListOrderForRect(set.rect()) : 0;
    // The numbers are worked out on the side and written once: renumbering the objects
    // themselves would sort the whole diagram once per pasted object.
    // With the kept numbers, only those the steps reach are copied. The index is held: a member
    // listed twice drops it from the diagram, but the numbers the members had before the paste,
    // all it is asked for, stay right in it.
    std::shared_ptr<ListOrderIndex> index = listOrderIndex() ? listOrder_ : nullptr;
    PasteNumbering numbering = index ? PasteNumbering([index](int64_t low, int64_t high) { return index->numberedWithKeys(low, high); })
                                     : PasteNumbering(kivObjects_.toVector());
    for (const auto& o : set.kivObjects()) {
        const int64_t own = numbering.numberOf(o.get());
        if (own != 0 && numbering.isTaken(own)) numbering.clear(o.get());
        // Counted before it joins the kept numbers, which then hold the members before it alone.
        numbering.joined(o.get());
        addObject(o);
        // The single bit of the active layer (layer 31 also sets the high word).
        if (kivLayers_) o->setLayers(layerBit(activeLayer()));
        if (order != 0) numbering.place(o.get(), order++, static_cast<int64_t>(kivObjects_.size()));
        o->setIsNeedSave(true);
    }
    numbering.apply(renumbered);
    sortedObjects_.reset();
    for (const auto& l : set.kivLinks()) {
        addLink(l);
        l->setLayer(static_cast<uint64_t>(activeLayer()));
        l->setIsNeedSave(true);
    }
    for (const auto& o : set.kivObjects()) {
        checkObjectFull(o, nullptr);
        const auto& run = o->realTiming();
        if (run && !run->end() && !run->isStopped()) o->addToTaskQueue();
        if (o->haveDrillDown()) {
            if (auto dd = o->drillDown()) runParts().queueDiagram(dd);
        }
    }
    savePasted(set.kivObjects());
    resetGroups();
    set.checkBounds();
    set.resetFrame();
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
}

void kivDiagramm::removeObjectSet(kivObjectSet& set) {
    if (set.diagramm().get() != this) return;
    // The rows of the whole set go in one commit.
    RowDeleteBatch rows;
    // Each object is deleted as deleteObject does, but the lists are rewritten once for the
    // whole set instead of once per object and per link.
    const ObjectList& objects = set.kivObjects();
    std::unordered_set<const kivObject*> gone;
    gone.reserve(objects.size());
    for (const auto& o : objects)
        if (o) gone.insert(o.get());
    // The links at the leaving objects, from the index, in the order of kivLinks.
    LinkList touching;
    std::unordered_set<const kivLink*> seen;
    for (const kivObject* o : gone) {
        for (const LinkList* list : {&linksFrom(o), &linksTo(o)}) {
            for (const auto& l : *list)
                if (seen.insert(l.get()).second) touching.push_back(l);
        }
    }
    std::sort(touching.begin(), touching.end(), [this](const auto& a, const auto& b) {
        return linkEntries_.at(a.get()).order < linkEntries_.at(b.get()).order;
    });
    eraseLinks(touching);
    for (const auto& l : touching) {
        checkObjectFull(l->to(), nullptr);
        l->deleteFromBase();
    }
    for (const auto& o : objects) {
        if (!o) continue;
        if (lastRun_.lock() == o) lastRun_.reset();
        clearFocusObject(o);
        o->deleteFromBase();
    }
    eraseMembers(gone);
    sortedObjects_.reset();
    resetGroups();
    isNeedCheckStatus_ = true;
    checkCompleteStatusFull();
}

// ---- transient state and change recording ----

void kivDiagramm::setIsTransientObject(bool v) {
    isTransientObject_ = v;
    if (v) removeDiagramm(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
    for (const auto& o : kivObjects_) o->setIsTransientObject(v);
}

void kivDiagramm::objectChanged() {
    kivObject::objectChanged();
    isBlockSync_ = false;
}

void kivDiagramm::clearWeakLinks() {
    for (const auto& o : kivObjects_) o->clearWeakLinks();
    if (auto p = parent_.lock()) {
        if (p->drillDown().get() == this) p->setDrillDown(nullptr);
    }
    parent_.reset();
}
