/*
 * Makes small images, counts their pixels, and passes a record through a keyed archive and back. A
 * sign test draws with drawnSign, then uses paintedPixels to see that something was drawn or
 * differingPixels to tell two signs apart.
 */
#pragma once
// Small helpers for the registry tests: a PNG icon, archiving a record and reading it back.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/graphics/ImageContext.h"

namespace coretest {

inline std::shared_ptr<platform::Image> smallIcon() {
    platform::gfx::ImageContext ctx(platform::Size{4, 4});
    ctx.setFillColor(platform::gfx::Color::rgba(1, 0, 0, 1));
    ctx.fillRect(platform::Rect{0, 0, 4, 4});
    return std::make_shared<platform::Image>(ctx.image());
}

// T must derive from platform::Coding, and className is the one class name handed to the reader. A
// failed read gives null, so check the result before using it.
template <class T>
std::shared_ptr<T> archiveRoundTrip(const std::shared_ptr<T>& record, const std::string& className) {
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(record)));
    auto back = platform::KeyedUnarchiver::unarchivedObject<T>(data, {className});
    return back.ok() ? back.value() : nullptr;
}

}  // namespace coretest

namespace coretest {

// A sign drawn into a transparent 40 × 40 image in black.
template <class Draw>
platform::Image drawnSign(Draw draw) {
    platform::gfx::ImageContext ctx(platform::Size{40, 40});
    ctx.setFillColor(platform::gfx::Color::black());
    // Fill and stroke are both set, so a sign may use either.
    ctx.setStrokeColor(platform::gfx::Color::black());
    draw(ctx, platform::Rect{0, 0, 40, 40});
    return ctx.image();
}

// Counts by alpha, since black on transparent shows in no colour channel; faint edge pixels count
// too.
inline int paintedPixels(const platform::Image& img) {
    int n = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixel(x, y).a > 0) ++n;
    return n;
}

// Walks the bounds of a, so b must be at least as large; a difference in alpha alone counts.
inline int differingPixels(const platform::Image& a, const platform::Image& b) {
    int n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) ++n;
    return n;
}

}  // namespace coretest
