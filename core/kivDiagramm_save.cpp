// Saving and deleting a whole diagram, and the look-ups a diagram answers.
//
// Save order: a new parent first, then the diagram's row, then the parent again (so it
// stores the new drill-down id), then groups, objects, links and layers. A save that reaches
// the diagram again through its parent returns at once (a ReentryGuard). Of the members and
// links, a save writes those its set of unsaved records holds, in list order; where the set
// is not trusted it asks every one (core/SaveSet.h). The checked build verifies the indexes
// and that set at the end of every save (verifyAtRest).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/DiagramSharing.h"
#include "core/ListOrderIndex.h"
#include "platform/foundation/runtime/ReentryGuard.h"
#include "core/TreeWalk.h"
#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "platform/foundation/files/SafeFileName.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Regex.h"
#include "platform/foundation/text/Strings.h"
#include "platform/foundation/time/ThreadCpuClock.h"

namespace {

constexpr const char* kDuplicateGUIDLog = "Making dub GUID diag: %@";
constexpr const char* kNameSearchTimedOut = "The search for \"%@\" took too long and was stopped.";
constexpr auto kNameSearchLimit = std::chrono::milliseconds(500);
constexpr const char* kIDNameFormat = "[%li]/";

bool present(const OptString& s) { return s && !s->empty(); }

}  // namespace

void kivDiagramm::save() {
    if (isTransientObject_) return;
    // Reached again through its parent or a version of it: the save under way writes it.
    platform::ReentryGuard underWay(this);
    if (!underWay) return;
    bool neededSave = isNeedSave_;
    bool hadID = kivID_ != 0;
    auto p = parent();
    if (p && p->kivID() == 0) {
        p->setIsNeedSave(true);
        p->save();
        isNeedSave_ = true;
    }
    if (!hadID && kivGUID_ && kivIDbyObjectGID(kivGUID_) != 0) {
        platform::log::warning(platform::format(kDuplicateGUIDLog, *kivGUID_));
    }
    kivObject::save();
    if (!hadID && p) {
        // The parent stores the drill-down id the diagram just took.
        p->setIsNeedSave(true);
        p->save();
    }
    if (!saveChangedMembers()) saveAllMembers();
    if (kivLayers_) {
        for (const auto& l : *kivLayers_) l->save();
    }
    if (neededSave && !isBlockSync_) {
        diagramSharing().shareDiagram(std::static_pointer_cast<kivDiagramm>(shared_from_this()));
    }
    PV_CHECK_INVARIANT(verifyAtRest());
}

void kivDiagramm::saveAllMembers() {
    // What the walk leaves unwritten, or what is marked while it runs, is kept for the next save.
    saveSet_.restart();
    for (const auto& o : kivObjects_) {
        if (o->kivType() == ObjectTypeGroup) o->save();
    }
    for (const auto& o : kivObjects_) {
        o->save();
        if (o->hasUnsavedRows()) saveSet_.add(*o);
    }
    for (const auto& l : kivLinks_) {
        l->save();
        if (l->isNeedSave()) saveSet_.add(*l);
    }
}

bool kivDiagramm::saveChangedMembers() {
    if (!saveSet_.trusted()) return false;
    // A member or link listed twice has no one place: the walk saves it where it stands.
    const PlacementGrid& grid = placementGrid();
    if (grid.size() != kivObjects_.size() || linkEntries_.size() != kivLinks_.size()) return false;

    // Members only (one that left is not written), in the order of the lists, as the walk
    // writes them: new rows take the same ids.
    std::vector<std::pair<uint64_t, std::shared_ptr<kivObject>>> objects;
    for (auto& o : saveSet_.takeObjects()) {
        if (const PlacementGrid::Entry* e = grid.entry(o.get())) objects.emplace_back(e->order, std::move(o));
    }
    std::vector<std::pair<uint64_t, std::shared_ptr<kivLink>>> links;
    for (auto& l : saveSet_.takeLinks()) {
        if (auto it = linkEntries_.find(l.get()); it != linkEntries_.end()) links.emplace_back(it->second.order, std::move(l));
    }
    auto byOrder = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(objects.begin(), objects.end(), byOrder);
    std::sort(links.begin(), links.end(), byOrder);

    for (const auto& [order, o] : objects) {
        if (o->kivType() == ObjectTypeGroup) o->save();
    }
    // A group took a new row id: the walk brings every assignment naming it up to date.
    if (!saveSet_.trusted()) {
        saveAllMembers();
        return true;
    }
    for (const auto& [order, o] : objects) {
        o->save();
        if (o->hasUnsavedRows()) saveSet_.add(*o);
    }
    for (const auto& [order, l] : links) {
        l->save();
        if (l->isNeedSave()) saveSet_.add(*l);
    }
    return true;
}

std::string kivDiagramm::verifySaveSet() const {
    if (!saveSet_.trusted()) return {};
    // What saveAllMembers would write, or keep for the next save.
    for (const auto& o : kivObjects_)
        if (o->hasUnsavedRows() && !saveSet_.holds(*o))
            return "D10 (S1): member " + std::to_string(o->kivID()) + " needs a save and is not among the unsaved records";
    for (const auto& l : kivLinks_)
        if (l->isNeedSave() && !saveSet_.holds(*l))
            return "D10 (S1): link " + std::to_string(l->kivID()) + " needs a save and is not among the unsaved records";
    return {};
}

std::string kivDiagramm::verifyAtRest() {
    // The bound keeps the checked suite as fast as an unchecked one: walking the large
    // diagrams of the import, store and completion tests at every save, touch and undo step
    // made it about half again as slow, and found nothing the small diagrams did not.
    if (!isCheapToVerify()) return {};
    if (auto problem = verifyIndexes(); !problem.empty()) return problem;
    return verifySaveSet();
}

void kivDiagramm::deleteDiagramm() {
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    if (kivID_ == 0) {
        removeDiagramm(self);
        return;
    }
    for (const auto& l : kivLinks_) l->deleteFromBase();
    for (const auto& o : kivObjects_) o->deleteFromBase();
    if (kivLayers_) {
        for (const auto& l : *kivLayers_) l->deleteFromBase();
    }
    removeDiagramm(self);
    deleteFromBase();
}

void kivDiagramm::deleteTransientDiagramm() {
    // Marked not transient for the deletion only, so the rows go; the flag comes back at once,
    // and the diagram leaves the cache without a notice.
    isTransientObject_ = false;
    deleteDiagramm();
    isTransientObject_ = true;
}

void kivDiagramm::relinkLink(const std::shared_ptr<kivLink>& link) {
    if (!link || !link->isNeedLink()) return;
    link->setFrom(objectByID(link->kivFromID()));
    link->setTo(objectByID(link->kivToID()));
    link->setIsNeedLink(false);
}

void kivDiagramm::relinkLinkByGUID(const std::shared_ptr<kivLink>& link) {
    if (!link || !link->isNeedLink()) return;
    link->setFrom(link->fromGUID() ? objectByGUID(*link->fromGUID()) : nullptr);
    link->setTo(link->toGUID() ? objectByGUID(*link->toGUID()) : nullptr);
    link->setIsNeedLink(false);
}

void kivDiagramm::replaceObject(const std::shared_ptr<kivObject>& oldObject,
                                const std::shared_ptr<kivObject>& newObject) {
    const LinkList leaving = linksFrom(oldObject.get()), entering = linksTo(oldObject.get());
    for (const auto& l : leaving) {
        l->setFrom(newObject);
        // The new object has options of its own.
        if (l->outPort() != 0) {
            l->setOutPort(0);
            l->setIsNeedSave(true);
        }
    }
    for (const auto& l : entering) l->setTo(newObject);
    sortedObjects_.reset();
    eraseMember(oldObject);
    addObject(newObject);
}

namespace {

// A name search: the first object below a diagram whose name matches. The time its matches
// take together is bounded (in the thread's CPU time, so that waiting for a core on a loaded
// machine does not count), and the first match that runs out of time ends it, so a pattern
// that is slow on every name costs the main loop that time once, not once per object. Only
// the matching counts: walking a large tree of drill-downs is not the pattern's fault, and a
// busy machine must not turn a plain search into a reported failure.
class NameSearch {
public:
    explicit NameSearch(const platform::Regex& re) : re_(re) {}

    std::shared_ptr<kivObject> find(kivDiagramm& d) {
        // On a TreeWalk: a deep chain of drill-downs costs no stack.
        std::shared_ptr<kivObject> hit;
        auto root = std::static_pointer_cast<kivDiagramm>(d.shared_from_this());
        TreeWalk::run([this, root, &hit](TreeWalk& w) { step(root, hit, w); });
        return hit;
    }

    bool timedOut() const { return timedOut_; }

private:
    // The diagram's own objects first, then the drill-downs of its objects in order.
    void step(const std::shared_ptr<kivDiagramm>& d, std::shared_ptr<kivObject>& hit, TreeWalk& walk) {
        if (!walk.firstVisit(d.get())) return;
        for (const auto& o : d->kivObjects()) {
            if (o->name() && matches(*o->name())) {
                hit = o;
                return walk.stop();
            }
            if (timedOut_) return walk.stop();
        }
        for (const auto& o : d->kivObjects()) {
            if (!o->haveDrillDown()) continue;
            auto dd = o->drillDown();
            if (!dd && o->drillDownID() != 0) dd = kivDiagramm::loadByID(o->drillDownID());
            if (!dd) continue;
            walk.then([this, dd, &hit](TreeWalk& w) {
                if (timedOut_) return w.stop();
                step(dd, hit, w);
            });
        }
    }

    bool matches(const std::string& name) {
        if (spent_ > kNameSearchLimit) {
            timedOut_ = true;
            return false;
        }
        platform::RegexStatus status = platform::RegexStatus::Ok;
        const auto start = platform::ThreadCpuClock::now();
        bool hit = re_.contains(name, &status);
        spent_ += platform::ThreadCpuClock::now() - start;
        if (status == platform::RegexStatus::TimedOut) timedOut_ = true;
        return hit;
    }

    const platform::Regex& re_;
    platform::ThreadCpuClock::duration spent_{};
    bool timedOut_ = false;
};

}  // namespace

std::shared_ptr<kivObject> kivDiagramm::findObjectByName(const OptString& pattern) {
    if (!pattern) return nullptr;
    platform::RegexOptions options;
    options.caseInsensitive = true;  // the default time limit bounds each match
    auto re = platform::Regex::make(*pattern, options);
    if (!re) return nullptr;
    NameSearch search(*re);
    auto hit = search.find(*this);
    if (search.timedOut()) {
        AppDelegate_Base::reportShared(platform::format(platform::localized(kNameSearchTimedOut), *pattern));
        return nullptr;
    }
    return hit;
}

std::shared_ptr<kivObject> kivDiagramm::objectByListOrder(int64_t listOrder) {
    if (listOrder == 0) return nullptr;
    if (ListOrderIndex* index = listOrderIndex()) {
        kivObject* found = index->firstWithNumber(listOrder);
        return found ? found->shared_from_this() : nullptr;
    }
    for (const auto& o : kivObjects_) {
        if (o->listOrder() == listOrder) return o;
    }
    return nullptr;
}

std::shared_ptr<kivObject> kivDiagramm::objectNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string wanted = platform::foldCase(name);
    for (const auto& o : kivObjects_) {
        if (o->name() && platform::foldCase(*o->name()) == wanted) return o;
    }
    return nullptr;
}

// A name becomes a file name only through the safe file name rule; an empty or unusable
// name gives its fallback, "diagram".
std::string kivDiagramm::nameAsFile() { return platform::safeFileName(name_.value_or("")); }

std::string kivDiagramm::safeName() {
    if (present(name_)) return *name_;
    if (present(description_)) return *description_;
    if (auto p = parent()) {
        if (present(p->name())) return *p->name();
        if (present(p->description())) return *p->description();
        std::string wbs = p->WBSWithRoot(nullptr);
        if (!wbs.empty()) return wbs;
    }
    return platform::format(kIDNameFormat, static_cast<int64_t>(kivID_));
}

void kivDiagramm::addActiveObjectsTo(ObjectList& list, bool withFolders) {
    auto self = std::static_pointer_cast<kivDiagramm>(shared_from_this());
    TreeWalk::run([self, &list, withFolders](TreeWalk& w) { self->addActiveObjectsStep(list, withFolders, w); });
}

void kivDiagramm::addActiveObjectsStep(ObjectList& list, bool withFolders, TreeWalk& walk) {
    if (!walk.firstVisit(this)) return;
    for (const auto& o : kivObjects_) {
        if (o->kivType() == ObjectTypeFolder && !withFolders) continue;
        // Active while its real run is open: present, without an end, not stopped.
        const auto& run = o->realTiming();
        bool active = run && !run->end() && !run->isStopped();
        if (!active) continue;
        if (o->haveDrillDown() && o->drillDown()) {
            walk.then([dd = o->drillDown(), &list](TreeWalk& w) { dd->addActiveObjectsStep(list, false, w); });
        } else if (o->kivType() != ObjectTypeFolder) {
            walk.then([o, &list](TreeWalk&) { list.push_back(o); });
        }
    }
}
