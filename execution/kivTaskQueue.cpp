/*
 * Holds the tasks of one priority band in number order, with maps beside them that lead from a
 * stored row to the record queued for it. Public calls first resolve the given object to that
 * record, then change the deque, bring the maps up to date through enter and leave, and renumber
 * where needed. Code that changes tasks_ must also lower settled_ to the first place whose number
 * may no longer fit, and drop or patch the filtered view. That view is built on demand from the
 * queue manager's filter and the focus diagram.
 */
#include "execution/kivTaskQueue.h"

#include <algorithm>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/ResourceFilter.h"
#include "execution/kivTaskQueueManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace {

// Indexed by queue type, as is kDescriptions, so both must follow the order of kToDo to kDeferred;
// knownType guards the index.
constexpr const char* kNames[] = {"To Do Queue", "Active Queue", "Waiting Queue", "Deferred Queue"};
constexpr const char* kDescriptions[] = {"To Do Queue Desc", "Active Queue Desc", "Waiting Queue Desc",
                                         "Deferred Queue Desc"};
constexpr const char* kNoTask = "No task in queue";
constexpr const char* kOneTask = "One task in queue";
constexpr const char* kTasks = "%li tasks in queue";

// Renumbering goes past this offset in a band only by renumbering the whole queue.
constexpr int64_t kNormalizeRoom = 900;

bool knownType(int64_t type) { return type >= kivTaskQueue::kToDo && type <= kivTaskQueue::kDeferred; }

// The stored row a record stands for, or 0 (not written yet, or deleted: a temporary id).
uint64_t rowOf(const kivObject& o) { return o.kivID() != 0 && !o.isTemporaryID() ? o.kivID() : 0; }

}  // namespace

kivTaskQueue::kivTaskQueue(int64_t type) : queueType_(type) {}

std::string kivTaskQueue::taskQueueNameForType(int64_t type) {
    return knownType(type) ? platform::localized(kNames[type]) : std::string();
}

std::string kivTaskQueue::taskQueueDescriptionForType(int64_t type) {
    return knownType(type) ? platform::localized(kDescriptions[type]) : std::string();
}

// Each band includes its first number: 999 goes to To Do, 1000 to Active, 2999 to Waiting.
// Deferred has no upper end.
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

void kivTaskQueue::file(const kivObject* obj) const {
    const uint64_t row = rowOf(*obj);
    if (row == 0) return;
    // try_emplace leaves an existing entry alone, so a row already filed keeps its holder until
    // the check below.
    auto [it, fresh] = rows_.try_emplace(row, obj);
    if (!fresh && it->second != obj) {
        // Another member holds the row while it still has it: this one stays unfiled.
        if (rowOf(*it->second) == row) return;
        // The former holder has a different row by now; it waits among the unfiled until a look-up
        // files it again.
        unfile(it->second);
        it->second = obj;
    }
    members_[obj] = row;
    unfiled_.erase(obj);
}

// Does not touch rows_, so a caller that displaces a filed member must replace or erase the row's
// entry itself.
void kivTaskQueue::unfile(const kivObject* obj) const {
    members_[obj] = 0;
    unfiled_.insert(obj);
}

void kivTaskQueue::enter(const kivObject* obj) {
    // Recorded as unfiled first, so the object is a member even when file returns early for want
    // of a free row.
    unfile(obj);
    file(obj);
}

void kivTaskQueue::leave(const kivObject* obj) {
    auto m = members_.find(obj);
    if (m == members_.end()) return;
    // The row may belong to another member by now, so its entry goes only if it still points to
    // this object.
    if (auto it = rows_.find(m->second); it != rows_.end() && it->second == obj) rows_.erase(it);
    unfiled_.erase(obj);
    members_.erase(m);
}

// Tries the pointer, then the row, and files the waiting members only when both miss. Being const,
// it changes the mutable maps but not the tasks.
const kivObject* kivTaskQueue::heldRecord(const kivObject* obj) const {
    if (obj == nullptr) return nullptr;
    if (members_.contains(obj)) return obj;
    const uint64_t row = rowOf(*obj);
    if (row == 0) return nullptr;
    if (auto it = rows_.find(row); it != rows_.end()) {
        if (rowOf(*it->second) == row) return it->second;
        // Its record has another row by now: filed again below.
        unfile(it->second);
        rows_.erase(it);
    }
    // A miss: the members that gained a row since they were queued are filed first.
    const std::vector<const kivObject*> pending(unfiled_.begin(), unfiled_.end());
    // Walks a copy because file removes members from unfiled_ and may put displaced ones in.
    for (const kivObject* o : pending) file(o);
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : it->second;
}

std::ptrdiff_t kivTaskQueue::indexOf(const std::shared_ptr<kivObject>& obj) const {
    const kivObject* held = heldRecord(obj.get());
    if (held == nullptr) return -1;
    // The tasks are ordered by number: look where the record's number sorts first, then, should
    // the order ever not hold, everywhere.
    const int64_t priority = held->realQueuePriority();
    auto it = std::lower_bound(tasks_.begin(), tasks_.end(), priority,
                               [](const auto& task, int64_t p) { return task->realQueuePriority() < p; });
    // Should several tasks share the number, the pointer picks the right one.
    for (; it != tasks_.end() && (*it)->realQueuePriority() == priority; ++it)
        if (it->get() == held) return it - tasks_.begin();
    it = std::find_if(tasks_.begin(), tasks_.end(), [held](const auto& task) { return task.get() == held; });
    return it == tasks_.end() ? -1 : it - tasks_.begin();
}

bool kivTaskQueue::containsObject(const std::shared_ptr<kivObject>& obj) const {
    return heldRecord(obj.get()) != nullptr;
}

void kivTaskQueue::focusOnHead() {
    if (queueType_ == kToDo && !tasks_.empty()) kivObject::setFocusObject(tasks_.front());
}

void kivTaskQueue::keepInBand() {
    // Deferred has no band above it, so its numbers may grow freely.
    if (queueType_ >= kDeferred || tasks_.empty()) return;
    // The tasks are in order, so the last one tells for all. An Active queue whose last number
    // reaches 2000 is renumbered from 1001.
    if (tasks_.back()->realQueuePriority() >= (queueType_ + 1) * kBand) resetPriority();
}

// Three outcomes: a newer record replaces the older one of its row, a numbered task is inserted by
// its number, and anything else goes to the end. The same record again, or a priority of another
// band, is refused.
bool kivTaskQueue::addObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return false;
    if (const kivObject* held = heldRecord(obj.get())) {
        if (held == obj.get()) return false;
        // A newer record of a queued row: it takes the older one's place and number, which
        // the older one may have changed since the row was read.
        const std::ptrdiff_t i = indexOf(obj);
        if (i < 0) return false;
        obj->resetQueuePriority(tasks_[i]->queuePriority());
        // This may release the last reference to the older record, so from here on held is only
        // compared, never dereferenced.
        tasks_[i] = obj;
        // Must come before enter, where file would otherwise find the row still taken and read the
        // older record through held.
        leave(held);
        enter(obj.get());
        if (taskList_) {
            auto isHeld = [held](const auto& t) { return t.get() == held; };
            std::replace_if(taskList_->begin(), taskList_->end(), isHeld, obj);
        }
        if (i == 0) focusOnHead();
        return true;
    }
    const int64_t priority = obj->realQueuePriority();
    if (queueTypeForPriority(priority) != queueType_) return false;
    if (queueType_ == kToDo) kivObject::setFocusObject(obj);
    // A task without a number of its own is new: it queues behind the others. One with a
    // number (kept from an earlier run, or given by a move) takes its place by that number.
    if (obj->queuePriority() != 0) {
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            // An equal number goes in front of the task that has it, and normalizePriority moves
            // the rest on: adding 2 to 1, 2, 3 gives 1, 2, 3, 4 with the new task second.
            if ((*it)->realQueuePriority() >= priority) {
                // Tasks from this place on shift by one, so their numbers no longer match their
                // index.
                settled_ = std::min(settled_, static_cast<std::size_t>(it - tasks_.begin()));
                tasks_.insert(it, obj);
                enter(obj.get());
                normalizePriority();
                keepInBand();
                return true;
            }
        }
    } else {
        // The first task of an empty Waiting queue gets 2001; behind a last number of 2007 a new
        // one gets 2008.
        obj->resetQueuePriority(tasks_.empty() ? queueType_ * kBand + 1 : tasks_.back()->realQueuePriority() + 1);
    }
    // Numbered tasks that sort behind all others arrive here too. The places before them do not
    // move, so settled_ stays.
    tasks_.push_back(obj);
    enter(obj.get());
    keepInBand();
    resetTaskList();
    return true;
}

bool kivTaskQueue::removeObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i < 0) return false;
    settled_ = std::min(settled_, static_cast<std::size_t>(i));
    // A copy, which keeps the record alive through leave. It may differ from obj, which can be a
    // newer record of the same row.
    const auto task = tasks_[i];
    // The tasks behind keep their numbers, so a gap remains until the next renumbering.
    tasks_.erase(tasks_.begin() + i);
    leave(task.get());
    if (taskList_) std::erase(*taskList_, task);
    return true;
}

void kivTaskQueue::removeAllTasks() {
    tasks_.clear();
    members_.clear();
    rows_.clear();
    unfiled_.clear();
    settled_ = 0;
    resetTaskList();
}

// Neighbours trade both number and place, so each place keeps its number and settled_ still holds.
void kivTaskQueue::upObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i <= 0) return;
    auto before = tasks_[i - 1];
    const auto& task = tasks_[i];
    const int64_t mine = task->realQueuePriority();
    task->resetQueuePriority(before->realQueuePriority());
    before->resetQueuePriority(mine);
    std::swap(tasks_[i - 1], tasks_[i]);
    if (i == 1) focusOnHead();
    resetTaskList();
}

void kivTaskQueue::downObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i < 0 || i + 1 >= static_cast<std::ptrdiff_t>(tasks_.size())) return;
    auto after = tasks_[i + 1];
    const auto& task = tasks_[i];
    const int64_t mine = task->realQueuePriority();
    task->resetQueuePriority(after->realQueuePriority());
    after->resetQueuePriority(mine);
    std::swap(tasks_[i], tasks_[i + 1]);
    if (i == 0) focusOnHead();
    resetTaskList();
}

void kivTaskQueue::toTopObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i <= 0) return;
    const auto task = tasks_[i];
    // Shares the old head's number until normalizePriority spreads them: moving the last of 1, 2,
    // 3 to the top gives 1, 1, 2 and then 1, 2, 3.
    task->resetQueuePriority(tasks_.front()->realQueuePriority());
    settled_ = 0;
    tasks_.erase(tasks_.begin() + i);
    tasks_.insert(tasks_.begin(), task);
    normalizePriority();
    keepInBand();
}

void kivTaskQueue::toBottomObject(const std::shared_ptr<kivObject>& obj) {
    const std::ptrdiff_t i = indexOf(obj);
    if (i < 0 || i + 1 >= static_cast<std::ptrdiff_t>(tasks_.size())) return;
    const auto task = tasks_[i];
    // One past the last number keeps the order without touching the others; keepInBand below deals
    // with a number that leaves the band.
    task->resetQueuePriority(tasks_.back()->realQueuePriority() + 1);
    settled_ = std::min(settled_, static_cast<std::size_t>(i));
    tasks_.erase(tasks_.begin() + i);
    tasks_.push_back(task);
    normalizePriority();
    keepInBand();
}

// Changes only what it must, so a gap absorbs the shift: 5, 5, 9 becomes 5, 6, 9. It compares
// neighbours for equality alone and relies on the tasks being in order already.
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
        // Done as soon as the head has its number, so the focus is set even when a later task
        // leads to resetPriority.
        if (i == 0) focusOnHead();
        prev = task->queuePriority();
    }
    resetTaskList();
}

void kivTaskQueue::resetPriority() {
    // The settled tasks already hold their numbers (an up or down swap keeps each place's number).
    for (std::size_t i = std::min(settled_, tasks_.size()); i < tasks_.size(); ++i)
        tasks_[i]->resetQueuePriority(queueType_ * kBand + 1 + static_cast<int64_t>(i));
    // Every number now fits its index, so the next renumbering starts behind these tasks.
    settled_ = tasks_.size();
    resetTaskList();
}

// A built view stays until resetTaskList or buildTaskList is called, so a changed filter shows
// only after one of them. With no view set, the tasks themselves are returned without a copy.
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
    // Nothing would be filtered out, so no view is kept and taskList falls back to tasks_.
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
        // focusIsRoot also covers a missing focus diagram, so isChildOf is not asked about a null
        // one.
        const bool inFocus = mode == kivTaskQueueManager::kAllDiagrams || focusIsRoot || task->isChildOf(focus);
        if (inFocus && (!resource || isAssignedTo(*task, resource))) taskList_->push_back(task);
    }
}
