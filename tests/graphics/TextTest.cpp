// Fonts and text: measured sizes agree with what is drawn on images and PDF pages.
#include <gtest/gtest.h>
#include <poppler.h>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextLayout.h"
#include <pango/pango.h>
#include <thread>
#include "tests/graphics/GraphicsTestSupport.h"

using namespace platform;
using namespace platform::gfx;

namespace {

// Wider than the boxes it is drawn into or measured against below, so it has to wrap or be cut.
const std::string kLong = "The quick brown fox jumps over the lazy dog and keeps running far away";

// The bounds are in pixels, not points: on an image of scale 2 they are twice the coordinates used
// for drawing.
Rect imageInk(ImageContext& ctx) {
    return gfxtest::inkBounds(ctx.pixelWidth(), ctx.pixelHeight(), [&](int x, int y) { return ctx.pixel(x, y); }, true);
}

}  // namespace

// The line heights and ink positions expected further down hold for this font family, so a
// different system font would upset those tests as well.
TEST(Fonts, SystemFontsAreDejaVu) {
    EXPECT_EQ(Font::systemFont(12).family(), "DejaVu Sans");
    EXPECT_EQ(Font::systemFont(12).name(), "DejaVuSans");
    EXPECT_EQ(Font::boldSystemFont(14).name(), "DejaVuSans-Bold");
    EXPECT_TRUE(Font::boldSystemFont(14).bold());
    EXPECT_TRUE(Font::italicSystemFont(9).italic());
    EXPECT_EQ(Font::italicSystemFont(9).size(), 9);
    EXPECT_EQ(Font::systemFont(12).withSize(20), Font::systemFont(20));
}

TEST(Fonts, NamedFacesMatchExactlyOrFallBack) {
    struct Case { const char* name; bool found; bool bold; bool italic; };
    // Both the hyphenated face name and the spaced full name are accepted, but only exactly: a
    // change of case, a missing last letter or an empty name finds nothing.
    const Case cases[] = {
        {"DejaVuSans-Bold", true, true, false},     {"DejaVu Sans Bold", true, true, false},
        {"DejaVuSerif-Italic", true, false, true},  {"DejaVu Serif", true, false, false},
        {"dejavusans-bold", false, false, false},   {"DejaVuSans-Bol", false, false, false},
        {"Helvetica-Bold", false, false, false},    {"", false, false, false},
    };
    for (const Case& c : cases) {
        auto font = Font::named(c.name, 13);
        ASSERT_EQ(font.has_value(), c.found) << c.name;
        if (!font) {
            // With no match the optional is empty and must not be dereferenced. The fallback keeps
            // the requested size.
            EXPECT_EQ(Font::namedOrSystem(c.name, 13), Font::systemFont(13)) << c.name;
            continue;
        }
        // The font keeps the name it was asked for: "DejaVu Sans Bold" is not rewritten to
        // "DejaVuSans-Bold".
        EXPECT_EQ(font->name(), c.name);
        EXPECT_EQ(font->bold(), c.bold) << c.name;
        EXPECT_EQ(font->italic(), c.italic) << c.name;
        EXPECT_EQ(font->size(), 13);
    }
    // A serif face measures differently from the system font.
    EXPECT_NE(measureText("Wide words", *Font::named("DejaVuSerif-Bold", 20)).width,
              measureText("Wide words", Font::systemFont(20)).width);
    auto families = Font::familyNames();
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    auto names = Font::fontNames("DejaVu Sans");
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVuSans-Bold"), names.end());
}

TEST(Text, MeasuringWrapsWithinTheConstraint) {
    Font font = Font::systemFont(14);
    Size line = measureText("Hello", font);
    EXPECT_GT(line.width, 20);
    EXPECT_NEAR(line.height, 16.3, 1.5);  // one DejaVu line at 14 pt
    EXPECT_EQ(measureText("", font).width, 0);

    // A height of 0 sets no limit, so the text wraps to as many lines as it needs.
    Size wrapped = measureText(kLong, font, Size{150, 0});
    EXPECT_LE(wrapped.width, 150);
    EXPECT_GT(wrapped.height, 3 * line.height - 0.5);
    // A height limit keeps the lines that fit.
    Size limited = measureText(kLong, font, Size{150, 2.5 * line.height});
    // Room for 2.5 lines keeps 2, and the returned height counts those lines, not the room
    // offered.
    EXPECT_NEAR(limited.height, 2 * line.height, 0.5);
    // Bigger and bolder fonts take more room.
    EXPECT_GT(measureText("Hello", Font::boldSystemFont(14)).width, line.width);
    EXPECT_NEAR(measureText("Hello", font.withSize(28)).width, 2 * line.width, 0.5);
}

TEST(Text, DrawnTextMatchesItsMeasureOnImagesAndPdfPages) {
    Font font = Font::systemFont(16);
    const Rect box{10, 10, 180, 80};
    Size measured = measureText(kLong, font, box.size());

    ImageContext image(Size{200, 100}, 1, true);
    Size used = image.drawText(kLong, box, font, Color::black());
    // Equal without tolerance: drawing reports the very size that measuring gave for the same box.
    EXPECT_EQ(used, measured);
    Rect ink = imageInk(image);
    ASSERT_FALSE(ink.isEmpty());
    // The ink is held from both sides. It may pass the measured right and bottom edges by at most
    // a pixel, but must also come within 12 of the right edge and 8 of the bottom, so a measure
    // that is much too large fails too.
    EXPECT_GE(ink.minX(), box.x - 1);
    EXPECT_LE(ink.maxX(), box.x + measured.width + 1);
    EXPECT_GT(ink.maxX(), box.x + measured.width - 12);
    EXPECT_GE(ink.minY(), box.y);
    EXPECT_LE(ink.maxY(), box.y + measured.height + 1);
    EXPECT_GT(ink.maxY(), box.y + measured.height - 8);

    // Twice the pixels, the same points.
    ImageContext sharp(Size{200, 100}, 2, true);
    EXPECT_EQ(sharp.drawText(kLong, box, font, Color::black()), measured);
    Rect sharpInk = imageInk(sharp);
    EXPECT_NEAR(sharpInk.maxX() / 2, ink.maxX(), 1.5);
    EXPECT_NEAR(sharpInk.maxY() / 2, ink.maxY(), 1.5);

    // The same text on a PDF page, rendered back, covers the same pixels.
    PdfContext pdf(Rect{0, 0, 200, 100});
    pdf.beginPage();
    EXPECT_EQ(pdf.drawText(kLong, box, font, Color::black()), measured);
    pdf.endPage();
    auto doc = PdfDocument::fromData(pdf.finish());
    ASSERT_TRUE(doc);
    // Same size and scale as the first image, so the two ink bounds compare pixel for pixel.
    ImageContext rendered(Size{200, 100}, 1, true);
    doc->drawPage(0, rendered, Rect{0, 0, 200, 100});
    Rect pdfInk = imageInk(rendered);
    EXPECT_NEAR(pdfInk.minX(), ink.minX(), 1);
    EXPECT_NEAR(pdfInk.maxX(), ink.maxX(), 1);
    EXPECT_NEAR(pdfInk.minY(), ink.minY(), 1);
    EXPECT_NEAR(pdfInk.maxY(), ink.maxY(), 1);
}

TEST(Text, AlignmentPlacesLinesInTheBox) {
    Font font = Font::systemFont(14);
    double width = measureText("Centre", font).width;
    struct Case { TextAlignment alignment; double left; };
    // The expected left edge is the free space split by alignment: a text 50 wide in the 200 box
    // would start at 0, 75 or 150.
    const Case cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, (200 - width) / 2},
                          {TextAlignment::Right, 200 - width}};
    for (const Case& c : cases) {
        ImageContext ctx(Size{200, 30}, 1, true);
        Size used = ctx.drawText("Centre", Rect{0, 0, 200, 30}, font, Color::black(), c.alignment);
        // The size used is that of the text, not of the box, whatever the alignment.
        EXPECT_NEAR(used.width, width, 1e-9);
        Rect ink = imageInk(ctx);
        EXPECT_NEAR(ink.minX(), c.left, 2.5) << int(c.alignment);
        EXPECT_NEAR(ink.maxX(), c.left + width, 2.5) << int(c.alignment);
    }
}

TEST(Text, TailTruncationEndsInAnEllipsisWithinTheWidth) {
    Font font = Font::systemFont(12);
    // At 12 points a line is about 14 high, so 16 holds one line but not two. The height of 32
    // further down holds two.
    const Rect box{10, 10, 100, 16};
    ImageContext ctx(Size{300, 40}, 2, true);
    Size used = ctx.drawText(kLong, box, font, Color::black(), TextAlignment::Left, LineBreakMode::TruncateTail);
    EXPECT_LE(used.width, 100);
    EXPECT_GT(used.width, 80);
    EXPECT_NEAR(used.height, measureText("Hello", font).height, 1e-9);
    // Asks Pango directly, since a width below 100 could also come from text that was merely cut.
    // The result of layoutText lives until the end of this expression, so the raw layout pointer
    // must not be kept beyond it.
    EXPECT_TRUE(pango_layout_is_ellipsized(
        layoutText(kLong, font, box.size(), TextAlignment::Left, LineBreakMode::TruncateTail)->layout));

    Rect ink = imageInk(ctx);
    // Ink is in pixels at scale 2, so the box's right edge at 110 points is pixel 220, with one
    // more for smoothing.
    EXPECT_LE(ink.maxX(), 2 * (box.x + box.width) + 1);
    // The last few points hold the ellipsis: dots on the baseline, nothing above them.
    Rect tail = gfxtest::inkBounds(int(ink.maxX()), ctx.pixelHeight(), [&](int x, int y) {
        // Pixels further left are reported as white, so only the last 12 pixels, 6 points of the
        // line, count as the tail.
        return x < ink.maxX() - 12 ? Rgba8{255, 255, 255, 255} : ctx.pixel(x, y);
    }, true);
    EXPECT_LT(tail.height, 5) << "tail ink " << tail.y << " +" << tail.height;
    // The baseline is taken as 9.5 points, 19 pixels, below the top of the highest ink in the
    // line.
    EXPECT_NEAR(tail.maxY(), ink.minY() + 2 * 9.5, 3) << "on the baseline";

    // Two lines fit: the second ends in the ellipsis. Short text is left alone.
    Size twoLines = measureText(kLong, font, Size{100, 32}, LineBreakMode::TruncateTail);
    EXPECT_NEAR(twoLines.height, 2 * used.height, 0.5);
    EXPECT_EQ(measureText("Short", font, Size{100, 16}, LineBreakMode::TruncateTail), measureText("Short", font));
    EXPECT_FALSE(pango_layout_is_ellipsized(
        layoutText("Short", font, box.size(), TextAlignment::Left, LineBreakMode::TruncateTail)->layout));
}

TEST(Text, ClippingAndWrappingLimitDrawing) {
    Font font = Font::systemFont(14);
    double lineHeight = measureText("Hello", font).height;
    ImageContext wrap(Size{120, 100}, 1, true);
    Size used = wrap.drawText(kLong, Rect{0, 0, 120, 1.5 * lineHeight}, font, Color::black());
    // The default mode drops the line that does not fit and reports one line of height for a box
    // of 1.5.
    EXPECT_NEAR(used.height, lineHeight, 1e-9);
    EXPECT_LE(imageInk(wrap).maxY(), lineHeight + 1) << "the second line does not fit and is not drawn";

    ImageContext clip(Size{120, 100}, 1, true);
    used = clip.drawText(kLong, Rect{0, 0, 120, 1.5 * lineHeight}, font, Color::black(), TextAlignment::Left,
                         LineBreakMode::Clip);
    // In clip mode the cut line counts, so the height reported is the box's full 1.5 lines.
    EXPECT_NEAR(used.height, 1.5 * lineHeight, 1e-9);
    Rect ink = imageInk(clip);
    EXPECT_GT(ink.maxY(), lineHeight + 1) << "the cut line shows its top";
    EXPECT_LE(ink.maxY(), 1.5 * lineHeight + 1);
}

TEST(Text, AttributedRunsKeepTheirFontsAndColours) {
    // The runs are joined with nothing between them; the space before "red" belongs to the second
    // run and is measured in its regular font.
    AttributedText text{{{"Bold.", Font::boldSystemFont(16), Color::black()},
                         {" red rest", Font::systemFont(16), Color::rgba(1, 0, 0)}}};
    EXPECT_EQ(text.string(), "Bold. red rest");
    Size size = measureText(text);
    // One bold and one regular run must measure between the same string set all regular and all
    // bold, which fails if either font were used for both.
    EXPECT_GT(size.width, measureText(text.string(), Font::systemFont(16)).width);
    EXPECT_LT(size.width, measureText(text.string(), Font::boldSystemFont(16)).width);

    ImageContext ctx(Size{200, 30}, 1, true);
    EXPECT_EQ(ctx.drawText(text, Rect{0, 0, 200, 30}), size);
    double boldWidth = measureText("Bold.", Font::boldSystemFont(16)).width;
    int dark = 0, red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            Rgba8 p = ctx.pixel(x, y);
            // Only pixels close to full colour are classed. The pale ones along smoothed glyph
            // edges count as neither, so they cannot blur the border between the runs.
            bool isDark = p.r < 80 && p.g < 80, isRed = p.r > 200 && p.g < 80;
            if (isDark) {
                EXPECT_LT(x, boldWidth + 1);
            }
            if (isRed) {
                EXPECT_GT(x, boldWidth - 1);
            }
            dark += isDark;
            red += isRed;
        }
    // Without these counts a blank image would pass, as the checks in the loop run only for
    // coloured pixels.
    EXPECT_GT(dark, 20);
    EXPECT_GT(red, 20);
}

TEST(Text, LayoutsAreCachedPerThreadAndAgreeAcrossThreads) {
    Font font = Font::systemFont(13);
    Size here = measureText(kLong, font, Size{140, 0});
    Size there;
    // The new thread starts without the layouts cached here and shapes the text itself. The join
    // makes its result safe to read.
    std::thread([&] { there = measureText(kLong, font, Size{140, 0}); }).join();
    EXPECT_EQ(here, there);
    // After clearing, the text is shaped anew, so the next comparison sets a fresh layout against
    // the earlier result.
    clearTextLayoutCache();
    EXPECT_EQ(measureText(kLong, font, Size{140, 0}), here);
    RecordingContext rec;
    EXPECT_EQ(rec.drawText(kLong, Rect{0, 0, 140, 1000}, font, Color::black()), measureText(kLong, font, Size{140, 1000}));
}

TEST(Text, DamagedUtf8MeasuresAndDraws) {
    Font font = Font::systemFont(12);
    // The first starts with bytes that never occur in UTF-8, the second ends inside a three-byte
    // character, and the third contains a zero byte. Its length of 10 is given because a plain
    // literal would end at that zero, after "nul".
    const std::string cases[] = {"\xff\xfe broken", "ok \xe2\x82", std::string("nul\0inside", 10)};
    for (const std::string& text : cases) {
        Size size = measureText(text, font);
        EXPECT_GT(size.width, 0) << text;
        ImageContext ctx(Size{100, 20});
        EXPECT_EQ(ctx.drawText(text, Rect{0, 0, 100, 20}, font, Color::black()), measureText(text, font, Size{100, 20}));
        AttributedText runs{{{text, font, Color::black()}, {"tail", Font::boldSystemFont(12), Color::black()}}};
        // The intact run after the damaged one must still add width, so damage in one run may not
        // swallow the next.
        EXPECT_GT(measureText(runs).width, size.width) << text;
    }
}
