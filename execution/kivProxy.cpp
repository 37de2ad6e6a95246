// The proxy's master (look-up, setting with the cycle guard, re-linking after a copy), the
// mirroring of the master's completion and the run hooks that keep the two in step.
#include "execution/kivProxy.h"

#include <unordered_set>

#include "core/ObjectTypes.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace {
// Room for the objects a cycle test visits, before it grows.
constexpr size_t kVisitedCapacity = 50;
// Set while a master is looked up: the look-up may load diagrams whose own proxies would look
// up again (a diagram that is not cached yet loads once more), so nested look-ups wait.
bool lookingUp = false;
}  // namespace

void kivProxy::registerType() {
    objecttypes::addClass<kivProxy>("kivProxy", {
        {ObjectTypeProxy, "Proxy", LinkClassDescription, false},
    });
}

void kivProxy::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeProxy;
    altCount_ = 0;
    gR_ = 10;
}

void kivProxy::setKivType(int32_t) {
    kivType_ = ObjectTypeProxy;
    markUnsaved();
}

// ---- master ----

std::shared_ptr<kivObject> kivProxy::master() {
    if (auto m = master_.lock()) return m;
    if (altCount_ == 0 || isTemporaryID_ || lookingUp) return nullptr;
    lookingUp = true;
    auto found = kivObject::objectByID(altCount_);
    lookingUp = false;
    setMaster(found);
    return master_.lock();
}

uint64_t kivProxy::altCount() {
    if (auto m = master_.lock()) return m->kivID();
    return altCount_;
}

void kivProxy::setMaster(const std::shared_ptr<kivObject>& object) {
    auto self = std::static_pointer_cast<kivProxy>(shared_from_this());
    std::shared_ptr<kivObject> o = object;
    if (o && (o.get() == this || o->kivType() == ObjectTypeProxy)) o.reset();
    auto old = master_.lock();
    if (o) {
        master_ = o;
        altCount_ = o->kivID();
        auto d = o->diagramm();
        setName(d ? d->name() : std::nullopt);
        setDescription(o->name());
    } else {
        if (!isTemporaryID_) altCount_ = 0;
        master_.reset();
        setName(std::nullopt);
        setDescription(std::nullopt);
    }
    if (auto* watch = kivProxyWatch::proxyWatch()) watch->updateProxy(self);
    if (old) {
        if (auto od = old->diagramm()) {
            od->checkObject(old, nullptr, kivTiming::kPlan, std::nullopt);
            od->checkObject(old, nullptr, kivTiming::kReal, std::nullopt);
        }
    }
    setIsNeedSave(true);
}

void kivProxy::setNewMaster(const std::shared_ptr<kivObject>& object) {
    setMaster(nullptr);
    if (object) {
        std::vector<std::shared_ptr<kivObject>> visited;
        visited.reserve(kVisitedCapacity);
        if (dependsOn(object, visited)) return;
    }
    setMaster(object);
    checkFromMaster(kivTiming::kPlan);
    checkFromMaster(kivTiming::kReal);
    if (auto d = diagramm()) {
        auto self = shared_from_this();
        d->waveFromObject(self, nullptr, kivTiming::kPlan, std::nullopt);
        d->waveFromObject(self, nullptr, kivTiming::kReal, std::nullopt);
    }
}

void kivProxy::setMaster(uint64_t objectID, uint64_t diagramID) {
    std::shared_ptr<kivObject> found;
    if (objectID != 0 && diagramID != 0) {
        if (auto d = kivDiagramm::loadByID(diagramID)) found = d->objectByID(objectID);
    }
    setNewMaster(found);
}

bool kivProxy::dependsOn(const std::shared_ptr<kivObject>& other, std::vector<std::shared_ptr<kivObject>>& visited,
                         std::unordered_set<const kivObject*>& seen) {
    if (kivObject::dependsOn(other, visited, seen)) return true;
    if (isSkipClass()) {
        // Without a master the proxy lists no inputs; a master about to be set must still
        // be checked against what feeds it.
        for (const auto& link : inputsFull()) {
            const auto source = link->from();
            if (!source || source->isSkipClass()) continue;
            if (source == other) {
                visited.push_back(source);
                seen.insert(source.get());
                return true;
            }
            if (!seen.insert(source.get()).second) continue;
            visited.push_back(source);
            if (source->dependsOn(other, visited, seen)) return true;
        }
    }
    auto m = master();
    if (!m || seen.count(m.get())) return false;
    if (m == other) {
        visited.push_back(m);
        seen.insert(m.get());
        return true;
    }
    auto d = diagramm();
    auto holder = d ? d->parent() : nullptr;
    return holder ? holder->dependsOn(other, visited, seen) : false;
}

int32_t kivProxy::kivTypeClass() {
    auto m = master();
    return kivObject::kivTypeClass(m ? m->kivType() : ObjectTypeProxy);
}

// ---- mirroring ----

OptDate kivProxy::masterEnd(const std::shared_ptr<kivTiming>& own, const std::shared_ptr<kivTiming>& masters) {
    OptDate e = masters->end();
    if (own->start() && (!e || *e < *own->start())) e = own->start();
    return e;
}

void kivProxy::checkFromMaster(int32_t mode) {
    auto m = master();
    if (!m) {
        deleteTimingFor(std::nullopt, mode);
        return;
    }
    auto self = shared_from_this();
    if (auto d = diagramm()) d->checkObject(self, nullptr, mode, std::nullopt);
    if (numInputs() > 0) {
        if (auto md = m->diagramm()) md->checkObject(m, nullptr, mode, std::nullopt);
    }
    auto t = timingFor(std::nullopt, mode);
    if (!t) return;
    auto mt = m->timingFor(std::nullopt, mode);
    if (timingState(mt) == TimingStateDone) {
        const OptDate e = masterEnd(t, mt);
        if (t->progress() == 1.0f) {
            setEndDate(e, mode, std::nullopt);
        } else {
            setProgress(1.0f, e, mode, std::nullopt);
        }
    } else if (t->progress() == 1.0f) {
        setProgress(0.0f, std::nullopt, mode, std::nullopt);
    }
}

// ---- run hooks ----

void kivProxy::runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) {
    if (kivTiming::trueContext(context)) return;
    auto m = master();
    if (!m) return;
    kivObject::runWithPort(port, date, mode, std::nullopt);
    if (auto md = m->diagramm()) md->checkObject(m, nullptr, mode, std::nullopt);
    auto t = timingFor(std::nullopt, mode);
    auto mt = m->timingFor(std::nullopt, mode);
    if (t && timingState(mt) == TimingStateDone) setProgress(1.0f, masterEnd(t, mt), mode, std::nullopt);
}

void kivProxy::setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) {
    kivObject::setStartDate(date, check, mode, context);
    if (kivTiming::trueContext(context)) return;
    auto m = master();
    if (!m) return;
    if (numInputs() > 0) {
        if (auto md = m->diagramm()) md->checkObject(m, nullptr, mode, std::nullopt);
    }
    auto t = timingFor(std::nullopt, mode);
    auto mt = m->timingFor(std::nullopt, mode);
    if (!t || timingState(mt) != TimingStateDone) return;
    const OptDate e = masterEnd(t, mt);
    if (t->progress() == 1.0f) {
        setEndDate(e, mode, std::nullopt);
    } else {
        setProgress(1.0f, e, mode, std::nullopt);
    }
}

void kivProxy::deleteTiming(const std::shared_ptr<kivTiming>& t) {
    if (!t) return;
    const bool topLevel = !kivTiming::trueContext(t->context());
    const int32_t mode = t->mode();
    kivObject::deleteTiming(t);
    if (!topLevel) return;
    auto m = master();
    if (m && numInputs() > 0) m->deleteTimingFor(std::nullopt, mode);
}

// ---- registration, copies and deletion ----

void kivProxy::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    kivObject::setDiagramm(d);
    if (!d) return;
    // Scheduled, not awaited: the diagram may still be loading, and any thread may get here.
    // One look at a time is enough (it takes the diagram the proxy has then), so a proxy that a
    // damaged archive's list names many times leaves one behind, not one each time. The look
    // reads the proxy and changes the watch: model work, so it waits for a job that decodes.
    if (watchAsked_.exchange(true)) return;
    std::weak_ptr<kivProxy> weak = std::static_pointer_cast<kivProxy>(shared_from_this());
    platform::dispatchMain(
        [weak] {
            auto p = weak.lock();
            if (!p) return;
            p->watchAsked_ = false;
            p->addToWatch();
        },
        true);
}

void kivProxy::addToWatch() {
    if (!diagramm()) return;
    if (auto* watch = kivProxyWatch::proxyWatch()) watch->addProxy(std::static_pointer_cast<kivProxy>(shared_from_this()));
}

void kivProxy::hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk&) {
    auto m = master_.lock();
    if (altCount_ == 0 && !m) return;
    if (root) {
        if (m) {
            if (auto copied = root->hierarchyFindCopy(m)) m = copied;
        } else {
            m = root->hierarchyFindObject(altCount_);
        }
    }
    master_ = m;
    if (m) {
        altCount_ = m->kivID();
    } else {
        altCount_ = 0;
    }
    // Under id 0 the copy gets a pair of its own instead of taking over the pair of the proxy
    // it was copied from, which may still carry the same id.
    const uint64_t id = kivID_;
    kivID_ = 0;
    if (auto* watch = kivProxyWatch::proxyWatch()) watch->updateProxy(std::static_pointer_cast<kivProxy>(shared_from_this()));
    kivID_ = id;
}

void kivProxy::copyFinished(const std::shared_ptr<kivObject>& made) {
    kivObject::copyFinished(made);
    // The copy stands for the same master, until a copied tree links it to its own copy.
    if (auto proxy = std::dynamic_pointer_cast<kivProxy>(made)) {
        if (auto m = master()) {
            proxy->master_ = m;
            proxy->altCount_ = m->kivID();
        }
    }
}

void kivProxy::deleteFromBase() {
    if (auto* watch = kivProxyWatch::proxyWatch()) watch->removeProxy(std::static_pointer_cast<kivProxy>(shared_from_this()));
    kivObject::deleteFromBase();
}
