// The process-wide cache of diagrams in memory, the focus diagram, and loading a diagram
// with its objects and links.
//
// Invariant: while cached, a diagram is the one instance for its id; the cache holds the
// diagrams strongly, without limit or eviction, until they are removed or released.
#include <algorithm>
#include <unordered_map>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/ObjectColumns.h"
#include "core/RowSupport.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr const char* kSelectObjects = "SELECT object_id," KIV_OBJECT_COLUMNS " FROM kiv_object WHERE diagramm_id=?";
constexpr const char* kSelectLinks =
    "SELECT link_id,from_id,to_id,diagramm_id,link_flags,out_port,in_port,points_count,points,layer FROM kiv_link "
    "WHERE diagramm_id=?";

constexpr const char* kCacheResetKey = "kivDiagramm.cache";

struct CacheState {
    std::unique_ptr<std::vector<std::shared_ptr<kivDiagramm>>> list;
    std::shared_ptr<kivDiagramm> focus;
};

CacheState& state() {
    static CacheState s;
    return s;
}

platform::HeldStatement& selectObjectsStatement() {
    static platform::HeldStatement st(kSelectObjects);
    return st;
}

platform::HeldStatement& selectLinksStatement() {
    static platform::HeldStatement st(kSelectLinks);
    return st;
}

using rowsupport::reportPrepareFailure;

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
            list.reset();
            focus.reset();
        });
    }
    return *s.list;
}

void kivDiagramm::addDiagrammToCache(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    auto& cache = diagrammCache();
    if (std::find(cache.begin(), cache.end(), d) == cache.end()) cache.push_back(d);
}

std::shared_ptr<kivDiagramm> kivDiagramm::diagrammFromCacheByID(uint64_t id) {
    if (id == 0) return nullptr;
    // A snapshot: a lookup may run while the cache grows.
    auto snapshot = diagrammCache();
    for (const auto& d : snapshot) {
        // A temporary id belongs to another database.
        if (d->kivID() == id && !d->isTemporaryID()) return d;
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
    cache.erase(std::remove(cache.begin(), cache.end(), keep), cache.end());
}

void kivDiagramm::saveDiagramms() {
    auto& cache = diagrammCache();
    // By index, reading the length anew: diagrams added while saving are saved too.
    for (size_t i = 0; i < cache.size(); ++i) {
        auto d = cache[i];
        if (!d->isTransientObject()) d->save();
    }
}

void kivDiagramm::releaseDiagramms() {
    auto list = std::move(state().list);
    list.reset();
}

void kivDiagramm::setFocusDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    std::shared_ptr<kivDiagramm> value = (d && d->kivID() == 1) ? nullptr : d;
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
    auto d = std::dynamic_pointer_cast<kivDiagramm>(kivObject::loadByID(id));
    if (!d || d->kivType() != ObjectTypeDiagram) return nullptr;

    auto delegate = AppDelegate_Base::sharedDelegate();
    if (delegate) {
        platform::DatabaseLock lock;
        platform::Database& db = delegate->database();
        {
            auto use = selectObjectsStatement().use(db);
            if (!use) {
                reportPrepareFailure(use);
            } else {
                use->bindInt64(1, static_cast<int64_t>(id));
                platform::SqlResult step;
                while ((step = use->step()).isRow()) {
                    if (auto obj = kivObject::loadFrom(&*use)) d->addObject(obj, true);
                }
                rowsupport::endOfRows(step);
            }
        }
        {
            auto use = selectLinksStatement().use(db);
            if (!use) {
                reportPrepareFailure(use);
            } else {
                // The ends are resolved as relinkLink does (the first member with the id), through
                // an index: a linear search per end makes large diagrams load in quadratic time.
                std::unordered_map<uint64_t, std::shared_ptr<kivObject>> byID;
                byID.reserve(d->kivObjects().size());
                for (const auto& o : d->kivObjects()) byID.emplace(o->kivID(), o);
                auto member = [&byID](uint64_t memberID) -> std::shared_ptr<kivObject> {
                    auto it = byID.find(memberID);
                    return it == byID.end() ? nullptr : it->second;
                };
                use->bindInt64(1, static_cast<int64_t>(id));
                platform::SqlResult step;
                while ((step = use->step()).isRow()) {
                    if (auto link = kivLink::loadFrom(&*use)) {
                        d->addLink(link);
                        link->setFrom(member(link->kivFromID()));
                        link->setTo(member(link->kivToID()));
                        link->setIsNeedLink(false);
                    }
                }
                rowsupport::endOfRows(step);
            }
        }
    }
    addDiagrammToCache(d);
    return d;
}

std::shared_ptr<kivDiagramm> kivDiagramm::loadByObjectID(uint64_t id) {
    if (id == 0) return nullptr;
    uint64_t diagramID = diagramIDbyObjectID(id);
    if (diagramID == 0) return nullptr;
    return loadByID(diagramID);
}

std::shared_ptr<kivObject> kivDiagramm::objectByID(uint64_t id) {
    for (const auto& o : kivObjects_) {
        // 0 finds the first object not saved yet.
        if (o->kivID() == id) return o;
    }
    return nullptr;
}
