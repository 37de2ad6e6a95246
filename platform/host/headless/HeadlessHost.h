#pragma once
// The host without a screen: for tests, batch runs and screenshots. It sets up the device from
// its settings, finishes animations at once, renders the key window to PNG, and injects
// touches, keys and text as run-loop events, so they reach the window in order with the timers
// (delivered at the next runUntilIdle or advance, under the model lock like any event).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files/Image.h"
#include "platform/host/Host.h"
#include "platform/host/HostSettings.h"
#include "platform/ui/views/KeyEvent.h"
#include "platform/ui/views/Window.h"

namespace platform::host {

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const HostSettings& settings = {});

    // Host: open applies the settings as the constructor does; start and close have nothing
    // to do, as nothing is shown.
    bool open(const HostSettings& settings, std::string* error) override;
    void start() override {}
    void close() override {}
    bool showsOnScreen() const override { return false; }

    Size screenSize() const;
    double scale() const;
    // A window filling the screen (not yet key).
    static std::shared_ptr<ui::Window> makeScreenWindow();
    // The application's key window, if any.
    static ui::Window* keyWindow();

    // The key window as an image at the device scale (nothing without a key window, or when
    // the window has too many pixels for one image).
    static std::optional<Image> screenshot();
    // Writes it as PNG; false with `error` set when there is no window or the write fails.
    static bool writeScreenshot(const std::filesystem::path& path, std::string* error = nullptr);
    // At the first idle point of the main run loop at which no job holds the model lock,
    // writes the screenshot and calls `done` with the outcome (the error text is empty on
    // success).
    static void writeScreenshotWhenIdle(const std::filesystem::path& path,
                                        std::function<void(bool ok, const std::string& error)> done);
    // The same for a program's --screenshot option: `file` taken relative to the working
    // folder; success is said on standard output ("<program>: screenshot written to ..."),
    // a failure is logged and sets *status to 1.
    static void writeScreenshotWhenIdle(const std::string& file, const std::string& program, int* status);

    // --- injection (window coordinates, in points) ---
    void touchDown(Point p, std::int64_t finger = 0);
    void touchMove(Point p, std::int64_t finger = 0);
    void touchUp(Point p, std::int64_t finger = 0);
    void touchCancel(Point p, std::int64_t finger = 0);
    // Several fingers changing in one event (a pinch moves two at once).
    void sendTouches(std::vector<ui::TouchInput> changes);
    // Down and up at `p`, then runs the loop until idle.
    void tap(Point p);
    void key(const ui::KeyEvent& event);
    void typeText(const std::string& text);
    void scrollWheel(Point p, double dx, double dy);

    // The main run loop, driven by hand.
    void runUntilIdle();
    void advance(double seconds);
};

}  // namespace platform::host
