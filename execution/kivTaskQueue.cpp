#include "execution/kivTaskQueue.h"

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/ResourceFilter.h"
#include "execution/kivTaskQueueManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace {

constexpr const char* kNames[] = {"To Do Queue", "Active Queue", "Waiting Queue", "Deferred Queue"};
constexpr const char* kDescriptions[] = {"To Do Queue Desc", "Active Queue Desc", "Waiting Queue Desc",
                                         "Deferred Queue Desc"};
constexpr const char* kNoTask = "No task in queue";
constexpr const char* kOneTask = "One task in queue";
constexpr const char* kTasks = "%li tasks in queue";

// Renumbering goes past this offset in a band only by renumbering the whole queue.
constexpr int64_t kNormalizeRoom = 900;

bool knownType(int64_t type) { return type >= kivTaskQueue::kToDo && type <= kivTaskQueue::kDeferred; }

}  // namespace

kivTaskQueue::kivTaskQueue(int64_t type) : queueType_(type) {}

std::string kivTaskQueue::taskQueueNameForType(int64_t type) {
    return knownType(type) ? platform::localized(kNames[type]) : std::string();
}

std::string kivTaskQueue::taskQueueDescriptionForType(int64_t type) {
    return knownType(type) ? platform::localized(kDescriptions[type]) : std::string();
}

int64_t kivTaskQueue::queueTypeForPriority(int64_t priority) {
    if (priority == 0) return kActive;
    if (priority < kBand) return kToDo;
    if (priority < 2 * kBand) return kActive;
    if (priority < 3 * kBand) return kWaiting;
    return kDeferred;
}

std::string kivTaskQueue::queueStatus() const {
    if (tasks_.empty()) return platform::localized(kNoTask);
    if (tasks_.size() == 1) return platform::localized(kOneTask);
    return platform::format(platform::localized(kTasks), static_cast<long>(tasks_.size()));
}

std::ptrdiff_t kivTaskQueue::indexOf(const std::shared_ptr<kivObject>& obj) const {
    if (!obj || !members_.contains(obj.get())) return -1;
    // The tasks are ordered by number: look where the object's number sorts first, then, should
    // the order ever not hold, everywhere.
    const int64_t priority = obj->realQueuePriority();
    auto it = std::lower_bound(tasks_.begin(), tasks_.end(), priority,
                               [](const auto& task, int64_t p) { return task->realQueuePriority() < p; });
    for (; it != tasks_.end() && (*it)->realQueuePriority() == priority; ++it)
        if (*it == obj) return it - tasks_.begin();
    it = std::find(tasks_.begin(), tasks_.end(), obj);
    return it == tasks_.end() ? -1 : it - tasks_.begin();
}

bool kivTaskQueue::containsObject(const std::shared_ptr<kivObject>& obj) const { return obj && indexOf(obj) >= 0; }

void kivTaskQueue::focusOnHead() {
    if (queueType_ == kToDo && !tasks_.empty()) kivObject::setFocusObject(tasks_.front());
}

void kivTaskQueue::keepInBand() {
    if (queueType_ >= kDeferred || tasks_.empty()) return;
    if (tasks_.back()->realQueuePriority() >= (queueType_ + 1) * kBand) resetPriority();
}

void kivTaskQueue::addObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    const int64_t priority = obj->realQueuePriority();
    if (queueTypeForPriority(priority) != queueType_ || containsObject(obj)) return;
    if (queueType_ == kToDo) kivObject::setFocusObject(obj);
    // A task without a number of its own is new: it queues behind the others. One with a
    // number (kept from an earlier run, or given by a move) takes its place by that number.
    if (obj->queuePriority() != 0) {
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if ((*it)->realQueuePriority() >= priority) {
                settled_ = std::min(settled_, static_cast<std::size_t>(it - tasks_.begin()));
                tasks_.insert(it, obj);
                members_.insert(obj.get());
                normalizePriority();
                keepInBand();
                return;
            }
        }
    } else {
        obj->resetQueuePriority(tasks_.empty() ? queueType_ * kBand + 1 : tasks_.back()->realQueuePriority() + 1);
    }
    tasks_.push_back(obj);
    members_.insert(obj.get());
    keepInBand();
    resetTaskList();
}

bool kivTaskQueue::removeObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i < 0) return false;
    settled_ = std::min(settled_, static_cast<std::size_t>(i));
    tasks_.erase(tasks_.begin() + i);
    members_.erase(obj.get());
    if (taskList_) std::erase(*taskList_, obj);
    return true;
}

void kivTaskQueue::removeAllTasks() {
    tasks_.clear();
    members_.clear();
    settled_ = 0;
    resetTaskList();
}

void kivTaskQueue::upObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i <= 0) return;
    auto before = tasks_[i - 1];
    const int64_t mine = obj->realQueuePriority();
    obj->resetQueuePriority(before->realQueuePriority());
    before->resetQueuePriority(mine);
    std::swap(tasks_[i - 1], tasks_[i]);
    if (i == 1) focusOnHead();
    resetTaskList();
}

void kivTaskQueue::downObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i < 0 || i + 1 >= static_cast<std::ptrdiff_t>(tasks_.size())) return;
    auto after = tasks_[i + 1];
    const int64_t mine = obj->realQueuePriority();
    obj->resetQueuePriority(after->realQueuePriority());
    after->resetQueuePriority(mine);
    std::swap(tasks_[i], tasks_[i + 1]);
    if (i == 0) focusOnHead();
    resetTaskList();
}

void kivTaskQueue::toTopObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i <= 0) return;
    obj->resetQueuePriority(tasks_.front()->realQueuePriority());
    settled_ = 0;
    tasks_.erase(tasks_.begin() + i);
    tasks_.insert(tasks_.begin(), obj);
    normalizePriority();
    keepInBand();
}

void kivTaskQueue::toBottomObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i < 0 || i + 1 >= static_cast<std::ptrdiff_t>(tasks_.size())) return;
    obj->resetQueuePriority(tasks_.back()->realQueuePriority() + 1);
    settled_ = std::min(settled_, static_cast<std::size_t>(i));
    tasks_.erase(tasks_.begin() + i);
    tasks_.push_back(obj);
    normalizePriority();
    keepInBand();
}

void kivTaskQueue::normalizePriority() {
    const int64_t base = queueType_ * kBand;
    int64_t prev = base;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const auto& task = tasks_[i];
        const int64_t stored = task->queuePriority();
        if (stored == 0 || stored == prev) {
            if (prev > base + kNormalizeRoom) {
                resetPriority();
                return;
            }
            task->resetQueuePriority(prev + 1);
        }
        if (i == 0) focusOnHead();
        prev = task->queuePriority();
    }
    resetTaskList();
}

void kivTaskQueue::resetPriority() {
    // The settled tasks already hold their numbers (an up or down swap keeps each place's number).
    for (std::size_t i = std::min(settled_, tasks_.size()); i < tasks_.size(); ++i)
        tasks_[i]->resetQueuePriority(queueType_ * kBand + 1 + static_cast<int64_t>(i));
    settled_ = tasks_.size();
    resetTaskList();
}

const kivTaskQueue::ObjectList& kivTaskQueue::taskList() {
    if (!taskList_) buildTaskList();
    return taskList_ ? *taskList_ : tasks_;
}

void kivTaskQueue::buildTaskList() {
    const auto& manager = kivTaskQueueManager::queueManager();
    const auto& resource = manager.filterResource();
    const int64_t mode = manager.diagramMode();
    auto focus = kivDiagramm::getFocusDiagramm();
    // No focus diagram shows the whole store, as the Desktop does.
    const bool focusIsRoot = !focus || focus->kivID() == RootDiagramID;
    if (!resource && (mode != kivTaskQueueManager::kFocusDiagram || focusIsRoot)) {
        taskList_.reset();
        return;
    }
    if (taskList_) {
        taskList_->clear();
    } else {
        taskList_.emplace();
    }
    for (const auto& task : tasks_) {
        const bool inFocus = mode == kivTaskQueueManager::kAllDiagrams || focusIsRoot || task->isChildOf(focus);
        if (inFocus && (!resource || isAssignedTo(*task, resource))) taskList_->push_back(task);
    }
}
