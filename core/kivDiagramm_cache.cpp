// The process-wide cache of diagrams in memory, the focus diagram, and loading a diagram
// with its objects and links.
//
// Invariant: while cached, a diagram is the one instance for its id; the cache holds the
// diagrams strongly, without limit or eviction, until they are removed or released. A record
// of a released diagram that something else still holds (the diagram, or a member) is the one
// a later load of its row hands out (core/ReleasedRecords.h), so no row has two live records.
// `members` holds exactly the diagrams of `list`; `byID` lists, while `byIDValid`, the cached
// diagrams of each id in the order of `list`.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/ReleasedRecords.h"
#include "core/RowTable.h"
#include "core/RowSupport.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectLink.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/RecordArena.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr const char* kByDiagram = "WHERE diagramm_id=?";
// In id order, the order in which the diagram's timings are read too.
constexpr const char* kObjectsByDiagram = "WHERE diagramm_id=? ORDER BY object_id";

constexpr const char* kCacheResetKey = "kivDiagramm.cache";
// Passes a save makes at the most when the work of each asks for another (an edit made inside
// a save, each time anew); what the last leaves is still owed.
constexpr int kMostSavePasses = 8;

constexpr const char* kCountObjects = "SELECT count(*),min(object_id),max(object_id) FROM kiv_object WHERE diagramm_id=?";
constexpr const char* kCountLinks = "SELECT count(*) FROM kiv_link WHERE diagramm_id=?";

struct CacheState {
    std::unique_ptr<std::vector<std::shared_ptr<kivDiagramm>>> list;
    std::shared_ptr<kivDiagramm> focus;
    std::unordered_set<const kivDiagramm*> members;
    std::unordered_map<uint64_t, std::vector<kivDiagramm*>> byID;
    bool byIDValid = false;

    void forgetIndex() {
        members.clear();
        byID.clear();
        byIDValid = false;
    }
};

CacheState& state() {
    static CacheState s;
    return s;
}

platform::HeldStatement& selectObjectsStatement() {
    static platform::HeldStatement st(kivObject::rowTable().selectSQL(kObjectsByDiagram));
    return st;
}

platform::HeldStatement& selectLinksStatement() {
    static platform::HeldStatement st(kivLink::rowTable().selectSQL(kByDiagram));
    return st;
}

using rowsupport::reportPrepareFailure;

// The columns of a count held in `held` for the diagram (the count first); 0 for what cannot
// be read.
template <size_t N>
std::array<uint64_t, N> countRows(platform::HeldStatement& held, platform::Database& db, uint64_t diagramID) {
    std::array<uint64_t, N> read{};
    auto use = held.use(db);
    if (!use) return read;
    use->bindInt64(1, static_cast<int64_t>(diagramID));
    if (!use->step().isRow()) return read;
    for (size_t i = 0; i < N; ++i) read[i] = static_cast<uint64_t>(std::max<int64_t>(0, use->columnInt64(static_cast<int>(i))));
    return read;
}

// What a load will read, counted first so that its lists and its records' memory are sized
// once. Counts that cannot be read are 0: the lists then grow and the records go to the heap.
struct LoadSize {
    uint64_t members = 0, links = 0;
    // The members' ids, when they lie close together (see rowsupport::OwnerSpan).
    rowsupport::OwnerSpan owners;

    static LoadSize of(platform::Database& db, uint64_t diagramID) {
        static platform::HeldStatement objects(kCountObjects);
        static platform::HeldStatement links(kCountLinks);
        const auto [count, first, last] = countRows<3>(objects, db, diagramID);
        return LoadSize{count, countRows<1>(links, db, diagramID)[0], rowsupport::OwnerSpan::ifDense(count, first, last)};
    }

    // One block for the records: members of the common kinds (processes, resources: the base
    // record and little more) and each link with a first step of route points (their control
    // blocks are on the heap). A record that does not fit (a larger kind, a longer route) is
    // made on the heap.
    // None for a load smaller than one step of a block: its pages cost little, and a block
    // would hold a whole step for each small diagram in memory.
    std::shared_ptr<platform::RecordArena> arena() const {
        constexpr size_t kMemberBytes = sizeof(kivObject);
        constexpr size_t kLinkBytes = sizeof(kivLink) + static_cast<size_t>(kivLink::kCapacityStep) * sizeof(kivLinkPoint);
        const size_t bytes = members * kMemberBytes + links * kLinkBytes;
        return bytes < platform::RecordArena::kBlockStep ? nullptr : platform::RecordArena::create(bytes);
    }
};

// The members a load has read, by id, for the look-ups of the load itself (link ends, owners
// of object links). Rows come in id order, so ids ascend, and a diagram's rows mostly have
// consecutive ids: a member is found at its offset from the first id, else by a binary search.
class LoadedMembers {
public:
    void reserve(size_t n) { entries_.reserve(n); }
    void add(const std::shared_ptr<kivObject>& object) { entries_.push_back(Entry{object->kivID(), object}); }
    size_t size() const { return entries_.size(); }
    // Held references, so that a look-up reads no member: the caller's copy is the only touch.
    const std::shared_ptr<kivObject>& find(uint64_t id) const {
        static const std::shared_ptr<kivObject> kNone;
        if (entries_.empty()) return kNone;
        const uint64_t offset = id - entries_.front().id;
        if (id >= entries_.front().id && offset < entries_.size() && entries_[offset].id == id)
            return entries_[offset].object;
        auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry& e, uint64_t wanted) { return e.id < wanted; });
        return it != entries_.end() && it->id == id ? it->object : kNone;
    }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<kivObject> object;
    };
    std::vector<Entry> entries_;
};

// One walk of the saves over the cache. A save may change the cache (a version's copy joins it,
// a deleted diagram leaves): each pass walks what is cached as it begins, then what joined
// meanwhile, each diagram once, and passes over one that left before its turn. A diagram
// marked again after its turn (a change made by a later diagram's save: a member edited, a
// version deleted) makes the walk pass once more, as does a save asked for from inside.
struct SaveWalk {
    bool again = false;

    void pass() {
        std::unordered_set<const kivDiagramm*> saved;
        std::vector<std::shared_ptr<kivDiagramm>> held;  // so that no address is reused meanwhile
        auto walked = [](const std::shared_ptr<kivDiagramm>& d) {
            return state().members.count(d.get()) && !d->isTransientObject();
        };
        for (;;) {
            std::vector<std::shared_ptr<kivDiagramm>> todo;
            for (const auto& d : kivDiagramm::diagrammCache())
                if (!saved.count(d.get())) todo.push_back(d);
            if (todo.empty()) break;
            for (const auto& d : todo) {
                saved.insert(d.get());
                held.push_back(d);
                if (walked(d)) d->save();
            }
        }
        // A member's mark reaches its diagram too (kivObject::recordChange).
        for (const auto& d : held)
            if (walked(d) && d->isNeedSave()) again = true;
    }
};

}  // namespace

std::vector<std::shared_ptr<kivDiagramm>>& kivDiagramm::diagrammCache() {
    CacheState& s = state();
    if (!s.list) {
        s.list = std::make_unique<std::vector<std::shared_ptr<kivDiagramm>>>();
        s.list->reserve(10);
        platform::registerReset(kCacheResetKey, [] {
            CacheState& st = state();
            // Moved out first: destroying diagrams may reach back into the cache.
            auto list = std::move(st.list);
            auto focus = std::move(st.focus);
            st.forgetIndex();
            list.reset();
            focus.reset();
        });
    }
    return *s.list;
}

void kivDiagramm::addDiagrammToCache(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    auto& cache = diagrammCache();
    CacheState& s = state();
    if (!s.members.insert(d.get()).second) return;
    // Kept since a release (core/ReleasedRecords.h): cached again, it is no longer handed out.
    if (d->keptRow() != 0) {
        releasedrecords::forget(*d, d->keptRow());
        d->setKeptRow(0);
    }
    cache.push_back(d);
    if (s.byIDValid) s.byID[d->kivID()].push_back(d.get());
}

void kivDiagramm::cachedIdentityChanged() { state().byIDValid = false; }

std::shared_ptr<kivDiagramm> kivDiagramm::diagrammFromCacheByID(uint64_t id) {
    if (id == 0) return nullptr;
    auto& cache = diagrammCache();
    CacheState& s = state();
    if (!s.byIDValid) {
        s.byID.clear();
        for (const auto& d : cache) s.byID[d->kivID()].push_back(d.get());
        s.byIDValid = true;
    }
    auto it = s.byID.find(id);
    if (it == s.byID.end()) return nullptr;
    for (kivDiagramm* d : it->second) {
        // A temporary id belongs to another database.
        if (d->kivID() == id && !d->isTemporaryID())
            return std::static_pointer_cast<kivDiagramm>(d->shared_from_this());
    }
    return nullptr;
}

void kivDiagramm::removeDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    auto keep = d;
    if (!keep->isTransientObject()) {
        keep->clearWeakLinks();
        platform::NotificationQueue::defaultQueue().enqueueWhenIdle(DiagramDeletedNotification, keep.get());
    }
    if (state().focus == keep) setFocusDiagramm(nullptr);
    auto& cache = diagrammCache();
    CacheState& s = state();
    if (s.members.erase(keep.get()) == 0) return;
    cache.erase(std::remove(cache.begin(), cache.end(), keep), cache.end());
    s.byIDValid = false;
}

bool kivDiagramm::saveDiagramms() {
    thread_local SaveWalk* underWay = nullptr;
    if (underWay != nullptr) {
        // A save asked for by the work of the walk under way: that walk passes once more.
        underWay->again = true;
        return false;
    }
    SaveWalk walk;
    underWay = &walk;
    struct Done {
        SaveWalk*& slot;
        ~Done() { slot = nullptr; }
    } done{underWay};
    int passes = 0;
    do {
        walk.again = false;
        walk.pass();
    } while (walk.again && ++passes < kMostSavePasses);
    return !walk.again;
}

void kivDiagramm::releaseDiagramms() {
    state().forgetIndex();
    auto list = std::move(state().list);
    // What else holds a record of these diagrams (a queue its tasks, a version its diagram, a
    // screen what it shows) keeps it, and the next load of its row hands that one out again.
    if (list) {
        for (const auto& d : *list) {
            releasedrecords::keep(*d);
            for (const auto& o : d->kivObjects())
                if (o) releasedrecords::keep(*o);
        }
    }
    list.reset();
}

void kivDiagramm::setFocusDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    std::shared_ptr<kivDiagramm> value = (d && d->kivID() == RootDiagramID) ? nullptr : d;
    CacheState& s = state();
    if (value == s.focus) return;
    s.focus = value;
    diagrammCache();  // the focus is cleared with the cache
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle(DiagramFocusedNotification, value.get());
}

std::shared_ptr<kivDiagramm> kivDiagramm::getFocusDiagramm() {
    if (state().focus) return state().focus;
    auto delegate = AppDelegate_Base::sharedDelegate();
    return delegate ? delegate->rootDiagramm() : nullptr;
}

bool kivDiagramm::isGrid() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    return delegate && delegate->isGrid();
}

std::shared_ptr<kivDiagramm> kivDiagramm::loadByID(uint64_t id) {
    if (id == 0) return nullptr;
    if (auto cached = diagrammFromCacheByID(id)) return cached;
    // A record of it outlived the cache's hold (a version, a screen): that one, not a second.
    if (auto kept = std::dynamic_pointer_cast<kivDiagramm>(releasedrecords::take(id, true))) {
        addDiagrammToCache(kept);
        return kept;
    }
    auto d = std::dynamic_pointer_cast<kivDiagramm>(kivObject::loadByID(id));
    if (!d || d->kivType() != ObjectTypeDiagram) return nullptr;

    auto delegate = AppDelegate_Base::sharedDelegate();
    if (delegate) {
        platform::DatabaseLock lock;
        platform::Database& db = delegate->database();
        // One query for the timings of all the objects, not one per object: each object takes
        // its own as its row is read (both come in id order).
        const LoadSize size = LoadSize::of(db, id);
        std::vector<kivObject::OwnedTiming> timings;
        kivObject::loadDiagramTimings(id, size.owners, timings);
        // Held while loading only: the records made in it keep it.
        const auto arena = size.arena();
        LoadedMembers members;
        members.reserve(size.members);
        // Members whose records outlived an earlier load of this diagram (a queue holds them):
        // they are taken back as they are, with what hangs on them.
        std::unordered_set<uint64_t> takenBack;
        const bool anyKept = releasedrecords::any();
        {
            auto use = selectObjectsStatement().use(db);
            if (!use) {
                reportPrepareFailure(use);
            } else {
                use->bindInt64(1, static_cast<int64_t>(id));
                size_t nextTiming = 0;
                TimingList own;
                platform::SqlResult step;
                while ((step = use->step()).isRow()) {
                    const auto rowID = static_cast<uint64_t>(use->columnInt64(rowtable::kRowIDColumn));
                    // Timings of a row that is not read (of an unknown type) are passed over.
                    while (nextTiming < timings.size() && timings[nextTiming].owner < rowID) ++nextTiming;
                    own.clear();
                    for (; nextTiming < timings.size() && timings[nextTiming].owner == rowID; ++nextTiming)
                        own.push_back(std::move(timings[nextTiming].timing));
                    std::shared_ptr<kivObject> obj;
                    if (anyKept) {
                        obj = releasedrecords::take(rowID, false);
                        // Only one whose diagram is gone: a live diagram's member stays its own.
                        if (obj && obj->diagrammRef().lock()) obj.reset();
                        if (obj) takenBack.insert(rowID);
                    }
                    if (!obj) obj = kivObject::loadFrom(&*use, false, &own, arena.get());
                    if (obj) {
                        d->addObject(obj, true);
                        members.add(obj);
                    }
                }
                rowsupport::endOfRows(step);
            }
        }
        // One query for the object links of all the objects, not one per object.
        auto loadLink = [&members, &takenBack](uint64_t owner, const std::shared_ptr<kivObjectLink>& link) {
            if (owner == 0 || (!takenBack.empty() && takenBack.count(owner))) return;
            if (const auto& o = members.find(owner)) o->loadObjectLink(link);
        };
        kivObjectLink::loadDiagramObjectLinks(id, size.owners, loadLink);
        {
            auto use = selectLinksStatement().use(db);
            if (!use) {
                reportPrepareFailure(use);
            } else {
                use->bindInt64(1, static_cast<int64_t>(id));
                LinkList links;
                links.reserve(size.links);
                platform::SqlResult step;
                while ((step = use->step()).isRow()) {
                    if (auto link = kivLink::loadFrom(&*use, arena.get())) {
                        // Its ends first, so that joining the diagram indexes it once.
                        link->setFrom(members.find(link->kivFromID()));
                        link->setTo(members.find(link->kivToID()));
                        link->setIsNeedLink(false);
                        links.push_back(std::move(link));
                    }
                }
                rowsupport::endOfRows(step);
                // Joined once all are read, so that the indexes are sized once.
                d->addLinks(links);
            }
        }
    }
    // With the database lock released: the first edit finds its indexes made.
    if (isBuildEditIndexesOnLoad()) d->buildEditIndexes();
    PV_CHECK_INVARIANT(d->verifyAtRest());
    addDiagrammToCache(d);
    return d;
}

std::shared_ptr<kivDiagramm> kivDiagramm::loadByObjectID(uint64_t id) {
    if (id == 0) return nullptr;
    uint64_t diagramID = diagramIDbyObjectID(id);
    if (diagramID == 0) return nullptr;
    return loadByID(diagramID);
}
