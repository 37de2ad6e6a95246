#include "platform/host/windowed/WindowedHost.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/graphics/CairoContext.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Window.h"

namespace platform::host {
namespace {

std::shared_ptr<ui::Window> keyWindow() { return ui::Application::shared().keyWindow(); }

void postEvent(std::function<void(ui::Window&)> fn) {
    RunLoop::main().postEvent([fn = std::move(fn)] {
        if (auto w = keyWindow()) fn(*w);
    });
}

// Pixels per point of the renderer's output for a window `pointWidth` wide (1 at least).
double outputScale(SDL_Renderer* renderer, int pointWidth) {
    int pw = pointWidth, ph = 0;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return std::max(1.0, static_cast<double>(pw) / pointWidth);
}

// The mouse as a finger (id 0); pinching adds a second finger (id 1) mirrored through the
// window's centre.
void postMouseTouch(ui::TouchPhase phase, Point p, bool pinch) {
    postEvent([phase, p, pinch](ui::Window& w) {
        std::vector<ui::TouchInput> in{{0, phase, p}};
        if (pinch) {
            Point c = w.bounds().center();
            in.push_back({1, phase, {2 * c.x - p.x, 2 * c.y - p.y}});
        }
        w.sendTouches(in, Clock::now());
    });
}

std::uint32_t modifiers(Uint16 mod) {
    std::uint32_t m = ui::ModifierNone;
    if (mod & KMOD_SHIFT) m |= ui::ModifierShift;
    if (mod & KMOD_CTRL) m |= ui::ModifierControl;
    if (mod & KMOD_ALT) m |= ui::ModifierAlt;
    if (mod & KMOD_GUI) m |= ui::ModifierSuper;
    return m;
}

ui::KeyEvent keyEvent(const SDL_KeyboardEvent& e) {
    ui::KeyEvent k;
    k.modifiers = modifiers(e.keysym.mod);
    SDL_Keycode code = e.keysym.sym;
    switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: k.key = ui::Key::Return; break;
        case SDLK_ESCAPE: k.key = ui::Key::Escape; break;
        case SDLK_BACKSPACE: k.key = ui::Key::Backspace; break;
        case SDLK_DELETE: k.key = ui::Key::Delete; break;
        case SDLK_TAB: k.key = ui::Key::Tab; break;
        case SDLK_LEFT: k.key = ui::Key::Left; break;
        case SDLK_RIGHT: k.key = ui::Key::Right; break;
        case SDLK_UP: k.key = ui::Key::Up; break;
        case SDLK_DOWN: k.key = ui::Key::Down; break;
        case SDLK_HOME: k.key = ui::Key::Home; break;
        case SDLK_END: k.key = ui::Key::End; break;
        case SDLK_PAGEUP: k.key = ui::Key::PageUp; break;
        case SDLK_PAGEDOWN: k.key = ui::Key::PageDown; break;
        default:
            if (code >= 32 && code < 127) {
                k.key = ui::Key::Character;
                k.character = static_cast<char>(code);
            }
            break;
    }
    return k;
}

}  // namespace

WindowedHost::WindowedHost() = default;

WindowedHost::~WindowedHost() { close(); }

bool WindowedHost::displayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    // An SDL video driver named outright (kmsdrm, offscreen, dummy) is taken as asked for.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

bool WindowedHost::open(const HostSettings& settings, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error != nullptr) *error = what + ": " + SDL_GetError();
        close();
        return false;
    };
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL");
    sdlStarted_ = true;
    idiom_ = settings.idiom;
    keepsFrame_ = settings.keepsWindowFrame();
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (keepsFrame_)
        if (auto kept = HostSettings::keptWindowFrame(idiom_)) {
            const Rect frame = onDisplay(*kept);
            ui::Device::setScreenSize(frame.size());
            ui::Device::setOrientation(frame.height > frame.width ? ui::Orientation::Portrait
                                                                  : ui::Orientation::LandscapeRight);
            x = static_cast<int>(frame.x);
            y = static_cast<int>(frame.y);
        }
    Size size = ui::Device::screenSize();
    int w = std::max(1, static_cast<int>(std::lround(size.width)));
    int h = std::max(1, static_cast<int>(std::lround(size.height)));
    // Hidden until its first frame is drawn: a window shown at once stays black (or shows what
    // was behind it) through the launch.
    window_ = SDL_CreateWindow("Plenvio", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return fail("cannot open a window");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return fail("cannot draw into the window");
    fixedScale_ = settings.scale.has_value();
    if (fixedScale_) {
        scale_ = *settings.scale;
    } else {
        scale_ = outputScale(renderer_, w);
        ui::Device::setScale(scale_);
    }
    if (!makeSurface(w, h)) return fail("cannot make the window's bitmap");
    SDL_StartTextInput();
    // Until the first frame is drawn (in start()), no job may take the model that drawing needs.
    Jobs::shared().hold();
    holdingJobs_ = true;
    return true;
}

Rect WindowedHost::onDisplay(const Rect& kept) {
    // Within the usable area of the display it was on (or the first): never larger than it,
    // and centred where the kept place is on no display (a monitor that has gone).
    int display = 0;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0 && kept.x >= b.x && kept.x < b.x + b.w && kept.y >= b.y && kept.y < b.y + b.h) {
            display = i;
            break;
        }
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return {static_cast<double>(SDL_WINDOWPOS_CENTERED), static_cast<double>(SDL_WINDOWPOS_CENTERED), kept.width,
                kept.height};
    Rect frame = kept;
    frame.width = std::min(frame.width, static_cast<double>(usable.w));
    frame.height = std::min(frame.height, static_cast<double>(usable.h));
    const bool placed = frame.x >= usable.x && frame.y >= usable.y && frame.x + frame.width <= usable.x + usable.w &&
                        frame.y + frame.height <= usable.y + usable.h;
    if (!placed) {
        frame.x = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
        frame.y = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    }
    return frame;
}

void WindowedHost::keepFrame() {
    if (window_ == nullptr || !keepsFrame_ || !started_) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    // The place is the frame's, decorations included: that is where a window manager puts a
    // new window asked for at a place (the content's place would creep down by the title bar
    // at each start).
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        x -= left;
        y -= top;
    }
    HostSettings::keepWindowFrame(idiom_, {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                                           static_cast<double>(h)});
}

bool WindowedHost::makeSurface(int pointWidth, int pointHeight) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    int pw = std::max(1, static_cast<int>(std::ceil(pointWidth * scale_)));
    int ph = std::max(1, static_cast<int>(std::ceil(pointHeight * scale_)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_set_device_scale(surface_, scale_, scale_);
    // Cairo's ARGB32 is a native-endian 32-bit word, as SDL's ARGB8888.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
    if (texture_ == nullptr) return false;
    if (auto w = keyWindow()) w->setNeedsDisplay();
    return true;
}

void WindowedHost::start() {
    started_ = true;
    ui::Animations::setEnabled(true);
    // The general pasteboard goes to the desktop clipboard as text; desktop text comes in when
    // it changes there.
    Pasteboard::general().setChangeHandler([this](Pasteboard& board) {
        if (importing_) return;
        // Typed items (a copied selection) travel in their text envelope, so that a second
        // running copy can paste them.
        auto text = board.desktopText();
        if (!text || text->find('\0') != std::string::npos) return;
        lastDesktopText_ = *text;
        setClipboardText(*text);
    });
    importClipboard();
    pollTimer_ = Timer::scheduled(kPollInterval, true, [this](Timer&) { poll(); });
    if (auto w = keyWindow()) {
        w->setNeedsDisplay();
        // The first frame now, while the jobs the launch started still wait: at a first start
        // it is the wait screen.
        redraw();
    } else {
        // Nothing to draw: the window shows empty rather than never.
        SDL_ShowWindow(window_);
    }
    releaseJobs();
}

void WindowedHost::releaseJobs() {
    if (!holdingJobs_) return;
    holdingJobs_ = false;
    Jobs::shared().release();
}

void WindowedHost::importClipboard() {
    auto text = clipboardText();
    if (!text || *text == lastDesktopText_) return;
    lastDesktopText_ = *text;
    importing_ = true;
    Pasteboard::general().setDesktopText(*text);
    importing_ = false;
}

void WindowedHost::raise() {
    if (window_ == nullptr) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    // A raised window does not always get the keys: without a window manager nobody hands them
    // over, and a manager may keep them with the program the user worked in. The window asks
    // for them itself; where the desktop refuses (Wayland), the raise is all there is.
    SDL_SetWindowInputFocus(window_);
}

void WindowedHost::close() {
    keepFrame();
    started_ = false;
    releaseJobs();
    if (rightRelease_) rightRelease_->invalidate();
    rightRelease_.reset();
    rightHeld_ = false;
    if (pollTimer_) {
        Pasteboard::general().setChangeHandler({});
        pollTimer_->invalidate();
    }
    pollTimer_.reset();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
}

std::optional<std::string> WindowedHost::clipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

bool WindowedHost::setClipboardText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

void WindowedHost::poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(event);
    redraw();
}

void WindowedHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // The window's close asks the application, which may first ask the user.
            RunLoop::main().postEvent([] { ui::Application::shared().requestTerminate(); });
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: resized(event.window.data1, event.window.data2); break;
                case SDL_WINDOWEVENT_EXPOSED: present_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    importClipboard();
                    RunLoop::main().postEvent([] { ui::Application::shared().becomeActive(); });
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (mouseDown_) {
                        mouseDown_ = false;
                        bool pinch = pinching_;
                        postEvent([pinch](ui::Window& w) {
                            std::vector<ui::TouchInput> out{{0, ui::TouchPhase::Cancelled, {}}};
                            if (pinch) out.push_back({1, ui::TouchPhase::Cancelled, {}});
                            w.sendTouches(out, Clock::now());
                        });
                    }
                    RunLoop::main().postEvent([] { ui::Application::shared().resignActive(); });
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    RunLoop::main().postEvent([] { ui::Application::shared().enterBackground(); });
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    RunLoop::main().postEvent([] {
                        ui::Application::shared().enterForeground();
                        ui::Application::shared().becomeActive();
                    });
                    break;
                default: break;
            }
            break;
        case SDL_CLIPBOARDUPDATE:
            importClipboard();
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button == SDL_BUTTON_RIGHT && event.button.which != SDL_TOUCH_MOUSEID && !mouseDown_ &&
                !rightHeld_) {
                // A right click is a press held as long as a long press needs, where it was made.
                rightHeld_ = true;
                Point p{double(event.button.x), double(event.button.y)};
                postMouseTouch(ui::TouchPhase::Began, p, false);
                rightRelease_ = Timer::scheduled(kRightClickHold, false, [this, p](Timer&) {
                    rightHeld_ = false;
                    rightRelease_.reset();
                    postMouseTouch(ui::TouchPhase::Ended, p, false);
                });
                break;
            }
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || rightHeld_) break;
            if (mouseDown_) break;
            mouseDown_ = true;
            pinching_ = (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0;
            postMouseTouch(ui::TouchPhase::Began, {double(event.button.x), double(event.button.y)}, pinching_);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) break;
            postMouseTouch(ui::TouchPhase::Moved, {double(event.motion.x), double(event.motion.y)}, pinching_);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_ || event.button.which == SDL_TOUCH_MOUSEID) break;
            mouseDown_ = false;
            postMouseTouch(ui::TouchPhase::Ended, {double(event.button.x), double(event.button.y)}, pinching_);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Where the pointer was when the wheel turned (the event says; the mouse state may
            // have moved on since).
            int mx = event.wheel.mouseX, my = event.wheel.mouseY;
            double sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            double dx = sign * event.wheel.x * kWheelStep;
            double dy = -sign * event.wheel.y * kWheelStep;
            Point p{static_cast<double>(mx), static_cast<double>(my)};
            if ((SDL_GetModState() & KMOD_CTRL) != 0) {
                // Ctrl and the wheel zoom where zooming is on: a notch away from the user enlarges.
                double factor = std::pow(kWheelZoomStep, sign * event.wheel.y);
                postEvent([p, factor](ui::Window& w) { w.sendMagnify(p, factor); });
                break;
            }
            postEvent([p, dx, dy](ui::Window& w) { w.sendScrollWheel(p, dx, dy); });
            break;
        }
        case SDL_KEYDOWN: {
            ui::KeyEvent k = keyEvent(event.key);
            if (k.key == ui::Key::Unknown) break;
            postEvent([k](ui::Window& w) {
                ui::KeyEvent e = k;
                e.timestamp = Clock::now();
                w.sendKey(e);
            });
            break;
        }
        case SDL_TEXTINPUT: {
            std::string text(event.text.text);
            if (text.empty()) break;
            postEvent([text](ui::Window& w) { w.sendText(text); });
            break;
        }
        default: break;
    }
}

void WindowedHost::resized(int pointWidth, int pointHeight) {
    if (pointWidth <= 0 || pointHeight <= 0) return;
    if (!fixedScale_) {
        scale_ = outputScale(renderer_, pointWidth);
        ui::Device::setScale(scale_);
    }
    makeSurface(pointWidth, pointHeight);
    Size size{static_cast<double>(pointWidth), static_cast<double>(pointHeight)};
    RunLoop::main().postEvent([size] {
        ui::Device::setScreenSize(size);
        ui::Device::setOrientation(size.height > size.width ? ui::Orientation::Portrait
                                                            : ui::Orientation::LandscapeRight);
        if (auto w = keyWindow()) {
            w->setFrame({0, 0, size.width, size.height});
            w->setNeedsDisplay();
        }
    });
}

void WindowedHost::redraw() {
    if (renderer_ == nullptr || texture_ == nullptr) return;
    auto window = keyWindow();
    if (window) {
        // Layout and drawing read the model: while a job holds it, try again next round. The
        // last frame is still shown again where the desktop lost it (an expose).
        ModelTryLock lock;
        if (!lock) {
            present();
            return;
        }
        Rect area = window->prepareForDisplay();
        int sw = cairo_image_surface_get_width(surface_), sh = cairo_image_surface_get_height(surface_);
        if (!area.isEmpty()) {
            {
                cairo_t* cr = cairo_create(surface_);
                gfx::CairoContext ctx(cr, scale_);
                cairo_destroy(cr);
                ctx.save();
                ctx.clipToRect(area);
                ctx.setFillColor(gfx::Color::white(1));
                ctx.fillRect(area);
                ctx.restore();
                window->draw(ctx, area);
            }
            cairo_surface_flush(surface_);
            int x0 = std::clamp(static_cast<int>(std::floor(area.minX() * scale_)), 0, sw);
            int y0 = std::clamp(static_cast<int>(std::floor(area.minY() * scale_)), 0, sh);
            int x1 = std::clamp(static_cast<int>(std::ceil(area.maxX() * scale_)), 0, sw);
            int y1 = std::clamp(static_cast<int>(std::ceil(area.maxY() * scale_)), 0, sh);
            if (x1 > x0 && y1 > y0) {
                SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
                int stride = cairo_image_surface_get_stride(surface_);
                const unsigned char* data = cairo_image_surface_get_data(surface_);
                SDL_UpdateTexture(texture_, &r, data + static_cast<std::ptrdiff_t>(y0) * stride + x0 * 4, stride);
            }
            present_ = true;
            drawn_ = true;
        }
    }
    present();
}

void WindowedHost::present() {
    // Before the first frame is drawn the texture holds nothing worth showing.
    if (!present_ || !drawn_) return;
    present_ = false;
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) SDL_ShowWindow(window_);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    ++framesPresented_;
}

}  // namespace platform::host
