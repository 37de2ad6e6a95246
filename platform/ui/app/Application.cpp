/*
 * Keeps the one application object and moves it through its life-cycle states. A host calls the
 * transitions; they check the current state, tell the delegate, then post a notification. Quitting
 * has two steps: a granted request ends the main loop, and terminate then reports the end and
 * returns the state to NotRunning.
 */
#include "platform/ui/app/Application.h"

#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

Application& Application::shared() {
    static Application* app = [] {
        auto* made = new Application();  // lives for the whole process; reset clears it
        registerReset("platform.ui.Application", [made] { made->clear(); });
        return made;
    }();
    return *app;
}

void Application::clear() {
    // The window is moved out first, so code that runs while it is destroyed already finds no key
    // window here.
    std::shared_ptr<Window> window = std::move(keyWindow_);
    keyWindow_.reset();
    window.reset();
    delegate_.reset();
    state_ = ApplicationState::NotRunning;
    statusBarHidden_ = false;
    terminatePending_ = false;
}

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().post(name, this);
}

bool Application::launch(const LaunchOptions& options) {
    if (state_ != ApplicationState::NotRunning) return false;
    // Set before the delegate runs, because openURL and memoryWarning refuse calls while the state
    // is NotRunning.
    state_ = ApplicationState::Inactive;
    // The local copy keeps the delegate alive through both calls, even if it replaces itself
    // during the first.
    auto d = delegate_;
    bool agreed = d ? d->didFinishLaunching(*this, options) : true;
    post(kApplicationDidFinishLaunchingNotification);
    if (agreed && !options.url.empty() && d) d->openURL(*this, options.url);
    return agreed;
}

void Application::becomeActive() {
    if (state_ != ApplicationState::Inactive) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->didBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    // State changes after the "will" calls, so listeners still see Active here; becomeActive
    // changes it before its "did" calls.
    if (auto d = delegate_) d->willResignActive(*this);
    post(kApplicationWillResignActiveNotification);
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    // From Active this passes through Inactive first; from NotRunning or Background it does
    // nothing and the next check returns.
    resignActive();
    if (state_ != ApplicationState::Inactive) return;
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->didEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    if (auto d = delegate_) d->willEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
    // Stops at Inactive; the host must still call becomeActive.
    state_ = ApplicationState::Inactive;
}

void Application::terminate() {
    if (state_ == ApplicationState::NotRunning) return;
    resignActive();
    if (auto d = delegate_) d->willTerminate(*this);
    post(kApplicationWillTerminateNotification);
    state_ = ApplicationState::NotRunning;
}

void Application::requestTerminate() {
    if (terminatePending_) return;
    auto d = delegate_;
    // With no delegate, or when not running, nobody is asked and the loop ends at once.
    if (state_ != ApplicationState::NotRunning && d && !d->shouldTerminate(*this)) {
        // Set after shouldTerminate has returned, so a reply given from inside that hook finds
        // nothing pending and is ignored.
        terminatePending_ = true;
        return;
    }
    RunLoop::main().quit();
}

void Application::replyToTerminate(bool quit) {
    if (!terminatePending_) return;
    // Cleared for either answer, so after a NO the next request asks the delegate again.
    terminatePending_ = false;
    if (quit) RunLoop::main().quit();
}

bool Application::openURL(const std::string& url) {
    if (state_ == ApplicationState::NotRunning || url.empty()) return false;
    auto d = delegate_;
    return d && d->openURL(*this, url);
}

void Application::memoryWarning() {
    if (state_ == ApplicationState::NotRunning) return;
    if (auto d = delegate_) d->didReceiveMemoryWarning(*this);
    post(kApplicationDidReceiveMemoryWarningNotification);
}

void Application::setKeyWindow(std::shared_ptr<Window> window) {
    keyWindow_ = std::move(window);
}

}  // namespace platform::ui
