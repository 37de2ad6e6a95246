/*
 * Draws a scene into an image on a detached thread and hands the result back through the main
 * loop. One flag admits a single run at a time; the other is read just before the answer is given,
 * so a cancelled drawing still runs to its end but its completion is not called.
 */
#include "platform/services/maps/MapSnapshotter.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/ImageContext.h"

namespace platform::services {

std::optional<Image> MapSnapshotter::render(const MapSnapshotOptions& options) {
    if (options.size.width <= 0 || options.size.height <= 0 || options.scale <= 0) return std::nullopt;
    gfx::ImageContext ctx(options.size, options.scale, true);
    MapScene scene;
    scene.region = options.region;
    scene.type = options.mapType;
    scene.pins = options.pins;
    scene.tiles = options.tiles;
    drawMap(ctx, {0, 0, options.size.width, options.size.height}, scene);
    return ctx.image();
}

void MapSnapshotter::start(Completion completion) {
    // The exchange sets and tests the flag in one step, so two callers cannot both get through. A
    // refused start returns before cancelled_ is cleared and so cannot revive a cancelled run.
    if (loading_.exchange(true)) {
        if (completion) dispatchMain([completion] { completion(std::nullopt, "A snapshot is already being made."); });
        return;
    }
    cancelled_ = false;
    RunLoop::main().beginActivity();
    auto self = shared_from_this();
    // A thread of the lowest priority of its own: the main loop never waits for it.
    std::thread([self, completion] {
        sched_param lowest{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
        auto image = render(self->options_);
        dispatchMain([self, completion, image] {
            // Cleared before the completion runs, so the completion may call start again.
            self->loading_ = false;
            RunLoop::main().endActivity();
            if (self->cancelled_ || !completion) return;
            if (image) completion(image, {});
            else completion(std::nullopt, "The map could not be drawn at this size.");
        });
    }).detach();
}

}  // namespace platform::services
