#pragma once
// The desktop host (SDL2): a resizable window showing the key window at the display's scale
// (or the one asked for). The mouse acts as one finger; with Ctrl (or Alt) held, a drag is a
// pinch of two fingers mirrored about the window's centre; the wheel scrolls the view under
// the pointer; a right click is a long press (the edit menu). Keys and typed text go to the
// first responder; plain text goes to and from
// the desktop clipboard. Ctrl and the wheel zoom a zooming scroll view.
//
// The host lives on the main run loop: a timer polls SDL and posts what it reads as run-loop
// events (in order with the timers), then redraws the dirty area of the key window. Redraw and
// layout read the model, so they take the model lock with a try: while a job holds it they
// skip this round (showing the last frame again where the desktop lost it), and the loop never
// blocks on a job. The window stays hidden until its first frame is drawn, so it never shows
// black; jobs wait from open() until start() has drawn that frame (at a first start, the wait
// screen over the Desktop).
//
// The window's size and place, where the command line leaves them open, come from the host
// settings and go back there when the window closes.
#include <memory>
#include <optional>
#include <string>

#include "platform/host/Host.h"
#include "platform/host/HostSettings.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _cairo_surface;
union SDL_Event;

namespace platform {
class Timer;
}

namespace platform::host {

class WindowedHost : public Host {
public:
    static constexpr double kPollInterval = 1.0 / 60;
    static constexpr double kWheelStep = 40;  // points per wheel notch
    static constexpr double kWheelZoomStep = 1.1;  // zoom factor per notch with Ctrl
    // A right click holds its touch this long: the edit menu opens where a long press would.
    static constexpr double kRightClickHold = 0.55;

    WindowedHost();
    ~WindowedHost() override;
    WindowedHost(const WindowedHost&) = delete;
    WindowedHost& operator=(const WindowedHost&) = delete;

    // Whether the session names a display at all (DISPLAY, WAYLAND_DISPLAY, or an SDL video
    // driver chosen in SDL_VIDEODRIVER).
    static bool displayAvailable();

    // Starts SDL and opens the window for the device screen (the settings already applied).
    // False, with `error` set, when SDL cannot start or make the window.
    bool open(const HostSettings& settings, std::string* error) override;
    // Turns animations on and starts polling on the main run loop; the caller runs the loop.
    void start() override;
    void close() override;
    bool showsOnScreen() const override { return true; }
    // Restores a minimised window, raises it and asks for the input focus.
    void raise() override;

    // The SDL window (tests move and resize it as the desktop would); none while closed.
    SDL_Window* window() const { return window_; }
    // How many frames went to the screen so far.
    int framesPresented() const { return framesPresented_; }

    // The desktop clipboard's plain text (nothing when empty or when SDL is not running).
    static std::optional<std::string> clipboardText();
    static bool setClipboardText(const std::string& text);

private:
    void poll();
    void handle(const SDL_Event& event);
    void redraw();
    bool makeSurface(int pointWidth, int pointHeight);
    void resized(int pointWidth, int pointHeight);
    void present();
    void importClipboard();
    // The kept frame where it fits on a display now.
    static Rect onDisplay(const Rect& kept);
    // Keeps the window's frame for the next start (a size the user chose only).
    void keepFrame();
    // Lets the jobs held since open() run.
    void releaseJobs();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    _cairo_surface* surface_ = nullptr;
    std::shared_ptr<Timer> pollTimer_;
    std::shared_ptr<Timer> rightRelease_;
    double scale_ = 1;
    bool fixedScale_ = false;
    bool sdlStarted_ = false;
    bool mouseDown_ = false;
    bool pinching_ = false;
    bool present_ = false;
    bool importing_ = false;
    bool rightHeld_ = false;
    bool started_ = false;
    bool drawn_ = false;  // a frame is in the texture
    bool keepsFrame_ = false;
    bool holdingJobs_ = false;
    ui::Idiom idiom_ = ui::Idiom::Tablet;
    int framesPresented_ = 0;
    std::string lastDesktopText_;
};

}  // namespace platform::host
