/*
 * Loads a bundled PNG as a pattern paint and returns it from a kept slot. One macro writes the
 * public functions, each with its own once flag and slot that it passes to the shared loader, so
 * one missing image leaves the others unaffected.
 */
#include "objects/PaperColors.h"

#include <mutex>
#include <string>

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/log/Log.h"

namespace {

// Drawing may ask from a job thread too, so the first build is guarded.
std::optional<platform::gfx::Paint> patternOf(const char* name, std::once_flag& once,
                                              std::optional<platform::gfx::Paint>& kept) {
    // A failed load uses up the flag too, since the lambda returns normally: the warning is logged
    // once and later calls return the empty slot without trying again.
    std::call_once(once, [&] {
        auto path = platform::Bundle::pathForResource(name, "png");
        auto image = path ? platform::Image::fromFile(*path) : std::nullopt;
        if (!image) {
            platform::log::warning(std::string("No paper image \"") + name + ".png\" in the bundle");
            return;
        }
        kept = platform::gfx::Paint::patternFrom(*image);
    });
    return kept;
}

}  // namespace

#define PAPER_COLOR(function, image)                          \
    std::optional<platform::gfx::Paint> function() {          \
        static std::once_flag once;                           \
        static std::optional<platform::gfx::Paint> kept;      \
        return patternOf(image, once, kept);                  \
    }

PAPER_COLOR(paperColor, "paper")
PAPER_COLOR(paperBlueColor, "paperBlue")
PAPER_COLOR(paperRedColor, "paperRed")
PAPER_COLOR(paperOrangeColor, "paperOrange")
PAPER_COLOR(kraftPaperColor, "kraftPaper")
