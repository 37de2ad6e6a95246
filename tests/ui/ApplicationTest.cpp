/*
 * Tests the application's life cycle and how the key window handles its root controller. A
 * recording delegate and a recording controller append words to a log owned by the test, and whole
 * logs are compared, so a missing, extra or misplaced call fails. The application is a single
 * shared object, and the life-cycle tests give it their own delegate before they launch it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ViewControllerBase.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;
using Log = std::vector<std::string>;

namespace {

// Writes each delegate call to the test's log, with the URL where there is one. It keeps only a
// plain pointer, so the log must live as long as calls can come. `agree` is the answer to the
// launch, which decides whether the launch URL is opened afterwards.
class RecordingDelegate : public ApplicationDelegate {
public:
    explicit RecordingDelegate(Log* log, bool agree = true) : log_(log), agree_(agree) {}
    bool didFinishLaunching(Application&, const LaunchOptions& o) override {
        log_->push_back("launch " + o.url);
        return agree_;
    }
    bool openURL(Application&, const std::string& url) override {
        log_->push_back("open " + url);
        return true;
    }
    void willResignActive(Application&) override { log_->push_back("resign"); }
    void didBecomeActive(Application&) override { log_->push_back("active"); }
    void didEnterBackground(Application&) override { log_->push_back("background"); }
    void willEnterForeground(Application&) override { log_->push_back("foreground"); }
    void willTerminate(Application&) override { log_->push_back("terminate"); }
    void didReceiveMemoryWarning(Application&) override { log_->push_back("memory"); }

private:
    Log* log_;
    bool agree_;
};

// A minimal controller that logs its appearance calls. Its view is made on the first call to
// view(); loadedView() returns null until then and never creates one.
class Controller : public ViewControllerBase {
public:
    explicit Controller(Log* log) : log_(log) {}
    std::shared_ptr<View> view() override {
        if (!view_) view_ = std::make_shared<View>();
        return view_;
    }
    void beginAppearanceTransition(bool appearing) override { log_->push_back(appearing ? "will appear" : "will disappear"); }
    // The end call carries no direction, so the log has just "did"; the "will" entry before it
    // tells which transition ended.
    void endAppearanceTransition() override { log_->push_back("did"); }

protected:
    View* loadedView() const override { return view_.get(); }

private:
    Log* log_;
    std::shared_ptr<View> view_;
};

}  // namespace

TEST(Application, RunsTheLifeCycleInItsOrderAndIgnoresCallsOutOfPlace) {
    Log log, posted;
    Application& app = Application::shared();
    app.setDelegate(std::make_shared<RecordingDelegate>(&log));
    NotificationCenter::defaultCenter().addObserver("", &app, [&](const Notification& n) { posted.push_back(n.name); });

    // Neither this call nor the next reaches the delegate: the expected log begins with the
    // launch.
    EXPECT_FALSE(app.openURL("plenvio://x"));  // not running yet
    app.becomeActive();                         // out of place
    // A launch with a URL makes two delegate calls, first the launch itself and then the opening
    // of the same URL, both before the application becomes active. The second launch is refused
    // and logs nothing.
    EXPECT_TRUE(app.launch({"plenvio://start"}));
    EXPECT_FALSE(app.launch({}));
    app.becomeActive();
    // Already active, so the repeated call adds no second "active" entry.
    app.becomeActive();
    EXPECT_TRUE(app.openURL("plenvio://diagram/3"));
    app.enterBackground();  // resigns first
    // From the background the way back leads through enterForeground, so this call is ignored and
    // the next "active" entry comes only after "foreground".
    app.becomeActive();     // not from the background
    app.enterForeground();
    app.becomeActive();
    app.memoryWarning();
    // Ending an active application resigns it first, just as going to the background does. The
    // second call finds it no longer running and does nothing.
    app.terminate();
    app.terminate();
    EXPECT_EQ(app.state(), ApplicationState::NotRunning);
    EXPECT_EQ(log, (Log{"launch plenvio://start", "open plenvio://start", "active", "open plenvio://diagram/3", "resign",
                        "background", "foreground", "active", "memory", "resign", "terminate"}));
    // The notifications follow the delegate's order, but opening a URL posts none: the eleven log
    // entries less the two "open" ones leave these nine.
    EXPECT_EQ(posted, (Log{kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
                           kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                           kApplicationWillEnterForegroundNotification, kApplicationDidBecomeActiveNotification,
                           kApplicationDidReceiveMemoryWarningNotification, kApplicationWillResignActiveNotification,
                           kApplicationWillTerminateNotification}));
}

TEST(Application, ARefusedLaunchDoesNotOpenTheLaunchURL) {
    Log log;
    Application& app = Application::shared();
    app.setDelegate(std::make_shared<RecordingDelegate>(&log, false));
    EXPECT_FALSE(app.launch({"plenvio://start"}));
    EXPECT_EQ(log, (Log{"launch plenvio://start"}));
    // A refusal makes launch return false and skips the URL, yet the application still leaves the
    // not-running state.
    EXPECT_EQ(app.state(), ApplicationState::Inactive);
}

TEST(Application, TheKeyWindowShowsItsRootControllerFillingItWithAppearanceCalls) {
    Log log;
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200});
    auto first = std::make_shared<Controller>(&log);
    window->setRootViewController(first);
    // Setting the root sizes its view to the window at once, but appearance calls wait until the
    // window becomes visible.
    EXPECT_TRUE(log.empty());  // not visible yet
    EXPECT_EQ(first->view()->frame(), window->bounds());
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_EQ(log, (Log{"will appear", "did"}));
    // The responder chain runs from the root view to its controller, then to the window and last
    // to the application, where events nobody handled end up.
    EXPECT_EQ(first->view()->nextResponder(), first.get());
    EXPECT_EQ(first->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), &Application::shared());

    log.clear();
    auto second = std::make_shared<Controller>(&log);
    window->setRootViewController(second);
    // The old controller finishes disappearing before the new one starts to appear; the two
    // transitions do not interleave as they do in a push.
    EXPECT_EQ(log, (Log{"will disappear", "did", "will appear", "did"}));
    EXPECT_EQ(first->view()->superview(), nullptr);
    window->setFrame({0, 0, 500, 400});  // the root view follows the window
    EXPECT_EQ(second->view()->frame(), Rect(0, 0, 500, 400));
}
