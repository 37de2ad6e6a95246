#pragma once
// The single watch of proxies and their masters: one pair per proxy, with the master it
// stands for. It answers the run engine's join question, mirrors masters' runs onto their
// proxies and keeps each master's has-proxy flag in step with the pairs.
//
// Invariants: a pair refers to an object when its bound instance is that object, or when it
// has no live instance and its non-zero objectID is the object's id (it is then bound). The
// pairs hold their instances weakly: the watch never keeps an unloaded diagram's objects
// alive, and a reloaded or replaced instance is bound again by id on next use. A master's
// isHaveProxy is YES while a pair refers to it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class kivObject;
class kivProxy;

struct kivProxyPair {
    uint64_t proxyID = 0;
    std::weak_ptr<kivProxy> proxy;
    uint64_t objectID = 0;
    std::weak_ptr<kivObject> object;
};

class kivProxyWatch {
public:
    static kivProxyWatch* proxyWatch();

    // One pair per proxy row of the database, bound on first use.
    void initFromBase();
    std::shared_ptr<kivProxyPair> pairByProxy(const std::shared_ptr<kivProxy>& proxy);
    void addProxy(const std::shared_ptr<kivProxy>& proxy);
    void updateProxy(const std::shared_ptr<kivProxy>& proxy);
    void updatePair(const std::shared_ptr<kivProxyPair>& pair);
    void removeProxy(const std::shared_ptr<kivProxy>& proxy);
    // Sets the object's has-proxy flag from the pairs; YES when a pair refers to it.
    bool checkObjectFlag(const std::shared_ptr<kivObject>& obj);
    // The master is being deleted: its proxies lose it.
    void removeObject(const std::shared_ptr<kivObject>& obj);
    // The instance goes away (replaced or released): the pairs forget it, keeping the ids.
    void releaseWeakObject(const kivObject* obj);
    // The master's run changed in that mode: its proxies mirror it.
    void resetObject(const std::shared_ptr<kivObject>& obj, int32_t mode);
    // The start date to use for the master proposed to start on runDate; none when it must
    // not start yet. With `free` the proposal counts only when no proxy has inputs.
    std::optional<double> checkObject(const std::shared_ptr<kivObject>& obj, const std::optional<double>& runDate,
                                      bool free, int32_t mode);

    const std::vector<std::shared_ptr<kivProxyPair>>& proxyPairs() const { return proxyPairs_; }

private:
    kivProxyWatch();
    void reset();
    // Whether the pair refers to the object (binding it when it matches by id).
    static bool refersTo(kivProxyPair& pair, const std::shared_ptr<kivObject>& obj);
    // The pair's proxy, bound from its id when there is no live instance.
    static std::shared_ptr<kivProxy> boundProxy(kivProxyPair& pair);

    // Shared, so a pair stays valid while operations on it change the list.
    std::vector<std::shared_ptr<kivProxyPair>> proxyPairs_;
};
