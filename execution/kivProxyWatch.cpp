#include "execution/kivProxyWatch.h"

// SEAM: kivProxyWatch::proxyWatch (not built yet: no watch, so nothing is told)
kivProxyWatch* kivProxyWatch::proxyWatch() { return nullptr; }
// SEAM: kivProxyWatch::initFromBase
void kivProxyWatch::initFromBase() {}
// SEAM: kivProxyWatch::removeObject
void kivProxyWatch::removeObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivProxyWatch::releaseWeakObject
void kivProxyWatch::releaseWeakObject(const kivObject*) {}
// SEAM: kivProxyWatch::resetObject
void kivProxyWatch::resetObject(const std::shared_ptr<kivObject>&, int32_t) {}
// SEAM: kivProxyWatch::checkObject (no proxies are joined yet: the proposed date stands)
std::optional<double> kivProxyWatch::checkObject(const std::shared_ptr<kivObject>&, const std::optional<double>& runDate,
                                                 bool, int32_t) {
    return runDate;
}
