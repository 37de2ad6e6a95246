// The Today widget's program: shows the focus object the application shares, follows the
// application's writes to the shared defaults as they happen (the folder is watched, not
// polled), and opens the object in the application on a click.
//   plenvio-today [--headless] [--screenshot FILE.png] [--tablet | --phone] [--size WxH]
//                 [--scale N] [--quit-when-idle]
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/host/CommandLine.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/services/widget/DesktopExtensionContext.h"
#include "platform/ui/views/Window.h"
#include "widget/TodaySuiteWatcher.h"
#include "widget/TodayViewController.h"
#ifdef PLENVIO_WINDOWED
#include "platform/host/windowed/WindowedHost.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: plenvio-today [--headless] [--screenshot FILE.png] [--tablet | --phone] [--size WxH]\n"
    "                     [--scale N] [--quit-when-idle]\n";
constexpr const char* kApplication = "plenvio";
constexpr platform::Size kDefaultSize{400, 260};

// Falls through to the headless host in three cases: a build without window support, no display or
// --headless, and a window that fails to open. Only the last is logged.
std::unique_ptr<platform::host::Host> chooseHost(const platform::host::CommandLine& cl) {
#ifdef PLENVIO_WINDOWED
    if (!cl.headless && platform::host::WindowedHost::displayAvailable()) {
        auto windowed = std::make_unique<platform::host::WindowedHost>();
        std::string why;
        if (windowed->open(cl.settings, &why)) return windowed;
        platform::log::warning("cannot open a window (" + why + "); running headless");
    }
#endif
    return std::make_unique<platform::host::HeadlessHost>(cl.settings);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = platform::host::CommandLine::parse(args, &error);
    // Checked before help, so a document argument is refused even when help is asked for too.
    if (cl && !cl->openURL.empty()) error = "the widget opens no document: " + cl->openURL;
    // A failed parse and a refused document both end here with status 2; help below ends with 0.
    if (!cl || !error.empty()) {
        std::fprintf(stderr, "plenvio-today: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (cl->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!cl->settings.size) cl->settings.size = kDefaultSize;
    // Done before the controller exists, as its layout asks Device for the scale and for tablet or
    // phone.
    cl->settings.applyToDevice();

    platform::RunLoop& loop = platform::RunLoop::main();
    std::unique_ptr<platform::host::Host> host = chooseHost(*cl);
    std::string screenshot = cl->screenshot;
    bool quitWhenIdle = cl->quitWhenIdle;
    // A window was wanted but none can be shown. Instead of running on unseen, the program writes
    // a picture and quits once idle; a file name given on the command line is kept.
    if (!host->showsOnScreen() && !cl->headless) {
        if (screenshot.empty()) screenshot = "plenvio-today-screenshot.png";
        quitWhenIdle = true;
    }

    // Declared before the controller, which keeps a plain pointer to it: locals are destroyed in
    // reverse order, so the context outlasts both controller and window.
    platform::widget::DesktopExtensionContext context(
        platform::widget::DesktopExtensionContext::besideThisProgram(kApplication));
    auto controller = std::make_shared<TodayViewController>(&context);
    auto window = platform::host::HeadlessHost::makeScreenWindow();
    window->setBackgroundColor(platform::gfx::Color::rgba(1, 1, 1));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();

    // Has to stay a named local: the watching lasts as long as this object, here until main
    // returns.
    TodaySuiteWatcher watcher(controller);

    // The screenshot gets this variable's address and runs later, inside the loop, so the value is
    // returned only after loop.run() has ended.
    int status = 0;
    if (!screenshot.empty()) platform::host::HeadlessHost::writeScreenshotWhenIdle(screenshot, "plenvio-today", &status);
    host->start();
    loop.setQuitWhenIdle(quitWhenIdle);
    loop.run();
    host->close();
    return status;
}
