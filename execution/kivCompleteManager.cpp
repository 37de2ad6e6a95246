#include "execution/kivCompleteManager.h"

#include "platform/foundation/runtime/Reset.h"

// SEAM: kivCompleteManager::sharedManager (no lists are collected yet)
kivCompleteManager& kivCompleteManager::sharedManager() {
    static kivCompleteManager* made = [] {
        auto* m = new kivCompleteManager;
        platform::registerReset("kivCompleteManager", [m] { m->enabled_ = true; });
        return m;
    }();
    return *made;
}
// SEAM: kivCompleteManager::setEnabled
void kivCompleteManager::setEnabled(bool v) { enabled_ = v; }
