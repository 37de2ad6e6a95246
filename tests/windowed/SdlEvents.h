#pragma once
// What the desktop window's tests feed SDL (the mouse, the wheel) and how they let the host
// read it, and the window opened under SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/windowed/WindowedHost.h"

namespace sdltest {

inline void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void mouseButton(Uint32 type, platform::Point p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
    push(e);
}

inline void mouseMotion(platform::Point p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(p.x);
    e.motion.y = static_cast<Sint32>(p.y);
    e.motion.state = SDL_BUTTON_LMASK;
    push(e);
}

inline void wheel(platform::Point p, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = static_cast<Sint32>(p.x);
    e.wheel.mouseY = static_cast<Sint32>(p.y);
    push(e);
}

// Lets the host read its events and the loop handle them.
inline void frames(int n) {
    for (int i = 0; i < n; ++i) platform::RunLoop::main().advance(platform::host::WindowedHost::kPollInterval);
}

// Opens the host's window at scale 1 under the dummy driver, with the clock pinned.
inline bool openOnDummyDriver(platform::host::WindowedHost& host, std::string* error) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform::Clock::set(1'700'000'000);
    platform::host::HostSettings settings;
    settings.scale = 1;
    settings.applyToDevice();
    return host.open(settings, error);
}

}  // namespace sdltest
