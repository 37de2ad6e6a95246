/*
 * Checks undo and redo through a small value whose setter registers its own inverse. Each call of
 * event() is one turn of the main run loop, and what is registered during a turn becomes one undo
 * step at its end, unless an explicit group stays open or event grouping is off. Undoing runs the
 * setters again, so the inverses they register fill the redo side, and the reverse. The tests also
 * check names, limits, notifications and the lifetime of what is registered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"

using platform::RunLoop;
using platform::UndoManager;

namespace {

// A value whose setter registers its own inverse, as model setters do.
struct Value {
    UndoManager& undo;
    int value = 0;
    void set(int v) {
        int old = value;
        // The old value is captured by copy and put back through set(), so running the inverse
        // registers an inverse in turn, and that is what makes redo work. Passing this as the
        // target lets removeAllActions find the actions of one value.
        undo.registerUndo(this, [this, old] { set(old); });
        value = v;
    }
};

class UndoManagerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Clock::set(1000); }

    // Handles `fn` as one run-loop event.
    void event(std::function<void()> fn) {
        RunLoop::main().postEvent(std::move(fn), false);
        // Running until idle ends the turn, which closes the event's group before event() returns.
        RunLoop::main().runUntilIdle();
    }

    // Declared before a and b, which bind a reference to it when they are initialised.
    UndoManager undo;
    Value a{undo};
    Value b{undo};
};

}  // namespace

TEST_F(UndoManagerTest, EverythingOneEventRegistersUndoesTogether) {
    event([&] {
        a.set(1);
        b.set(2);
        undo.setActionName("Move");
    });
    event([&] { a.set(5); });
    EXPECT_EQ(undo.undoCount(), 2u);
    undo.undo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 2);
    // The name belongs to the step in which it was set; the step just undone had none.
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Move");
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, ActionsOfAGroupUndoInReverseOrder) {
    std::vector<int> order;
    event([&] {
        for (int i = 0; i < 3; ++i) undo.registerUndo(nullptr, [&order, i] { order.push_back(i); });
    });
    undo.undo();
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST_F(UndoManagerTest, ExplicitGroupsNestInsideTheEventsGroup) {
    event([&] {
        undo.beginUndoGrouping();
        a.set(1);
        undo.endUndoGrouping();
        undo.beginUndoGrouping();
        b.set(1);
        undo.endUndoGrouping();
        EXPECT_EQ(undo.groupingLevel(), 1);  // the event's group stays open until the turn ends
    });
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoCount(), 1u);

    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    a.set(2);
    undo.beginUndoGrouping();
    b.set(2);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 1u);  // the inner group belongs to the outer one
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 2u);
    a.set(3);  // outside any group, with event grouping off: a group of its own
    EXPECT_EQ(undo.undoCount(), 3u);
}

// A gesture: begun in one event, changed in the next, ended in a third. Its three events are
// one step, closed at the end of the event that ended it; the next event is a step of its own.
TEST_F(UndoManagerTest, AGroupOverSeveralEventsIsOneStepClosedByTheEventThatEndsIt) {
    event([&] {
        undo.beginUndoGrouping();
        a.set(1);
        undo.setActionName("Drag");
    });
    // The group begun in the event is still open, so there is no finished step yet, only open
    // actions.
    EXPECT_EQ(undo.undoCount(), 0u);
    EXPECT_TRUE(undo.hasOpenActions());
    event([&] { b.set(1); });
    event([&] {
        a.set(2);
        undo.endUndoGrouping();
        b.set(2);  // after the end, still in the ending event
    });
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoCount(), 1u);
    EXPECT_FALSE(undo.hasOpenActions());
    event([&] { a.set(3); });
    EXPECT_EQ(undo.undoCount(), 2u);
    undo.undo();
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Drag");
    // Takes back all three events: a goes from 2 over 1 to 0, and so does b.
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    undo.redo();
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(b.value, 2);
}

TEST_F(UndoManagerTest, UndoBeforeTheLoopTurnsTakesTheOpenGroup) {
    // These run outside event(), so nothing has closed the group yet; undo() closes it and takes
    // back both changes.
    a.set(1);
    a.set(2);
    EXPECT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST_F(UndoManagerTest, LevelsKeepOnlyTheNewestGroups) {
    undo.setLevelsOfUndo(3);
    // Five steps with room for three leave those that set 3, 4 and 5, so undoing ends at 2.
    for (int v = 1; v <= 5; ++v) event([&, v] { a.set(v); });
    EXPECT_EQ(undo.undoCount(), 3u);
    while (undo.canUndo()) undo.undo();
    EXPECT_EQ(a.value, 2);  // the two oldest steps were dropped
    EXPECT_EQ(undo.redoCount(), 3u);
    // A lower limit cuts the redo side at once as well.
    undo.setLevelsOfUndo(1);
    EXPECT_EQ(undo.redoCount(), 1u);
}

TEST_F(UndoManagerTest, UndoFillsRedoAndRedoFillsUndo) {
    event([&] {
        a.set(1);
        undo.setActionName("Resize");
    });
    event([&] { a.set(2); });
    undo.undo();
    EXPECT_EQ(a.value, 1);
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.undoCount(), 1u);
    EXPECT_EQ(undo.redoCount(), 1u);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Resize");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo");
    undo.redo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Resize");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo");
    undo.redo();
    EXPECT_EQ(a.value, 2);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();  // the redone step is undoable again
    EXPECT_EQ(a.value, 1);
}

TEST_F(UndoManagerTest, ANewChangeClearsRedo) {
    event([&] { a.set(1); });
    undo.undo();
    ASSERT_TRUE(undo.canRedo());
    // Changing b is enough although the undone step was about a: the redo side belongs to the
    // manager, not to one value.
    event([&] { b.set(9); });
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, StepsPostTheirNotifications) {
    std::vector<std::string> names;
    platform::NotificationCenter::defaultCenter().addObserver("", &undo, [&](const platform::Notification& n) {
        names.push_back(n.name);
    });
    event([&] { a.set(1); });
    undo.undo();
    undo.redo();
    undo.redo();  // nothing to redo: no notification
    EXPECT_EQ(names, (std::vector<std::string>{platform::kUndoManagerDidUndoChangeNotification,
                                               platform::kUndoManagerDidRedoChangeNotification}));
}

TEST_F(UndoManagerTest, RegistrationsKeepTheirArgumentsAlive) {
    std::weak_ptr<std::string> watch;
    std::string restored;
    event([&] {
        auto deleted = std::make_shared<std::string>("deleted object");
        watch = deleted;
        // The captured shared pointer is the only owner once the event has returned, so watch
        // follows the life of the registration.
        undo.registerUndo(nullptr, [deleted, &restored] { restored = *deleted; });
    });
    EXPECT_FALSE(watch.expired());
    undo.undo();
    EXPECT_EQ(restored, "deleted object");
    undo.removeAllActions();
    EXPECT_TRUE(watch.expired());
}

TEST_F(UndoManagerTest, RemoveAllWithTargetDropsOnlyItsActions) {
    event([&] {
        a.set(1);
        b.set(1);
    });
    event([&] { a.set(2); });
    undo.removeAllActions(&a);
    EXPECT_EQ(undo.undoCount(), 1u);  // the second group held only a's action
    // Of the first group only b's inverse is left, so a keeps its 2.
    undo.undo();
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(a.value, 2);
}

TEST_F(UndoManagerTest, DisabledRegistrationIsIgnored) {
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    event([&] { a.set(1); });
    // Disabling is counted: after two calls, one enable is not enough.
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    event([&] { a.set(2); });
    undo.enableUndoRegistration();
    event([&] { a.set(3); });
    EXPECT_EQ(undo.undoCount(), 1u);
    // The unrecorded changes have no inverses, so undoing goes back to 2, the value before the
    // only recorded change.
    undo.undo();
    EXPECT_EQ(a.value, 2);
}

TEST_F(UndoManagerTest, AManagerDestroyedBeforeTheTurnEndsIsLeftAlone) {
    {
        UndoManager shortLived;
        shortLived.registerUndo(nullptr, [] {});
    }
    RunLoop::main().runUntilIdle();  // its end-of-event close must not touch freed memory
    // There is no value to compare: getting here is the test.
    SUCCEED();
}
