#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/RunLoop.h"

using platform::Clock;
using platform::Jobs;
using platform::RunLoop;

namespace {

// A gate the job thread waits at until the test opens it.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

class JobTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(1000); }

    void note(const std::string& what) {
        std::lock_guard<std::mutex> lock(logMutex);
        log.push_back(what);
    }

    Jobs& jobs = Jobs::shared();
    RunLoop& loop = RunLoop::main();
    std::mutex logMutex;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(JobTest, JobsRunOneAtATimeAndFinishersRunOnTheMainThread) {
    std::atomic<int> active{0}, mostActive{0};
    std::vector<bool> finisherOnMain;
    auto work = [&](std::string name) {
        return [&, name] {
            int now = ++active;
            mostActive = std::max(mostActive.load(), now);
            note("start " + name);
            note(platform::tryLockModel() ? "holds lock" : "lock missing");  // recursive: the job owns it
            platform::unlockModel();
            note("end " + name);
            --active;
        };
    };
    auto finisher = [&](std::string name) {
        return [&, name] {
            finisherOnMain.push_back(RunLoop::isMainThread());
            note("finish " + name);
        };
    };
    jobs.submit(work("1"), finisher("1"));
    jobs.submit(work("2"), finisher("2"));
    EXPECT_TRUE(jobs.isBusy());
    jobs.waitForJob();
    EXPECT_FALSE(jobs.isBusy());
    EXPECT_EQ(mostActive, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "holds lock", "end 1", "finish 1", "start 2", "holds lock",
                                             "end 2", "finish 2"}));
    EXPECT_EQ(finisherOnMain, (std::vector<bool>{true, true}));
    EXPECT_EQ(Clock::now(), 1000);  // waitForJob drives the loop without moving the clock
}

TEST_F(JobTest, TheMainLoopFindsAFinishedJobAtItsPoll) {
    bool finished = false;
    jobs.submit([] {}, [&] { finished = true; });
    jobs.waitForWork();
    loop.advance(Jobs::pollInterval - 0.05);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(jobs.isBusy());
    loop.advance(0.05);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(jobs.isBusy());
    EXPECT_EQ(loop.pendingCount(), 0u);  // the poll timer stops with the last job
}

TEST_F(JobTest, MainLoopHandlersDeferWhileAJobHoldsTheModel) {
    Gate started, release;
    jobs.submit([&] {
        // Model work the job hands to the main loop waits for the job like any model item.
        platform::dispatchMain([&] { note("handed over"); }, true);
        started.open();
        release.wait();
        note("job");
    });
    started.wait();

    EXPECT_FALSE(platform::tryLockModel());
    loop.postEvent([&] { note("touch began"); });
    loop.postEvent([&] { note("touch ended"); });
    loop.postEvent([&] { note("plain"); }, false);
    EXPECT_FALSE(platform::runOrDefer([&] { note("autosave"); }, 0.5));
    int notified = 0;
    platform::NotificationCenter::defaultCenter().addObserver("changed", nullptr,
                                                              [&](const platform::Notification&) { ++notified; });
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle("changed");
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"plain"}));
    EXPECT_EQ(notified, 0);

    release.open();
    jobs.waitForJob();
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "job", "touch began", "touch ended", "handed over"}));
    EXPECT_EQ(notified, 1);
    loop.advance(0.5);
    EXPECT_EQ(log.back(), "autosave");
    EXPECT_TRUE(platform::runOrDefer([&] { note("now"); }, 0.5));
    EXPECT_EQ(log.back(), "now");
}

// A finisher touches the model: at the poll it keeps its place behind the model work queued
// before it, even when that work is still waiting for the model (a job's last instant, played
// here by another holder of the lock).
TEST_F(JobTest, APolledFinisherNeverOvertakesModelWorkQueuedBeforeIt) {
    jobs.submit([&] { note("job"); }, [&] { note("finish"); });
    jobs.waitForWork();
    Gate held, release;
    std::thread holder([&] {
        platform::lockModel();
        held.open();
        release.wait();
        platform::unlockModel();
    });
    held.wait();
    loop.postEvent([&] { note("touch"); });
    loop.advance(Jobs::pollInterval);
    EXPECT_EQ(log, (std::vector<std::string>{"job"}));
    EXPECT_TRUE(jobs.isBusy());

    release.open();
    holder.join();
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"job", "touch", "finish"}));
    EXPECT_FALSE(jobs.isBusy());
}

// waitForJob finishes a job as the poll would: what the job held back runs first, even when the
// job lets go of the model only after waitForJob found that work waiting.
TEST_F(JobTest, WaitForJobRunsTheWorkAJobHeldBackBeforeItsFinisher) {
    Gate started, release;
    jobs.submit(
        [&] {
            started.open();
            release.wait();
            note("job");
        },
        [&] { note("finish"); });
    started.wait();
    loop.postEvent([&] { note("touch"); });
    bool opened = false;
    auto observer = loop.addIdleObserver([&] {
        if (opened) return;
        opened = true;
        release.open();  // the touch has just been refused the model
    });
    jobs.waitForJob();
    loop.removeIdleObserver(observer);
    EXPECT_TRUE(opened);
    EXPECT_EQ(log, (std::vector<std::string>{"job", "touch", "finish"}));
}

TEST_F(JobTest, AFailingJobStillFinishesAndReleasesTheModel) {
    bool finished = false;
    jobs.submit([] { throw std::runtime_error("damaged file"); }, [&] { finished = true; });
    jobs.waitForJob();
    EXPECT_TRUE(finished);
    ASSERT_TRUE(platform::tryLockModel());
    platform::unlockModel();
}

TEST_F(JobTest, ShutdownJoinsTheThreadAndJobsStartAgainAfterwards) {
    Gate started, release;
    jobs.submit([&] {
        started.open();
        release.wait();
        note("first");
    });
    jobs.submit([&] { note("dropped"); });
    started.wait();
    std::thread opener([&] { release.open(); });
    jobs.shutdown();  // waits for the running job, drops the queued one
    opener.join();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(jobs.isBusy());
    jobs.submit([&] { note("again"); });
    jobs.waitForJob();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "again"}));
}
