// Pages of the Gantt chart and its PDF: rows per page and page breaks for the paper sizes,
// the sections chained after the last row, and the PDF read back through poppler (page count,
// page size, the names on each page), made without disturbing the screen's cache.
#include <poppler.h>

#include "tests/gantt/GanttTestSupport.h"

#include "core/AppDelegate_Base.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "gantt/kivGanttCacheAdditionalSection.h"
#include "gantt/kivGanttCacheSection.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/graphics/RecordingContext.h"

using gantttest::GanttTest;
using gantttest::kDay;
using gantttest::kPlan;

namespace {

class GanttPages : public GanttTest {
protected:
    void rowsOfWork(int count) {
        for (int i = 0; i < count; ++i) {
            auto o = object("Task " + std::to_string(i + 1));
            timing(o, kPlan, monday(9, i), monday(17, i));
        }
    }
    // The text poppler reads from a page of the PDF.
    static std::string pageText(const std::vector<uint8_t>& data, int index) {
        GBytes* bytes = g_bytes_new(data.data(), data.size());
        PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
        g_bytes_unref(bytes);
        if (!doc) return {};
        std::string out;
        if (PopplerPage* page = poppler_document_get_page(doc, index)) {
            char* t = poppler_page_get_text(page);
            out = t ? t : "";
            g_free(t);
            g_object_unref(page);
        }
        g_object_unref(doc);
        return out;
    }
};

// Rows per page and page counts of the print cache's page (1.5 times the paper) for row
// counts around the breaks of each paper size.
TEST_F(GanttPages, RowsPerPageAndPageCounts) {
    struct Case {
        int32_t format;
        bool landscape;
        int rows;
        int64_t onPage, objectPages;
    } cases[] = {
        // Ascending row counts: each case adds rows to the one before.
        {0, false, 0, 37, 0},  {0, false, 1, 37, 1},  {0, true, 29, 28, 2},  {0, false, 37, 37, 1},
        {0, false, 38, 37, 2}, {2, false, 40, 40, 1}, {2, false, 41, 40, 2}, {3, false, 57, 57, 1},
        {3, false, 58, 57, 2}, {1, true, 60, 37, 2},  {0, false, 75, 37, 3},
    };
    int made = 0;
    auto cache = chart();
    for (const auto& c : cases) {
        rowsOfWork(c.rows - made);
        made = c.rows;
        platform::Size paper = AppDelegate_Base::pageSizeForFormat(c.format);
        if (c.landscape) paper = {paper.height, paper.width};
        cache->setPageSize({paper.width * 1.5, paper.height * 1.5});
        cache->reloadObjects();
        SCOPED_TRACE(testing::Message() << "format " << c.format << " rows " << c.rows);
        EXPECT_EQ(cache->onPage(), c.onPage);
        EXPECT_EQ(cache->totalObjectPages(), c.objectPages);
        // A chart without rows still has the page its (empty) sections start on.
        EXPECT_EQ(cache->totalPages(), std::max<int64_t>(c.objectPages, 1));
    }
}

TEST_F(GanttPages, ScreenPageHoldsEveryRowAndDegenerateHeightsDoNotDivideByZero) {
    rowsOfWork(120);
    auto cache = chart();
    EXPECT_EQ(cache->onPage(), 120);
    EXPECT_EQ(cache->totalObjectPages(), 1);
    // Between 24 and 84 points no row fits: two row pages, as the rule says, and no crash.
    cache->setPageSize({600, 60});
    EXPECT_EQ(cache->onPage(), 0);
    EXPECT_EQ(cache->totalObjectPages(), 2);
    platform::gfx::RecordingContext ctx;
    for (int64_t page = 0; page < 3; ++page) {
        cache->drawNames(ctx, page);
        cache->drawGraph(ctx, page);
    }
}

TEST_F(GanttPages, RowsBreakOntoTheNextPageAndSectionsFollowTheLastRow) {
    rowsOfWork(38);
    auto cache = chart();
    cache->setPageSize({918, 1188});
    cache->reloadObjects();
    const auto& items = cache->ganttItems();
    EXPECT_EQ(cache->topOfObject(items[36]->obj(), 0), 36 * 30);
    EXPECT_EQ(cache->topOfObject(items[37]->obj(), 0), -3);
    EXPECT_EQ(cache->topOfObject(items[37]->obj(), 1), 0);
    EXPECT_EQ(cache->topOfObject(items[0]->obj(), 1), -2);
    for (const auto& s : cache->ganttSections()) {
        EXPECT_EQ(s->startPage(), 1);
        EXPECT_EQ(s->startPosition(), 30);
    }
}

TEST_F(GanttPages, PdfPagesAndSizesForPaperAndOrientation) {
    struct Case {
        int32_t format;
        bool landscape, blank;
        int rows;
        int pages;
        double width, height;
    } cases[] = {
        // Ascending row counts: each case adds rows to the one before.
        {0, false, false, 0, 1, 612, 792},  {0, false, true, 0, 2, 612, 792},  {3, true, false, 5, 1, 1190, 842},
        {0, true, false, 29, 2, 792, 612},  {0, false, true, 37, 2, 612, 792}, {0, false, false, 38, 2, 612, 792},
        {0, false, true, 38, 2, 612, 792},  {2, false, false, 41, 2, 595, 842},
    };
    int made = 0;
    auto screenCache = chart();
    for (const auto& c : cases) {
        rowsOfWork(c.rows - made);
        made = c.rows;
        screenCache->reloadObjects();
        delegate->setPrefferedFormat(c.format);
        SCOPED_TRACE(testing::Message() << "format " << c.format << " rows " << c.rows);
        auto data = screenCache->makePDFDataLandscape(c.landscape, c.blank);
        ASSERT_TRUE(data);
        auto pdf = platform::gfx::PdfDocument::fromData(*data);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->pageCount(), c.pages);
        for (int p = 0; p < pdf->pageCount(); ++p) {
            EXPECT_NEAR(pdf->pageSize(p).width, c.width, 0.5);
            EXPECT_NEAR(pdf->pageSize(p).height, c.height, 0.5);
        }
    }
}

TEST_F(GanttPages, PdfNamesEachRowOnItsPageAndNumbersLaterPages) {
    rowsOfWork(38);
    diagram->setName(std::string("Launch plan"));
    auto screenCache = chart();
    screenCache->setPageSize({1024, 0});
    screenCache->setIsPlanTimingOn(false);
    delegate->setPrefferedFormat(0);
    auto data = screenCache->makePDFDataLandscape(false, false);
    ASSERT_TRUE(data);
    const std::string first = pageText(*data, 0), second = pageText(*data, 1);
    EXPECT_NE(first.find("Launch plan"), std::string::npos);
    EXPECT_NE(first.find("Task 1\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Task 37"), std::string::npos);
    EXPECT_EQ(first.find("Task 38"), std::string::npos);
    EXPECT_NE(second.find("Launch plan"), std::string::npos);
    EXPECT_NE(second.find("Task 38"), std::string::npos);
    EXPECT_EQ(second.find("Task 37"), std::string::npos);
    // The header of the second page: its number and the page count.
    EXPECT_NE(second.find('2'), std::string::npos);
    // The screen's cache is as it was: its page, its switches and its rows.
    EXPECT_EQ(screenCache->pageSize(), (platform::Size{1024, 0}));
    EXPECT_FALSE(screenCache->isPlanTimingOn());
    EXPECT_EQ(screenCache->totalPages(), 1);
    EXPECT_EQ(screenCache->ganttItems().size(), 38u);
}

// The names column asks each row's object for its cell: toned stripes behind a coloured
// object when the setting is on, and the time buffer's own cell (its fill level in place of
// the name).
TEST_F(GanttPages, NameCellsToneAndTimeBuffersDrawTheirOwn) {
    auto coloured = object("Coloured");
    coloured->setColorRed(1);
    coloured->setColorAlpha(1);
    object("Buffer", runtest::kTimeBufferType);
    auto cache = chart();
    cache->setPageSize({600, 0});
    const double nw = cache->namesWidth();
    auto fills = [&](bool toning) {
        delegate->setIsGanttNamesToning(toning);
        platform::gfx::RecordingContext ctx;
        cache->drawNames(ctx, 0);
        std::vector<platform::gfx::RecordedOp> out;
        for (const auto& op : ctx.ops("addRect"))
            if (op.values[2] == nw - 12) out.push_back(op);
        std::vector<std::string> texts;
        for (const auto& op : ctx.ops("drawText")) texts.push_back(op.text);
        return std::make_pair(out, texts);
    };
    auto [toned, texts] = fills(true);
    ASSERT_EQ(toned.size(), 1u);
    EXPECT_EQ(toned[0].values[0], 12);
    EXPECT_EQ(toned[0].values[3], 30);
    EXPECT_EQ(toned[0].fillColor.r, 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Coloured"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Buffer"), 0);
    EXPECT_TRUE(fills(false).first.empty());
}

// A row's name cell: the name; without one the description, smaller (in italics); without
// either nothing, the type's name not standing in. Each row keeps its icon and number box.
TEST_F(GanttPages, AnUnnamedRowShowsItsDescriptionOrNothing) {
    object("Named")->setDescription(std::string("Not drawn beside a name"));
    object("")->setDescription(std::string("Check the figures"));
    object("");
    auto cache = chart();
    cache->setPageSize({600, 0});
    ASSERT_EQ(cache->ganttItems().size(), 3u);
    platform::gfx::RecordingContext ctx;
    cache->drawNames(ctx, 0);
    // Texts drawn in the name cell (right of the number box), with their font sizes.
    std::vector<std::pair<std::string, double>> cells;
    for (const auto& op : ctx.ops("drawText"))
        if (op.values[0] >= 12 + 67) cells.emplace_back(op.text, op.values[4]);
    const std::vector<std::pair<std::string, double>> expected{{"Named", 17}, {"Check the figures", 15}};
    EXPECT_EQ(cells, expected);
    const auto typeName = kivObject::kivTypeDescription(runtest::kProcessType);
    for (const auto& op : ctx.ops("drawText")) EXPECT_NE(op.text, typeName);
}

// The print cache takes the diagram before its scale width: the scale fills what the names
// column (by the diagram's fraction) leaves, never 60 % of the page regardless.
TEST_F(GanttPages, PrintScaleFillsWhatTheNamesColumnLeaves) {
    rowsOfWork(3);
    auto screenCache = chart();
    struct Case {
        double fraction;
        bool landscape;
        double names, scale;
    } cases[] = {{0, false, 367, 551}, {0.5, false, 459, 459}, {0.25, true, 320, 868}};
    for (const auto& c : cases) {
        diagram->setGanttPortraitNamesWidth(c.fraction);
        diagram->setGanttLandscapeNamesWidth(c.fraction);
        platform::Size paper{612, 792};
        if (c.landscape) paper = {792, 612};
        auto print = screenCache->makePrintCache(paper, c.landscape);
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(print->pageSize(), (platform::Size{paper.width * 1.5, paper.height * 1.5}));
        EXPECT_EQ(print->isPortrait(), !c.landscape);
        EXPECT_EQ(print->namesWidth(), c.names);
        EXPECT_EQ(print->scaleWidth(), c.scale);
        EXPECT_EQ(print->ganttItems().size(), 3u);
        // The scale was fitted to that width: its last column ends within it.
        EXPECT_LE(print->datePosition(print->endOfScale()), c.scale);
    }
}

// Load sections continue after the last row, onto further pages when the rows fill the page.
TEST_F(GanttPages, PdfCarriesTheSectionsAfterTheRows) {
    rowsOfWork(37);
    auto a = std::make_shared<kivAssignment>();
    auto r = kivWorkResource::create();
    r->setName(std::string("Anna Lindqvist"));
    a->setResource(r);
    diagram->kivObjects()[0]->addAssignment(a);
    delegate->setPrefferedFormat(0);
    auto screenCache = chart();
    auto print = screenCache->makePrintCache({612, 792}, false);
    ASSERT_EQ(print->totalObjectPages(), 1);
    ASSERT_GT(print->totalPages(), 1);
    auto data = screenCache->makePDFDataLandscape(false, true);
    ASSERT_TRUE(data);
    auto pdf = platform::gfx::PdfDocument::fromData(*data);
    ASSERT_TRUE(pdf);
    // More than one page: no blank page is added.
    EXPECT_EQ(pdf->pageCount(), print->totalPages());
    // The work-resource section's heading and its resource follow on the last page.
    const std::string heading = print->ganttSections().front()->name();
    ASSERT_FALSE(heading.empty());
    const std::string last = pageText(*data, pdf->pageCount() - 1);
    EXPECT_NE(last.find(heading), std::string::npos) << last;
    EXPECT_NE(last.find("Anna Lindqvist"), std::string::npos) << last;
    EXPECT_EQ(pageText(*data, 0).find(heading), std::string::npos);
}

TEST_F(GanttPages, NoDiagramNoPdf) {
    kivGanttCache empty;
    EXPECT_FALSE(empty.makePDFDataLandscape(false, true));
}

}  // namespace
