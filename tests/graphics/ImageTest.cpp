#include <gtest/gtest.h>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/ImageContext.h"
#include "tests/common/TestHome.h"
#include "tests/graphics/GraphicsTestSupport.h"

using namespace platform;
using namespace platform::gfx;

namespace {
Image redSquare(double points, double scale) {
    ImageContext ctx(Size{points, points}, scale);
    ctx.setFillColor(Color::rgba(1, 0, 0));
    ctx.fillRect(Rect{0, 0, points / 2, points});
    return ctx.image();
}
}  // namespace

TEST(Image, PngRoundTripKeepsPixelsAndScale) {
    Image image = redSquare(10, 2);
    EXPECT_EQ(image.pixelWidth(), 20);
    EXPECT_EQ(image.pixelHeight(), 20);
    EXPECT_EQ(image.size(), (Size{10, 10}));

    auto again = Image::fromPNG(image.pngData(), 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), (Size{10, 10}));
    EXPECT_EQ(again->pixel(0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(again->pixel(9, 19), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(again->pixel(10, 0).a, 0);
    EXPECT_EQ(again->pixel(-1, 0), Rgba8{});
    EXPECT_EQ(again->pixel(20, 0), Rgba8{});
}

TEST(Image, DamagedDataGivesNothing) {
    Image image = redSquare(4, 1);
    std::vector<std::uint8_t> png = image.pngData();
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<std::uint8_t> corrupt = png;
    for (std::size_t i = 40; i < corrupt.size() && i < 60; ++i) corrupt[i] ^= 0x5a;
    const std::vector<std::uint8_t> cases[] = {{}, {0x89, 'P', 'N', 'G'}, truncated, corrupt,
                                               std::vector<std::uint8_t>(100, 0)};
    for (const auto& bytes : cases) EXPECT_FALSE(Image::fromPNG(bytes)) << bytes.size();
    EXPECT_FALSE(Image::fromPNG(png, 0));
    EXPECT_FALSE(Image::fromFile(plenvio_test::home() / "missing.png"));
}

TEST(Image, WritesAndReadsFiles) {
    Image image = redSquare(6, 1);
    auto path = plenvio_test::home() / "square.png";
    ASSERT_TRUE(image.writeToFile(path));
    auto read = Image::fromFile(path, 3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pngData(), image.pngData());
    EXPECT_EQ(read->size(), (Size{2, 2}));
    EXPECT_FALSE(image.writeToFile(plenvio_test::home() / "no-such-dir" / "x.png"));

    // A write that fails half way leaves the earlier file whole.
    AtomicFile::setFaultHook([](AtomicFile::Stage stage) { return stage == AtomicFile::Stage::Written; });
    EXPECT_FALSE(redSquare(3, 1).writeToFile(path));
    auto kept = Image::fromFile(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pngData(), image.pngData());
}

TEST(Image, ImageOfAContextIsASnapshot) {
    ImageContext ctx(Size{4, 4}, 1);
    ctx.setFillColor(Color::rgba(0, 0, 1));
    ctx.fillRect(Rect{0, 0, 4, 4});
    Image first = ctx.image();
    ctx.setFillColor(Color::rgba(0, 1, 0));
    ctx.fillRect(Rect{0, 0, 4, 4});
    EXPECT_TRUE(gfxtest::near(first.pixel(1, 1), 0, 0, 255, 255, 0));
    EXPECT_TRUE(gfxtest::near(ctx.image().pixel(1, 1), 0, 255, 0, 255, 0));
}

TEST(Image, HugeImageContextStillGivesAnImage) {
    ImageContext ctx(Size{100000, 10}, 1);
    ctx.fillRect(Rect{0, 0, 10, 10});
    Image image = ctx.image();
    EXPECT_GE(image.pixelWidth(), 1);
}
