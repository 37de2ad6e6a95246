#include "platform/foundation/runtime/ReentryGuard.h"

#include <algorithm>

namespace platform {

std::vector<const void*>& ReentryGuard::underWay() {
    thread_local std::vector<const void*> keys;
    return keys;
}

ReentryGuard::ReentryGuard(const void* key) {
    auto& keys = underWay();
    entered_ = std::find(keys.begin(), keys.end(), key) == keys.end();
    if (entered_) keys.push_back(key);
}

ReentryGuard::~ReentryGuard() {
    // Guards live on the stack: the innermost ends first.
    if (entered_) underWay().pop_back();
}

}  // namespace platform
