/*
 * Checks that notifications reach the right observers, at once through the centre or later through
 * the queue. A post on the centre calls its observers before it returns. enqueueWhenIdle() holds a
 * post until the main run loop has no due work, merges equal ones, and then delivers through the
 * same default centre. Centre, queue and loop are shared by the whole process, and a queued post
 * can only be checked after runUntilIdle().
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationQueue;
using platform::RunLoop;
using platform::UserInfo;

namespace {

// Records what reaches the default centre: name, sender and user info of each post.
class NotificationTest : public ::testing::Test {
protected:
    // Puts the clock at a fixed value for each test; the test that resets the process state midway
    // sets it again.
    void SetUp() override { platform::Clock::set(1000); }

    // An empty name matches every name and a null sender matches every sender. The observer
    // captures the fixture, so it must not be called once the fixture is gone; a reset removes it.
    void watch(const std::string& name, const void* sender = nullptr) {
        center.addObserver(name, sender, [this](const Notification& n) { received.push_back(n); });
    }

    NotificationCenter& center = NotificationCenter::defaultCenter();
    NotificationQueue& queue = NotificationQueue::defaultQueue();
    std::vector<Notification> received;
    // The two senders matter only by address, which differs although both hold 0. They have to be
    // separate objects, since filtering and merging compare the pointers.
    const int senderA = 0;
    const int senderB = 0;
};

}  // namespace

TEST_F(NotificationTest, CentreFiltersByNameAndSender) {
    int anyName = 0, anySender = 0, onlyA = 0;
    center.addObserver("", nullptr, [&](const Notification&) { ++anyName; });
    center.addObserver("changed", nullptr, [&](const Notification&) { ++anySender; });
    center.addObserver("changed", &senderA, [&](const Notification&) { ++onlyA; });
    // The first post reaches all three observers, the next two miss only the one bound to senderA,
    // and "deleted" reaches just the one without a name: 4, 3 and 1.
    center.post("changed", &senderA);
    center.post("changed", &senderB);
    center.post("changed");
    center.post("deleted", &senderA);
    EXPECT_EQ(anyName, 4);
    EXPECT_EQ(anySender, 3);
    EXPECT_EQ(onlyA, 1);
}

TEST_F(NotificationTest, RemovedObserversHearNothingMore) {
    int owner = 0;
    int byToken = 0, byOwner = 0, other = 0;
    auto token = center.addObserver("n", nullptr, [&](const Notification&) { ++byToken; });
    // The last argument ties the observer to an owner, so one removeObserversOf() call drops this
    // one and the next although they listen to different names.
    center.addObserver("n", nullptr, [&](const Notification&) { ++byOwner; }, &owner);
    center.addObserver("m", nullptr, [&](const Notification&) { ++byOwner; }, &owner);
    center.addObserver("n", nullptr, [&](const Notification&) { ++other; });
    center.post("n");
    center.removeObserver(token);
    center.removeObserversOf(&owner);
    center.post("n");
    center.post("m");
    // "m" was first posted after the removal, so the owner's pair heard only the first "n". The
    // untouched observer heard both posts of "n".
    EXPECT_EQ(byToken, 1);
    EXPECT_EQ(byOwner, 1);
    EXPECT_EQ(other, 2);
}

TEST_F(NotificationTest, ObserverRemovedDuringAPostIsNotCalled) {
    int second = 0;
    NotificationCenter::Token secondToken = 0;
    // The token is captured by reference because the second observer does not exist yet; it is
    // filled in before the post. Observers run in the order they were added, so the removal
    // happens before the second one's turn and the post has to notice it.
    center.addObserver("n", nullptr, [&](const Notification&) { center.removeObserver(secondToken); });
    secondToken = center.addObserver("n", nullptr, [&](const Notification&) { ++second; });
    center.post("n");
    EXPECT_EQ(second, 0);
}

TEST_F(NotificationTest, UserInfoCarriesSharedObjectsAndMaps) {
    auto object = std::make_shared<std::string>("old");
    std::map<unsigned, std::shared_ptr<std::string>> replaced{{7u, std::make_shared<std::string>("diagram")}};
    watch("replaced");
    center.post("replaced", nullptr, UserInfo{{"OldObject", object}, {"Diagrams", replaced}});
    ASSERT_EQ(received.size(), 1u);
    // info<T>() gives a pointer to the stored value, or null when the key is missing or the type
    // is not the stored one. The comparison below is between shared pointers: the observer gets
    // the same object, not a copy of the string.
    auto* old = received[0].info<std::shared_ptr<std::string>>("OldObject");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(*old, object);
    auto* map = received[0].info<std::map<unsigned, std::shared_ptr<std::string>>>("Diagrams");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(*map->at(7u), "diagram");
    EXPECT_EQ(received[0].info<int>("OldObject"), nullptr);  // wrong type
    EXPECT_EQ(received[0].info<int>("Missing"), nullptr);
}

TEST_F(NotificationTest, IdleQueueCoalescesByNameAndSender) {
    watch("");
    queue.enqueueWhenIdle("changed", &senderA);
    queue.enqueueWhenIdle("changed", &senderA);
    queue.enqueueWhenIdle("changed", &senderB);
    queue.enqueueWhenIdle("changed");
    queue.enqueueWhenIdle("changed");
    queue.enqueueWhenIdle("deleted", &senderA);
    // Merges into the first post and does not move it to the end, so seven calls leave four posts
    // in the order they were first queued. A missing sender counts as a sender of its own here,
    // not as a match for senderA or senderB.
    queue.enqueueWhenIdle("changed", &senderA);
    EXPECT_TRUE(received.empty());  // nothing before the loop is idle
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].sender, &senderA);
    EXPECT_EQ(received[1].sender, &senderB);
    EXPECT_EQ(received[2].sender, nullptr);
    EXPECT_EQ(received[3].name, "deleted");
    // Once posted, the same name and sender queue again.
    queue.enqueueWhenIdle("changed", &senderA);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(received.size(), 5u);
}

TEST_F(NotificationTest, PostsWithUserInfoAreNeverMerged) {
    watch("Diagram_replaced");
    queue.enqueueWhenIdle("Diagram_replaced", nullptr, UserInfo{{"1", 1}});
    queue.enqueueWhenIdle("Diagram_replaced");
    queue.enqueueWhenIdle("Diagram_replaced", nullptr, UserInfo{{"2", 2}});
    // Merges with the earlier plain post even though one with a map was queued in between: four
    // calls, three deliveries. The merged post keeps the earlier place, ahead of the map with "2".
    queue.enqueueWhenIdle("Diagram_replaced");
    RunLoop::main().runUntilIdle();
    // The plain posts merge with each other, never with a post that carries a map.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_NE(received[0].info<int>("1"), nullptr);
    EXPECT_EQ(received[1].userInfo, nullptr);
    EXPECT_NE(received[2].info<int>("2"), nullptr);
}

TEST_F(NotificationTest, IdlePostsWaitForTheLoopToFinishDueWork) {
    std::vector<std::string> order;
    center.addObserver("changed", nullptr, [&](const Notification&) { order.push_back("notified"); });
    RunLoop::main().postEvent([&] {
        order.push_back("event 1");
        // Queued while "event 2" is already waiting in the loop. The notification must come after
        // it, not directly after the event that queued it.
        queue.enqueueWhenIdle("changed");
    }, false);
    RunLoop::main().postEvent([&] { order.push_back("event 2"); }, false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"event 1", "event 2", "notified"}));
}

TEST_F(NotificationTest, EnqueueFromAnotherThreadHopsToTheMainLoop) {
    std::thread::id deliveredOn;
    center.addObserver("objectDidChanged", nullptr,
                       [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread worker([&] { queue.enqueueWhenIdle("objectDidChanged", &senderA); });
    // After the join the worker's call has surely returned, so the zero below is not a matter of
    // timing: the post enters the queue only when the main loop runs.
    worker.join();
    EXPECT_EQ(queue.pendingCount(), 0u);  // still on its way to the main loop
    RunLoop::main().runUntilIdle();
    // This thread ran the loop, so the observer must have been called here and not on the worker.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(NotificationTest, ResetDropsPendingPostsAndTheQueueWorksAfterwards) {
    watch("changed");
    queue.enqueueWhenIdle("changed");
    platform::resetProcessState();
    platform::Clock::set(1000);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(received.empty());
    watch("changed");  // the reset removed every observer
    // A leftover record of the dropped post could swallow this one by merging; the single delivery
    // shows that the queue starts afresh.
    queue.enqueueWhenIdle("changed");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(received.size(), 1u);
}
