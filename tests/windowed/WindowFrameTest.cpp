// The desktop window under SDL's dummy video driver: its size and place kept across starts,
// and a frame on screen before a job holds the model (a first start's wait).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/host/windowed/WindowedHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"
#include "tests/windowed/SdlEvents.h"

using namespace platform;
using namespace platform::ui;
using namespace sdltest;

namespace windowframe {

struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Frame&) const = default;
};

Frame frameOf(SDL_Window* window) {
    Frame f;
    SDL_GetWindowPosition(window, &f.x, &f.y);
    SDL_GetWindowSize(window, &f.w, &f.h);
    return f;
}

void PrintTo(const Frame& f, std::ostream* os) { *os << f.x << "," << f.y << " " << f.w << "x" << f.h; }

class WindowFrame : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override {
        host_.close();
        Animations::setEnabled(false);
    }
    // A start as main() makes it: the settings applied, the window opened and shown.
    bool open(host::HostSettings settings = {}) {
        settings.scale = 1;
        settings.applyToDevice();
        std::string error;
        if (!host_.open(settings, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        host_.start();
        frames(2);
        return true;
    }
    host::WindowedHost host_;
};

}  // namespace windowframe

using windowframe::Frame;
using windowframe::frameOf;
using windowframe::WindowFrame;

// A window resized and moved by the user comes back so at the next start (the dummy display
// is 1024 x 768); a size given on the command line is taken as given and not kept; each idiom
// keeps its own; what does not fit the display is brought onto it.
TEST_F(WindowFrame, SizeAndPlaceAreKeptAcrossStarts) {
    if (!open()) return;
    EXPECT_EQ(frameOf(host_.window()), (Frame{0, 0, 1024, 768}));
    SDL_SetWindowSize(host_.window(), 900, 700);
    SDL_SetWindowPosition(host_.window(), 40, 30);
    frames(2);
    EXPECT_EQ(Device::screenSize(), (Size{900, 700}));
    host_.close();

    ASSERT_TRUE(open());
    EXPECT_EQ(frameOf(host_.window()), (Frame{40, 30, 900, 700}));
    EXPECT_EQ(Device::screenSize(), (Size{900, 700}));
    host_.close();

    // --size: taken as given, and the kept frame stays as it was.
    host::HostSettings sized;
    sized.size = Size{800, 600};
    ASSERT_TRUE(open(sized));
    EXPECT_EQ(frameOf(host_.window()).w, 800);
    SDL_SetWindowSize(host_.window(), 500, 400);
    frames(2);
    host_.close();
    ASSERT_TRUE(open());
    EXPECT_EQ(frameOf(host_.window()), (Frame{40, 30, 900, 700}));
    host_.close();

    // The phone keeps its own; its first start has the phone's size.
    host::HostSettings phone;
    phone.idiom = Idiom::Phone;
    ASSERT_TRUE(open(phone));
    EXPECT_EQ(frameOf(host_.window()).w, 375);
    host_.close();

    // Too large for the display, or placed off it: the display's size, centred.
    const std::pair<const char*, Frame> kept[] = {
        {"{{10, 10}, {5000, 4000}}", Frame{0, 0, 1024, 768}},
        {"{{3000, 2000}, {600, 500}}", Frame{212, 134, 600, 500}},
        {"{{20, 20}, {100, 50}}", Frame{20, 20, 320, 320}},  // the least size
        {"not a frame", Frame{0, 0, 1024, 768}},
    };
    for (const auto& [text, expected] : kept) {
        SCOPED_TRACE(text);
        UserDefaults::standard().setObject(std::string(text), "zendrak.Plenvio:window_frame_tablet");
        ASSERT_TRUE(open());
        EXPECT_EQ(frameOf(host_.window()), expected);
        // Closing keeps what is shown, so the next case writes its own text first.
        host_.close();
    }
}

// A job holds the model, which drawing needs, for its whole run. A job the launch starts waits
// until the window has drawn its first frame (at a first start the window stayed black until
// the job ended); the window is hidden until then, and shows its last frame again when the
// desktop asks for it while a job runs.
TEST_F(WindowFrame, ALaunchJobWaitsForTheFirstFrame) {
    auto window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
    auto root = std::make_shared<ViewController>();
    root->view()->setBackgroundColor(gfx::Color::rgba(0.94, 0.94, 0.96));
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    host::HostSettings settings;
    settings.scale = 1;
    settings.applyToDevice();
    std::string error;
    ASSERT_TRUE(host_.open(settings, &error)) << error;

    EXPECT_FALSE(SDL_GetWindowFlags(host_.window()) & SDL_WINDOW_SHOWN) << "hidden until it has a frame";
    // As at a first start: the job begins before the host polls (or draws) at all.
    std::atomic<bool> started{false}, release{false};
    Jobs::shared().submit([&] {
        started = true;
        while (!release.load()) SDL_Delay(1);
    });
    SDL_Delay(20);
    EXPECT_FALSE(started.load()) << "held until the window has its first frame";
    host_.start();
    EXPECT_EQ(host_.framesPresented(), 1) << "the first frame, before the job";
    EXPECT_TRUE(SDL_GetWindowFlags(host_.window()) & SDL_WINDOW_SHOWN);
    std::vector<std::uint8_t> pixel(4);
    SDL_Renderer* renderer = SDL_GetRenderer(host_.window());
    ASSERT_NE(renderer, nullptr);
    SDL_Rect middle{512, 384, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_ARGB8888, pixel.data(), 4), 0) << SDL_GetError();
    EXPECT_GT(pixel[0], 200) << "the screen's grey, not black";  // blue of BGRA in memory

    while (!started.load()) SDL_Delay(1);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(host_.window());
    push(exposed);
    frames(2);
    EXPECT_EQ(host_.framesPresented(), 2) << "shown again while the job runs";
    release = true;
    Jobs::shared().waitForJob();
}
