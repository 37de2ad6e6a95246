// The application's entry point: reads the command line, hands its URL or file over to the
// copy already running for this data folder (and leaves) or becomes that copy, sets up the
// device, starts the application in a desktop window (or headless where there is none) and
// runs the main loop.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate_iPad.h"
#include "app/AppDelegate_iPhone.h"
#include "app/LaterStarts.h"
#include "core/screens/ModelServices.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/HugePageHeap.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/host/CommandLine.h"
#include "platform/host/HandOver.h"
#include "platform/host/Host.h"
#include "platform/host/QuitSignals.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Window.h"
#ifdef PLENVIO_WINDOWED
#include "platform/host/windowed/WindowedHost.h"
#endif

namespace {

// Where `make run` without a display leaves its picture of the first screen.
constexpr const char* kFallbackScreenshot = "plenvio-screenshot.png";
// The socket in the data folder on which the running copy takes later starts' arguments.
constexpr const char* kHandOverSocket = "plenvio.sock";
// The heap taken on huge pages at start: a diagram of 100,000 objects indexes itself in about
// 100 MB.
constexpr std::size_t kHeapOnHugePages = std::size_t{256} << 20;

// The application delegate of the device, with a window filling the screen; the delegate
// makes it key once the first screen is in it.
std::shared_ptr<AppDelegate_Shared> makeDeviceDelegate() {
    std::shared_ptr<AppDelegate_Shared> delegate;
    if (platform::ui::Device::isTablet()) {
        delegate = std::make_shared<AppDelegate_iPad>();
    } else {
        delegate = std::make_shared<AppDelegate_iPhone>();
    }
    delegate->init();
    auto window = platform::host::HeadlessHost::makeScreenWindow();
    window->setBackgroundColor(platform::gfx::Color::rgba(0.94, 0.94, 0.96));
    delegate->setWindow(window);
    return delegate;
}

// The host for this run: a window when one is wanted and can be opened, else headless.
std::unique_ptr<platform::host::Host> chooseHost(const platform::host::CommandLine& cl) {
#ifdef PLENVIO_WINDOWED
    if (!cl.headless) {
        std::string why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        if (platform::host::WindowedHost::displayAvailable()) {
            auto windowed = std::make_unique<platform::host::WindowedHost>();
            if (windowed->open(cl.settings, &why)) return windowed;
        }
        platform::log::warning("cannot open a window (" + why + "); running headless");
    }
#else
    if (!cl.headless) platform::log::warning("built without a window; running headless");
#endif
    return std::make_unique<platform::host::HeadlessHost>(cl.settings);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = platform::host::CommandLine::parse(args, &error);
    if (!cl) {
        std::fprintf(stderr, "plenvio: %s\n%s", error.c_str(), platform::host::CommandLine::usage().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(platform::host::CommandLine::usage().c_str(), stdout);
        return 0;
    }
    // A large diagram's indexes are made on the main thread's heap, before the first frame:
    // room for them on huge pages (address space only; what is never used costs nothing).
    // Such a heap keeps what a peak took; it is given back once the main loop is idle again.
    if (platform::placeHeapOnHugePages(kHeapOnHugePages)) platform::giveBackFreeHeapWhenIdle();
    // Before any thread starts: Ctrl-C, a logout or `kill` quit as the window's close does.
    platform::host::QuitSignals quitSignals;
    if (std::getenv("PLENVIO_NOW") != nullptr && !platform::Clock::initFromEnvironment())
        platform::log::warning("PLENVIO_NOW holds no instant we can read; using the real clock");

    // One running copy per data folder: before any window opens, a later start hands its URL
    // or file to the running copy and leaves.
    platform::host::HandOver handOver(
        AppDelegate_Base::applicationDatabaseLock(),
        (std::filesystem::path(platform::Paths::dataFolder()) / kHandOverSocket).string());
    std::vector<std::string> handed;
    if (!cl->openURL.empty()) handed.push_back(cl->openURL);
    std::string refusal;
    switch (handOver.claim(handed, &refusal)) {
        case platform::host::HandOver::Outcome::HandedOver:
            platform::log::info("handed over to the copy of plenvio already running for this data folder");
            return 0;
        case platform::host::HandOver::Outcome::Refused:
            // Said by the running copy, which escaped it.
            platform::log::error("the copy of plenvio already running for this data folder did not take it: " + refusal);
            return 1;
        case platform::host::HandOver::Outcome::NoAnswer:
            // The store's own lock then keeps this copy from writing it.
            platform::log::warning("another copy holds this data folder but does not answer; starting anyway");
            break;
        case platform::host::HandOver::Outcome::First:
        case platform::host::HandOver::Outcome::Unavailable: break;
    }
    // The installed fonts are read while the store opens, not when the first text is laid out.
    std::thread faces = platform::gfx::Font::readFacesAhead();
    cl->settings.applyToDevice();
    registerModelServices();

    platform::RunLoop& loop = platform::RunLoop::main();
    std::unique_ptr<platform::host::Host> host = chooseHost(*cl);
    // Without a window, a run that was meant to show one leaves a picture of it and stops.
    std::string screenshot = cl->screenshot;
    bool quitWhenIdle = cl->quitWhenIdle;
    if (!host->showsOnScreen() && !cl->headless) {
        if (screenshot.empty()) screenshot = kFallbackScreenshot;
        quitWhenIdle = true;
    }

    platform::ui::Application& app = platform::ui::Application::shared();
    auto delegate = makeDeviceDelegate();
    app.setDelegate(delegate);
    app.launch({cl->openURL});
    app.becomeActive();
    handOver.serve([&host](const std::vector<std::string>& arguments) { return openLaterStart(arguments, *host); });

    int status = 0;
    if (!screenshot.empty()) platform::host::HeadlessHost::writeScreenshotWhenIdle(screenshot, "plenvio", &status);
    host->start();
    loop.setQuitWhenIdle(quitWhenIdle);
    quitSignals.launched();
    loop.run();
    handOver.stopServing();

    // A job still running finishes first: the termination then saves and closes the store,
    // so the database file alone holds everything (no write-ahead log is left).
    platform::Jobs::shared().shutdown();
    app.terminate();
    host->close();
    // The settings changed since the main loop's last turn (the store's stamp, the window's frame).
    platform::UserDefaults::writeAllPending();
    if (faces.joinable()) faces.join();
    return status;
}
