#pragma once
// Screens compared with committed reference pictures, with a tolerance for antialiasing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/files/Image.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/common/TestHome.h"

namespace uitest {

inline int differingPixels(const platform::Image& shot, const platform::Image& expected) {
    auto near = [](platform::Rgba8 a, platform::Rgba8 b) {
        return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
    };
    int off = 0;
    for (int y = 0; y < shot.pixelHeight(); ++y)
        for (int x = 0; x < shot.pixelWidth(); ++x)
            if (!near(shot.pixel(x, y), expected.pixel(x, y))) ++off;
    return off;
}

// The screen against tests/fixtures/ui/<name>; PLENVIO_UPDATE_FIXTURES writes it instead.
inline void compareWithReference(const std::string& name) {
    platform::ui::driver::settle();
    auto shot = platform::host::HeadlessHost::screenshot();
    ASSERT_TRUE(shot);
    const auto reference = plenvio_test::fixture("ui/" + name);
    if (std::getenv("PLENVIO_UPDATE_FIXTURES") != nullptr) {
        ASSERT_TRUE(shot->writeToFile(reference)) << reference;
        return;
    }
    auto expected = platform::Image::fromFile(reference, shot->scale());
    ASSERT_TRUE(expected) << reference;
    ASSERT_EQ(expected->pixelWidth(), shot->pixelWidth());
    ASSERT_EQ(expected->pixelHeight(), shot->pixelHeight());
    // Text edges may differ by a little antialiasing between library versions.
    int off = differingPixels(*shot, *expected);
    EXPECT_LE(off, shot->pixelWidth() * shot->pixelHeight() / 200) << off << " pixels differ from " << reference;
}

}  // namespace uitest
