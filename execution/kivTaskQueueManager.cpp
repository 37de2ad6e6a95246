/*
 * Sorts running objects into one queue per type and posts a notification when an addition, a
 * removal or a new priority changes a queue. setupTasks fills the queues from the root and folder
 * diagrams; later calls find an object's queue through queueFor, which prefers the queue already
 * holding it to the one its priority names. That preference keeps an object in a single queue, so
 * a removal can stop at the first hit. The resource filter and the diagram mode are read from the
 * user defaults at creation, and changing either makes the queues drop their filtered views.
 */
#include "execution/kivTaskQueueManager.h"

#include "core/AppDelegate_Base.h"
#include "core/RowSupport.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/database/HeldStatement.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr const char* kTaskQueueWR = "zendrak.Plenvio:task_queue_wr";
constexpr const char* kTaskDiagramMode = "zendrak.Plenvio:task_diagram_mode";
// Rows whose drilldown_id is 0 or NULL fail the comparison, so they add no identifier to the list.
constexpr const char* kFolderDiagrams = "SELECT drilldown_id FROM kiv_object WHERE kiv_type=501 AND drilldown_id!=0";
// The longest run that still counts as a micro task, in seconds.
constexpr double kMicroTaskLimit = 300;

// A function-local static exists by its first use whatever the start-up order. The registered
// reset empties the pointer, and the next queueManager call then builds and fills a new manager.
std::unique_ptr<kivTaskQueueManager>& shared() {
    static std::unique_ptr<kivTaskQueueManager> made;
    return made;
}

}  // namespace

kivTaskQueueManager::kivTaskQueueManager() {
    // The type doubles as the index into queues_, so the types have to fill its four slots without
    // a gap: the loops over queues_ dereference each slot untested.
    for (int64_t type = kivTaskQueue::kToDo; type <= kivTaskQueue::kDeferred; ++type)
        queues_[type] = std::make_shared<kivTaskQueue>(type);
    auto& defaults = platform::UserDefaults::standard();
    diagramMode_ = defaults.integerForKey(kTaskDiagramMode);
    // saveState writes 0 when there is no filter, so only a positive number is looked up.
    if (int64_t id = defaults.integerForKey(kTaskQueueWR); id > 0)
        filterResource_ = kivWorkResource::workResourceByID(static_cast<uint64_t>(id));
}

kivTaskQueueManager::~kivTaskQueueManager() = default;

kivTaskQueueManager& kivTaskQueueManager::queueManager() {
    auto& made = shared();
    if (!made) {
        made.reset(new kivTaskQueueManager);
        platform::registerReset("kivTaskQueueManager", [] { shared().reset(); });
        // Loading the store's diagrams may reach the manager again: it exists by now.
        made->setupTasks();
    }
    return *made;
}

kivTaskQueueManager* kivTaskQueueManager::managerIfMade() { return shared().get(); }

void kivTaskQueueManager::saveState() {
    // Asking managerIfMade keeps a save from building the manager and loading the diagrams just to
    // write two numbers.
    auto* manager = managerIfMade();
    auto& defaults = platform::UserDefaults::standard();
    std::shared_ptr<kivWorkResource> resource = manager ? manager->filterResource() : nullptr;
    defaults.setInteger(resource ? static_cast<int64_t>(resource->kivID()) : 0, kTaskQueueWR);
    defaults.setInteger(manager ? manager->diagramMode() : kAllDiagrams, kTaskDiagramMode);
}

std::vector<uint64_t> kivTaskQueueManager::folderDiagramIDs() {
    std::vector<uint64_t> ids{RootDiagramID};
    platform::Database* db = rowsupport::database();
    if (db == nullptr) {
        kivDiagramm::saveDiagramms();
        return ids;
    }
    {
        // The folders must be rows before they are asked for. All rows in one transaction, as
        // autosave writes them: a first setup over a large unsaved diagram would otherwise
        // flush the disk once a row. One that does not commit leaves the records marked.
        SaveJournal journal(*db);
        kivDiagramm::saveDiagramms();
        if (auto r = journal.commit(); !r)
            AppDelegate_Base::reportShared(AppDelegate_Base::unsavedMessage(r));
    }
    // The journal's scope has closed by now. A failed commit was reported but does not stop the
    // query, which then finds the folders already stored.
    static platform::HeldStatement select(kFolderDiagrams);
    auto use = select.use(*db);
    if (!use) {
        rowsupport::reportPrepareFailure(use);
        return ids;
    }
    for (;;) {
        platform::SqlResult step = use->step();
        if (!step.isRow()) {
            // A finished query and a failed step both end the loop here, and the identifiers read
            // so far are still returned.
            rowsupport::endOfRows(step);
            break;
        }
        ids.push_back(static_cast<uint64_t>(use->columnInt64(0)));
    }
    return ids;
}

bool kivTaskQueueManager::isMicroTask(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return false;
    const double interval = obj->bestTimingInterval();
    // Both bounds count: 0 and 300 seconds are micro tasks, 301 is not. A negative interval is
    // turned away instead of passing as a very short one.
    return interval >= 0 && interval <= kMicroTaskLimit;
}

void kivTaskQueueManager::queueChangedPost(const kivTaskQueue* queue) {
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle(TaskQueueNotification, queue);
}

kivTaskQueueManager::QueuePtr kivTaskQueueManager::queueForPriority(int64_t priority) const {
    return queues_[kivTaskQueue::queueTypeForPriority(priority)];
}

bool kivTaskQueueManager::isQueued(const std::shared_ptr<kivObject>& obj) const {
    for (const auto& q : queues_)
        if (q->containsObject(obj)) return true;
    return false;
}

kivTaskQueueManager::QueuePtr kivTaskQueueManager::queueFor(const std::shared_ptr<kivObject>& obj) const {
    for (const auto& q : queues_)
        if (q->containsObject(obj)) return q;
    // Reached only when no queue holds the object. The pointer is dereferenced here, so it must
    // not be null.
    return queueForPriority(obj->realQueuePriority());
}

void kivTaskQueueManager::addObject(const std::shared_ptr<kivObject>& obj, bool post) {
    if (!obj) return;
    auto queue = queueFor(obj);
    queue->addObject(obj);
    if (post) queueChangedPost(queue.get());
}

void kivTaskQueueManager::removeObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    for (const auto& q : queues_) {
        if (!q->removeObject(obj)) continue;
        queueChangedPost(q.get());
        return;
    }
}

void kivTaskQueueManager::setupPriority(int64_t priority, const std::shared_ptr<kivObject>& obj) {
    if (!obj || obj->queuePriority() == priority) return;
    // Both queues are chosen before the number changes. For an object in no queue, queueFor falls
    // back on its current priority, which after the reset would be the new one.
    auto from = queueFor(obj);
    auto to = queueForPriority(priority);
    from->removeObject(obj);
    obj->resetQueuePriority(priority);
    to->addObject(obj);
    queueChangedPost(to.get());
    if (from != to) queueChangedPost(from.get());
}

void kivTaskQueueManager::moveToNextQueue(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    const int64_t priority = obj->realQueuePriority();
    if (priority >= kivTaskQueue::kDeferred * kivTaskQueue::kBand) return;
    // Integer division strips the position inside the band. If kBand were 100, priority 105 would
    // give band 1 and the new number 201.
    const int64_t band = priority / kivTaskQueue::kBand;
    setupPriority(band * kivTaskQueue::kBand + kivTaskQueue::kBand + 1, obj);
}

void kivTaskQueueManager::moveToPreviousQueue(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    const int64_t priority = obj->realQueuePriority();
    if (priority < kivTaskQueue::kBand) return;
    const int64_t band = priority / kivTaskQueue::kBand;
    // With the same assumed band of 100, priority 205 gives band 2 and becomes 101. Priorities
    // below one band have returned already, so the result stays positive.
    setupPriority(band * kivTaskQueue::kBand - kivTaskQueue::kBand + 1, obj);
}

void kivTaskQueueManager::addDiagramm(const std::shared_ptr<kivDiagramm>& d, bool withFolders) {
    if (!d) return;
    kivDiagramm::ObjectList running;
    d->addActiveObjectsTo(running, withFolders);
    // In the loop, addObject stands to the left of the "or" so that it runs for each object; with
    // the operands swapped, the first success would skip the remaining additions.
    bool added = false;
    // One already queued is passed over; a newer record of a queued row takes its place.
    for (const auto& o : running) added = queueFor(o)->addObject(o) || added;
    if (added) queueChangedPost(nullptr);
}

void kivTaskQueueManager::removeDiagramm(const std::shared_ptr<kivDiagramm>& d, bool withFolders) {
    if (!d) return;
    kivDiagramm::ObjectList running;
    d->addActiveObjectsTo(running, withFolders);
    // removeObject posts for each object it finds in a queue; one that is in no queue passes
    // without a post.
    for (const auto& o : running) removeObject(o);
}

void kivTaskQueueManager::setupTasks() {
    for (const auto& q : queues_) q->removeAllTasks();
    for (uint64_t id : folderDiagramIDs()) {
        auto d = kivDiagramm::loadByID(id);
        // A diagram that cannot be loaded is skipped, and the others still fill the queues.
        if (!d) continue;
        kivDiagramm::ObjectList running;
        d->addActiveObjectsTo(running);
        for (const auto& o : running) addObject(o, false);
    }
    // The objects were added with posting off, so a whole refill is announced once, for all
    // queues.
    queueChangedPost(nullptr);
}

void kivTaskQueueManager::resetQueues() {
    for (const auto& q : queues_) q->resetTaskList();
}

void kivTaskQueueManager::setFilterResource(const std::shared_ptr<kivWorkResource>& resource) {
    // The new filter is stored before the views are dropped, so a view built after the reset meets
    // the new value.
    filterResource_ = resource;
    resetQueues();
}

void kivTaskQueueManager::setDiagramMode(int64_t mode) {
    diagramMode_ = mode;
    resetQueues();
}
