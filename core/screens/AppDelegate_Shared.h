#pragma once
// The delegate both devices share: owns the window and the current main screen, runs the
// launch up to the first screen, opens URLs and document files, switches the main screen,
// writes the widget's data, shows the saving indicator, the news panel and the user-guide
// prompt, and turns error reports into alerts (built on the main thread whatever thread
// reported).
//
// Invariant: after the launch exactly one main screen (`diagCont`) is the window's root view
// controller, and it is a screen that can be shown (a stored type that cannot falls back to the
// diagram screen); `startDiagramm` is cleared once it exists.
#include <atomic>
#include <memory>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/kivAppGroupSuite.h"
#include "core/screens/AppServices.h"
#include "platform/ui/app/ApplicationDelegate.h"

namespace platform::ui {
class Window;
class ActionSheet;
class Label;
}
class kivRootViewController;

class AppDelegate_Shared : public AppDelegate_Base, public platform::ui::ApplicationDelegate, public AppServices {
public:
    static std::shared_ptr<AppDelegate_Shared> create();
    // The shared delegate when it is this class (or a device class).
    static std::shared_ptr<AppDelegate_Shared> shared();

    // application:didFinishLaunchingWithOptions: the shared launch up to the first screen.
    virtual bool application(platform::ui::Application& app, const platform::ui::LaunchOptions& options);
    // application:handleOpenURL: a URL of the scheme or a document file; YES when handled.
    bool application(platform::ui::Application& app, const std::string& url);

    // ---- what a screen asks (core/screens/AppServices.h) ----
    int64_t rootViewType() const override;
    using AppServices::setRootViewTo;
    // Switches only to a screen that can be shown (kivRootViewController::canBeShown); a type
    // that cannot be shown changes nothing, not even the type remembered for the next start.
    void setRootViewTo(int64_t type, const std::shared_ptr<kivObject>& object) override;
    // It asks a screen of that type made for the shown diagram and dropped again.
    bool canShowRootViewType(int64_t type) const override;
    void updateDiagrammView() override;
    void saveState() override;
    void indicateSavingProcess() override;
    void showVersionAdvertising();
    void promptGuideReload() override;
    // The guide prompt's answer.
    void actionSheet(platform::ui::ActionSheet& sheet, int buttonIndex);
    void ReportError(const std::string& message) override;
    // An alert with the message, even after the store's fault was shown.
    void showToUser(const std::string& message) override;
    void storeTurnedReadOnly() override;

    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;

    // ---- the widget's data (core/screens/AppDelegate_Shared_appGroup.cpp) ----
    void initFromAppGroup();
    void reportToAppGroup();
    // The picture size for an object of that size: at most 230 points wide (the drawn area
    // kept) and 230 high, plus 15 points on every side.
    static platform::Size focusImageSize(platform::Size objectSize);

    const std::shared_ptr<platform::ui::Window>& window() const override { return window_; }
    void setWindow(const std::shared_ptr<platform::ui::Window>& w) { window_ = w; }
    std::shared_ptr<RootScreen> rootScreen() const override;
    // The main screen itself, as the delegate made it; a screen asks rootScreen().
    const std::shared_ptr<kivRootViewController>& diagCont() const { return diagCont_; }
    void setDiagCont(const std::shared_ptr<kivRootViewController>& c);

    // ---- platform events ----
    bool didFinishLaunching(platform::ui::Application& app, const platform::ui::LaunchOptions& options) override;
    bool openURL(platform::ui::Application& app, const std::string& url) override;
    void willResignActive(platform::ui::Application&) override { applicationWillResignActive(); }
    void didBecomeActive(platform::ui::Application&) override { applicationDidBecomeActive(); }
    void didEnterBackground(platform::ui::Application&) override { applicationDidEnterBackground(); }
    // Closing the window saves first; a save that fails asks before anything is lost.
    bool shouldTerminate(platform::ui::Application& app) override;
    void willTerminate(platform::ui::Application&) override { applicationWillTerminate(); }
    void didReceiveMemoryWarning(platform::ui::Application&) override { applicationDidReceiveMemoryWarning(); }

    // The question a quit asks when its save failed: the reason and what to do about it (free
    // space, quit the program holding the file, or, for a store not written this run, send the
    // changed diagrams to files), then try again (only where that can help), quit without the
    // changes (naming the diagrams they are in), or keep working.
    void askBeforeQuitting();

protected:
    // The main screen of a root view type for the diagram.
    static std::shared_ptr<kivRootViewController> rootScreenFor(int64_t type, const std::shared_ptr<kivDiagramm>& d);

private:
    // A store that is not written is marked across the top of the window (the status area),
    // over every screen, for as long as the program runs.
    void markReadOnlyStore();
    // Queues the error alert with the message on the main loop.
    void queueAlert(const std::string& message);

    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<platform::ui::Label> readOnlyMark_;
    std::shared_ptr<kivRootViewController> diagCont_;
    std::shared_ptr<platform::ui::ActionSheet> guideSheet_;
    std::atomic<bool> alertQueued_{false};  // an error alert waits for the main loop's next turn
};
