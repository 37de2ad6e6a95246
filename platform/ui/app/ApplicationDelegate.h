#pragma once
// The application's own object that hears the life-cycle events. Every hook has a default.
#include <string>

namespace platform::ui {

class Application;

struct LaunchOptions {
    std::string url;  // the URL the application was started with (empty: none)
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Return false to refuse the launch URL (openURL is then not called with it).
    virtual bool didFinishLaunching(Application& app, const LaunchOptions& options) { return true; }
    // A URL of the application's scheme or a document file; return whether it was handled.
    virtual bool openURL(Application& app, const std::string& url) { return false; }
    virtual void willResignActive(Application& app) {}
    virtual void didBecomeActive(Application& app) {}
    virtual void didEnterBackground(Application& app) {}
    virtual void willEnterForeground(Application& app) {}
    // The user asked to quit (closed the window). NO holds the quit: the delegate answers
    // later with Application::replyToTerminate (after asking the user, say).
    virtual bool shouldTerminate(Application& app) { return true; }
    virtual void willTerminate(Application& app) {}
    virtual void didReceiveMemoryWarning(Application& app) {}
};

}  // namespace platform::ui
