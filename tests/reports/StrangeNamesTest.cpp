// The strange-names diagram through every file of this folder that other programs read: the
// report's CSV, XML and HTML, the OPML outline and the diagram PDF. Each is read back with a
// real parser (an RFC 4180 reader, libxml2, qpdf and poppler) and every name compared with
// what the format promises to keep of it.
#include "reports/DiagramOpml.h"
#include "reports/DiagramPdfDocument.h"
#include "tests/reports/ReportTestSupport.h"

#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/foundation/text/Strings.h"
#include "tests/common/PdfCheck.h"
#include "tests/core/StrangeNames.h"

namespace {

using strangenames::withoutControls;

constexpr const char* kReportName = "Names; \"Q&A\" <x>\x01";

class StrangeNames : public reporttest::ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        tree = strangenames::build(root);
    }

    kivReportCurator& treeReport() {
        return curatorFor(reporttest::makeReport(kReportName, ReportStructTree, {{ReportFieldName}, {ReportFieldDescription}}));
    }

    strangenames::Diagram tree;
};

// The errors libxml2 reports while it reads.
struct XmlErrors {
    XmlErrors() { xmlSetStructuredErrorFunc(this, &XmlErrors::collect); }
    ~XmlErrors() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    static void collect(void* self, xmlErrorPtr e) {
        static_cast<XmlErrors*>(self)->messages.push_back(e && e->message ? e->message : "?");
    }
    std::vector<std::string> messages;
};

std::unique_ptr<reporttest::XmlDoc> parseHTMLStrictly(const std::string& text, XmlErrors& errors) {
    auto d = std::make_unique<reporttest::XmlDoc>();
    d->doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), "report.html", "UTF-8",
                            HTML_PARSE_NONET | HTML_PARSE_NOWARNING);
    return d;
}

// Text as a reader shows it, with <br> as the line break it stands for.
std::string shownText(xmlNodePtr n) {
    std::string out;
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE) out += reinterpret_cast<const char*>(c->content);
        else if (c->type == XML_ELEMENT_NODE && reporttest::name(c) == "br") out += "\n";
        else if (c->type == XML_ELEMENT_NODE) out += shownText(c);
    }
    return out;
}

}  // namespace

// RFC 4180: every value in its own cell. Line feeds become commas (the report's own rule);
// a carriage return, quotes and separators stay, inside quotes.
TEST_F(StrangeNames, CSVReadsBackAsOneCellPerValue) {
    const std::string csv = treeReport().csvFormat().value_or("");
    const auto rows = reporttest::readCSV(csv);
    const auto walk = tree.walk();
    ASSERT_EQ(rows.size(), walk.size() + 2) << csv;
    auto expected = [](const std::string& s) { return platform::replaceAll(s, "\n", ","); };
    EXPECT_EQ(rows[0], (std::vector<std::string>{expected(strangenames::kDiagramName), kReportName}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Name", "Description"}));
    for (size_t i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(*walk[i]->name());
        EXPECT_EQ(rows[i + 2], (std::vector<std::string>{expected(*walk[i]->name()),
                                                          expected(walk[i]->description().value_or(""))}));
    }
}

// Well formed, with every name and value as it was but for the control character; a
// carriage return survives as a reference.
TEST_F(StrangeNames, XMLIsWellFormedAndKeepsEveryName) {
    const std::string text = treeReport().xmlFormat().value_or("");
    XmlErrors errors;
    auto xml = reporttest::parseXML(text);
    ASSERT_TRUE(xml->doc) << (errors.messages.empty() ? text : errors.messages.front());
    EXPECT_EQ(errors.messages, std::vector<std::string>{});
    auto report = xml->root();
    EXPECT_EQ(reporttest::content(reporttest::elements(report, "name").at(0)), withoutControls(kReportName));
    auto diagram = reporttest::elements(report, "diagram").at(0);
    EXPECT_EQ(reporttest::content(reporttest::elements(diagram, "name").at(0)),
              withoutControls(strangenames::kDiagramName));
    const auto objects = reporttest::all(report, "object");
    const auto walk = tree.walk();
    ASSERT_EQ(objects.size(), walk.size());
    for (size_t i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(*walk[i]->name());
        EXPECT_EQ(reporttest::content(reporttest::elements(objects[i], "name").at(0)), withoutControls(*walk[i]->name()));
        EXPECT_EQ(reporttest::content(reporttest::elements(objects[i], "description").at(0)),
                  withoutControls(*walk[i]->description()));
    }
}

TEST_F(StrangeNames, HTMLParsesWithoutErrorsAndShowsEveryName) {
    const std::string text = treeReport().htmlFormat().value_or("");
    XmlErrors errors;
    auto html = parseHTMLStrictly(text, errors);
    ASSERT_TRUE(html->doc);
    EXPECT_EQ(errors.messages, std::vector<std::string>{});
    auto caption = reporttest::all(html->root(), "caption").at(0);
    EXPECT_EQ(shownText(reporttest::all(caption, "b").at(0)), withoutControls(strangenames::kDiagramName));
    EXPECT_EQ(shownText(reporttest::all(caption, "i").at(0)), withoutControls(kReportName));
    auto rows = reporttest::all(html->root(), "tr");
    const auto walk = tree.walk();
    ASSERT_EQ(rows.size(), walk.size() + 1);  // the heading row first
    for (size_t i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(*walk[i]->name());
        auto cells = reporttest::elements(rows[i + 1], "td");
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(shownText(cells[0]), withoutControls(*walk[i]->name()));
        EXPECT_EQ(shownText(cells[1]), withoutControls(*walk[i]->description()));
    }
}

// OPML: names, descriptions and the address in attributes, the drill-down nested.
TEST_F(StrangeNames, OPMLIsWellFormedAndKeepsEveryName) {
    const std::string text = OPMLFullString(*root);
    XmlErrors errors;
    auto doc = reporttest::parseXML(text);
    ASSERT_TRUE(doc->doc) << (errors.messages.empty() ? text : errors.messages.front());
    EXPECT_EQ(errors.messages, std::vector<std::string>{});
    auto opml = doc->root();
    EXPECT_EQ(reporttest::content(reporttest::all(opml, "title").at(0)), withoutControls(strangenames::kDiagramName));
    const auto outlines = reporttest::all(opml, "outline");
    const auto walk = tree.walk();
    ASSERT_EQ(outlines.size(), walk.size());
    for (size_t i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(*walk[i]->name());
        EXPECT_EQ(reporttest::attribute(outlines[i], "text"), withoutControls(*walk[i]->name()));
        EXPECT_EQ(reporttest::attribute(outlines[i], "description"), withoutControls(walk[i]->description().value_or("")));
    }
    const auto nested = reporttest::elements(outlines[tree.objects.size() - 1], "outline");
    ASSERT_EQ(nested.size(), tree.inner.size());
    EXPECT_EQ(reporttest::attribute(nested[1], "text"), withoutControls(*tree.inner[1]->name()));
    EXPECT_EQ(reporttest::attribute(outlines[0], "url"), strangenames::kURL);
}

// A document qpdf checks clean, with the outside address, the drill-down's link and the way
// back; every name's text (CJK included, drawn through font fallback) where its object is.
TEST_F(StrangeNames, DiagramPDFChecksCleanAndShowsEveryName) {
    const platform::Size page{612, 792};
    const std::vector<uint8_t> bytes = DiagramPdfDocument::makePDFData(*root, true, page, false);
    if (const char* dir = std::getenv("PLENVIO_KEEP_OUTPUT"))
        std::ofstream(std::string(dir) + "/strange-names.pdf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(pdfcheck::problems(bytes), std::vector<std::string>{});

    pdfcheck::Document checked(bytes);
    ASSERT_EQ(checked.pages(), 2);
    const std::string toDrillDown = "HDD" + std::to_string(tree.drillDown->kivID());
    const std::string backToHolder = "HO" + std::to_string(tree.holder->kivID());
    std::vector<std::string> uris, destinations;
    for (const auto& l : checked.links(0)) (l.uri.empty() ? destinations : uris).push_back(l.uri + l.destination);
    EXPECT_EQ(uris, std::vector<std::string>{strangenames::kURL});
    EXPECT_EQ(destinations, std::vector<std::string>{toDrillDown});
    ASSERT_EQ(checked.links(1).size(), 1u);
    EXPECT_EQ(checked.links(1)[0].destination, backToHolder);
    EXPECT_EQ(checked.destinationPage(toDrillDown), 1);
    EXPECT_EQ(checked.destinationPage(backToHolder), 0);

    // What a reader's text extraction finds inside each object's rectangle, blanks aside:
    // every word of its name. The control character shows as a box of hex digits, and cairo
    // paints colour emoji as pictures, which carry no text.
    reporttest::Pdf pdf(bytes);
    auto textIn = [&](int index, const platform::Rect& r, float s) {
        PopplerPage* p = poppler_document_get_page(pdf.doc, index);
        PopplerRectangle area{r.x * s, r.y * s, r.maxX() * s, r.maxY() * s};
        char* t = poppler_page_get_text_for_area(p, &area);
        std::string out = t ? t : "";
        g_free(t);
        g_object_unref(p);
        out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                  out.end());
        return out;
    };
    auto words = [](const std::string& name) {
        std::vector<std::string> out(1);
        for (char c : platform::replaceAll(name, "\U0001F600", "")) {
            if (static_cast<unsigned char>(c) > ' ') out.back() += c;
            else if (!out.back().empty()) out.emplace_back();
        }
        if (out.back().empty()) out.pop_back();
        return out;
    };
    auto expectNames = [&](int index, const std::shared_ptr<kivDiagramm>& d,
                           const std::vector<std::shared_ptr<kivObject>>& objects) {
        const float s = DiagramPdfDocument::pdfScaleFor(*d, page);
        for (const auto& o : objects) {
            SCOPED_TRACE(*o->name());
            const std::string text = textIn(index, o->rect(), s);
            for (const auto& word : words(*o->name())) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
        }
    };
    expectNames(0, root, tree.objects);
    expectNames(1, tree.drillDown, tree.inner);
}
