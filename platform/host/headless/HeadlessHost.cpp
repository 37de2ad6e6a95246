/*
 * Drives the user interface without a display. Settings go into the global ui::Device, input is
 * queued on the main run loop for whichever window is key at delivery, and pictures are drawn from
 * that same key window. Apart from tap(), the input methods only queue, so the caller must run the
 * loop afterwards to see an effect.
 */
#include "platform/host/headless/HeadlessHost.h"
#include "platform/foundation/runtime/Jobs.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"

namespace platform::host {

HeadlessHost::HeadlessHost(const HostSettings& settings) { open(settings, nullptr); }

// Cannot fail and leaves the error text alone, which is why the constructor may pass null and
// ignore the result.
bool HeadlessHost::open(const HostSettings& settings, std::string*) {
    settings.applyToDevice();
    // applyToDevice() leaves the scale untouched when none is given, so without this line a scale
    // set earlier in the process would remain.
    if (!settings.scale) ui::Device::setScale(1);
    ui::Animations::setEnabled(false);
    return true;
}

Size HeadlessHost::screenSize() const { return ui::Device::screenSize(); }
double HeadlessHost::scale() const { return ui::Device::scale(); }

std::shared_ptr<ui::Window> HeadlessHost::makeScreenWindow() {
    Size s = ui::Device::screenSize();
    return std::make_shared<ui::Window>(Rect{0, 0, s.width, s.height});
}

// The pointer is borrowed; the caller must not delete it or keep it beyond the window's life.
ui::Window* HeadlessHost::keyWindow() {
    return ui::Application::shared().keyWindow().get();
}

namespace {

// The key window's image, or nothing when the bitmap could not be made (too many pixels: the
// image context then stands in a single blank pixel).
std::optional<Image> snapshotOf(ui::Window& w) {
    Image shot = w.snapshot(ui::Device::scale());
    const Size want = w.bounds().size(), got = shot.size();
    // Up to one point of difference per side is accepted. For a window 1024 points wide, a single
    // blank pixel misses by about 1023 and is refused.
    if (std::abs(got.width - want.width) > 1 || std::abs(got.height - want.height) > 1) return std::nullopt;
    return shot;
}

}  // namespace

std::optional<Image> HeadlessHost::screenshot() {
    ui::Window* w = keyWindow();
    if (w == nullptr) return std::nullopt;
    return snapshotOf(*w);
}

// Finds the window itself instead of calling screenshot(), whose empty result would not tell a
// missing window from an oversized image. On success the error text is not touched.
bool HeadlessHost::writeScreenshot(const std::filesystem::path& path, std::string* error) {
    ui::Window* w = keyWindow();
    if (w == nullptr) {
        if (error != nullptr) *error = "there is no window to take a screenshot of";
        return false;
    }
    auto image = snapshotOf(*w);
    if (!image) {
        if (error != nullptr) *error = "the screen is too large for one image at this scale";
        return false;
    }
    if (!image->writeToFile(path)) {
        if (error != nullptr) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The path is made absolute now, so a later change of working folder does not move the output. The
// status pointer is kept until the picture is taken and must stay valid until then; it is written
// only on failure.
void HeadlessHost::writeScreenshotWhenIdle(const std::string& file, const std::string& program, int* status) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(file, ec);
    if (ec) path = file;
    writeScreenshotWhenIdle(path, [path, program, status](bool ok, const std::string& why) {
        if (ok) {
            std::printf("%s: screenshot written to %s\n", program.c_str(), path.string().c_str());
        } else {
            log::error(why);
            *status = 1;
        }
        std::fflush(stdout);
    });
}

void HeadlessHost::writeScreenshotWhenIdle(const std::filesystem::path& path,
                                           std::function<void(bool, const std::string&)> done) {
    RunLoop& loop = RunLoop::main();
    // The observer needs its own id to remove itself, but the id is known only once it is
    // registered, so both sides share this cell.
    auto id = std::make_shared<RunLoop::ObserverId>(0);
    *id = loop.addIdleObserver([path, done = std::move(done), id] {
        // Drawing reads the model: while a job holds it, wait for a later idle point. A job
        // still queued or finishing would change the screen, so the picture waits for it too.
        if (Jobs::shared().isBusy()) return;
        // Stays in scope to the end of the observer, so the drawing, the file write and the done
        // callback all run with the model lock held.
        ModelTryLock lock;
        if (!lock) return;
        // Reached only when the picture can be taken; the early returns above leave the observer
        // in place to try again. Removal comes before the outcome is known, so a failed write is
        // reported once and not retried.
        RunLoop::main().removeIdleObserver(*id);
        std::string error;
        bool ok = writeScreenshot(path, &error);
        if (done) done(ok, error);
    });
}

namespace {

void post(std::vector<ui::TouchInput> changes) {
    RunLoop::main().postEvent([changes = std::move(changes)] {
        // Window and time are looked up at delivery, not when posted. Without a key window at that
        // moment the touches are dropped.
        if (auto w = ui::Application::shared().keyWindow()) w->sendTouches(changes, Clock::now());
    });
}

}  // namespace

void HeadlessHost::touchDown(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Began, p}}); }
void HeadlessHost::touchMove(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Moved, p}}); }
void HeadlessHost::touchUp(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Ended, p}}); }
void HeadlessHost::touchCancel(Point p, std::int64_t finger) { post({{finger, ui::TouchPhase::Cancelled, p}}); }
void HeadlessHost::sendTouches(std::vector<ui::TouchInput> changes) { post(std::move(changes)); }

// Both touches are queued before the loop runs, so one run delivers the press and the release in
// that order.
void HeadlessHost::tap(Point p) {
    touchDown(p);
    touchUp(p);
    runUntilIdle();
}

void HeadlessHost::key(const ui::KeyEvent& event) {
    RunLoop::main().postEvent([event] {
        ui::KeyEvent e = event;
        // Replaces whatever timestamp the caller put in the event with the delivery time.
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
