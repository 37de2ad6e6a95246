/*
 * Keeps one process-wide set of limits behind a mutex; current() returns a copy, so a reader's
 * values stay consistent while set() replaces them.
 */
#include "platform/foundation/files/ImageLimits.h"

#include <mutex>

#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

std::mutex& imageLimitsMutex() {
    static std::mutex m;
    return m;
}

ImageLimits& imageLimitsInEffect() {
    static ImageLimits limits;
    return limits;
}

}  // namespace

ImageLimits ImageLimits::current() {
    std::lock_guard<std::mutex> lock(imageLimitsMutex());
    return imageLimitsInEffect();
}

void ImageLimits::set(const ImageLimits& limits) {
    static std::once_flag once;
    // Done before locking, and once only; the reset itself goes through set().
    std::call_once(once, [] { registerReset("files.imageLimits", [] { ImageLimits::set(ImageLimits{}); }); });
    std::lock_guard<std::mutex> lock(imageLimitsMutex());
    imageLimitsInEffect() = limits;
}

}  // namespace platform
