// The line glyphs of the main screens: each name draws the same picture as before, told by a
// digest of its pixels, so regrouping the drawing code can neither lose a glyph nor change one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "canvas/screens/ScreenArtwork.h"

namespace {

// FNV-1a over the size and every pixel's channels.
uint64_t digest(const platform::Image& image) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    add(static_cast<uint64_t>(image.pixelWidth()));
    add(static_cast<uint64_t>(image.pixelHeight()));
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const auto p = image.pixel(x, y);
            add(p.r);
            add(p.g);
            add(p.b);
            add(p.a);
        }
    }
    return h;
}

TEST(ScreenArtwork, EveryGlyphDrawsAsBefore) {
    const std::map<std::string, uint64_t> expected{
        {"dveRollUp", 0xb48953ee1eead633ull},  // up one level, no longer a box with an arrow ("Share")
        {"dveRoot", 0x591c7c7420fcc005ull},
        {"dveList", 0x4562701976a32cfbull},
        {"dveOptions7", 0x3ff2bb601cd4e85full},
        {"realTiming", 0x8722dc5aa2798ed0ull},
        {"planTiming", 0xe2f7f52967ecedb7ull},
        {"realTimingOff", 0xedd70d13f41b6574ull},
        {"planTimingOff", 0x46870bcaf233282full},
        {"dveListOrder", 0x0109612fd67aa377ull},
        {"dveGantt", 0x1864434a098c233bull},
        {"dveFlow", 0xebe528384758c1abull},
        {"dveQueue", 0x5897e8c480d3cd32ull},
        {"dveObject", 0x39f2e2a5a549d2d1ull},
        {"dveLink", 0x2a504844dd3bc188ull},
        {"dveDelete", 0x6ac84d5b07f31b8dull},
        {"dveEdit", 0xb478a7b4e5a6c785ull},
        {"dveView", 0x14fa095bfd4279bbull},
        {"queToDo", 0x6fade2363ad570f8ull},
        {"queActive", 0x938a40af326f7e5bull},
        {"queWaiting", 0x36f3304fb56001ccull},
        {"queDeffered", 0x6dc14da145ec3fc9ull},
        {"quePrev", 0x90d049a25c5537a5ull},
        {"queNext", 0x3f394fddbf258465ull},
        {"navDown", 0x4e6f4ac72cfc6a65ull},
        {"navBottom", 0xa3b2435ec1993c45ull},
        {"navTop", 0x835e5272f6e72bd5ull},
        {"navRollup", 0x2aeb6baf53344875ull},
        {"fullWindowTemplate", 0x9bb12d49f6783775ull},
        {"dvePlus", 0x47606a238e85c1bbull},
        {"dveMinus", 0xe53e68eb7097343bull},
        {"slidePad7", 0x69360f3447f0189bull},
        {"slidePadV7", 0x4e6f4ac72cfc6a65ull},
    };
    for (const auto& [name, want] : expected) {
        const auto image = screenArtwork(name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(digest(*image), want) << name;
    }
}

TEST(ScreenArtwork, AnUnknownNameHasNoGlyph) { EXPECT_FALSE(screenArtwork("noSuchGlyph").has_value()); }

}  // namespace
