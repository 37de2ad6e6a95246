#pragma once
// A screen in a 1024x768 window drawn into an image: shown once in full, then one frame at a
// time, each drawing only what changed since the last (as the display does).
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/views/Window.h"

namespace bench {

struct ScreenFrames {
    std::shared_ptr<platform::ui::Window> window =
        std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
    platform::gfx::ImageContext ctx{{1024, 768}, 1, true};

    // Makes `screen` the window's root, lays it out and draws it whole.
    void show(const std::shared_ptr<platform::ui::ViewControllerBase>& screen) {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        window->draw(ctx, window->prepareForDisplay());
    }
    void frame() {
        const platform::Rect area = window->prepareForDisplay();
        window->draw(ctx, area);
        benchmark::DoNotOptimize(ctx.pixel(0, 0));
    }
};

}  // namespace bench
