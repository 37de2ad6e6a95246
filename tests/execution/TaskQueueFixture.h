#pragma once
// The run engine's test bed with the task queues: readers of a queue's order and numbers, and
// objects put straight into the queues with a given priority.
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/execution/RunEngineFixture.h"

namespace runtest {

class TaskQueueTest : public RunEngineTest {
protected:
    static kivTaskQueueManager& manager() { return kivTaskQueueManager::queueManager(); }

    template <class List>
    static std::vector<std::string> names(const List& list) {
        std::vector<std::string> out;
        for (const auto& o : list) out.push_back(o->name().value_or("?"));
        return out;
    }
    static std::vector<std::string> names(const kivTaskQueueManager::QueuePtr& q) { return names(q->tasks()); }

    static std::vector<int64_t> numbers(const kivTaskQueueManager::QueuePtr& q) {
        std::vector<int64_t> out;
        for (const auto& o : q->tasks()) out.push_back(o->queuePriority());
        return out;
    }

    // An object with the stored priority, handed to the manager as a starting task would be.
    std::shared_ptr<kivObject> queued(const std::string& name, int64_t priority) {
        auto o = object(name);
        o->setQueuePriority(priority);
        manager().addObject(o);
        return o;
    }

    // A folder of the diagram with its (empty) drill-down.
    std::shared_ptr<kivDiagramm> folderIn(const std::shared_ptr<kivDiagramm>& d, const std::string& name) {
        auto f = object(name, ObjectTypeFolder, d);
        f->addDrillDownUsing(0);
        return f->drillDown();
    }

    // A new process over the same files, launched (which makes the manager).
    void startAgain() {
        diagram.reset();
        platform::resetProcessState();
        setNow(monday(9));
        delegate = AppDelegate_Base::create();
        delegate->applicationDidFinishLaunchingBase();
        ASSERT_TRUE(delegate->database().isOpen());
    }

    // Three running tasks of a folder, stored with the numbers 1001, 1001 and none, as a start
    // finds them after an older program or another copy wrote them; their rows.
    std::vector<uint64_t> storeTasksOutOfNumber() {
        auto contents = folderIn(diagram, "Projects");
        std::vector<std::shared_ptr<kivObject>> tasks;
        for (const char* name : {"A", "B", "C"}) tasks.push_back(object(name, kProcessType, contents));
        for (const auto& o : tasks) start(o);
        EXPECT_TRUE(delegate->save());
        std::vector<uint64_t> rows;
        for (const auto& o : tasks) rows.push_back(o->kivID());
        const int64_t stored[] = {1001, 1001, 0};
        for (std::size_t i = 0; i < rows.size(); ++i)
            coretest::exec(db(), "UPDATE kiv_object SET queue_priority=" + std::to_string(stored[i]) +
                                     " WHERE object_id=" + std::to_string(rows[i]));
        return rows;
    }
    // The numbers the store holds for the rows.
    std::vector<int64_t> storedNumbers(const std::vector<uint64_t>& rows) {
        std::vector<int64_t> out;
        for (uint64_t row : rows)
            out.push_back(coretest::scalar(db(), "SELECT queue_priority FROM kiv_object WHERE object_id=" +
                                                     std::to_string(row))
                              .value_or(-1));
        return out;
    }

    void start(const std::shared_ptr<kivObject>& o, int32_t mode = kReal) { o->runOn(now(), mode, std::nullopt); }
    void complete(const std::shared_ptr<kivObject>& o, int32_t mode = kReal) {
        o->setProgress(1.0f, now(), mode, std::nullopt);
    }
};

}  // namespace runtest
