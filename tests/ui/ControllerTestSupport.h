#pragma once
// Screens that log their appearance callbacks, and a headless screen to put them on.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Window.h"

namespace uitest {

using Log = std::vector<std::string>;

// Records "A willAppear", "A didDisappear" and the like.
class LogController : public platform::ui::ViewController {
public:
    LogController(std::string name, Log* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewDidLoad() override { note("didLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    std::function<void()> onLoad;

private:
    void note(const char* what) {
        log_->push_back(name_ + " " + what);
        if (std::string(what) == "didLoad" && onLoad) onLoad();
    }
    std::string name_;
    Log* log_;
};

// A headless screen of the idiom's default size with `root` in a key window.
struct Screen {
    explicit Screen(platform::ui::Idiom idiom = platform::ui::Idiom::Tablet, bool portrait = false) : host(settings(idiom, portrait)) {
        platform::Clock::set(1'700'000'000);
        window = platform::host::HeadlessHost::makeScreenWindow();
    }
    void show(std::shared_ptr<platform::ui::ViewController> root) {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        platform::ui::driver::settle();
    }
    static platform::host::HostSettings settings(platform::ui::Idiom idiom, bool portrait) {
        platform::host::HostSettings s;
        s.idiom = idiom;
        s.portrait = portrait;
        return s;
    }
    platform::host::HeadlessHost host;
    std::shared_ptr<platform::ui::Window> window;
};

}  // namespace uitest
