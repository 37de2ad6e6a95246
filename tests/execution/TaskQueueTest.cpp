// Task queues: routing by priority, insertion and renumbering, reordering with the focus
// object, moves between queues, the filtered view, notifications, and the state that
// survives a restart.
#include <gtest/gtest.h>

#include <random>

#include "core/kivAssignment.h"
#include "core/kivFolderVersion.h"
#include "core/kivObjectSet.h"
#include "core/kivWorkResource.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/LockHolder.h"
#include "tests/common/StoreWriter.h"
#include "tests/execution/TaskQueueFixture.h"

namespace runtest {
namespace {

using Names = std::vector<std::string>;
using Numbers = std::vector<int64_t>;

TEST_F(TaskQueueTest, PrioritiesRouteToTheirQueue) {
    struct Case {
        int64_t priority;
        int64_t queue;
    } cases[] = {{0, kivTaskQueue::kActive},     {-5, kivTaskQueue::kToDo},       {1, kivTaskQueue::kToDo},
                 {999, kivTaskQueue::kToDo},     {1000, kivTaskQueue::kActive},   {1999, kivTaskQueue::kActive},
                 {2000, kivTaskQueue::kWaiting}, {2999, kivTaskQueue::kWaiting},  {3000, kivTaskQueue::kDeferred},
                 {100000, kivTaskQueue::kDeferred}};
    for (const auto& c : cases) {
        EXPECT_EQ(kivTaskQueue::queueTypeForPriority(c.priority), c.queue) << c.priority;
        EXPECT_EQ(manager().queueForPriority(c.priority)->queueType(), c.queue) << c.priority;
    }
    // A queue takes only what routes to it.
    auto stray = object("Stray");
    stray->setQueuePriority(2500);
    manager().queueActive()->addObject(stray);
    EXPECT_TRUE(manager().queueActive()->tasks().empty());

    EXPECT_EQ(kivTaskQueue::taskQueueNameForType(kivTaskQueue::kWaiting), "Waiting");
    EXPECT_EQ(kivTaskQueue::taskQueueNameForType(4), "");
    EXPECT_EQ(kivTaskQueue::taskQueueDescriptionForType(-1), "");
}

TEST_F(TaskQueueTest, StatusCountsEveryTask) {
    auto q = manager().queueDeferred();
    EXPECT_EQ(q->queueStatus(), "No tasks in queue");
    queued("One", 3001);
    EXPECT_EQ(q->queueStatus(), "One task in queue");
    for (int i = 0; i < 6; ++i) queued("More" + std::to_string(i), 3002 + i);
    EXPECT_EQ(q->queueStatus(), "7 tasks in queue");
}

// Where a task lands and how the numbers behind it follow.
TEST_F(TaskQueueTest, InsertionAndRenumbering) {
    struct Case {
        const char* what;
        Numbers existing;
        int64_t added;
        Names order;
        Numbers numbers;
    } cases[] = {
        {"an equal number goes before its holder and pushes the rest up",
         {1001, 1002, 1003}, 1002, {"T0", "X", "T1", "T2"}, {1001, 1002, 1003, 1004}},
        {"a gap absorbs the push", {1001, 1002, 1010}, 1001, {"X", "T0", "T1", "T2"}, {1001, 1002, 1003, 1010}},
        {"a new task goes to the end", {1001, 1500}, 0, {"T0", "T1", "X"}, {1001, 1500, 1501}},
        {"the first new task takes the first slot", {}, 0, {"X"}, {1001}},
        {"a higher number keeps it at the end", {3001, 3005}, 3010, {"T0", "T1", "X"}, {3001, 3005, 3010}},
        {"renumbering up to 901 into the band stays local", {2899, 2900}, 2900, {"T0", "X", "T1"}, {2899, 2900, 2901}},
        {"beyond that the queue is renumbered", {2900, 2901}, 2901, {"T0", "X", "T1"}, {2001, 2002, 2003}},
        {"the To Do queue renumbers from 1", {899, 900, 901}, 900, {"T0", "X", "T1", "T2"}, {1, 2, 3, 4}},
        {"a new task never leaves its band", {1999}, 0, {"T0", "X"}, {1001, 1002}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<kivObject>> made;
        for (std::size_t i = 0; i < c.existing.size(); ++i)
            made.push_back(queued("T" + std::to_string(i), c.existing[i]));
        auto x = queued("X", c.added);
        auto q = manager().queueForPriority(x->realQueuePriority());
        EXPECT_EQ(names(q), c.order) << c.what;
        EXPECT_EQ(numbers(q), c.numbers) << c.what;
        if (q->queueType() == kivTaskQueue::kToDo) {
            EXPECT_EQ(kivObject::focusObject(), q->tasks().front()) << c.what;
        }
        made.push_back(x);
        for (const auto& o : made) o->removeFromTaskQueue();
        ASSERT_TRUE(q->tasks().empty()) << c.what;
    }
}

// A queue over its band's size renumbers on every addition; it may start where the numbers
// already stand, but after every addition or move to an end the numbers must be what a
// renumbering of the whole queue gives, through random removals, insertions and reorderings.
TEST_F(TaskQueueTest, AFullQueueIsNumberedAsAWholeRenumberingNumbersIt) {
    kivTaskQueue q(kivTaskQueue::kActive);
    std::vector<std::shared_ptr<kivObject>> pool;
    for (int i = 0; i < 1400; ++i) pool.push_back(object("P" + std::to_string(i)));
    std::mt19937 rng(42);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::size_t next = 0, renumbered = 0;
    for (int step = 0; step < 4000; ++step) {
        const auto& tasks = q.tasks();
        const int op = static_cast<int>(pick(10));
        bool atEnd = false;
        if ((op < 5 || tasks.empty()) && next < pool.size()) {
            auto o = pool[next++];
            // Most come new; some bring a number that places them inside the queue.
            o->setQueuePriority(op == 0 ? 1000 + static_cast<int64_t>(1 + pick(999)) : 0);
            q.addObject(o);
            atEnd = true;
        } else if (tasks.empty()) {
            break;
        } else if (op < 7) {
            auto o = tasks[pick(tasks.size())];
            q.removeObject(o);
            ASSERT_FALSE(q.containsObject(o)) << "step " << step;
            o->setQueuePriority(0);
            pool.push_back(o);
        } else if (op == 7) {
            q.upObject(tasks[pick(tasks.size())]);
        } else if (op == 8) {
            q.downObject(tasks[pick(tasks.size())]);
        } else {
            auto o = tasks[pick(tasks.size())];
            pick(2) ? q.toTopObject(o) : q.toBottomObject(o);
            atEnd = true;
        }
        for (std::size_t i = 1; i < tasks.size(); ++i)
            ASSERT_LT(tasks[i - 1]->queuePriority(), tasks[i]->queuePriority()) << "step " << step;
        if (atEnd && tasks.size() >= kivTaskQueue::kBand) {
            ++renumbered;
            for (std::size_t i = 0; i < tasks.size(); ++i)
                ASSERT_EQ(tasks[i]->queuePriority(), kivTaskQueue::kBand + 1 + static_cast<int64_t>(i))
                    << "step " << step << ", place " << i;
        }
    }
    EXPECT_GT(renumbered, 100u);
    // A task whose number was changed behind the queue's back is still found and removed.
    auto stray = q.tasks()[q.tasks().size() / 2];
    const auto count = q.tasks().size();
    stray->setQueuePriority(5);
    EXPECT_TRUE(q.containsObject(stray));
    q.removeObject(stray);
    EXPECT_EQ(q.tasks().size(), count - 1);
    EXPECT_FALSE(q.containsObject(stray));
    q.removeAllTasks();
}

TEST_F(TaskQueueTest, ReorderingMovesNumbersAndTheFocus) {
    auto a = queued("A", 1), b = queued("B", 2), c = queued("C", 3);
    auto q = manager().queueToDo();
    ASSERT_EQ(names(q), (Names{"A", "B", "C"}));

    q->upObject(b);
    EXPECT_EQ(names(q), (Names{"B", "A", "C"}));
    EXPECT_EQ(numbers(q), (Numbers{1, 2, 3}));
    EXPECT_EQ(kivObject::focusObject(), b);

    q->downObject(b);
    EXPECT_EQ(names(q), (Names{"A", "B", "C"}));
    EXPECT_EQ(numbers(q), (Numbers{1, 2, 3}));
    EXPECT_EQ(kivObject::focusObject(), a);

    q->toTopObject(c);
    EXPECT_EQ(names(q), (Names{"C", "A", "B"}));
    EXPECT_EQ(numbers(q), (Numbers{1, 2, 3}));
    EXPECT_EQ(kivObject::focusObject(), c);

    c->setIsNeedSave(false);
    q->toBottomObject(c);
    EXPECT_EQ(names(q), (Names{"A", "B", "C"}));
    EXPECT_EQ(numbers(q), (Numbers{2, 3, 4}));
    EXPECT_EQ(kivObject::focusObject(), a);
    EXPECT_TRUE(c->isNeedSave()) << "a new number is saved";

    // Moves past either end, and of a stranger, change nothing.
    auto stranger = object("S");
    q->upObject(a);
    q->toTopObject(a);
    q->downObject(c);
    q->toBottomObject(c);
    q->upObject(stranger);
    q->toBottomObject(stranger);
    EXPECT_EQ(names(q), (Names{"A", "B", "C"}));
    EXPECT_EQ(numbers(q), (Numbers{2, 3, 4}));
    EXPECT_EQ(stranger->queuePriority(), 0);
}

// Starting, moving between queues, completing and reopening real runs.
TEST_F(TaskQueueTest, RunsMoveThroughTheQueues) {
    auto a = object("A"), b = object("B"), c = object("C");
    for (const auto& o : {a, b, c}) start(o);
    auto& m = manager();
    EXPECT_EQ(names(m.queueActive()), (Names{"A", "B", "C"}));
    EXPECT_EQ(numbers(m.queueActive()), (Numbers{1001, 1002, 1003}));
    EXPECT_EQ(kivObject::focusObject(), c) << "the last started object";

    m.moveToNextQueue(b);
    EXPECT_EQ(names(m.queueWaiting()), (Names{"B"}));
    EXPECT_EQ(b->queuePriority(), 2001);
    EXPECT_EQ(names(m.queueActive()), (Names{"A", "C"}));

    m.moveToPreviousQueue(b);
    EXPECT_TRUE(m.queueWaiting()->tasks().empty());
    EXPECT_EQ(names(m.queueActive()), (Names{"B", "A", "C"}));
    EXPECT_EQ(numbers(m.queueActive()), (Numbers{1001, 1002, 1003}));

    m.moveToPreviousQueue(c);
    EXPECT_EQ(names(m.queueToDo()), (Names{"C"}));
    EXPECT_EQ(c->queuePriority(), 1);
    m.moveToPreviousQueue(c);
    EXPECT_EQ(c->queuePriority(), 1) << "nothing before To Do";

    for (int i = 0; i < 3; ++i) m.moveToNextQueue(a);
    EXPECT_EQ(names(m.queueDeferred()), (Names{"A"}));
    EXPECT_EQ(a->queuePriority(), 3001) << "nothing after Deferred";

    // Completing takes the task out and forgets its number; reopening queues it anew.
    complete(c);
    EXPECT_TRUE(m.queueToDo()->tasks().empty());
    EXPECT_EQ(c->queuePriority(), 0);
    c->setProgress(0.5f, kReal, std::nullopt);
    EXPECT_EQ(names(m.queueActive()), (Names{"B", "C"}));
    EXPECT_EQ(c->queuePriority(), 1002) << "at the end of Active";
    EXPECT_EQ(kivObject::focusObject(), c);

    // Planned runs are no tasks.
    auto planned = object("Planned");
    start(planned, kPlan);
    EXPECT_FALSE(m.isQueued(planned));
}

// Which objects the queues take.
TEST_F(TaskQueueTest, MembershipFollowsTheObjectKind) {
    auto& m = manager();
    EXPECT_EQ(object("Never")->realQueuePriority(), 1001);

    // A process with a drill-down is represented by the objects inside it.
    auto process = object("Process");
    auto inside = object("Inside", kProcessType, drillDown(process));
    start(process);
    EXPECT_TRUE(inside->isRunning(kReal));
    EXPECT_FALSE(m.isQueued(process));
    EXPECT_TRUE(m.isQueued(inside));

    // Without its drill-down the process is a task again, but only while it runs.
    process->deleteDrillDown();
    EXPECT_TRUE(m.isQueued(process));
    auto idle = object("Idle");
    drillDown(idle);
    idle->deleteDrillDown();
    EXPECT_FALSE(m.isQueued(idle));
    idle->addToTaskQueue();
    EXPECT_FALSE(m.isQueued(idle));

    auto folderDiagram = folderIn(diagram, "Folder");
    auto folder = folderDiagram->parent();
    auto emptyFolder = object("Empty folder", ObjectTypeFolder);
    start(emptyFolder);
    ASSERT_TRUE(emptyFolder->isRunning(kReal));
    EXPECT_FALSE(m.isQueued(emptyFolder));

    // An older version of a folder's contents is not worked on.
    auto task = object("Task", kProcessType, folderDiagram);
    diagram->hierarchySave();
    auto version = std::dynamic_pointer_cast<kivFolder>(folder)->addVersion();
    ASSERT_NE(version, nullptr);
    auto old = version->diagramm();
    ASSERT_TRUE(old && !old->kivObjects().empty());
    ASSERT_FALSE(old->inMainFolderVersion());
    start(old->kivObjects().front());
    EXPECT_FALSE(m.isQueued(old->kivObjects().front()));
    start(task);
    EXPECT_TRUE(m.isQueued(task));

    task->setIsNeedSave(false);
    task->removeFromTaskQueue();
    EXPECT_FALSE(m.isQueued(task));
    EXPECT_EQ(task->queuePriority(), 0);
    EXPECT_TRUE(task->isNeedSave());
}

// The view the screens show: by the filter resource's assignments and by the focus diagram.
TEST_F(TaskQueueTest, ViewFiltersByAssignmentAndFocusDiagram) {
    auto resource = kivWorkResource::create();
    kivWorkResource::addWorkResource(resource);
    auto assign = [&](const std::shared_ptr<kivObject>& o) {
        auto a = kivAssignment::create();
        a->setSubtype(kivAssignment::kOwn);
        a->setResource(resource);
        o->addAssignment(a);
    };
    auto own = object("Own"), bare = object("Bare"), process = object("Process");
    auto sub = drillDown(process);
    auto inherited = object("Inherited", kProcessType, sub);
    assign(own);
    assign(process);
    process->validateObject();  // what the change's timer does
    ASSERT_TRUE(inherited->assignments()) << "an assignment of the drill-down's owner reaches its objects";
    for (const auto& o : {process, own, bare}) start(o);
    ASSERT_TRUE(inherited->isRunning(kReal));

    auto& m = manager();
    auto q = m.queueActive();
    EXPECT_EQ(names(q->taskList()), (Names{"Inherited", "Own", "Bare"}));
    EXPECT_FALSE(q->hasTaskList()) << "no filter: the tasks themselves";

    m.setFilterResource(resource);
    EXPECT_EQ(names(q->taskList()), (Names{"Inherited", "Own"}));

    m.setFilterResource(nullptr);
    m.setDiagramMode(1);
    kivDiagramm::setFocusDiagramm(sub);
    EXPECT_EQ(names(q->taskList()), (Names{"Inherited"}));
    // The view follows a change of the tasks.
    auto late = object("Late", kProcessType, sub);
    start(late);
    EXPECT_EQ(names(q->taskList()), (Names{"Inherited", "Late"}));
    late->removeFromTaskQueue();
    EXPECT_EQ(names(q->taskList()), (Names{"Inherited"}));

    // The Desktop (the first diagram of the store) as focus shows everything.
    diagram->hierarchySave();
    ASSERT_EQ(diagram->kivID(), 1u);
    kivDiagramm::setFocusDiagramm(diagram);
    m.resetQueues();
    EXPECT_EQ(names(q->taskList()), (Names{"Inherited", "Own", "Bare"}));
    EXPECT_FALSE(q->hasTaskList());
}

TEST_F(TaskQueueTest, ChangesAreAnnouncedOncePerQueueAndPass) {
    auto& m = manager();
    auto& loop = platform::RunLoop::main();
    loop.runUntilIdle();
    std::vector<const void*> senders;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        TaskQueueNotification, nullptr, [&](const platform::Notification& n) { senders.push_back(n.sender); });

    auto a = object("A"), b = object("B");
    start(a);
    start(b);
    loop.runUntilIdle();
    EXPECT_EQ(senders, (std::vector<const void*>{m.queueActive().get()}));

    senders.clear();
    m.moveToNextQueue(a);
    loop.runUntilIdle();
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], m.queueWaiting().get());
    EXPECT_EQ(senders[1], m.queueActive().get());

    senders.clear();
    m.removeObject(object("Stranger"));
    m.addDiagramm(diagram, false);  // both already queued: nothing added
    loop.runUntilIdle();
    EXPECT_TRUE(senders.empty());

    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TaskQueueTest, MicroTasksLastFiveMinutesAtMost) {
    struct Case {
        double expected;
        bool micro;
    } cases[] = {{300, true}, {299, true}, {301, false}, {0, true}, {-1, false}};
    for (const auto& c : cases) {
        auto o = object("M");
        if (c.expected >= 0) o->setTimeUnitType(2);
        o->setExpectedTimeDirect(c.expected);
        EXPECT_EQ(kivTaskQueueManager::isMicroTask(o), c.micro) << c.expected;
    }
    EXPECT_FALSE(kivTaskQueueManager::isMicroTask(nullptr));
}

// Queue contents come back from the store's running objects, with their numbers; the filter
// resource and diagram mode come back from the user defaults.
TEST_F(TaskQueueTest, StateSurvivesARestart) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(5, "zendrak.Plenvio:task_queue_wr");
    defaults.setInteger(1, "zendrak.Plenvio:task_diagram_mode");
    kivTaskQueueManager::saveState();
    EXPECT_EQ(defaults.integerForKey("zendrak.Plenvio:task_queue_wr"), 0) << "no manager yet";
    EXPECT_EQ(defaults.integerForKey("zendrak.Plenvio:task_diagram_mode"), 0);

    auto resource = kivWorkResource::create();
    kivWorkResource::addWorkResource(resource);
    kivWorkResource::saveResources();
    ASSERT_NE(resource->kivID(), 0u);

    auto inFolder = folderIn(diagram, "Projects");
    auto a = object("A", kProcessType, inFolder), b = object("B", kProcessType, inFolder);
    auto c = object("C", kProcessType, inFolder), done = object("Done", kProcessType, inFolder);
    for (const auto& o : {a, b, c, done}) start(o);
    complete(done);
    auto& m = manager();
    m.moveToNextQueue(b);
    m.moveToPreviousQueue(c);
    m.setFilterResource(resource);
    m.setDiagramMode(1);
    kivDiagramm::saveDiagramms();
    kivTaskQueueManager::saveState();
    EXPECT_EQ(defaults.integerForKey("zendrak.Plenvio:task_queue_wr"), static_cast<int64_t>(resource->kivID()));
    EXPECT_EQ(defaults.integerForKey("zendrak.Plenvio:task_diagram_mode"), 1);
    const uint64_t resourceID = resource->kivID();

    startAgain();
    auto& again = manager();
    ASSERT_NE(again.filterResource(), nullptr);
    EXPECT_EQ(again.filterResource()->kivID(), resourceID);
    EXPECT_EQ(again.diagramMode(), 1);
    EXPECT_EQ(names(again.queueToDo()), (Names{"C"}));
    EXPECT_EQ(names(again.queueActive()), (Names{"A"}));
    EXPECT_EQ(names(again.queueWaiting()), (Names{"B"}));
    EXPECT_EQ(numbers(again.queueWaiting()), (Numbers{2001}));
    EXPECT_TRUE(again.queueDeferred()->tasks().empty());
}

// A start numbers again what the store holds out of order (two tasks on one number, one
// without): the numbers reach the store once the main loop has stood idle, not inside the
// start. A store another copy of the program writes is left alone, and nothing is told.
TEST_F(TaskQueueTest, NumbersGivenAtAStartAreWrittenOnceTheLoopIsQuiet) {
    const auto rows = storeTasksOutOfNumber();
    const Numbers outOfOrder{1001, 1001, 0};
    auto& loop = platform::RunLoop::main();
    {
        delegate.reset();
        platform::resetProcessState();  // lets go of the store
        plenvio_test::LockHolder other(AppDelegate_Base::applicationDatabaseLock());
        ASSERT_TRUE(other.held());
        startAgain();
        ASSERT_TRUE(delegate->isReadOnly());
        EXPECT_EQ(numbers(manager().queueActive()), (Numbers{1001, 1002, 1003}));
        const auto told = delegate->reportedErrors().size();
        loop.runUntilIdle();
        loop.advance(5);
        EXPECT_EQ(storedNumbers(rows), outOfOrder);
        EXPECT_EQ(delegate->reportedErrors().size(), told) << delegate->reportedErrors().back();
    }

    startAgain();
    ASSERT_FALSE(delegate->isReadOnly());
    const auto& active = manager().queueActive();
    ASSERT_EQ(numbers(active), (Numbers{1001, 1002, 1003}));
    EXPECT_EQ(storedNumbers(rows), outOfOrder) << "written inside the start";
    loop.runUntilIdle();
    EXPECT_EQ(storedNumbers(rows), outOfOrder) << "written inside the turn that started";
    loop.advance(1);
    for (const auto& task : active->tasks())
        EXPECT_EQ(storedNumbers({task->kivID()}), (Numbers{task->queuePriority()})) << *task->name();
    EXPECT_FALSE(active->tasks().front()->isNeedSave());
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors().front();
}

// Another program holds the store's write lock when the numbers are to be saved: that save
// fails as any save does, and the numbers stay owed to the next one.
TEST_F(TaskQueueTest, NumbersGivenAtAStartOutlastAStoreHeldByAnotherProgram) {
    const auto rows = storeTasksOutOfNumber();
    startAgain();
    const auto& active = manager().queueActive();
    ASSERT_EQ(numbers(active), (Numbers{1001, 1002, 1003}));
    {
        db().setBusyWait(0.2, 1.0);
        plenvio_test::StoreWriter writer(db().path());
        ASSERT_TRUE(writer.held());
        platform::RunLoop::main().advance(1);
        ASSERT_FALSE(delegate->reportedErrors().empty()) << "the save was not tried";
        EXPECT_EQ(delegate->reportedErrors().back().rfind("Failed to save changes", 0), 0u)
            << delegate->reportedErrors().back();
        EXPECT_EQ(storedNumbers(rows), (Numbers{1001, 1001, 0}));
    }
    ASSERT_TRUE(delegate->save());
    for (const auto& task : active->tasks())
        EXPECT_EQ(storedNumbers({task->kivID()}), (Numbers{task->queuePriority()})) << *task->name();
}

TEST_F(TaskQueueTest, FolderDiagramsStartWithTheRoot) {
    auto first = folderIn(diagram, "First");
    auto nested = folderIn(first, "Nested");
    auto ids = kivTaskQueueManager::folderDiagramIDs();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 1u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), first->kivID()), ids.end()) << "unsaved folders are saved first";
    EXPECT_NE(std::find(ids.begin(), ids.end(), nested->kivID()), ids.end());

    // A store that cannot answer leaves the root alone, with the error reported.
    platform::log::Capture log;
    delegate->database().close();
    auto alone = kivTaskQueueManager::folderDiagramIDs();
    EXPECT_EQ(alone, (std::vector<uint64_t>{1}));
    ASSERT_FALSE(delegate->reportedErrors().empty());
    EXPECT_NE(delegate->reportedErrors().back().find("Failed to prepare statement with message"), std::string::npos);
}

// Moving a folder to another version swaps its tasks.
TEST_F(TaskQueueTest, FolderDiagramsComeAndGo) {
    auto contents = folderIn(diagram, "Folder");
    auto a = object("A", kProcessType, contents), b = object("B", kProcessType, contents);
    start(a);
    start(b);
    auto& m = manager();
    m.removeFolderDiagramm(contents);
    EXPECT_FALSE(m.isQueued(a));
    EXPECT_FALSE(m.isQueued(b));
    m.addFolderDiagramm(contents);
    EXPECT_EQ(names(m.queueActive()), (Names{"A", "B"}));
    m.addFolderDiagramm(nullptr);
    m.removeFolderDiagramm(nullptr);

    // setupTasks rebuilds from the store; its cached objects stay the same objects.
    m.setupTasks();
    EXPECT_EQ(names(m.queueActive()), (Names{"A", "B"}));
}

// A pasted object brings the running tasks of its drill-down, those in its running folders too;
// the pasted object itself is represented by them.
TEST_F(TaskQueueTest, APastedDrillDownBringsItsRunningTasks) {
    auto& m = manager();
    auto pasted = makeRecord<kivProcess>(std::string("Pasted"), platform::Rect{100, 100, 150, 100});
    auto inside = drillDown(pasted);
    auto task = object("Task", kProcessType, inside);
    auto idle = object("Idle", kProcessType, inside);
    link(task, idle);
    auto folder = folderIn(inside, "Folder")->parent();
    auto deep = object("Deep", kProcessType, folder->drillDown());
    start(task);
    start(folder);
    ASSERT_TRUE(deep->isRunning(kReal));
    m.removeDiagramm(inside, true);
    ASSERT_FALSE(m.isQueued(task));
    ASSERT_FALSE(m.isQueued(deep));

    auto set = kivObjectSet::setFor(diagram);
    set->addObject(pasted);
    set->resetFrame();
    diagram->addObjectSet(*set, platform::Point{600, 600});
    EXPECT_TRUE(m.isQueued(task));
    EXPECT_TRUE(m.isQueued(deep));
    EXPECT_FALSE(m.isQueued(idle));
    EXPECT_FALSE(m.isQueued(pasted));
}

// A diagram released and loaded again while the queues still hold the records of the first
// load: the load hands out those records, so each row has one record, queued once, with its
// place and number, wherever it was queued.
TEST_F(TaskQueueTest, AReloadedDiagramsTasksAreQueuedOnceByTheirRows) {
    auto contents = folderIn(diagram, "Projects");
    auto a = object("A", kProcessType, contents), b = object("B", kProcessType, contents);
    auto c = object("C", kProcessType, contents);
    for (const auto& o : {a, b, c}) start(o);
    diagram->hierarchySave();
    auto& m = manager();
    // Moved after the save: the stored row still routes B to the Active queue.
    m.moveToNextQueue(b);
    const uint64_t contentsID = contents->kivID();
    ASSERT_NE(contentsID, 0u);
    const std::weak_ptr<kivObject> firstA = a;
    a.reset(), b.reset(), c.reset(), contents.reset(), diagram.reset();

    auto member = [](const std::shared_ptr<kivDiagramm>& d, const std::string& name) {
        for (const auto& o : d->kivObjects())
            if (o->name() == name) return o;
        return std::shared_ptr<kivObject>();
    };
    for (int cycle = 0; cycle < 3; ++cycle) {
        kivDiagramm::releaseDiagramms();
        auto again = kivDiagramm::loadByID(contentsID);
        ASSERT_NE(again, nullptr);
        // What a folder's return to this version does.
        m.addFolderDiagramm(again);
        EXPECT_EQ(names(m.queueActive()), (Names{"A", "C"})) << cycle;
        EXPECT_EQ(numbers(m.queueActive()), (Numbers{1001, 1003})) << cycle;
        EXPECT_EQ(names(m.queueWaiting()), (Names{"B"})) << cycle;
        EXPECT_EQ(numbers(m.queueWaiting()), (Numbers{2001})) << cycle;
        for (const char* name : {"A", "B", "C"}) EXPECT_TRUE(m.isQueued(member(again, name))) << name << cycle;
        EXPECT_EQ(firstA.lock(), member(again, "A")) << "the load hands out the record the queue holds";
    }

    // A record that was never queued itself still takes its row out of the queue.
    kivDiagramm::releaseDiagramms();
    auto last = kivDiagramm::loadByID(contentsID);
    ASSERT_NE(last, nullptr);
    complete(member(last, "C"));
    EXPECT_EQ(names(m.queueActive()), (Names{"A"}));
    member(last, "B")->removeFromTaskQueue();
    EXPECT_TRUE(m.queueWaiting()->tasks().empty());
}

// Four times the diagram is released and loaded again, and work is done through the records
// the queues hold (progress, a move to the next queue), before the load or with the diagram not
// loaded yet: a save writes it, so the store holds what memory shows, and there is one record
// of each row.
TEST_F(TaskQueueTest, WorkThroughTheQueuedRecordsReachesTheStoreAcrossReloads) {
    auto contents = folderIn(diagram, "Projects");
    for (int i = 0; i < 6; ++i) start(object("T" + std::to_string(i), kProcessType, contents));
    ASSERT_TRUE(delegate->save());
    auto& m = manager();
    const uint64_t contentsID = contents->kivID();
    contents.reset();
    auto stored = [this](const std::string& sql) { return coretest::scalar(db(), sql).value_or(-1); };

    for (int cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        // Odd cycles work through the queues' records before anything loads the diagram again.
        const bool loadFirst = cycle % 2 == 0;
        kivDiagramm::releaseDiagramms();
        std::shared_ptr<kivDiagramm> again;
        if (loadFirst) again = kivDiagramm::loadByID(contentsID);
        auto active = m.queueActive()->tasks();
        ASSERT_GE(active.size(), 2u);
        m.moveToNextQueue(active.back());
        active.front()->setProgress(0.77f, now(), kReal, std::nullopt);
        ASSERT_TRUE(delegate->save());
        if (!loadFirst) again = kivDiagramm::loadByID(contentsID);
        ASSERT_NE(again, nullptr);

        size_t queued = 0;
        for (const auto& q : {m.queueToDo(), m.queueActive(), m.queueWaiting(), m.queueDeferred()}) {
            for (const auto& t : q->tasks()) {
                ++queued;
                EXPECT_EQ(again->objectByID(t->kivID()), t) << "a second record of " << *t->name();
                const std::string row = std::to_string(t->kivID());
                EXPECT_EQ(stored("SELECT queue_priority FROM kiv_object WHERE object_id=" + row), t->queuePriority())
                    << *t->name();
                ASSERT_TRUE(t->realTiming());
                EXPECT_EQ(stored("SELECT CAST(round(progress*100) AS INTEGER) FROM kiv_timing WHERE timing_id=" +
                                 std::to_string(t->realTiming()->kivID())),
                          std::lround(t->realTiming()->progress() * 100))
                    << *t->name();
            }
        }
        EXPECT_EQ(queued, 6u);
        EXPECT_EQ(stored("SELECT count(*) FROM kiv_object WHERE queue_priority>=2000 AND queue_priority<3000"),
                  static_cast<int64_t>(m.queueWaiting()->tasks().size()));
    }
}

}  // namespace
}  // namespace runtest
