// The diagram PDF read back through poppler: pages, named destinations, links between pages
// and to outside addresses. And the OPML outline read back through libxml2.
#include "reports/DiagramOpml.h"
#include "reports/DiagramPdfDocument.h"
#include "tests/reports/ReportTestSupport.h"

#include "tests/core/LaunchedStore.h"

namespace {

class DiagramPdf : public coretest::LaunchedStore {
protected:
    // A process (which draws its name and its link), saved, optionally with a drill-down.
    std::shared_ptr<kivObject> add(const std::shared_ptr<kivDiagramm>& d, const std::string& name, bool drill,
                                   int64_t listOrder) {
        auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        o->setName(name);
        o->setRect(platform::Rect{100.0 + 220.0 * static_cast<double>(listOrder), 300, 150, 120});
        o->setListOrderDirect(listOrder);
        d->addObject(o);
        if (drill) o->addDrillDownUsing(0);
        d->save();
        return o;
    }

    // Desktop > Project(drill) > Phase(drill) > Step; Project also holds a plain Note.
    void buildTree() {
        top = delegate->rootDiagramm();
        project = add(top, "Project", true, 1);
        projectDiagram = project->drillDown();
        phase = add(projectDiagram, "Phase", true, 1);
        phaseDiagram = phase->drillDown();
        note = add(projectDiagram, "Note", false, 2);
        step = add(phaseDiagram, "Step", false, 1);
        top->save();
        ASSERT_NE(projectDiagram->kivID(), 0u);
        ASSERT_NE(phaseDiagram->kivID(), 0u);
    }

    // The drill-down chain alone, as a PDF with drill-downs.
    std::vector<uint8_t> projectPdf(bool drillDowns, bool blank = false) {
        return DiagramPdfDocument::makePDFData(*projectDiagram, drillDowns, platform::Size{612, 792}, blank);
    }

    static std::string name(const char* prefix, uint64_t id) { return prefix + std::to_string(id); }

    std::shared_ptr<kivDiagramm> top, projectDiagram, phaseDiagram;
    std::shared_ptr<kivObject> project, phase, note, step;
};

}  // namespace

TEST(DiagramPdfScale, FitsThePageAndNeverDividesByZero) {
    auto d = modeltest::diagram("Wide");
    d->setRect({0, 0, 2000, 1000});
    EXPECT_FLOAT_EQ(DiagramPdfDocument::pdfScaleFor(*d, {612, 792}), 0.306f);
    d->setRect({0, 0, 0, 0});
    EXPECT_FLOAT_EQ(DiagramPdfDocument::pdfScaleFor(*d, {612, 792}), 1.0f);
    d->setRect({0, 0, 0, 500});
    EXPECT_FLOAT_EQ(DiagramPdfDocument::pdfScaleFor(*d, {612, 792}), 792.0f / 500.0f);
    // A degenerate diagram still makes a readable page.
    d->setRect({0, 0, 0, 0});
    reporttest::Pdf pdf(DiagramPdfDocument::makePDFData(*d, false, platform::Size{612, 792}, false));
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_EQ(DiagramPdfDocument::invertRect({10, 20, 30, 40}, 0.5f, {612, 792}), (platform::Rect{5, 792 - 30, 15, 20}));
    EXPECT_EQ(DiagramPdfDocument::invertPoint({12, 12}, 2.0f, {612, 792}), (platform::Point{24, 792 - 24}));
}

TEST_F(DiagramPdf, PagesFollowTheDrillDownsDepthFirst) {
    buildTree();
    EXPECT_EQ(reporttest::Pdf(projectPdf(false)).pages(), 1);
    EXPECT_EQ(reporttest::Pdf(projectPdf(false, true)).pages(), 2);
    reporttest::Pdf tree(projectPdf(true, true));  // no blank page after more than one
    ASSERT_EQ(tree.pages(), 2);
    EXPECT_NE(tree.text(0).find("Phase"), std::string::npos);
    EXPECT_NE(tree.text(1).find("Step"), std::string::npos);

    // From the Desktop: its own page, then Project's, then Phase's.
    reporttest::Pdf all(DiagramPdfDocument::makePDFData(*top, true, platform::Size{612, 792}, false));
    ASSERT_GE(all.pages(), 3);
    EXPECT_EQ(all.dest(name("HDD", top->kivID())).page, 0);
    const int projectPage = all.dest(name("HDD", projectDiagram->kivID())).page;
    EXPECT_EQ(all.dest(name("HDD", phaseDiagram->kivID())).page, projectPage + 1);
}

TEST_F(DiagramPdf, DestinationsAndLinksJoinThePages) {
    buildTree();
    const platform::Size page{612, 792};
    reporttest::Pdf pdf(projectPdf(true));
    ASSERT_EQ(pdf.pages(), 2);

    // The top of each diagram's page, and the spot above the object with a drill-down.
    const auto topOfPhase = pdf.dest(name("HDD", phaseDiagram->kivID()));
    EXPECT_EQ(topOfPhase.page, 1);
    const float s1 = DiagramPdfDocument::pdfScaleFor(*phaseDiagram, page);
    EXPECT_NEAR(topOfPhase.top, DiagramPdfDocument::invertPoint({12, 12}, s1, page).y, 0.5);
    const float s0 = DiagramPdfDocument::pdfScaleFor(*projectDiagram, page);
    const auto abovePhase = pdf.dest(name("HO", phase->kivID()));
    EXPECT_EQ(abovePhase.page, 0);
    const platform::Rect pr = phase->rect();
    EXPECT_NEAR(abovePhase.top, DiagramPdfDocument::invertPoint({pr.midX(), pr.minY() - 50}, s0, page).y, 0.5);
    // The plain note has neither drill-down nor proxy: no destination.
    EXPECT_EQ(pdf.dest(name("HO", note->kivID())).page, -1);

    // Phase's rectangle leads to its drill-down's page; that page's header leads back.
    bool down = false;
    for (const auto& l : pdf.links(0)) {
        if (l.dest != name("HDD", phaseDiagram->kivID())) continue;
        down = true;
        const platform::Rect want = DiagramPdfDocument::invertRect(pr, s0, page);
        // The PDF writer keeps link areas on whole points.
        EXPECT_NEAR(l.area.x, want.x, 1.5);
        EXPECT_NEAR(l.area.y, want.y, 1.5);
        EXPECT_NEAR(l.area.width, want.width, 1.5);
        EXPECT_NEAR(l.area.height, want.height, 1.5);
    }
    EXPECT_TRUE(down);
    bool up = false;
    for (const auto& l : pdf.links(1)) up = up || l.dest == name("HO", phase->kivID());
    EXPECT_TRUE(up);
    // Project (outside this document) is still linked from the first page's header.
    bool outside = false;
    for (const auto& l : pdf.links(0)) outside = outside || l.dest == name("HO", project->kivID());
    EXPECT_TRUE(outside);

    // Without drill-downs there are no destinations at all.
    reporttest::Pdf flat(projectPdf(false));
    EXPECT_EQ(flat.dest(name("HDD", projectDiagram->kivID())).page, -1);
    EXPECT_TRUE(flat.links(0).empty());
}

TEST_F(DiagramPdf, LeafDiagramHasOnlyItsOwnDestination) {
    buildTree();
    reporttest::Pdf pdf(DiagramPdfDocument::makePDFData(*phaseDiagram, true, platform::Size{612, 792}, false));
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.dest(name("HDD", phaseDiagram->kivID())).page, 0);
    EXPECT_EQ(pdf.dest(name("HO", step->kivID())).page, -1);
}

TEST_F(DiagramPdf, ExternalLinksAndProxies) {
    buildTree();
    note->setLinkRef("example.com/spec");
    auto tiny = add(projectDiagram, "Tiny", false, 3);
    tiny->setRect({700, 600, 40, 30});  // no room to show its link
    tiny->setLinkRef("https://tiny.example.com");
    auto proxy = kivObject::kivObjectByType(ObjectTypeProxy);
    proxy->setName("Stand-in");
    proxy->setRect({500, 400, 130, 90});
    projectDiagram->addObject(proxy);
    proxy->setAltCount(step->kivID());
    projectDiagram->save();
    ASSERT_NE(proxy->kivID(), 0u);

    reporttest::Pdf pdf(projectPdf(true));
    bool url = false, tinyURL = false, toTarget = false;
    for (const auto& l : pdf.links(0)) {
        url = url || l.uri == "http://example.com/spec";
        tinyURL = tinyURL || l.uri.find("tiny") != std::string::npos;
        toTarget = toTarget || l.dest == name("HO", step->kivID());
    }
    EXPECT_TRUE(url);
    EXPECT_FALSE(tinyURL);
    EXPECT_TRUE(toTarget);
}

TEST_F(DiagramPdf, OPMLOutlineOfTheTree) {
    buildTree();
    project->setName("R&D \"one\"");
    phase->setDescription("first\tstage");
    auto comment = kivObject::kivObjectByType(ObjectTypeComment);
    comment->setName("Remark");
    comment->setListOrderDirect(3);
    projectDiagram->addObject(comment);
    projectDiagram->setName("Plan & <more>");
    auto empty = add(phaseDiagram, "Empty", true, 2);
    const std::string text = OPMLFullString(*projectDiagram);
    auto doc = reporttest::parseXML(text);
    ASSERT_TRUE(doc->doc) << text;
    auto opml = doc->root();
    EXPECT_EQ(reporttest::name(opml), "opml");
    EXPECT_EQ(reporttest::attribute(opml, "version"), "2.0");
    EXPECT_EQ(reporttest::content(reporttest::elements(reporttest::elements(opml, "head").at(0), "title").at(0)),
              "Plan & <more>");
    auto body = reporttest::elements(opml, "body").at(0);
    auto outlines = reporttest::elements(body, "outline");
    ASSERT_EQ(outlines.size(), 3u);  // list order: Phase, the note, the remark
    EXPECT_EQ(reporttest::attribute(outlines[0], "text"), "Phase");
    EXPECT_EQ(reporttest::attribute(outlines[0], "description"), "first\tstage");
    EXPECT_FALSE(reporttest::hasAttribute(outlines[1], "isComment"));
    EXPECT_EQ(reporttest::attribute(outlines[2], "isComment"), "true");
    auto nested = reporttest::elements(outlines[0], "outline");
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(reporttest::attribute(nested[0], "text"), "Step");
    EXPECT_EQ(reporttest::attribute(nested[1], "text"), "Empty");
    EXPECT_TRUE(reporttest::elements(nested[1], "outline").empty());
    EXPECT_NE(text.find("<outline text=\"Empty\" >\n</outline>\n"), std::string::npos);
    (void)empty;

    // An unnamed, empty diagram: no title, an empty body.
    auto bare = modeltest::diagram("");
    bare->setName(std::nullopt);
    EXPECT_EQ(OPMLFullString(*bare),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n<head>\n</head>\n<body>\n</body>\n"
              "</opml>\n");
}
