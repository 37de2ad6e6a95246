// CSV, XML and HTML texts of a report: exact lines where the format is ours, read back with
// an RFC 4180 reader and libxml2 where a reader's view matters.
#include "tests/reports/ReportTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/common/TestHome.h"

using reporttest::ReportTest;

// csvAddValue appends one cell to a line under construction. An absent line means the row is just
// starting, so no separator is written, while an absent value on an existing line still adds the
// semicolon and keeps later cells in their columns: "a" plus nothing gives "a;". A cell is quoted
// when it holds a quote, comma, semicolon, carriage return or line feed, but not for a tab. Line
// feeds are replaced by commas, so "two\nlines" becomes "two,lines" inside quotes.
TEST(ReportCSV, ValuesJoinAndQuote) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::string> line;
        std::string expected;
    } cases[] = {
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "a", "a;"},
        {"plain", std::nullopt, "plain"},
        {"plain", "a", "a;plain"},
        {"say \"hi\"", "a", "a;\"say \"\"hi\"\"\""},  // a quote alone is quoted too
        {"\"hi\"", std::nullopt, "\"\"\"hi\"\"\""},
        {"say \"hi\", then go", "a", "a;\"say \"\"hi\"\", then go\""},
        {"two\nlines", std::nullopt, "\"two,lines\""},
        {"carriage\rreturn", std::nullopt, "\"carriage\rreturn\""},
        {"x;y", std::nullopt, "\"x;y\""},
        {"tab\tstop", std::nullopt, "tab\tstop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(kivReportCurator::csvAddValue(c.value, c.line), c.expected);
    }
    // Closing adds a bare line feed, and a row that never got a cell still becomes an empty line.
    EXPECT_EQ(kivReportCurator::csvCloseLine(std::nullopt), "\n");
    EXPECT_EQ(kivReportCurator::csvCloseLine(std::string("a;b")), "a;b\n");
}

TEST_F(ReportTest, CSVOfTwoObjects) {
    add(root, "Survey", 1);
    add(root, "Build, test", 2);
    auto& cur = curatorFor(reporttest::makeReport("Register", ReportStructDiagram, {{ReportFieldWBS}, {ReportFieldName}}));
    // csvFormat returns an optional, and an absent text compares unequal to any string, so this
    // also fails when nothing was produced. The title line and the headings come before the
    // objects, which makes four lines for two objects.
    EXPECT_EQ(cur.csvFormat(), "Plan;Register\nWBS;Name\n1;Survey\n2;\"Build, test\"\n");
    const auto rows = reporttest::readCSV(*cur.csvFormat());
    ASSERT_EQ(rows.size(), 4u);
    // The comma inside the quoted name must not split the cell once a reader has parsed it.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"2", "Build, test"}));
}

TEST_F(ReportTest, CSVKeepsSkipPresentHeadingsAndEmptyCells) {
    auto a = add(root, "Alpha", 1);
    a->setDescription("line one\nline \"two\"");
    add(root, "Beta", 2);
    // Neither object has a drill-down, so the third column never gets a value, yet its heading and
    // its empty cells have to stay.
    auto& cur = curatorFor(reporttest::makeReport(
        "R", ReportStructDiagram, {{ReportFieldName}, {ReportFieldDescription}, {ReportFieldDrillDown, 0, false, true}}));
    // An absent text becomes an empty one here, so it reaches the row count check instead of being
    // dereferenced.
    const auto rows = reporttest::readCSV(cur.csvFormat().value_or(""));
    // Stops the test before the indexed rows below could be read out of range.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Name", "Description", "Drill-down"}));
    // The line feed was turned into a comma when written, so the reader gets one line back, while
    // the doubled quotes return as single ones.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Alpha", "line one,line \"two\"", ""}));
    // Absent cells at the end of a row are still separated, so each row has as many cells as there
    // are headings.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Beta", "", ""}));
}

// Plan with no rows of its own (every object skipped) and one drill-down with rows.
class ReportSectionTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Holder gets no description, and that is what removes it from the report built in
        // curatorOf.
        auto holder = add(root, "Holder", 1);
        auto inner = modeltest::nest(holder);
        // The name carries characters that CSV must quote and that XML and HTML must escape, so
        // one object exercises all three writers.
        add(inner, "Job <1> & \"co\"", 1)->setDescription("x");
        add(inner, "Job 2", 2)->setDescription("y");
    }
    // The third value of the description column is true, which drops objects without a
    // description. Holder falls out, while the two jobs with "x" and "y" remain.
    kivReportCurator& curatorOf(int32_t structType) {
        return curatorFor(reporttest::makeReport("Jobs", structType, {{ReportFieldName}, {ReportFieldDescription, 0, true}}));
    }
};

TEST_F(ReportSectionTest, TreeReportWithOnlyNestedRows) {
    auto& cur = curatorOf(ReportStructTree);
    // In a tree report the nested rows follow directly under the title line of the outer diagram,
    // with no line for Holder. Angle brackets and ampersands pass through CSV unchanged; it is the
    // quotes that force quoting.
    EXPECT_EQ(cur.csvFormat(), "Plan;Jobs\nName;Description\n\"Job <1> & \"\"co\"\"\";x\nJob 2;y\n");

    auto xml = reporttest::parseXML(cur.xmlFormat().value_or(""));
    ASSERT_TRUE(xml->doc);
    auto report = xml->root();
    EXPECT_EQ(reporttest::name(report), "report");
    // Only direct children are counted, since a second diagram element sits inside this one.
    ASSERT_EQ(reporttest::elements(report, "diagram").size(), 1u);
    auto diagram = reporttest::elements(report, "diagram")[0];
    // at(0) throws on an empty list, which the test framework reports as a failure, where an index
    // of 0 would be undefined behaviour.
    EXPECT_EQ(reporttest::content(reporttest::elements(diagram, "name").at(0)), "Plan");
    // Holder's object element is gone, but the diagram nested under it must still be written, now
    // directly inside the outer diagram and without a name.
    EXPECT_TRUE(reporttest::elements(diagram, "object").empty());
    auto nested = reporttest::elements(diagram, "diagram");
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_TRUE(reporttest::elements(nested[0], "name").empty());
    auto objects = reporttest::elements(nested[0], "object");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(reporttest::content(reporttest::elements(objects[0], "name").at(0)), "Job <1> & \"co\"");
    EXPECT_EQ(reporttest::content(reporttest::elements(objects[0], "description").at(0)), "x");

    const std::string html = cur.htmlFormat().value_or("");
    // Checked on the raw text because a parser would hide the escaping. One nesting level gives
    // 1em of indent, and quotes need no escape in element text.
    EXPECT_NE(html.find("<td style=\"padding-left:1em\">Job &lt;1&gt; &amp; \"co\"</td>"), std::string::npos);
    auto doc = reporttest::parseHTML(html);
    auto tables = reporttest::all(doc->root(), "table");
    // Both levels share one table, and two rows of two columns make the four cells below, so a
    // leftover row for Holder would show in the count.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(reporttest::all(tables[0], "th").size(), 2u);
    auto cells = reporttest::all(tables[0], "td");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(reporttest::content(cells[0]), "Job <1> & \"co\"");
}

TEST_F(ReportSectionTest, PlainReportWithOnlyADrillDownsRows) {
    auto& cur = curatorOf(ReportStructPlain);
    // In a plain report each diagram is a section of its own. Plan has no rows left and so loses
    // its title line, and the only section is named after Holder.
    EXPECT_EQ(cur.csvFormat(), "Holder;Jobs\nName;Description\n\"Job <1> & \"\"co\"\"\";x\nJob 2;y\n");

    auto xml = reporttest::parseXML(cur.xmlFormat().value_or(""));
    ASSERT_TRUE(xml->doc);
    // Called without a tag name, elements returns every child element, so the size of 2 rules out
    // an empty diagram element for Plan.
    auto children = reporttest::elements(xml->root());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(reporttest::name(children[0]), "name");
    EXPECT_EQ(reporttest::content(children[0]), "Jobs");
    EXPECT_EQ(reporttest::content(reporttest::elements(children[1], "name").at(0)), "Holder");

    const std::string html = cur.htmlFormat().value_or("");
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // page title still names Plan, although the body opens straight away with the table for
    // Holder's rows.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Plan — Jobs</title></head>"
                         "<body><br>\n<table",
                         0),
              0u);
}

TEST_F(ReportTest, NamesWithMarkupStayTextInEveryFormat) {
    root->setName("R&D <draft> \"v2\"");
    auto a = add(root, "A 'quoted' <b>bold</b>", 1);
    a->setDescription("tab\there & there");
    auto r = reporttest::makeReport("Q&A <x>", ReportStructDiagram, {{ReportFieldName}, {ReportFieldDescription}});
    auto& cur = curatorFor(r);

    auto xml = reporttest::parseXML(cur.xmlFormat().value_or(""));
    // The streamed text is evaluated only when the assertion fails, and then shows the XML that
    // could not be parsed.
    ASSERT_TRUE(xml->doc) << *cur.xmlFormat();
    auto report = xml->root();
    EXPECT_EQ(reporttest::content(reporttest::elements(report, "name").at(0)), "Q&A <x>");
    auto diagram = reporttest::elements(report, "diagram").at(0);
    EXPECT_EQ(reporttest::content(reporttest::elements(diagram, "name").at(0)), "R&D <draft> \"v2\"");
    auto object = reporttest::elements(diagram, "object").at(0);
    EXPECT_EQ(reporttest::content(reporttest::elements(object, "name").at(0)), "A 'quoted' <b>bold</b>");
    EXPECT_EQ(reporttest::content(reporttest::elements(object, "description").at(0)), "tab\there & there");

    auto html = reporttest::parseHTML(cur.htmlFormat().value_or(""));
    ASSERT_TRUE(html->doc);
    // Had a name been written unescaped, the parser would have created an element from its tag, so
    // finding no draft or x element shows the names stayed text.
    EXPECT_TRUE(reporttest::all(html->root(), "draft").empty());
    EXPECT_TRUE(reporttest::all(html->root(), "x").empty());
    EXPECT_TRUE(reporttest::all(html->root(), "bold").empty());
    // A standards-mode document whose title names the diagram and the report, as text.
    ASSERT_TRUE(html->doc->intSubset);
    // libxml2 lays out the leading fields of a DTD like those of a node, which is why the cast
    // lets the name helper read it.
    EXPECT_EQ(reporttest::name(reinterpret_cast<xmlNodePtr>(html->doc->intSubset)), "html");
    // A doctype of just "html" has no public identifier.
    EXPECT_EQ(html->doc->intSubset->ExternalID, nullptr);
    EXPECT_EQ(reporttest::content(reporttest::all(html->root(), "title").at(0)), "R&D <draft> \"v2\" — Q&A <x>");
    auto caption = reporttest::all(html->root(), "caption").at(0);
    // The search is limited to the caption, where bold marks the diagram's name and italics the
    // report's.
    EXPECT_EQ(reporttest::content(reporttest::all(caption, "b").at(0)), "R&D <draft> \"v2\"");
    EXPECT_EQ(reporttest::content(reporttest::all(caption, "i").at(0)), "Q&A <x>");
    EXPECT_EQ(reporttest::content(reporttest::all(html->root(), "td").at(0)), "A 'quoted' <b>bold</b>");
}

// Unlike CSV, which keeps an empty cell, XML leaves an absent value out altogether. Alpha has
// neither a description nor a drill-down, so two of the four columns disappear.
TEST_F(ReportTest, XMLWritesPresentValuesOnly) {
    add(root, "Alpha", 1);
    auto& cur = curatorFor(reporttest::makeReport(
        "R", ReportStructDiagram, {{ReportFieldUID}, {ReportFieldName}, {ReportFieldDescription}, {ReportFieldDrillDown, 0, false, true}}));
    auto xml = reporttest::parseXML(cur.xmlFormat().value_or(""));
    ASSERT_TRUE(xml->doc);
    auto object = reporttest::all(xml->root(), "object").at(0);
    // Comparing the whole list of tags catches extra elements and a wrong order as well as missing
    // ones.
    std::vector<std::string> tags;
    for (auto e : reporttest::elements(object)) tags.push_back(reporttest::name(e));
    EXPECT_EQ(tags, (std::vector<std::string>{"UID", "name"}));
}

// A small tree report in all three texts, against committed files.
TEST_F(ReportTest, TreeReportTextsMatchTheirFiles) {
    // The texts are chosen so that markup, a line feed, quotes and a comma all occur, at two
    // nesting levels.
    auto survey = add(root, "Survey & plan", 1);
    survey->setDescription("Walk the <site>\nmeasure");
    auto nested = modeltest::nest(survey);
    add(nested, "Order \"steel\"", 1);
    add(nested, "Check, sign", 2)->setDescription("twice");
    add(root, "Build", 2);
    auto& cur = curatorFor(reporttest::makeReport(
        "Tree", ReportStructTree, {{ReportFieldWBS}, {ReportFieldName}, {ReportFieldDescription}, {ReportFieldIndentLevel}}));
    // Binary mode keeps line ends exactly as committed. A file that can't be opened yields an
    // empty string, so the comparison fails instead of crashing.
    auto expected = [](const std::string& name) {
        std::ifstream in(plenvio_test::fixture("reports/" + name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    // With the variable set, the current texts are written straight into that directory, without
    // the "reports/" part that the lookup above adds. The comparison still runs afterwards against
    // the fixture path.
    if (const char* dir = std::getenv("PLENVIO_WRITE_FIXTURES")) {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything below reads it.
        std::ofstream(std::string(dir) + "/tree-report.csv", std::ios::binary) << *cur.csvFormat();
        std::ofstream(std::string(dir) + "/tree-report.xml", std::ios::binary) << *cur.xmlFormat();
        std::ofstream(std::string(dir) + "/tree-report.html", std::ios::binary) << *cur.htmlFormat();
    }
    EXPECT_EQ(cur.csvFormat(), expected("tree-report.csv"));
    EXPECT_EQ(cur.xmlFormat(), expected("tree-report.xml"));
    EXPECT_EQ(cur.htmlFormat(), expected("tree-report.html"));
}
