#pragma once
// What a screen asks of the application: which main screen shows and a switch to another, the
// main screen itself as what a panel asks of it (RootScreen: it opens the panels and starts the
// jobs), the window, the prompt to load the user guide again, and the application's delegate
// with the settings and the store it shares. AppDelegate_Shared answers. A screen asks here,
// not through the delegate's own header, so that the screens and the delegate that makes them
// do not include one another.
#include <cstdint>
#include <memory>

class AppDelegate_Base;
class kivObject;
class RootScreen;
namespace platform::ui {
class Window;
}

class AppServices {
public:
    virtual ~AppServices() = default;

    // The application, when the shared delegate is the application's (a program or test that
    // runs a bare delegate has none).
    static std::shared_ptr<AppServices> shared();
    // The shared delegate, when it is the application's.
    static std::shared_ptr<AppDelegate_Base> appDelegate();

    // ---- the main screen ----
    // The shown root view type; while the report screen is up, the one to open at launch.
    virtual int64_t rootViewType() const = 0;
    void setRootViewTo(int64_t type) { setRootViewTo(type, nullptr); }
    // Switches only to a screen that can be shown; the object, when given, is shown in it.
    virtual void setRootViewTo(int64_t type, const std::shared_ptr<kivObject>& object) = 0;
    // Whether a switch to that root view type would show a screen (the shown type: YES).
    virtual bool canShowRootViewType(int64_t type) const = 0;
    // The main screen shown (none before the launch made it).
    virtual std::shared_ptr<RootScreen> rootScreen() const = 0;
    virtual const std::shared_ptr<platform::ui::Window>& window() const = 0;

    // ---- the user guide ----
    // Asks whether to load the user guide again.
    virtual void promptGuideReload() = 0;
};
