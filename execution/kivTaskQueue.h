#pragma once
// One task queue: the running objects of one priority band, in priority order.
// Invariants: `tasks` holds each task once, only objects whose effective priority
// (`realQueuePriority`) routes to this queue, ordered by that priority; a change to the
// tasks drops the filtered view, which is rebuilt when next asked for. The first task of the
// To Do queue is the focus object whenever that queue is renumbered or its head changes.
// A task is its row: a record with a stored row (a non-zero id that is not temporary) stands
// for that row, and a newer record of a queued row (its diagram released and loaded again)
// takes the older record's place and number instead of queueing a second time; every look-up
// (contains, remove, moves) answers for the row. Records without a row are told apart by
// pointer.
// `settled_` counts the leading tasks known to hold type * 1000 + 1 + their index, what a
// renumbering gives them; only the queue writes its tasks' numbers while they are queued, so
// a renumbering starts there, and a full queue that only grows at its end renumbers nothing.
// `members_` holds exactly the objects in `tasks_`, each with the row it is filed under:
// `rows_` maps that row back to it, or, filed under 0, it is in `unfiled_` (a record gains its
// row at its first save, unseen by the queue: the unfiled are filed at the next look-up by row).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class kivObject;

class kivTaskQueue {
public:
    // A deque: tasks leave mostly near the head (the oldest first), which a vector would shift whole.
    using ObjectList = std::deque<std::shared_ptr<kivObject>>;

    // Queue types, in the order of their priority bands (type * 1000 starts a band).
    static constexpr int64_t kToDo = 0;
    static constexpr int64_t kActive = 1;
    static constexpr int64_t kWaiting = 2;
    static constexpr int64_t kDeferred = 3;
    static constexpr int64_t kBand = 1000;

    explicit kivTaskQueue(int64_t type);

    static std::string taskQueueNameForType(int64_t type);
    static std::string taskQueueDescriptionForType(int64_t type);
    // The queue type a priority routes to (0, that is no priority yet, goes to Active).
    static int64_t queueTypeForPriority(int64_t priority);

    int64_t queueType() const { return queueType_; }
    std::string queueName() const { return taskQueueNameForType(queueType_); }
    std::string queueDescription() const { return taskQueueDescriptionForType(queueType_); }
    // "No task in queue", "One task in queue" or the count of all tasks, not of the view.
    std::string queueStatus() const;

    const ObjectList& tasks() const { return tasks_; }
    bool containsObject(const std::shared_ptr<kivObject>& obj) const;

    // Whether the queue changed: the object was queued, or took the place of its row's record.
    bool addObject(const std::shared_ptr<kivObject>& obj);
    // Whether the object (or its row) was queued here, and so left.
    bool removeObject(const std::shared_ptr<kivObject>& obj);
    // Empties the queue; the tasks keep their numbers.
    void removeAllTasks();
    void upObject(const std::shared_ptr<kivObject>& obj);
    void downObject(const std::shared_ptr<kivObject>& obj);
    void toTopObject(const std::shared_ptr<kivObject>& obj);
    void toBottomObject(const std::shared_ptr<kivObject>& obj);

    // Gives equal or missing numbers the next free one, in order.
    void normalizePriority();
    // Numbers the tasks type * 1000 + 1, + 2, ... in order.
    void resetPriority();

    // The tasks the screens show: the filtered view, or all tasks when no filter applies.
    const ObjectList& taskList();
    void buildTaskList();
    void resetTaskList() { taskList_.reset(); }
    bool hasTaskList() const { return taskList_.has_value(); }

private:
    // The queued record standing for the object: itself, or the record of its row; else none.
    const kivObject* heldRecord(const kivObject* obj) const;
    // Index of the object's record in `tasks`, or -1.
    std::ptrdiff_t indexOf(const std::shared_ptr<kivObject>& obj) const;
    void enter(const kivObject* obj);
    void leave(const kivObject* obj);
    // Files a member under its row when it has one that no other member holds; else unfiled.
    void file(const kivObject* obj) const;
    // Files a member under no row (its row is another member's, or it has a new one).
    void unfile(const kivObject* obj) const;
    // Renumbers the queue when its last number has left the band, which would send the
    // task to another queue at the next start.
    void keepInBand();
    void focusOnHead();

    int64_t queueType_;
    ObjectList tasks_;
    // What `tasks_` holds -> the row it is filed under; filed lazily by `heldRecord`, a look-up.
    mutable std::unordered_map<const kivObject*, uint64_t> members_;
    mutable std::unordered_map<uint64_t, const kivObject*> rows_;
    mutable std::unordered_set<const kivObject*> unfiled_;
    std::size_t settled_ = 0;
    std::optional<ObjectList> taskList_;
};
