#include "platform/host/headless/HeadlessHost.h"

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace platform::host {

HeadlessHost::HeadlessHost(const HostSettings& settings) {
    settings.applyToDevice();
    if (!settings.scale) ui::Device::setScale(1);
    ui::Animations::setEnabled(false);
}

Size HeadlessHost::screenSize() const { return ui::Device::screenSize(); }
double HeadlessHost::scale() const { return ui::Device::scale(); }

std::shared_ptr<ui::Window> HeadlessHost::makeScreenWindow() {
    Size s = ui::Device::screenSize();
    return std::make_shared<ui::Window>(Rect{0, 0, s.width, s.height});
}

ui::Window* HeadlessHost::keyWindow() {
    return ui::Application::shared().keyWindow().get();
}

std::optional<Image> HeadlessHost::screenshot() {
    ui::Window* w = keyWindow();
    if (w == nullptr) return std::nullopt;
    return w->snapshot(ui::Device::scale());
}

bool HeadlessHost::writeScreenshot(const std::filesystem::path& path, std::string* error) {
    auto image = screenshot();
    if (!image) {
        if (error != nullptr) *error = "there is no window to take a screenshot of";
        return false;
    }
    if (!image->writeToFile(path)) {
        if (error != nullptr) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

void HeadlessHost::writeScreenshotWhenIdle(const std::filesystem::path& path,
                                           std::function<void(bool, const std::string&)> done) {
    RunLoop& loop = RunLoop::main();
    auto id = std::make_shared<RunLoop::ObserverId>(0);
    *id = loop.addIdleObserver([path, done = std::move(done), id] {
        RunLoop::main().removeIdleObserver(*id);
        std::string error;
        bool ok = writeScreenshot(path, &error);
        if (done) done(ok, error);
    });
}

namespace {

void post(std::vector<ui::TouchInput> changes) {
    RunLoop::main().postEvent([changes = std::move(changes)] {
        if (auto w = ui::Application::shared().keyWindow()) w->sendTouches(changes, Clock::now());
    });
}

}  // namespace

void HeadlessHost::touchDown(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Began, p}}); }
void HeadlessHost::touchMove(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Moved, p}}); }
void HeadlessHost::touchUp(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Ended, p}}); }
void HeadlessHost::touchCancel(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Cancelled, p}}); }
void HeadlessHost::sendTouches(std::vector<ui::TouchInput> changes) { post(std::move(changes)); }

void HeadlessHost::tap(Point p) {
    touchDown(p);
    touchUp(p);
    runUntilIdle();
}

void HeadlessHost::key(const ui::KeyEvent& event) {
    RunLoop::main().postEvent([event] {
        ui::KeyEvent e = event;
        e.timestamp = Clock::now();
        if (auto w = ui::Application::shared().keyWindow()) w->sendKey(e);
    });
}

void HeadlessHost::typeText(const std::string& text) {
    RunLoop::main().postEvent([text] {
        if (auto w = ui::Application::shared().keyWindow()) w->sendText(text);
    });
}

void HeadlessHost::scrollWheel(Point p, double dx, double dy) {
    RunLoop::main().postEvent([p, dx, dy] {
        if (auto w = ui::Application::shared().keyWindow()) w->sendScrollWheel(p, dx, dy);
    });
}

void HeadlessHost::runUntilIdle() { RunLoop::main().runUntilIdle(); }
void HeadlessHost::advance(double seconds) { RunLoop::main().advance(seconds); }

}  // namespace platform::host
