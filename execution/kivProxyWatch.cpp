#include "execution/kivProxyWatch.h"

// SEAM: kivProxyWatch::proxyWatch (not built yet: no watch, so nothing is told)
kivProxyWatch* kivProxyWatch::proxyWatch() { return nullptr; }
// SEAM: kivProxyWatch::removeObject
void kivProxyWatch::removeObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivProxyWatch::releaseWeakObject
void kivProxyWatch::releaseWeakObject(const kivObject*) {}
