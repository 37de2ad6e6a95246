/*
 * Keeps finished diagrams in one shared list of weak references and hands them out as strong
 * pointers. The adders that take a mode forward to the plain ones only in the global timing mode.
 * Reading does not empty the list; that takes clearDiagramms, called directly or by the registered
 * reset.
 */
#include "execution/kivCompleteManager.h"

#include <algorithm>

#include "core/kivDiagramm.h"
#include "platform/foundation/runtime/Reset.h"

kivCompleteManager& kivCompleteManager::sharedManager() {
    // Nothing here deletes the instance, so the pointer captured by the reset callback stays
    // valid.
    static kivCompleteManager* made = [] {
        auto* m = new kivCompleteManager;
        m->completed_.reserve(5);
        platform::registerReset("kivCompleteManager", [m] {
            m->clearDiagramms();
            m->enabled_ = true;
        });
        return m;
    }();
    return *made;
}

void kivCompleteManager::addDiagramm(const std::shared_ptr<kivDiagramm>& d, int32_t mode) {
    if (mode == kivObject::timingMode()) addDiagramm(d);
}

void kivCompleteManager::addDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    if (!enabled_ || !d) return;
    const bool listed = std::any_of(completed_.begin(), completed_.end(),
                                    [&](const std::weak_ptr<kivDiagramm>& w) { return w.lock() == d; });
    // A diagram already listed keeps its place: with B, A stored, adding A again leaves B, A.
    if (!listed) completed_.insert(completed_.begin(), d);
}

void kivCompleteManager::addFailedDiagramm(const std::shared_ptr<kivDiagramm>& d, int32_t mode) {
    if (mode == kivObject::timingMode()) addFailedDiagramm(d);
}

void kivCompleteManager::addFailedDiagramm(const std::shared_ptr<kivDiagramm>&) {}

void kivCompleteManager::clearDiagramms() {
    completed_.clear();
    failed_.clear();
}

kivCompleteManager::DiagramList kivCompleteManager::live(const WeakList& list) {
    DiagramList out;
    out.reserve(list.size());
    for (const auto& w : list) {
        // Expired entries are skipped in the result but remain in the stored list.
        if (auto d = w.lock()) out.push_back(std::move(d));
    }
    return out;
}

kivCompleteManager::DiagramList kivCompleteManager::completedDiagramms() const { return live(completed_); }

kivCompleteManager::DiagramList kivCompleteManager::failedDiagramms() const { return live(failed_); }
