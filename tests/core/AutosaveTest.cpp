// Saving and autosave under the settable clock, and the life-cycle events that save.
#include <gtest/gtest.h>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::kNow;

namespace {

// Counts saves through the saving indicator, which every completed save shows.
class CountingDelegate : public AppDelegate_Base {
public:
    void indicateSavingProcess() override { ++saves; }
    int saves = 0;
};

// Launches by hand instead of using CoreTest, whose delegate is a plain AppDelegate_Base that
// counts nothing. The clock is pinned first, so fire dates can be written as kNow plus seconds,
// and saving is allowed only after the state is loaded.
class Autosave : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(kNow);
        delegate = std::make_shared<CountingDelegate>();
        delegate->init();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
    }
    std::shared_ptr<CountingDelegate> delegate;
};

TEST_F(Autosave, IntervalsOfTheLevels) {
    struct Case {
        int64_t level;
        double interval;
    };
    // Levels 1 to 3 give 60, 300 and 600 seconds. Level 0 and the values outside the range, 4 and
    // -1, give interval 0 and no timer at all.
    for (const Case& c : {Case{0, 0}, Case{1, 60}, Case{2, 300}, Case{3, 600}, Case{4, 0}, Case{-1, 0}}) {
        delegate->setAutoSaveLevel(c.level);
        EXPECT_EQ(delegate->autoSaveInterval(), c.interval) << c.level;
        EXPECT_EQ(delegate->autoSaveTimer() != nullptr, c.interval != 0) << c.level;
    }
}

TEST_F(Autosave, FiresAtItsLevelsInterval) {
    delegate->setAutoSaveLevel(2);
    ASSERT_NE(delegate->autoSaveTimer(), nullptr);
    EXPECT_TRUE(delegate->autoSaveTimer()->repeats());
    EXPECT_EQ(delegate->autoSaveTimer()->fireDate(), kNow + 300);
    // Stops one second short of the interval, so that a timer firing early would be seen.
    platform::RunLoop::main().advance(299);
    EXPECT_EQ(delegate->saves, 0);
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(delegate->saves, 1);
    platform::RunLoop::main().advance(300);
    EXPECT_EQ(delegate->saves, 2);
    // A save re-arms the timer a full interval ahead.
    platform::RunLoop::main().advance(100);
    // The clock stands at kNow + 700 and the timer was due at kNow + 900; the save by hand moves
    // it to kNow + 1000.
    delegate->save();
    EXPECT_EQ(delegate->autoSaveTimer()->fireDate(), platform::Clock::now() + 300);
}

TEST_F(Autosave, RefusedSaveMovesTheTimerByTenSeconds) {
    delegate->setAutoSaveLevel(1);
    delegate->setIsCanSave(false);
    platform::RunLoop::main().advance(60);
    EXPECT_EQ(delegate->saves, 0);
    // The timer fired at kNow + 60 and was refused, so the next try comes at 70 and not a whole
    // interval later. That one succeeds and the interval counts from it: 70 + 60 = 130.
    EXPECT_EQ(delegate->autoSaveTimer()->fireDate(), kNow + 70);
    delegate->setIsCanSave(true);
    platform::RunLoop::main().advance(10);
    EXPECT_EQ(delegate->saves, 1);
    EXPECT_EQ(delegate->autoSaveTimer()->fireDate(), kNow + 130);
}

TEST_F(Autosave, LevelZeroRemovesTheTimer) {
    delegate->setAutoSaveLevel(3);
    // Held here so the timer can still be asked after the delegate has let it go: it must be
    // invalidated, not merely forgotten.
    auto timer = delegate->autoSaveTimer();
    delegate->setAutoSaveLevel(0);
    EXPECT_EQ(delegate->autoSaveTimer(), nullptr);
    EXPECT_FALSE(timer->isValid());
    // Twice the 600 seconds of level 3, so a timer left running would have saved by now.
    platform::RunLoop::main().advance(1200);
    EXPECT_EQ(delegate->saves, 0);
}

TEST_F(Autosave, LevelIsStoredWithTheSettings) {
    delegate->setAutoSaveLevel(2);
    // No save is called in between; setting the level has to write the settings row itself.
    EXPECT_EQ(coretest::scalar(delegate->database(), "SELECT autosave_level FROM kiv_settings"), 2);
}

TEST_F(Autosave, MemoryWarningAndResignActiveSave) {
    delegate->applicationDidReceiveMemoryWarning();
    EXPECT_EQ(delegate->saves, 1);
    // Changed between the two events, so the row read below shows that resigning active writes the
    // settings too and not only counts a save.
    delegate->setStartDiagrammID(5);
    delegate->applicationWillResignActive();
    EXPECT_EQ(delegate->saves, 2);
    EXPECT_EQ(coretest::scalar(delegate->database(), "SELECT start_diagram_id FROM kiv_settings"), 5);
    delegate->applicationWillTerminate();
    EXPECT_EQ(delegate->saves, 3);
}

}  // namespace
