/*
 * Keeps the list of weakly held pairs tying each proxy to the object it stands for, and answers
 * questions about that object by walking the list. Pairs read from the database start with ids
 * alone; a walk turns an id into a live instance when it first needs one, so even a look-up can
 * change a pair. A changed proxy goes through updatePair, which reads its master again and
 * corrects the has-proxy flags. Walks that call into proxies use a copy of the list, since those
 * calls may add or remove pairs.
 */
#include "execution/kivProxyWatch.h"

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivObject.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Reset.h"

namespace {
// The column order matters: initFromBase reads column 0 as the proxy's id and column 1 as its
// master's.
constexpr const char* kProxyRowsSQL = "SELECT object_id, alt_count FROM kiv_object WHERE kiv_type=401";
}  // namespace

kivProxyWatch* kivProxyWatch::proxyWatch() {
    static kivProxyWatch made;
    return &made;
}

kivProxyWatch::kivProxyWatch() {
    proxyPairs_.reserve(10);
    platform::registerReset("kivProxyWatch", [this] { reset(); });
}

void kivProxyWatch::reset() { proxyPairs_.clear(); }

// Appends without looking for pairs already listed, so it expects an empty list, as reset leaves
// it.
void kivProxyWatch::initFromBase() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate || !delegate->database().isOpen()) return;
    // Declared before the statement, so the statement is destroyed while the lock is still held.
    platform::DatabaseLock lock;
    platform::Statement st = delegate->database().prepare(kProxyRowsSQL);
    if (!st) {
        delegate->ReportError(errortext::make(errortext::kPrepareStatement, st.prepareResult().message(), st.sql()));
        return;
    }
    while (st.step().isRow()) {
        auto pair = std::make_shared<kivProxyPair>();
        pair->proxyID = static_cast<uint64_t>(st.columnInt64(0));
        pair->objectID = static_cast<uint64_t>(st.columnInt64(1));
        proxyPairs_.push_back(pair);
    }
}

bool kivProxyWatch::refersTo(kivProxyPair& pair, const std::shared_ptr<kivObject>& obj) {
    if (!obj) return false;
    auto bound = pair.object.lock();
    // A live bound instance decides alone: a pair bound to one instance with id 7 does not match
    // another with id 7 until the first is released.
    if (bound) return bound == obj;
    // Id 0 means no master or no id yet, so two such objects must not match each other.
    if (pair.objectID == 0 || pair.objectID != obj->kivID()) return false;
    pair.object = obj;
    return true;
}

std::shared_ptr<kivProxy> kivProxyWatch::boundProxy(kivProxyPair& pair) {
    if (auto p = pair.proxy.lock()) return p;
    if (pair.proxyID == 0) return nullptr;
    auto p = std::dynamic_pointer_cast<kivProxy>(kivObject::objectByID(pair.proxyID));
    if (p) pair.proxy = p;
    return p;
}

// Searches by instance first, which also finds proxies without a stored id. The second pass goes
// by id and binds the pair to the given instance.
std::shared_ptr<kivProxyPair> kivProxyWatch::pairByProxy(const std::shared_ptr<kivProxy>& proxy) {
    if (!proxy) return nullptr;
    for (const auto& pair : proxyPairs_) {
        if (pair->proxy.lock() == proxy) return pair;
    }
    if (proxy->kivID() == 0 || proxy->isTemporaryID()) return nullptr;
    for (const auto& pair : proxyPairs_) {
        if (pair->proxyID == proxy->kivID()) {
            pair->proxy = proxy;
            return pair;
        }
    }
    return nullptr;
}

void kivProxyWatch::addProxy(const std::shared_ptr<kivProxy>& proxy) {
    if (!proxy) return;
    auto pair = pairByProxy(proxy);
    if (!pair) {
        pair = std::make_shared<kivProxyPair>();
        pair->proxy = proxy;
        // Listed before updatePair runs, so a registration made while the master is resolved finds
        // this pair instead of adding a second.
        proxyPairs_.push_back(pair);
    }
    updatePair(pair);
}

void kivProxyWatch::updateProxy(const std::shared_ptr<kivProxy>& proxy) {
    if (auto pair = pairByProxy(proxy)) {
        updatePair(pair);
    } else {
        addProxy(proxy);
    }
}

// A pair whose proxy is not loaded but has an id stays as it is, to be bound later; with neither
// instance nor id nothing could find it again, so it is dropped.
void kivProxyWatch::updatePair(const std::shared_ptr<kivProxyPair>& pair) {
    if (!pair) return;
    auto before = pair->object.lock();
    if (auto proxy = pair->proxy.lock()) {
        pair->proxyID = proxy->kivID();
        auto m = proxy->master();
        pair->object = m;
        pair->objectID = m ? m->kivID() : 0;
        if (m && !m->isHaveProxy()) {
            m->setIsHaveProxy(true);
            m->setIsNeedSave(true);
        }
    } else if (pair->proxyID == 0) {
        proxyPairs_.erase(std::remove(proxyPairs_.begin(), proxyPairs_.end(), pair), proxyPairs_.end());
    }
    // The former master may have lost its last proxy; its flag is worked out only now that the
    // pair points elsewhere.
    if (before && before != pair->object.lock()) checkObjectFlag(before);
}

void kivProxyWatch::removeProxy(const std::shared_ptr<kivProxy>& proxy) {
    if (!proxy) return;
    // Looked up first: resolving it later would register the proxy again.
    auto m = proxy->master();
    if (auto pair = pairByProxy(proxy))
        proxyPairs_.erase(std::remove(proxyPairs_.begin(), proxyPairs_.end(), pair), proxyPairs_.end());
    // Follows the erase, so the removed pair no longer counts.
    if (m) checkObjectFlag(m);
}

bool kivProxyWatch::checkObjectFlag(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return false;
    bool found = false;
    for (const auto& pair : proxyPairs_) {
        if (refersTo(*pair, obj)) {
            found = true;
            break;
        }
    }
    if (obj->isHaveProxy() != found) {
        obj->setIsHaveProxy(found);
        obj->setIsNeedSave(true);
    }
    return found;
}

void kivProxyWatch::removeObject(const std::shared_ptr<kivObject>& obj) {
    const auto pairs = proxyPairs_;
    for (const auto& pair : pairs) {
        if (!refersTo(*pair, obj)) continue;
        if (auto proxy = pair->proxy.lock()) proxy->setMaster(nullptr);
        pair->object.reset();
        pair->objectID = 0;
    }
}

void kivProxyWatch::releaseWeakObject(const kivObject* obj) {
    if (obj == nullptr) return;
    for (const auto& pair : proxyPairs_) {
        if (pair->object.lock().get() == obj) pair->object.reset();
        if (pair->proxy.lock().get() == obj) pair->proxy.reset();
    }
}

void kivProxyWatch::resetObject(const std::shared_ptr<kivObject>& obj, int32_t mode) {
    const auto pairs = proxyPairs_;
    for (const auto& pair : pairs) {
        if (!refersTo(*pair, obj)) continue;
        if (auto proxy = boundProxy(*pair)) proxy->checkFromMaster(mode);
    }
}

// Takes the latest of runDate and the starts of the proxies with inputs. With runDate 200 and
// starts 90 and 130 the answer is 200, or 130 with free.
std::optional<double> kivProxyWatch::checkObject(const std::shared_ptr<kivObject>& obj,
                                                 const std::optional<double>& runDate, bool free, int32_t mode) {
    if (!obj) return std::nullopt;
    std::optional<double> date = free ? std::nullopt : runDate;
    const auto pairs = proxyPairs_;
    for (const auto& pair : pairs) {
        if (!refersTo(*pair, obj)) continue;
        auto proxy = boundProxy(*pair);
        if (!proxy || proxy->numInputs() == 0) continue;
        auto t = proxy->timingFor(std::nullopt, mode);
        // One proxy with inputs but no run in this mode holds the master back, whatever the others
        // say.
        if (!t) return std::nullopt;
        if (t->start() && (!date || *date < *t->start())) date = t->start();
    }
    if (!date) return free ? runDate : std::nullopt;
    return date;
}
