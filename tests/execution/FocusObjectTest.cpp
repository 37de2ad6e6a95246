// The focus object: kept by object or by stored identifier, moved on when it completes,
// cleared only for itself.
#include <gtest/gtest.h>

#include "tests/execution/TaskQueueFixture.h"

namespace runtest {
namespace {

using FocusObjectTest = TaskQueueTest;

TEST_F(FocusObjectTest, StoredIdentifierIsResolvedOnFirstUse) {
    auto a = object("A");
    diagram->hierarchySave();
    ASSERT_NE(a->kivID(), 0u);
    kivObject::setFocusObjectID(a->kivID());
    EXPECT_EQ(kivObject::focusObject(), a);

    // The identifier of an object that is gone resolves to none and is forgotten: an object
    // saved later under the same identifier does not become the focus.
    const auto next = coretest::scalar(db(), "SELECT max(object_id) FROM kiv_object");
    ASSERT_TRUE(next);
    const uint64_t gone = static_cast<uint64_t>(*next) + 1;
    kivObject::setFocusObjectID(gone);
    EXPECT_EQ(kivObject::focusObject(), nullptr);
    auto later = object("Later");
    diagram->hierarchySave();
    ASSERT_EQ(later->kivID(), gone);
    EXPECT_EQ(kivObject::focusObject(), nullptr);
}

// Completing the focus object hands the focus to the first other open real run of its diagram.
TEST_F(FocusObjectTest, CompletionMovesTheFocusOn) {
    auto stopped = object("Stopped"), idle = object("Idle"), open = object("Open"), focus = object("Focus");
    auto planned = object("Planned");
    start(stopped);
    stopped->stopTiming(stopped->realTiming());
    start(planned, kPlan);
    start(open);
    start(focus);
    ASSERT_EQ(kivObject::focusObject(), focus);
    (void)idle;

    complete(focus);
    EXPECT_EQ(kivObject::focusObject(), open);

    // A completed object that is not the focus leaves it alone.
    auto other = object("Other");
    start(other);
    kivObject::setFocusObject(open);
    complete(other);
    EXPECT_EQ(kivObject::focusObject(), open);

    // No open run left (stopped, planned and done ones do not count): no focus.
    complete(open);
    EXPECT_EQ(kivObject::focusObject(), nullptr);
}

TEST_F(FocusObjectTest, OnlyTheFocusObjectClearsTheFocus) {
    auto a = object("A"), b = object("B");
    diagram->hierarchySave();

    // Resolved: by identity.
    kivObject::setFocusObject(a);
    kivObject::clearFocusObject(b);
    EXPECT_EQ(kivObject::focusObject(), a);
    kivObject::clearFocusObject(a);
    EXPECT_EQ(kivObject::focusObject(), nullptr);
    kivObject::setFocusObject(a);
    kivObject::clearFocusObject(nullptr);
    EXPECT_EQ(kivObject::focusObject(), nullptr);

    // Not resolved yet: by identifier.
    kivObject::setFocusObjectID(a->kivID());
    kivObject::clearFocusObject(b);
    EXPECT_EQ(kivObject::focusObject(), a);
    kivObject::setFocusObjectID(a->kivID());
    kivObject::clearFocusObject(a);
    EXPECT_EQ(kivObject::focusObject(), nullptr);

    kivObject::setFocusObjectID(a->kivID());
    kivObject::checkCompletedFocusObject(b);
    EXPECT_EQ(kivObject::focusObject(), a);
    kivObject::setFocusObjectID(a->kivID());
    kivObject::checkCompletedFocusObject(a);
    EXPECT_EQ(kivObject::focusObject(), nullptr);
    kivObject::checkCompletedFocusObject(nullptr);
}

// What the model does to an object also reaches the focus.
TEST_F(FocusObjectTest, RemovedRunsAndDeletedObjectsLoseTheFocus) {
    auto a = object("A"), b = object("B");
    start(a);
    EXPECT_EQ(kivObject::focusObject(), a);
    a->removeTiming(a->realTiming());
    EXPECT_EQ(kivObject::focusObject(), nullptr);
    EXPECT_FALSE(manager().isQueued(a));

    start(b);
    ASSERT_TRUE(manager().isQueued(b));
    diagram->deleteObject(b);
    EXPECT_EQ(kivObject::focusObject(), nullptr);
    EXPECT_FALSE(manager().isQueued(b));
}

}  // namespace
}  // namespace runtest
