/*
 * Checks how an Image moves between a drawing context, PNG bytes and files: what survives the
 * trip, what is refused, and what a failed write leaves behind. The PNG and file tests start from
 * redSquare, encode it, and decode it again from memory or from the test home; a refused decode
 * shows as an empty result. The image limits and the write fault hook are set through static
 * calls, so they act on the calls that follow, not on one image.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/ImageLimits.h"
#include "platform/graphics/ImageContext.h"
#include "tests/common/TestHome.h"
#include "tests/graphics/GraphicsTestSupport.h"

using namespace platform;
using namespace platform::gfx;

namespace {
// Paints the left half only, so the clear right half shows whether alpha is kept. The bitmap
// measures points * scale pixels a side.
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

    // The scale is given again because size() is the pixel size divided by it: 20 / 2 = 10.
    auto again = Image::fromPNG(image.pngData(), 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), (Size{10, 10}));
    EXPECT_EQ(again->pixel(0, 0), (Rgba8{255, 0, 0, 255}));
    // The red half is 5 points, or 10 pixels, wide: column 9 is its last and column 10 is clear.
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
    // A PNG's signature and header chunk end at byte 33, so starting at 40 leaves them intact and
    // damages what comes after.
    for (std::size_t i = 40; i < corrupt.size() && i < 60; ++i) corrupt[i] ^= 0x5a;
    const std::vector<std::uint8_t> cases[] = {{}, {0x89, 'P', 'N', 'G'}, truncated, corrupt,
                                               std::vector<std::uint8_t>(100, 0)};
    for (const auto& bytes : cases) EXPECT_FALSE(Image::fromPNG(bytes)) << bytes.size();
    // The bytes are good here; a scale of 0 alone is enough to refuse them.
    EXPECT_FALSE(Image::fromPNG(png, 0));
    EXPECT_FALSE(Image::fromFile(plenvio_test::home() / "missing.png"));
}

// A PNG is checked before libpng sees it: a tiny file that declares a huge chunk or a huge
// picture costs nothing, and the limits on bytes, sides and pixels hold for data and files.
TEST(Image, PngPastTheImageLimitsIsRefusedBeforeDecoding) {
    // Appends v high byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
    auto word = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    // 44 bytes: the signature, a 1 x 1 header, and a text chunk declaring 2 GB.
    std::vector<std::uint8_t> hugeChunk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    word(hugeChunk, 13);
    hugeChunk.insert(hugeChunk.end(), {'I', 'H', 'D', 'R'});
    word(hugeChunk, 1);
    word(hugeChunk, 1);
    hugeChunk.insert(hugeChunk.end(), {8, 6, 0, 0, 0});
    word(hugeChunk, 0);  // CRC: never reached
    // Only 3 bytes of data follow the chunk's type, so a reader that reserved memory by this
    // length would do so for nothing.
    word(hugeChunk, 0x7FFFFFF0u);
    hugeChunk.insert(hugeChunk.end(), {'t', 'E', 'X', 't', 'a', 'b', 'c'});
    ASSERT_EQ(hugeChunk.size(), 44u);
    EXPECT_FALSE(Image::fromPNG(hugeChunk));

    const std::vector<std::uint8_t> png = redSquare(20, 1).pngData();  // 20 x 20 pixels
    const auto file = plenvio_test::home() / "square.png";
    ASSERT_TRUE(AtomicFile::write(file.string(), png).ok());
    struct Case {
        const char* name;
        ImageLimits limits;
        bool allowed;
    };
    // The limits sit exactly on the picture, 20 a side and 20 * 20 = 400 pixels, and are
    // inclusive. Each variant lowers one of them by 1, so a refusal can only come from that limit.
    ImageLimits exact;
    exact.maxBytes = png.size();
    exact.maxSide = 20;
    exact.maxPixels = 400;
    ImageLimits fewerBytes = exact, narrower = exact, fewerPixels = exact;
    fewerBytes.maxBytes = png.size() - 1;
    narrower.maxSide = 19;
    fewerPixels.maxPixels = 399;
    for (const Case& c : {Case{"exact", exact, true}, Case{"bytes", fewerBytes, false}, Case{"side", narrower, false},
                          Case{"pixels", fewerPixels, false}}) {
        ImageLimits::set(c.limits);
        EXPECT_EQ(Image::fromPNG(png).has_value(), c.allowed) << c.name;
        EXPECT_EQ(Image::fromFile(file).has_value(), c.allowed) << c.name;
    }
}

TEST(Image, WritesAndReadsFiles) {
    Image image = redSquare(6, 1);
    auto path = plenvio_test::home() / "square.png";
    ASSERT_TRUE(image.writeToFile(path));
    // Scale 3 turns 6 pixels into 2 points a side, but leaves the pixels, and so the encoded
    // bytes, unchanged.
    auto read = Image::fromFile(path, 3);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pngData(), image.pngData());
    EXPECT_EQ(read->size(), (Size{2, 2}));
    EXPECT_FALSE(image.writeToFile(plenvio_test::home() / "no-such-dir" / "x.png"));

    // A write that fails half way leaves the earlier file whole.
    AtomicFile::setFaultHook([](AtomicFile::Stage stage) { return stage == AtomicFile::Stage::Written; });
    // A different size from the picture already at path, so the comparison below would notice if
    // it had replaced the old one.
    EXPECT_FALSE(redSquare(3, 1).writeToFile(path));
    auto kept = Image::fromFile(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pngData(), image.pngData());
    // Cleared before the encoder checks, so that their failures come from encoding and not from
    // the injected fault.
    AtomicFile::setFaultHook(nullptr);

    // Pixels that cannot be encoded (their surface finished stands for a failing encoder) write
    // no file, and leave an earlier one as it was.
    Image unencodable = redSquare(3, 1);
    cairo_surface_finish(unencodable.cairoSurface());
    EXPECT_FALSE(unencodable.writeToFile(plenvio_test::home() / "unencodable.png"));
    EXPECT_FALSE(std::filesystem::exists(plenvio_test::home() / "unencodable.png"));
    EXPECT_FALSE(unencodable.writeToFile(path));
    EXPECT_EQ(Image::fromFile(path)->pngData(), image.pngData());
}

TEST(Image, ImageOfAContextIsASnapshot) {
    ImageContext ctx(Size{4, 4}, 1);
    ctx.setFillColor(Color::rgba(0, 0, 1));
    ctx.fillRect(Rect{0, 0, 4, 4});
    // Taken between the two fills: if the image shared the context's pixels, the green fill would
    // turn it green as well.
    Image first = ctx.image();
    ctx.setFillColor(Color::rgba(0, 1, 0));
    ctx.fillRect(Rect{0, 0, 4, 4});
    EXPECT_TRUE(gfxtest::near(first.pixel(1, 1), 0, 0, 255, 255, 0));
    EXPECT_TRUE(gfxtest::near(ctx.image().pixel(1, 1), 0, 255, 0, 255, 0));
}

TEST(Image, HugeImageContextStillGivesAnImage) {
    // This is wider than a cairo image surface can be, so the size asked for cannot be met.
    // Drawing and image() must still work, and the result must have at least one pixel of width.
    ImageContext ctx(Size{100000, 10}, 1);
    ctx.fillRect(Rect{0, 0, 10, 10});
    Image image = ctx.image();
    EXPECT_GE(image.pixelWidth(), 1);
}
