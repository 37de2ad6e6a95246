// PDF pages written through the context and read back through poppler.
#include <gtest/gtest.h>
#include <poppler.h>

#include <cairo-pdf.h>

#include <cmath>
#include <functional>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "tests/common/PdfCheck.h"
#include "tests/graphics/GraphicsTestSupport.h"

using namespace platform;
using namespace platform::gfx;
using gfxtest::describe;
using gfxtest::near;

namespace {

// A link as read back from a page. The kind of its action decides which string is filled: uri for
// a web link, dest for a jump to a named destination, neither for other kinds.
struct Link {
    Rect rect;  // top-left origin, points
    std::string uri;
    std::string dest;
};

// The text poppler returns belongs to the caller, so it is copied into out before it is freed.
// newPageRef hands over a reference that is dropped here too; g_free accepts null.
std::string pageText(const PdfDocument& doc, int index) {
    PopplerPage* page = doc.newPageRef(index);
    char* text = poppler_page_get_text(page);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(page);
    return out;
}

// Returns the links ordered from the top of the page down, so that tests can address them by index
// whatever order poppler lists them in. Links at the same height have no fixed order.
std::vector<Link> pageLinks(const PdfDocument& doc, int index) {
    PopplerPage* page = doc.newPageRef(index);
    double w, h;
    // The height turns poppler's bottom-up areas into top-down ones. On a page 400 points high, an
    // area from y1 = 320 to y2 = 340 gets y = 400 - 340 = 60 and height 20.
    poppler_page_get_size(page, &w, &h);
    std::vector<Link> links;
    GList* mapping = poppler_page_get_link_mapping(page);
    for (GList* l = mapping; l; l = l->next) {
        auto* m = static_cast<PopplerLinkMapping*>(l->data);
        Link link;
        // poppler gives PDF space (origin bottom left).
        link.rect = {m->area.x1, h - m->area.y2, m->area.x2 - m->area.x1, m->area.y2 - m->area.y1};
        if (m->action->type == POPPLER_ACTION_URI) link.uri = m->action->uri.uri;
        // The action is a union, so goto_dest may be read only once the type says it is there. A
        // destination given by page and position has no name and leaves dest empty.
        if (m->action->type == POPPLER_ACTION_GOTO_DEST && m->action->goto_dest.dest &&
            m->action->goto_dest.dest->type == POPPLER_DEST_NAMED)
            link.dest = m->action->goto_dest.dest->named_dest;
        links.push_back(link);
    }
    // Frees the areas and actions along with the list. The links stay valid because they hold
    // copies of the strings.
    poppler_page_free_link_mapping(mapping);
    g_object_unref(page);
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.rect.y < b.rect.y; });
    return links;
}

// Cairo's write callback. It is called with one piece of the document after another, so it appends
// to the vector passed as closure, which has to outlive the surface. Any status but success would
// put the surface into an error state.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// One page of `size` drawn by `draw`: through the PDF context, or (the reference) through a
// plain cairo context over cairo's own PDF surface, which writes each operation as cairo has it.
std::vector<std::uint8_t> onePage(Size size, const std::function<void(Context&)>& draw, bool reference) {
    if (!reference) {
        PdfContext pdf(Rect{0, 0, size.width, size.height});
        pdf.beginPage();
        draw(pdf);
        pdf.endPage();
        return pdf.finish();
    }
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendTo, &bytes, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    {
        // The block ends the wrapper while cr still exists, so ctx never refers to a destroyed
        // cairo context.
        CairoContext ctx(cr);
        draw(ctx);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the document through appendTo. Only after this does bytes hold
    // a complete PDF.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

// The largest difference of a colour channel between the first pages of two documents, drawn
// by poppler at three pixels a point.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, Size size) {
    auto first = PdfDocument::fromData(a), second = PdfDocument::fromData(b);
    // Channels differ by at most 255, so 256 makes an unreadable document fail whatever tolerance
    // the caller compares with.
    if (!first || !second) return 256;
    ImageContext one(size, 3, true), other(size, 3, true);
    first->drawPage(0, one, Rect{0, 0, size.width, size.height});
    second->drawPage(0, other, Rect{0, 0, size.width, size.height});
    int most = 0;
    // Both images have the same size and scale, so the bounds of one serve for both. Alpha is left
    // out of the comparison.
    for (int y = 0; y < one.pixelHeight(); ++y)
        for (int x = 0; x < one.pixelWidth(); ++x) {
            const Rgba8 p = one.pixel(x, y), q = other.pixel(x, y);
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return most;
}

// The search resumes one character after each match, so overlapping matches count as well: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

void expectRectNear(const Rect& a, const Rect& b, double tol = 0.5) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.width, b.width, tol);
    EXPECT_NEAR(a.height, b.height, tol);
}

}  // namespace

TEST(Pdf, TwoPagesWithTextLinksAndDestinationsReadBack) {
    PdfContext pdf(Rect{0, 0, 300, 400});
    Font font = Font::systemFont(12);
    pdf.beginPage();
    pdf.drawText("First page", Rect{20, 20, 200, 20}, font, Color::black());
    pdf.addLinkToURL(Rect{20, 60, 120, 20}, "https://example.com/a?b='c'");
    // The name is used here before the second page defines it, so a link that points forward in
    // the document has to work.
    pdf.addLinkToDestination(Rect{20, 100, 80, 30}, "chapter 2");
    pdf.beginPage(Rect{0, 0, 500, 200});  // ends the first page
    // Added before the translation, so it stays at y = 50, while the text and link that follow are
    // moved by (10, 10).
    pdf.addDestination("chapter 2", Point{0, 50});
    pdf.translate(10, 10);
    pdf.drawText("Second page", Rect{20, 20, 200, 20}, font, Color::black());
    pdf.addLinkToURL(Rect{10, 10, 50, 10}, "mailto:someone@example.com");
    pdf.endPage();
    std::vector<std::uint8_t> bytes = pdf.finish();
    // Finishing again returns the same bytes, so callers may ask more than once.
    // AnnotationsFollowTheTransform below relies on it.
    EXPECT_EQ(pdf.finish(), bytes);
    // Cairo's own link tags left an object in the cross-reference table that it never wrote.
    EXPECT_EQ(pdfcheck::problems(bytes), std::vector<std::string>{});

    auto doc = PdfDocument::fromData(bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(doc->pageSize(0), (Size{300, 400}));
    EXPECT_EQ(doc->pageSize(1), (Size{500, 200}));
    // An index past the last page gives an empty size and does not fail.
    EXPECT_EQ(doc->pageSize(2), (Size{}));
    EXPECT_EQ(pageText(*doc, 0), "First page");
    EXPECT_EQ(pageText(*doc, 1), "Second page");

    auto first = pageLinks(*doc, 0);
    ASSERT_EQ(first.size(), 2u);
    expectRectNear(first[0].rect, Rect{20, 60, 120, 20});
    EXPECT_EQ(first[0].uri, "https://example.com/a?b='c'");
    expectRectNear(first[1].rect, Rect{20, 100, 80, 30});
    EXPECT_EQ(first[1].dest, "chapter 2");

    auto second = pageLinks(*doc, 1);
    ASSERT_EQ(second.size(), 1u);
    expectRectNear(second[0].rect, Rect{20, 20, 50, 10});  // moved by the page's transform
    EXPECT_EQ(second[0].uri, "mailto:someone@example.com");

    PopplerDest* dest = poppler_document_find_dest(doc->popplerDocument(), "chapter 2");
    ASSERT_NE(dest, nullptr);
    // Poppler counts pages from 1 in a destination, while the page indexes of PdfDocument start at
    // 0.
    EXPECT_EQ(dest->page_num, 2);
    EXPECT_NEAR(dest->top, 200 - 50, 0.5);  // PDF space: from the bottom
    poppler_dest_free(dest);
    EXPECT_EQ(poppler_document_find_dest(doc->popplerDocument(), "missing"), nullptr);
}

// Strokes under a transform look on the page as cairo draws them itself: width, dashes, caps
// and joins, plain or with a fill, under uniform scales (which the PDF context writes without
// the transform cairo puts around each stroke), mirrored ones, rotations and uneven scales.
TEST(Pdf, StrokesUnderATransformLookAsCairoDrawsThem) {
    const Size size{120, 90};
    // An open path with corners and a curve, so that caps, joins and dashes all have a place to
    // show. It starts with beginPath, so nothing drawn earlier leaks into it.
    auto shape = [](Context& c) {
        c.beginPath();
        c.moveTo(20, 20);
        c.lineTo(90, 30);
        c.addArc(70, 70, 25, 0, 2.5, 0);
        c.lineTo(15, 60);
    };
    // Callers set the transform first, so it applies to the pen as well as the path: under a scale
    // of 2/3 the width of 4 becomes about 2.67 points, and the dashes shrink likewise.
    auto dashed = [&](Context& c) {
        c.setLineWidth(4);
        c.setLineDash(3, {9, 4, 2, 4});
        c.setLineCap(LineCap::Round);
        c.setLineJoin(LineJoin::Round);
        c.setStrokeColor(Color::rgba(0.8, 0.1, 0.2));
        shape(c);
        c.stroke();
    };
    // Under a uniform scale, mirrored or not, a round pen stays round, so width and dashes can be
    // written as scaled numbers and no wrapper is expected. Squeezing by (1, 0.5) turns the pen of
    // width 4 into an ellipse 4 wide and 2 high, which no single width describes, so the transform
    // has to stay around the stroke. The rotated case is expected to keep its wrapper too.
    const struct {
        const char* what;
        std::function<void(Context&)> draw;
        int wrappers;  // the "q … cm" cairo would write around the strokes
    } cases[] = {
        {"a third smaller", [&](Context& c) { c.scale(2.0 / 3, 2.0 / 3); dashed(c); }, 0},
        {"twice as large, moved", [&](Context& c) { c.translate(-30, -20); c.scale(1.5, 1.5); dashed(c); }, 0},
        {"mirrored", [&](Context& c) { c.translate(0, 90); c.scale(0.8, -0.8); dashed(c); }, 0},
        {"rotated", [&](Context& c) { c.translate(40, -10); c.rotate(0.4); c.scale(0.7, 0.7); dashed(c); }, 1},
        {"squeezed", [&](Context& c) { c.scale(1, 0.5); dashed(c); }, 1},
        {"filled and stroked, faint",
         [&](Context& c) {
             c.scale(0.75, 0.75);
             // With partial alpha the inner half of the stroke lies visibly over the fill, so a
             // difference in how the two are combined shows in the pixels. Closing the path puts a
             // join where the open shape has two caps.
             c.setAlpha(0.6);
             c.setLineWidth(3);
             c.setFillColor(Color::rgba(0.2, 0.4, 0.9));
             c.setStrokeColor(Color::rgba(0.1, 0.1, 0.1));
             shape(c);
             c.closePath();
             c.fillStroke();
         },
         0},
    };
    for (const auto& c : cases) {
        const auto made = onePage(size, c.draw, false), reference = onePage(size, c.draw, true);
        EXPECT_EQ(pdfcheck::problems(made), std::vector<std::string>{}) << c.what;
        // The tolerance is 2 of 255 levels, which leaves room for rounding but not for a stroke of
        // another width or a dash out of place.
        EXPECT_LE(largestDifference(made, reference, size), 2) << c.what;
        // The page's own transform (y up) and the wrappers left.
        EXPECT_EQ(count(pdfcheck::Document(made).contents(0), " cm"), 1 + c.wrappers) << c.what;
    }
}

// The title viewers show reads back as set, with the characters a PDF string escapes and
// beyond ASCII, also when the pages carry links (written over cairo's finished document). An
// empty title, or one that is not UTF-8, writes none.
TEST(Pdf, TheTitleReadsBackAsSet) {
    // The byte 0xff never occurs in UTF-8, which makes the last title invalid. The space after it
    // also ends the hex escape: a letter b directly behind it would be read as another digit.
    const struct {
        std::string title;
        bool links;
        const char* read;  // nullptr: no title
    } cases[] = {{"Plan", false, "Plan"},
                 {"R&D (Q3) \\ plan", true, "R&D (Q3) \\ plan"},
                 {"Zürich — Plan ✓", true, "Zürich — Plan ✓"},
                 {"", false, nullptr},
                 {"bad \xff byte", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        PdfContext pdf(Rect{0, 0, 100, 100});
        pdf.setTitle(c.title);
        pdf.beginPage();
        if (c.links) pdf.addLinkToURL(Rect{5, 5, 10, 10}, "https://example.com/");
        pdf.endPage();
        const auto bytes = pdf.finish();
        EXPECT_EQ(pdfcheck::problems(bytes), std::vector<std::string>{});
        auto doc = PdfDocument::fromData(bytes);
        ASSERT_TRUE(doc);
        // The title is a string the caller frees, or null when the document has none. The g_free
        // below covers both.
        gchar* title = poppler_document_get_title(doc->popplerDocument());
        if (c.read) {
            ASSERT_NE(title, nullptr);
            EXPECT_STREQ(title, c.read);
        } else {
            EXPECT_EQ(title, nullptr);
        }
        g_free(title);
    }
}

TEST(Pdf, DrawingOutsideAPageIsDropped) {
    PdfContext pdf(Rect{0, 0, 100, 100});
    pdf.setFillColor(Color::black());
    // This fill and the one after endPage would each turn the whole page black. The single page
    // and the white centre pixel show that neither was drawn nor started a page of its own.
    pdf.fillRect(Rect{0, 0, 100, 100});
    pdf.beginPage();
    pdf.save();  // left open: endPage unwinds it
    pdf.endPage();
    pdf.fillRect(Rect{0, 0, 100, 100});
    auto doc = PdfDocument::fromData(pdf.finish());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1);
    ImageContext image(Size{100, 100}, 1, true);
    doc->drawPage(0, image, Rect{0, 0, 100, 100});
    EXPECT_TRUE(near(image.pixel(50, 50), 255, 255, 255, 255, 0));
}

TEST(Pdf, StoredPageDrawsIntoAnImageScaled) {
    PdfContext pdf(Rect{0, 0, 200, 100});
    pdf.beginPage();
    pdf.setFillColor(Color::rgba(1, 0, 0));
    pdf.fillRect(Rect{0, 0, 100, 100});
    pdf.setFillColor(Color::rgba(0, 0, 1));
    pdf.fillRect(Rect{100, 0, 100, 100});
    pdf.endPage();
    auto doc = PdfDocument::fromData(pdf.finish());
    ASSERT_TRUE(doc);

    ImageContext image(Size{120, 60}, 1, true);
    // The 200 by 100 page is halved into the target: red covers x from 10 to 60, blue from 60 to
    // 110, and both y from 5 to 55. The white pixels checked lie to the left at x = 5, to the
    // right at x = 115 and below at y = 57.
    doc->drawPage(0, image, Rect{10, 5, 100, 50});
    EXPECT_TRUE(near(image.pixel(5, 30), 255, 255, 255, 255, 0)) << "outside the target rect";
    EXPECT_TRUE(near(image.pixel(15, 10), 255, 0, 0, 255, 4)) << describe(image.pixel(15, 10));
    EXPECT_TRUE(near(image.pixel(105, 50), 0, 0, 255, 255, 4)) << describe(image.pixel(105, 50));
    EXPECT_TRUE(near(image.pixel(115, 30), 255, 255, 255, 255, 0));
    EXPECT_TRUE(near(image.pixel(50, 57), 255, 255, 255, 255, 0));
    // Out-of-range pages draw nothing.
    doc->drawPage(1, image, Rect{0, 0, 120, 60});
    doc->drawPage(-1, image, Rect{0, 0, 120, 60});
    // Drawn into the full image, the page would put red on this pixel, so white shows that neither
    // index fell back to the page that exists.
    EXPECT_TRUE(near(image.pixel(5, 30), 255, 255, 255, 255, 0));
}

TEST(Pdf, ShadowIsRasterisedOntoThePage) {
    PdfContext pdf(Rect{0, 0, 100, 100});
    pdf.beginPage();
    // The shadow of the square from 20 to 60 lands at 30 to 70. Pixel (65, 65) is outside the
    // square but inside the shadow, (40, 40) is in both and shows the square on top, and (15, 15)
    // and (85, 85) lie beyond the reach of the blur.
    pdf.setShadow(Size{10, 10}, 4, Color::black());
    pdf.setFillColor(Color::rgba(1, 0, 0));
    pdf.fillRect(Rect{20, 20, 40, 40});
    pdf.endPage();
    auto doc = PdfDocument::fromData(pdf.finish());
    ASSERT_TRUE(doc);
    ImageContext image(Size{100, 100}, 1, true);
    doc->drawPage(0, image, Rect{0, 0, 100, 100});
    EXPECT_TRUE(near(image.pixel(40, 40), 255, 0, 0, 255, 4)) << describe(image.pixel(40, 40));
    EXPECT_LT(image.pixel(65, 65).r, 50) << describe(image.pixel(65, 65));
    EXPECT_TRUE(near(image.pixel(15, 15), 255, 255, 255, 255, 2)) << describe(image.pixel(15, 15));
    EXPECT_TRUE(near(image.pixel(85, 85), 255, 255, 255, 255, 4)) << describe(image.pixel(85, 85));
}

TEST(Pdf, DamagedDataGivesNothing) {
    PdfContext pdf(Rect{0, 0, 50, 50});
    pdf.beginPage();
    pdf.endPage();
    std::vector<std::uint8_t> good = pdf.finish();
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);
    const std::vector<std::uint8_t> cases[] = {{}, {'%', 'P', 'D', 'F'}, truncated,
                                               std::vector<std::uint8_t>(500, 'x')};
    // The size printed on failure tells the cases apart: 0, 4, 40 and 500 bytes. The undamaged
    // document is checked afterwards, since a reader that refused everything would pass this loop.
    for (const auto& bytes : cases) EXPECT_FALSE(PdfDocument::fromData(bytes)) << bytes.size();
    EXPECT_TRUE(PdfDocument::fromData(good));
}

TEST(Pdf, AnnotationsFollowTheTransform) {
    PdfContext pdf(Rect{0, 0, 200, 200});
    pdf.beginPage();
    // The scale applies inside the translation, so a point (x, y) lands at (30 + 2x, 40 + 2y). The
    // link's corner (5, 5) goes to (40, 50) and its size doubles to 20 by 40; the destination's y
    // of 10 goes to 60. In the opposite order the corner would land at (70, 90).
    pdf.translate(30, 40);
    pdf.scale(2, 2);
    pdf.addLinkToURL(Rect{5, 5, 10, 20}, "https://example.com/");
    pdf.addDestination("here", Point{0, 10});
    pdf.endPage();  // a page with nothing but annotations keeps them
    EXPECT_EQ(pdfcheck::problems(pdf.finish()), std::vector<std::string>{});
    auto doc = PdfDocument::fromData(pdf.finish());
    ASSERT_TRUE(doc);
    auto links = pageLinks(*doc, 0);
    ASSERT_EQ(links.size(), 1u);
    expectRectNear(links[0].rect, Rect{40, 50, 20, 40});
    PopplerDest* dest = poppler_document_find_dest(doc->popplerDocument(), "here");
    ASSERT_NE(dest, nullptr);
    EXPECT_NEAR(dest->top, 200 - 60, 0.5);
    poppler_dest_free(dest);
}

// Link targets come from documents: damaged UTF-8 in one must not stop the page (cairo
// refuses such a tag and drops all later drawing of the document).
TEST(Pdf, DamagedTextInALinkKeepsThePageDrawing) {
    PdfContext pdf(Rect{0, 0, 100, 100});
    pdf.beginPage();
    pdf.addLinkToURL(Rect{10, 10, 20, 10}, "https://example.com/\xff");
    pdf.addLinkToDestination(Rect{10, 40, 20, 10}, "part \xfe");
    pdf.addDestination("part \xfe", Point{0, 0});
    // The fill has to come after the damaged strings: pixel (75, 75) turns black only if the
    // document still accepts drawing once they were added.
    pdf.setFillColor(Color::black());
    pdf.fillRect(Rect{50, 50, 50, 50});
    pdf.endPage();
    auto doc = PdfDocument::fromData(pdf.finish());
    ASSERT_TRUE(doc);
    ImageContext image(Size{100, 100}, 1, true);
    doc->drawPage(0, image, Rect{0, 0, 100, 100});
    EXPECT_TRUE(near(image.pixel(75, 75), 0, 0, 0, 255, 2)) << describe(image.pixel(75, 75));
    auto links = pageLinks(*doc, 0);
    ASSERT_EQ(links.size(), 2u);
    // The damaged byte comes back as the replacement character U+FFFD, which is these three bytes
    // in UTF-8. The rest of the address is unchanged.
    EXPECT_EQ(links[0].uri, "https://example.com/\xef\xbf\xbd");
    EXPECT_FALSE(links[1].dest.empty());  // non-ASCII names come back as UTF-16
}
