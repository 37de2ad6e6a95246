#pragma once
// The run engine's test bed with the task queues: readers of a queue's order and numbers, and
// objects put straight into the queues with a given priority.
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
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

    void start(const std::shared_ptr<kivObject>& o, int32_t mode = kReal) { o->runOn(now(), mode, std::nullopt); }
    void complete(const std::shared_ptr<kivObject>& o, int32_t mode = kReal) {
        o->setProgress(1.0f, now(), mode, std::nullopt);
    }
};

}  // namespace runtest
