#pragma once
// The application object: life-cycle state, the delegate, the key window, and the end of the
// responder chain. Hosts drive the life cycle; each event also goes out as a notification
// (sender: the application) for code that is not the delegate.
//
// State machine (a call that does not fit the current state does nothing):
//   NotRunning --launch--> Inactive <--becomeActive/resignActive--> Active
//   Inactive --enterBackground--> Background --enterForeground--> Inactive
//   any running state --terminate--> NotRunning   (Active resigns, then terminates)
#include <memory>
#include <string>

#include "platform/ui/app/ApplicationDelegate.h"
#include "platform/ui/views/Responder.h"

namespace platform::ui {

class Window;

enum class ApplicationState { NotRunning, Inactive, Active, Background };

inline constexpr const char* kApplicationDidFinishLaunchingNotification = "platform.ui.ApplicationDidFinishLaunching";
inline constexpr const char* kApplicationWillResignActiveNotification = "platform.ui.ApplicationWillResignActive";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "platform.ui.ApplicationDidBecomeActive";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "platform.ui.ApplicationDidEnterBackground";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "platform.ui.ApplicationWillEnterForeground";
inline constexpr const char* kApplicationWillTerminateNotification = "platform.ui.ApplicationWillTerminate";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification = "platform.ui.ApplicationDidReceiveMemoryWarning";

class Application : public Responder {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    ApplicationState state() const { return state_; }

    // --- life cycle, called by the host ---
    // didFinishLaunching, then (when it agreed) openURL with the launch URL. Returns what
    // didFinishLaunching answered.
    bool launch(const LaunchOptions& options = {});
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // The user asks to quit (the window's close): once the delegate agrees (shouldTerminate,
    // or its later reply) the main loop ends, and the host's main then terminates. A request
    // while an earlier one awaits its reply is ignored.
    void requestTerminate();
    // The delegate's answer to a request it held: YES ends the main loop, NO keeps running.
    void replyToTerminate(bool quit);
    bool isTerminateRequestPending() const { return terminatePending_; }
    // An incoming URL while running; false when not handled or not running.
    bool openURL(const std::string& url);
    void memoryWarning();

    // The key window is held here, so the window lives as long as it is key.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_; }
    void setKeyWindow(std::shared_ptr<Window> window);

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false) { statusBarHidden_ = hidden; }

    Window* responderWindow() const override { return keyWindow_.get(); }

private:
    Application() = default;
    void post(const char* name);
    void clear();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Window> keyWindow_;
    ApplicationState state_ = ApplicationState::NotRunning;
    bool statusBarHidden_ = false;
    bool terminatePending_ = false;
};

}  // namespace platform::ui
