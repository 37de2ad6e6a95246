// The PDF draws each page's arrows from an index of the pages every arrow reaches; its pages
// must be exactly those drawn by walking every row's links on every page, as the screen does.
// Compared on a table of plans (chains, long arrows forward and back, runs in contexts, forced
// links, a modal target, a decision, ends without a row), page by page: the drawing operations
// of the graph for several page heights, and the PDF's page contents.
#include <functional>
#include <sstream>

#include "tests/common/PdfCheck.h"
#include "tests/gantt/GanttTestSupport.h"

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/RecordingContext.h"

using gantttest::GanttTest;
using gantttest::kPlan;
using gantttest::kReal;

namespace {

// Every recorded operation with its arguments, transform and colours, one line each.
std::vector<std::string> described(const platform::gfx::RecordingContext& ctx) {
    std::vector<std::string> out;
    for (const auto& op : ctx.ops()) {
        std::ostringstream s;
        s.precision(17);
        s << op.name << " [" << op.text << "]";
        for (double v : op.values) s << ' ' << v;
        const auto& t = op.transform;
        s << " T" << t.a << ',' << t.b << ',' << t.c << ',' << t.d << ',' << t.tx << ',' << t.ty;
        s << " F" << op.fillColor.r << ',' << op.fillColor.g << ',' << op.fillColor.b << ',' << op.fillColor.a;
        s << " S" << op.strokeColor.r << ',' << op.strokeColor.g << ',' << op.strokeColor.b << ',' << op.strokeColor.a;
        out.push_back(s.str());
    }
    return out;
}

// The decoded contents of each page.
std::vector<std::string> pageContents(const std::vector<uint8_t>& bytes) {
    pdfcheck::Document pdf(bytes);
    std::vector<std::string> out;
    for (int p = 0; p < pdf.pages(); ++p) out.push_back(pdf.contents(p));
    return out;
}

class GanttPdfArrows : public GanttTest {
protected:
    void SetUp() override {
        GanttTest::SetUp();
        delegate->setPrefferedFormat(0);
    }

    // `count` tasks of a day each, one after another; every third also run for real.
    std::vector<std::shared_ptr<kivObject>> tasks(int count, OptString context = std::nullopt) {
        std::vector<std::shared_ptr<kivObject>> out;
        for (int i = 0; i < count; ++i) {
            auto o = object("Task " + std::to_string(i + 1));
            timing(o, kPlan, monday(9, i), monday(17, i), 0, context);
            if (i % 3 == 0) timing(o, kReal, monday(10, i), monday(18, i), 1, context);
            out.push_back(o);
        }
        return out;
    }

    // The arrows drawn on each page of a cache with the index and of one without, for the
    // print page of Letter paper and for other page heights.
    void expectSameGraphs(const std::string& plan) {
        for (double height : {1188.0, 400.0, 60.0}) {
            SCOPED_TRACE(plan + ", page height " + std::to_string(height));
            auto indexed = chart(), walked = chart();
            for (auto* c : {indexed.get(), walked.get()}) {
                c->setPageSize({918, height});
                c->reloadObjects();
            }
            indexed->indexArrowsByPage();
            ASSERT_EQ(indexed->totalPages(), walked->totalPages());
            for (int64_t page = 0; page < indexed->totalPages() + 1; ++page) {
                platform::gfx::RecordingContext a, b;
                indexed->drawGraph(a, page);
                walked->drawGraph(b, page);
                ASSERT_EQ(described(a), described(b)) << "page " << page;
            }
        }
    }

    // The PDF against the same pages drawn from a print cache without the index.
    void expectSamePdf(const std::string& plan) {
        SCOPED_TRACE(plan);
        auto screen = chart();
        auto data = screen->makePDFDataLandscape(false, false);
        ASSERT_TRUE(data);
        EXPECT_EQ(pdfcheck::problems(*data), std::vector<std::string>{});
        auto print = screen->makePrintCache(AppDelegate_Base::pageSizeForFormat(0), false);
        platform::gfx::PdfContext reference(platform::Rect{0, 0, 612, 792});
        for (int64_t p = 0; p < std::max<int64_t>(print->totalPages(), 1); ++p) {
            reference.beginPage();
            print->drawPrintPage(reference, p);
            reference.endPage();
        }
        const auto made = pageContents(*data), expected = pageContents(reference.finish());
        ASSERT_EQ(made.size(), expected.size());
        for (size_t p = 0; p < made.size(); ++p) EXPECT_TRUE(made[p] == expected[p]) << "page " << p;
    }

    // Line caps set on a print page: once by each arrow drawn, and by some bars.
    int capsOnPrintPage(int64_t page) {
        auto print = chart()->makePrintCache(AppDelegate_Base::pageSizeForFormat(0), false);
        print->indexArrowsByPage();
        platform::gfx::RecordingContext ctx;
        print->drawGraph(ctx, page);
        return static_cast<int>(ctx.ops("setLineCap").size());
    }
};

TEST_F(GanttPdfArrows, PagesAreThoseOfEveryRowsArrowsOnEveryPage) {
    struct Plan {
        std::string name;
        std::function<void()> build;
    };
    const std::vector<Plan> plans = {
        {"a chain over three pages",
         [&] {
             auto t = tasks(90);
             for (size_t i = 0; i + 1 < t.size(); ++i) link(t[i], t[i + 1]);
         }},
        {"long arrows forward and back, one over every page",
         [&] {
             auto t = tasks(120);
             for (size_t i = 0; i + 40 < t.size(); i += 7) link(t[i], t[i + 40]);
             for (size_t i = 0; i + 50 < t.size(); i += 11) link(t[i + 50], t[i]);
             link(t.front(), t.back());
             link(t.back(), t.front());
         }},
        {"runs in contexts, a forced link, a modal target and a decision",
         [&] {
             auto before = tasks(30, std::string("a"));
             auto source = object("Source"), forcedTarget = object("Forced"), modal = object("Modal");
             auto decision = object("Decision", ObjectTypeDecisionPoint), yes = object("Yes"), no = object("No");
             modal->setFlowMode(FlowModeModal);
             const OptString a = std::string("a"), b = std::string("b");
             for (const auto& c : {a, b}) {
                 timing(source, kPlan, monday(9, 31), monday(17, 31), 0, c);
                 timing(decision, kReal, monday(9, 32), monday(17, 32), 1, c)->setOutPort(2);
                 timing(yes, kReal, monday(9, 70), monday(17, 70), 1, c);
                 timing(no, kReal, monday(9, 71), monday(17, 71), 1, c);
                 timing(forcedTarget, kPlan, monday(9, 75), monday(17, 75), 0,
                        kivTiming::add(kivTiming::portLetter(1), c))->setPort(1);
                 timing(modal, kPlan, monday(9, 80), monday(17, 80), 0,
                        kivTiming::childContextFor(kivTiming::parentContextFor(c)));
             }
             auto after = tasks(50, a);
             link(before.front(), source);
             link(source, after.back());
             link(after.back(), before.front());
             link(source, forcedTarget, 1)->setForsedLink(true);
             link(source, modal);
             link(decision, yes, 0, 2);
             link(decision, no, 0, 1);
             link(before[5], decision);
         }},
        {"ends without a row in the source's context",
         [&] {
             auto here = tasks(45, std::string("x"));
             auto there = tasks(45, std::string("y"));
             for (size_t i = 0; i < here.size(); i += 4) link(here[i], there[there.size() - 1 - i]);
             for (size_t i = 0; i + 1 < there.size(); i += 5) link(there[i], there[i + 1]);
         }},
    };
    for (const auto& plan : plans) {
        diagram = kivDiagramm::diagrammWithName(std::string("Plan"), platform::Rect{0, 0, 2000, 1500});
        plan.build();
        expectSameGraphs(plan.name);
        expectSamePdf(plan.name);
    }
}

// A page whose own rows have no links still draws the arrows that pass over it, and only those.
TEST_F(GanttPdfArrows, APageDrawsTheArrowsPassingOverIt) {
    // Print pages of 37 rows: tasks 0-35 on the first (after the diagram's frame), 36-72,
    // 73-109, 110-119.
    auto t = tasks(120);
    std::vector<int> barsOnly;
    for (int64_t page = 0; page < 4; ++page) barsOnly.push_back(capsOnPrintPage(page));
    link(t[2], t[115]);    // over all four pages
    link(t[100], t[10]);   // back over the first three
    link(t[112], t[118]);  // on the last alone
    for (int64_t page = 0; page < 4; ++page) EXPECT_EQ(capsOnPrintPage(page) - barsOnly[page], 2) << "page " << page;
    // Rows or links changed after the index: the cache walks every row again.
    auto print = chart()->makePrintCache(AppDelegate_Base::pageSizeForFormat(0), false);
    print->indexArrowsByPage();
    link(t[40], t[41]);
    print->reloadObjects();
    platform::gfx::RecordingContext ctx;
    print->drawGraph(ctx, 1);
    EXPECT_EQ(static_cast<int>(ctx.ops("setLineCap").size()) - barsOnly[1], 3);
}

}  // namespace
