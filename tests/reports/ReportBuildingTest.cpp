// Report building: column fitting, page geometry, the row walk per structure type, filters,
// and the PDF pages read back through poppler.
#include "tests/reports/ReportTestSupport.h"

#include "platform/foundation/text/Strings.h"
#include "platform/graphics/RecordingContext.h"

using reporttest::ReportTest;

namespace {

// One call of fitColumns: the field types in column order, the measured widths without padding,
// and the widths and total that must come back. Type 5 is the name and 6 the description; an
// expected width of -1 marks a description merged into the name column.
struct FitCase {
    const char* what;
    std::vector<int32_t> types;
    std::vector<double> widths;
    std::vector<double> expectedWidths;
    double expectedTotal;
};

}  // namespace

TEST_F(ReportTest, WideNameAndDescriptionColumnsMergeAndShrink) {
    // A total of exactly 1000 is left alone. Above it, a description that directly follows the
    // name is merged: the name takes the larger width and one column with its padding goes, so
    // 1256 - 300 - 12 = 944. If the result is still too wide, as in 1568 - 312 = 1256, the name
    // gives up the remaining 256 and ends at 644.
    const FitCase cases[] = {
        {"exactly 1000 stays", {5, 6}, {300, 676}, {300, 676}, 1000},
        {"merged, then narrow enough", {3, 5, 6}, {20, 300, 900}, {20, 900, -1}, 944},
        {"merged, then the name shrinks", {3, 5, 6, 1}, {20, 300, 900, 300}, {20, 644, -1, 300}, 1000},
        {"apart: both shrink by their excess", {5, 3, 6}, {300, 20, 900}, {268, 20, 676}, 1000},
        {"never below 200", {5, 1, 6}, {250, 900, 210}, {200, 900, 200}, 1336},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = std::make_shared<kivReportDescription>();
        for (int32_t t : c.types) r->addFieldOfType(t);
        auto& cur = curatorFor(r);
        double total = 0;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            cur.setFieldWidth(i, c.widths[i]);
            // The total handed to fitColumns includes 12 units of padding per column, so widths of
            // 300 and 676 make exactly 1000.
            total += c.widths[i] + 12;
        }
        // With the two columns apart, the excess of 256 is shared by what each has above 200: 100
        // and 700 out of 800 give up 32 and 224. In the last case the excess is 396 but only 50 +
        // 10 can be given, so the total stays above the limit at 1336.
        EXPECT_DOUBLE_EQ(cur.fitColumns(total), c.expectedTotal);
        for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_DOUBLE_EQ(cur.fieldWidths()[i], c.expectedWidths[i]) << i;
    }
}

TEST_F(ReportTest, PageGeometryOnLetter) {
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructPlain, {{ReportFieldName}}));
    // The argument leaves out the side margins of 12 each. Here 676 + 24 = 700 is raised to a page
    // width of 768, so 612 points of paper carry 768 report units. The returned size is the paper
    // in points, while pageSize is in report units.
    const platform::Size upright = cur.setupPageGeometry(700 - 24);
    EXPECT_TRUE(cur.isPortrait());
    EXPECT_DOUBLE_EQ(cur.scale(), 768.0 / 612.0);
    EXPECT_DOUBLE_EQ(cur.pageSize().width, 768);
    EXPECT_DOUBLE_EQ(cur.pageSize().height, 792.0 * 768.0 / 612.0);
    EXPECT_EQ(upright.width, 612);
    EXPECT_EQ(upright.height, 792);

    // 976 + 24 = 1000 turns the sheet: the long side of 792 points carries 1000 units, and the
    // height follows by the same scale, about 772.7.
    const platform::Size across = cur.setupPageGeometry(1000 - 24);
    EXPECT_FALSE(cur.isPortrait());
    EXPECT_DOUBLE_EQ(cur.scale(), 1000.0 / 792.0);
    EXPECT_DOUBLE_EQ(cur.pageSize().height, 612.0 * 1000.0 / 792.0);
    EXPECT_EQ(across.width, 792);
    EXPECT_EQ(across.height, 612);
}

// Plan: Alpha(1) with a drill-down holding Inner(1) with its own drill-down holding Deep(1);
// Beta(2) with an empty drill-down.
class ReportWalkTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        alpha = add(root, "Alpha", 1);
        beta = add(root, "Beta", 2);
        auto first = modeltest::nest(alpha);
        inner = add(first, "Inner", 1);
        deep = add(modeltest::nest(inner), "Deep", 1);
        // Beta's drill-down stays empty, so a walk that looks into it must add neither a row nor a
        // section.
        modeltest::nest(beta);
    }

    // The names of the CSV rows, after the title and heading lines of each section.
    std::vector<std::string> csvNames(int32_t structType) {
        // A new report is built on each call, so a change to the plan between two calls shows in
        // the next result.
        auto& cur = curatorFor(reporttest::makeReport("R", structType, {{ReportFieldName}, {ReportFieldIndentLevel}}));
        std::vector<std::string> out;
        // Title and heading lines are kept as well, so a section starts with "Plan@R" and
        // "Name@Level". at() throws on a line with fewer than two cells, which fails the test
        // instead of reading past the end.
        for (const auto& row : reporttest::readCSV(cur.csvFormat().value_or(""))) out.push_back(row.at(0) + "@" + row.at(1));
        return out;
    }

    std::shared_ptr<kivObject> alpha, beta, inner, deep;
};

TEST_F(ReportWalkTest, EachStructureWalksItsWay) {
    using V = std::vector<std::string>;
    EXPECT_EQ(csvNames(ReportStructDiagram), (V{"Plan@R", "Name@Level", "Alpha@0", "Beta@0"}));
    EXPECT_EQ(csvNames(ReportStructTree),
              (V{"Plan@R", "Name@Level", "Alpha@0", "Inner@1", "Deep@2", "Beta@0"}));
    // Every diagram with rows is a section of its own, parent before children.
    EXPECT_EQ(csvNames(ReportStructPlain), (V{"Plan@R", "Name@Level", "Alpha@0", "Beta@0", "Alpha@R", "Name@Level",
                                              "Inner@0", "Inner@R", "Name@Level", "Deep@0"}));
    EXPECT_EQ(csvNames(ReportStructGanttTree), (V{"Plan@R", "Name@Level", "Alpha@0", "Beta@0"}));
    // The Gantt tree enters a drill-down when its owner is expanded. Alpha's flag brings in Inner,
    // but Deep stays out because Inner itself is still closed.
    alpha->setIsExpandedInGantt(true);
    EXPECT_EQ(csvNames(ReportStructGanttTree), (V{"Plan@R", "Name@Level", "Alpha@0", "Inner@1", "Beta@0"}));
}

TEST_F(ReportWalkTest, UnexpandedDrillDownsAreNotMeasured) {
    // The long names exist only inside the drill-downs, so the width of the name column tells
    // whether the measuring walk went there.
    deep->setName(std::string(120, 'W'));
    inner->setName(std::string(120, 'M'));
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructGanttTree, {{ReportFieldName}}));
    cur.prepareReport();
    const double narrow = cur.fieldWidths()[0];
    EXPECT_LT(narrow, 200);
    // The same curator gets the second report and must measure again; a width kept from the first
    // one would still be below 200.
    cur.setReport(reporttest::makeReport("R", ReportStructTree, {{ReportFieldName}}));
    cur.prepareReport();
    EXPECT_GT(cur.fieldWidths()[0], 900);
}

TEST_F(ReportWalkTest, FiltersAndSkipRulesLeaveRowsOut) {
    alpha->setDescription("Needs a crane");
    // Alpha has a start and no end, so it counts as running. Beta ends 3600 seconds after its
    // start and counts as done.
    reporttest::giveTiming(alpha, 0, 1700000000, std::nullopt);
    reporttest::giveTiming(beta, 0, 1700000000, 1700003600);
    auto names = [&](kivReportCurator& cur) {
        std::vector<std::string> out;
        auto rows = reporttest::readCSV(cur.csvFormat().value_or(""));
        // Rows 0 and 1 are the title and the headings of the single section. With no further rows
        // the loop does not run and the list stays empty.
        for (size_t i = 2; i < rows.size(); ++i) out.push_back(rows[i][0]);
        return out;
    };
    using V = std::vector<std::string>;
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructDiagram, {{ReportFieldName}}));
    cur.setFilterObjectState(1);  // running
    EXPECT_EQ(names(cur), V{"Alpha"});
    cur.setFilterObjectState(3);  // done
    EXPECT_EQ(names(cur), V{"Beta"});
    cur.setFilterObjectState(4);  // neither timing
    EXPECT_EQ(names(cur), V{});
    // The state filter goes back to 0 before the searches, since a filter left at 4 would drop
    // both rows whatever the pattern.
    cur.setFilterObjectState(0);
    cur.setSearchString("^be");  // a case-insensitive pattern on the name
    EXPECT_EQ(names(cur), V{"Beta"});
    cur.setSearchString("crane");  // found literally in the description
    EXPECT_EQ(names(cur), V{"Alpha"});
    cur.setSearchString("Crane");  // the description is searched case-sensitively
    EXPECT_EQ(names(cur), V{});
    cur.setSearchString("[");  // an invalid pattern finds nothing in names
    EXPECT_EQ(names(cur), V{});
    cur.setSearchString(std::nullopt);

    // Skip rules: rows without an end date only (the standard active-task register).
    auto& active = curatorFor(reporttest::makeReport(
        "R", ReportStructDiagram, {{ReportFieldName}, {ReportFieldStartDate, 0, true}, {ReportFieldEndDate, 17, false, true}}));
    // Alpha has a start date and no end date, so neither rule drops it. Beta passes the rule on
    // the start but is dropped because its end date is present.
    EXPECT_EQ(names(active), V{"Alpha"});
}

TEST_F(ReportTest, PagesBreakWithPageLinesAndHints) {
    for (int i = 1; i <= 60; ++i) add(root, "Task " + std::to_string(i), i);
    auto& cur = curatorFor(reporttest::makeReport("Weekly", ReportStructDiagram, {{ReportFieldWBS}, {ReportFieldName}}));
    EXPECT_TRUE(cur.isNeedCalculate());
    cur.prepareReport();
    EXPECT_FALSE(cur.isNeedCalculate());
    ASSERT_TRUE(cur.pages());
    reporttest::Pdf pdf(*cur.pages());
    // The checks below read the second page, so the test stops here if the rows fit on one.
    ASSERT_GE(pdf.pages(), 2);
    EXPECT_EQ(pdf.pages(), cur.totalPages());
    EXPECT_TRUE(cur.isPortrait());
    EXPECT_NEAR(pdf.size(0).width, 612, 0.5);
    EXPECT_NEAR(pdf.size(0).height, 792, 0.5);

    const std::string first = pdf.text(0), second = pdf.text(1);
    EXPECT_NE(first.find("Plan"), std::string::npos);
    EXPECT_NE(first.find("Weekly"), std::string::npos);
    EXPECT_NE(first.find("Task 1"), std::string::npos);
    EXPECT_NE(pdf.text(pdf.pages() - 1).find("Task 60"), std::string::npos);
    EXPECT_EQ(first.find("Page "), std::string::npos);  // the first page has no page line
    EXPECT_NE(second.find("Page 2: Plan (Weekly)"), std::string::npos);

    // One hint per row, pages never decreasing, rows stacked on each page.
    ASSERT_EQ(cur.hints().size(), 60u);
    for (size_t i = 1; i < cur.hints().size(); ++i) {
        const auto& a = *cur.hints()[i - 1];
        const auto& b = *cur.hints()[i];
        ASSERT_LE(a.page(), b.page());
        if (a.page() == b.page()) {
            EXPECT_DOUBLE_EQ(b.rect().y, a.rect().maxY());
        }
        // Rows end at least 24 units above the lower edge of the page; the small tolerance absorbs
        // rounding from summed row heights.
        EXPECT_LE(b.rect().maxY(), cur.pageSize().height - 24 + 1e-6);
    }
    // A row from the middle is looked up both ways: its centre and page lead to the object, and
    // the object leads back to the stored hint itself, compared by address.
    const auto& hint = *cur.hints()[30];
    EXPECT_EQ(cur.objectForLocation(hint.rect().center(), hint.page()), hint.object());
    EXPECT_EQ(cur.hintForObject(hint.object()).get(), &hint);
    EXPECT_EQ(hint.rect().x, 12);
    EXPECT_DOUBLE_EQ(hint.rect().width, cur.reportWidth() - 24);
}

TEST_F(ReportTest, PlainReportWithoutRowsGivesOnePageWithTitles) {
    add(root, "Alpha", 1);
    delegate->setIsAddSecondPage(true);
    // The drill-down field skips rows where it is empty. Alpha has no drill-down, so no row is
    // left, but the title and headings are still drawn.
    auto& cur = curatorFor(reporttest::makeReport("Nothing", ReportStructPlain, {{ReportFieldName}, {ReportFieldDrillDown, 0, true}}));
    cur.prepareReport();
    ASSERT_TRUE(cur.pages());
    reporttest::Pdf pdf(*cur.pages());
    // The blank page is part of the PDF but is not counted in totalPages, so the two numbers
    // differ by one here.
    EXPECT_EQ(cur.totalPages(), 1);
    EXPECT_EQ(pdf.pages(), 2);  // the blank second page of the setting
    EXPECT_NE(pdf.text(0).find("Nothing"), std::string::npos);
    EXPECT_NE(pdf.text(0).find("Name"), std::string::npos);
    EXPECT_EQ(pdf.text(0).find("Alpha"), std::string::npos);
    EXPECT_TRUE(cur.hints().empty());
}

TEST_F(ReportTest, NoReportNoPages) {
    add(root, "Alpha", 1);
    // A description without fields yields no pages and no export. prepareReport still clears the
    // flag, so the preparation does not stay due.
    auto& cur = curatorFor(std::make_shared<kivReportDescription>());
    cur.setIsNeedCalculate(true);
    cur.prepareReport();
    EXPECT_FALSE(cur.isNeedCalculate());
    EXPECT_FALSE(cur.pages());
    EXPECT_FALSE(cur.csvFormat());
    EXPECT_FALSE(cur.xmlFormat());
    EXPECT_FALSE(cur.htmlFormat());
}

TEST_F(ReportTest, WideTreeReportIsLandscapeWithMergedDescription) {
    auto a = add(root, "Alpha", 1);
    // The long texts push the columns over the fitting limit, and since the description directly
    // follows the name, the two are merged.
    a->setDescription(std::string(80, 'd') + " " + std::string(80, 'e'));
    auto x = add(modeltest::nest(a), "Inner " + std::string(60, 'n'), 1);
    x->setDescription(std::string(70, 'q'));
    auto& cur = curatorFor(reporttest::makeReport(
        "Wide", ReportStructTree, {{ReportFieldWBS}, {ReportFieldName}, {ReportFieldDescription}, {ReportFieldObjectType}}));
    cur.prepareReport();
    EXPECT_LT(cur.fieldWidths()[2], 0);  // the description stands under the name
    ASSERT_TRUE(cur.pages());
    reporttest::Pdf pdf(*cur.pages());
    const std::string text = pdf.text(0);
    EXPECT_NE(text.find("Inner"), std::string::npos);
    // Four letters are enough to find the run of 70, which may be wrapped over several lines.
    EXPECT_NE(text.find("qqqq"), std::string::npos);
    ASSERT_EQ(cur.hints().size(), 2u);
    EXPECT_GT(cur.hints()[1]->rect().height, cur.hints()[0]->rect().height / 4);
}

TEST_F(ReportTest, StoredPagesAreReplayedOrThePlaceholderShown) {
    add(root, "Alpha", 1);
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructDiagram, {{ReportFieldName}}));
    platform::gfx::RecordingContext before;
    // Without stored pages drawPage writes a single line of text, chosen by the need-calculate
    // flag.
    cur.drawPage(1, before);
    ASSERT_EQ(before.ops("drawText").size(), 1u);
    EXPECT_EQ(before.ops("drawText")[0].text, "Preparing the report");  // a preparation is due
    cur.setIsNeedCalculate(false);
    platform::gfx::RecordingContext empty;
    cur.drawPage(1, empty);
    EXPECT_EQ(empty.ops("drawText").at(0).text, "Report is empty");

    cur.prepareReport();
    platform::gfx::RecordingContext page;
    cur.drawPage(1, page, 0.5);
    // The second to last recorded value is the drawn width. At a scale of 768 / 612, for instance,
    // it is 768 * 0.5 = 384.
    auto replay = page.ops("drawPdfPage");
    ASSERT_EQ(replay.size(), 1u);
    // The stored page goes back into report units at the factor.
    EXPECT_DOUBLE_EQ(replay[0].values.at(replay[0].values.size() - 2), 612 * cur.scale() * 0.5);
    // A page number past the end draws nothing, not even a placeholder.
    platform::gfx::RecordingContext none;
    cur.drawPage(2, none);
    EXPECT_TRUE(none.ops().empty());
}

TEST_F(ReportTest, ListOrderNumbersFirstThenAlongTheLinks) {
    auto at = [&](const std::string& n, double x, int64_t order) {
        auto o = modeltest::add(root, ObjectTypeCommonProcess, n, platform::Rect{x, 100, 130, 90});
        o->setListOrderDirect(order);
        return o;
    };
    // The objects are added in mixed order, so the expected list cannot come from the order of
    // creation. An order of 0 means that the object has no number.
    auto f = at("F", 1000, 0);
    auto d = at("D", 600, 0);
    auto a = at("A", 200, 0);
    auto b = at("B", 400, 2);
    auto c = at("C", 300, 1);
    auto e = at("E", 800, 0);
    // A has no incoming link, so it starts a chain and D follows it. E and F point at each other,
    // so neither is a start, yet both must still appear in the list after the chain.
    modeltest::connect(root, a, d);
    modeltest::connect(root, e, f);
    modeltest::connect(root, f, e);  // a loop that no start object reaches
    std::vector<std::string> names;
    for (const auto& o : root->sortedObjects()) names.push_back(*o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A", "D", "E", "F"}));
    // Comparing addresses shows that both calls return the same stored list. Removing a member
    // must make the next call drop it.
    EXPECT_EQ(&root->sortedObjects(), &root->sortedObjects());  // kept until the members change
    root->removeObject(e);
    EXPECT_EQ(root->sortedObjects().size(), 5u);
}
