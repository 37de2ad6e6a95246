#pragma once
// The single task-queue manager: the four queues of the objects running for real, filled at
// creation from the root diagram and every folder's diagram, kept up to date as objects start
// and stop, and the filter (a work resource, the focus diagram) of what the queues show.
// Invariant: an object, or a row (see kivTaskQueue), is in at most one queue, the one its
// effective priority routes to; a newer record of a queued row goes to its older record's queue.
// Every change is announced with TaskQueueNotification, posted when the run loop is idle.
#include <cstdint>
#include <memory>
#include <vector>

#include "execution/kivTaskQueue.h"

class kivDiagramm;
class kivObject;
class kivWorkResource;

// Sender: the queue that changed (a kivTaskQueue*), or none for all queues.
inline constexpr const char* TaskQueueNotification = "zendrak.Plenvio:task_queue";

class kivTaskQueueManager {
public:
    using QueuePtr = std::shared_ptr<kivTaskQueue>;

    // The shared manager, made (and filled from the store) on first use.
    static kivTaskQueueManager& queueManager();
    // The manager when it was made, else none (an object cannot be queued before that).
    static kivTaskQueueManager* managerIfMade();
    // Writes the filter resource and the diagram mode to the user defaults (0 and 0 before
    // the manager is made).
    static void saveState();
    // The root diagram's identifier 1, then the drill-down of every folder; the cached
    // diagrams are saved first so that new folders are found.
    static std::vector<uint64_t> folderDiagramIDs();
    // A task whose best known duration is at most five minutes.
    static bool isMicroTask(const std::shared_ptr<kivObject>& obj);
    static void queueChangedPost(const kivTaskQueue* queue);

    QueuePtr queueForPriority(int64_t priority) const;
    const QueuePtr& queueToDo() const { return queues_[kivTaskQueue::kToDo]; }
    const QueuePtr& queueActive() const { return queues_[kivTaskQueue::kActive]; }
    const QueuePtr& queueWaiting() const { return queues_[kivTaskQueue::kWaiting]; }
    const QueuePtr& queueDeferred() const { return queues_[kivTaskQueue::kDeferred]; }

    void addObject(const std::shared_ptr<kivObject>& obj) { addObject(obj, true); }
    void addObject(const std::shared_ptr<kivObject>& obj, bool post);
    void removeObject(const std::shared_ptr<kivObject>& obj);
    // Whether any queue holds the object.
    bool isQueued(const std::shared_ptr<kivObject>& obj) const;
    // Moves the object to the queue of the new priority.
    void setupPriority(int64_t priority, const std::shared_ptr<kivObject>& obj);
    void moveToNextQueue(const std::shared_ptr<kivObject>& obj);
    void moveToPreviousQueue(const std::shared_ptr<kivObject>& obj);

    void addFolderDiagramm(const std::shared_ptr<kivDiagramm>& d) { addDiagramm(d, false); }
    void addDiagramm(const std::shared_ptr<kivDiagramm>& d, bool withFolders);
    void removeFolderDiagramm(const std::shared_ptr<kivDiagramm>& d) { removeDiagramm(d, false); }
    // Takes out what addDiagramm put in (an import dropped at a quit).
    void removeDiagramm(const std::shared_ptr<kivDiagramm>& d, bool withFolders);
    // Empties the queues and fills them again from the store's running objects. Numbers that
    // filling gave (a queue past its band, two tasks on one number, a task without one) are
    // owed to the next save: at a launch, the one at its first idle moment.
    void setupTasks();
    // Drops the filtered view of every queue.
    void resetQueues();

    const std::shared_ptr<kivWorkResource>& filterResource() const { return filterResource_; }
    void setFilterResource(const std::shared_ptr<kivWorkResource>& resource);
    // Which tasks the queues show (`diagramMode`, remembered in the defaults).
    static constexpr int64_t kAllDiagrams = 0;   // every task
    static constexpr int64_t kFocusDiagram = 1;  // only the tasks inside the focus diagram
    int64_t diagramMode() const { return diagramMode_; }
    void setDiagramMode(int64_t mode);

    ~kivTaskQueueManager();

private:
    kivTaskQueueManager();
    // The queue holding the object or its row, else the one its priority routes to.
    QueuePtr queueFor(const std::shared_ptr<kivObject>& obj) const;

    QueuePtr queues_[4];
    std::shared_ptr<kivWorkResource> filterResource_;
    int64_t diagramMode_ = 0;
};
