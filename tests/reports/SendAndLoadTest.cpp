// The Send & Load page and its pickers: the rows each root screen gets, the options the
// commands carry, the encoding and page-format pickers; and the page's look on the tablet.
#include "tests/reports/ReportTestSupport.h"

#include "canvas/screens/kivRootViewController.h"
#include "core/screens/AppDelegate_Shared.h"
#include "gantt/kivGanttViewController.h"
#include "exchange/kivOptionsFilesController.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/text/TextEncoding.h"
#include "platform/services/print/FakePrintController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "reports/kivOptionsSendAndLoadController.h"
#include "reports/kivReportViewController.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform::ui;

namespace {

// A root screen that records the commands it is given instead of running jobs.
template <class Base>
class Recording : public Base {
public:
    // The two flags become two letters: D or a dash for drill-downs, L or P for landscape or
    // portrait. A PDF without drill-downs in landscape is recorded as "pdf -L". The base method is
    // not called, so no job starts.
    void sendPDF(bool d, bool l) override { calls.push_back(std::string("pdf ") + (d ? "D" : "-") + (l ? "L" : "P")); }
    void printDiagramm(bool d, bool l) override { calls.push_back(std::string("print ") + (d ? "D" : "-") + (l ? "L" : "P")); }
    void pageFormatChanged() override { calls.push_back("format"); }
    using Base::printDiagramm;
    using Base::sendPDF;
    // Kept in the order of arrival, so comparing the whole list also catches a repeated or
    // unexpected command.
    std::vector<std::string> calls;
};

// Prepares a launched app delegate, a saved diagram with a single step and a fake printer, but no
// page. A test first changes what it needs, such as the printer's availability, the device
// orientation or a drill-down, and then calls show to build the page over a recording screen.
class SendAndLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ui = std::make_unique<uitest::Screen>(Idiom::Tablet);
        // The clock is pinned before the launch and before the diagram is made, so whatever they
        // read from it is the same on each run.
        platform::Clock::set(coretest::kNow);
        delegate = AppDelegate_Shared::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        diagram = kivDiagramm::diagrammWithName(std::string("Plan"), kivObject::defaultDiagrammRect());
        auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        o->setRect({100, 100, 130, 90});
        diagram->addObject(o);
        // Kept so that a test can give the step a drill-down; as created here it has none.
        step = o;
        diagram->save();
        printer = std::make_shared<platform::services::FakePrintController>();
        // The factory holds its own reference to the fake, so a controller made through it is the
        // very object whose availability a test changes.
        platform::services::PrintController::setFactory([p = printer] { return p; });
    }
    void TearDown() override {
        // The factory is static and would otherwise hand this test's printer to whatever runs
        // next.
        platform::services::PrintController::setFactory({});
        page.reset();
        ui.reset();
    }
    template <class Screen>
    std::shared_ptr<Recording<Screen>> show() {
        // The screen is wrapped in Recording, so PDF, print and page-format commands are only
        // noted. Other commands, such as sending a CSV, still run the real code.
        auto screen = kivRootViewController::initWithDiagramm<Recording<Screen>>(diagram);
        page = std::make_shared<kivOptionsSendAndLoadController>(screen);
        nav = std::make_shared<NavigationController>(page);
        // The page is the root of a navigation controller, because its pickers and the file list
        // are pushed onto that stack.
        ui->show(nav);
        return screen;
    }
    std::vector<std::string> sendRows() {
        std::vector<std::string> out;
        // Section 1 holds the send options, and at throws if the table has no such section. The
        // first row has no text of its own and appears as an empty string.
        const auto model = driver::tableModel(page->tableView());
        for (const auto& r : model.at(1).rows) out.push_back(r.text);
        return out;
    }
    // Looks the control up on each call, so a test never keeps a pointer across a table reload. It
    // finds the first control of its class in the page's view.
    SegmentedControl* orientation() { return driver::find<SegmentedControl>(page->view().get()); }
    Switch* drillDown() { return driver::find<Switch>(page->view().get()); }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> step;
    std::shared_ptr<platform::services::FakePrintController> printer;
    std::shared_ptr<kivOptionsSendAndLoadController> page;
    std::shared_ptr<NavigationController> nav;
};

}  // namespace

TEST_F(SendAndLoad, TheReportScreenOffersEveryFormat) {
    auto screen = show<kivReportViewController>();
    // The rows name what this screen sends: its report.
    EXPECT_EQ(sendRows(), (std::vector<std::string>{"", "Page format", "Include drill-downs", "Mail report as PDF",
                                                    "Mail report as CSV", "Mail report as XML", "Mail report as HTML",
                                                    "Print report"}));
    // Rows are counted from the top of the section: three option rows come first, so PDF is row 3
    // and print, the fifth format, is row 7.
    EXPECT_EQ(page->rowForFormat(ExportFormatPrint), 7);
    // The orientation is the report's own and cannot be changed.
    ASSERT_NE(orientation(), nullptr);
    EXPECT_FALSE(orientation()->isEnabled());
    // Segment 0 is portrait and segment 1 landscape.
    EXPECT_EQ(orientation()->selectedSegmentIndex(), screen->curator()->isPortrait() ? 0 : 1);
    auto model = driver::tableModel(page->tableView());
    EXPECT_EQ(model[1].header, std::optional<std::string>("Diagram send options"));
    EXPECT_EQ(model[1].rows[0].height, 75);
    EXPECT_EQ(model[2].rows.size(), 3u);
    EXPECT_EQ(model[0].rows[0].text, "Manage files");
}

TEST_F(SendAndLoad, WithoutPrintingThePrintRowGoes) {
    // Set before show, so the page is built without a printer being available.
    printer->available = false;
    auto screen = show<kivReportViewController>();
    EXPECT_EQ(page->formatsCount(), 4);
    // A format that isn't offered has row -1. Print was the last one, so HTML keeps row 6, and
    // three option rows plus four formats make the seven rows below.
    EXPECT_EQ(page->rowForFormat(ExportFormatPrint), -1);
    EXPECT_EQ(page->rowForFormat(ExportFormatHTML), 6);
    EXPECT_EQ(sendRows().size(), 7u);
}

TEST_F(SendAndLoad, TheDiagramScreenCarriesItsOptions) {
    // The page takes its first orientation from the device, so this has to come before show;
    // landscape then selects segment 1.
    Device::setOrientation(Orientation::LandscapeLeft);
    auto screen = show<kivRootViewController>();
    EXPECT_EQ(page->formatsCount(), 2);  // PDF and print
    EXPECT_EQ(sendRows(), (std::vector<std::string>{"", "Page format", "Include drill-downs", "Mail diagram as PDF",
                                                    "Print diagram"}));
    // No drill-downs: the switch is off and disabled, and commands pass NO.
    ASSERT_NE(drillDown(), nullptr);
    EXPECT_FALSE(drillDown()->isOn());
    EXPECT_FALSE(drillDown()->isEnabled());
    ASSERT_TRUE(orientation()->isEnabled());
    EXPECT_EQ(orientation()->selectedSegmentIndex(), 1);
    // With three option rows ahead, row 3 is PDF and row 4 is print. The segment changes between
    // the two taps, so the recorded letters show that the page reads the control at each tap.
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 3}));
    ASSERT_TRUE(driver::selectSegment(*orientation(), 0));
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 4}));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"pdf -L", "print -P"}));
}

// The Gantt screen sends and prints its chart, and says so.
TEST_F(SendAndLoad, TheGanttScreenNamesItsChart) {
    // Only the row texts matter here, so the returned screen isn't kept.
    show<kivGanttViewController>();
    EXPECT_EQ(sendRows(), (std::vector<std::string>{"", "Page format", "Include drill-downs", "Mail Gantt chart as PDF",
                                                    "Print Gantt chart"}));
}

TEST_F(SendAndLoad, DrillDownsCanBeLeftOut) {
    // Added before the page is built, which is why the switch starts on and enabled.
    step->addDrillDownUsing(0);
    auto screen = show<kivRootViewController>();
    EXPECT_TRUE(drillDown()->isOn());
    EXPECT_TRUE(drillDown()->isEnabled());
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 3}));
    ASSERT_TRUE(driver::toggle(*drillDown()));
    // The same row is tapped again after the toggle, so the only difference between the two
    // commands is the drill-down flag.
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 3}));
    ASSERT_EQ(screen->calls.size(), 2u);
    // This test sets no device orientation, so the final L or P is cut off: five characters of
    // "pdf DL" leave "pdf D".
    EXPECT_EQ(screen->calls[0].substr(0, 5), "pdf D");
    EXPECT_EQ(screen->calls[1].substr(0, 5), "pdf -");
}

TEST_F(SendAndLoad, PageFormatPicker) {
    auto screen = show<kivRootViewController>();
    delegate->setPrefferedFormat(2);
    // The format was changed behind the page's back, so the table is reloaded to show the new
    // detail text.
    page->tableView().reloadData();
    EXPECT_EQ(driver::tableModel(page->tableView())[1].rows[1].detail, "A4 (210x297 mm)");
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 1}));
    auto* picker = driver::frontTable();
    auto rows = driver::tableModel(*picker)[0].rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "Letter (8.5″x11″)") << "the locale's decimal point";
    // The checkmark sits on row 2, the same number that was stored as the preferred format.
    EXPECT_EQ(rows[2].accessory, AccessoryType::Checkmark);
    // The current format: back, nothing told.
    ASSERT_TRUE(driver::tapRow(*picker, {0, 2}));
    EXPECT_EQ(nav->topViewController().get(), page.get());
    EXPECT_TRUE(screen->calls.empty());
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 1}));
    // The first picker was popped, so its table pointer may no longer be valid; the new picker's
    // table is looked up again.
    ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, 3}));
    EXPECT_EQ(delegate->prefferedFormat(), 3);
    // One entry for both visits: choosing the current format told the screen nothing, and the new
    // one told it once.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"format"}));
    EXPECT_EQ(nav->topViewController().get(), page.get());
}

TEST_F(SendAndLoad, EncodingPickerSendsTheCSVInTheChosenEncoding) {
    auto screen = show<kivReportViewController>();
    // The CSV is really produced in this test, so the curator is given a report with a column to
    // write.
    screen->curator()->setReport(reporttest::makeReport("R", ReportStructDiagram, {{ReportFieldName}}));
    // Tapping the CSV row opens the encoding picker, and the sending waits until an encoding is
    // chosen.
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, page->rowForFormat(ExportFormatCSV)}));
    auto* picker = driver::frontTable();
    auto rows = driver::tableModel(*picker)[0].rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].text, "Windows-1251 (Cyrillic)");
    EXPECT_EQ(rows[4].text, "Mac OS Roman");
    ASSERT_TRUE(driver::tapRow(*picker, {0, 2}));
    EXPECT_EQ(screen->pwEncoding(), static_cast<uint64_t>(platform::StringEncoding::Unicode));
    // Sending the CSV runs as a job, which has to end before the test goes on and tears its
    // objects down.
    platform::Jobs::shared().waitForJob();
    // Another format's picker does nothing.
    kivOptionsEncodingController other(screen, ExportFormatXML);
    // Row 0 differs from the row chosen above, so a picker that wrongly acted on the tap would be
    // expected to change the encoding checked next.
    other.didSelectRow(picker[0], {0, 0});
    EXPECT_EQ(screen->pwEncoding(), static_cast<uint64_t>(platform::StringEncoding::Unicode));
}

// The page is named for its row, and "Manage files" pushes the file list into this very
// navigation: one bar, titled "Files", whose back button returns to the page.
TEST_F(SendAndLoad, ManageFilesPushesTheListUnderOneBar) {
    auto screen = show<kivRootViewController>();
    EXPECT_EQ(page->title(), "Send & Load diagram");
    ASSERT_TRUE(driver::tapRow(page->tableView(), {0, 0}));
    // Lets the push finish before the stack and its bars are examined.
    driver::settle();
    auto* list = dynamic_cast<kivOptionsFilesController*>(nav->topViewController().get());
    // The cast gives null if some other controller was pushed, and the test stops before using it.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->navigationController(), nav.get());
    // Searches the whole interface, because a list wrapped in a navigation controller of its own
    // would bring a second bar.
    EXPECT_EQ(driver::findAll<NavigationBar>().size(), 1u);
    EXPECT_EQ(nav->navigationBar().title(), "Files");
    ASSERT_TRUE(driver::tapBackButton());
    driver::settle();
    EXPECT_EQ(nav->topViewController().get(), page.get());
}

TEST_F(SendAndLoad, LooksRightOnTheTablet) {
    // The report screen offers eight send rows against the five of the diagram and Gantt screens,
    // so its picture covers more of the page.
    auto screen = show<kivReportViewController>();
    uitest::compareWithReference("send-and-load-tablet.png");
}


// On the phone, upright, each row's subtitle shows whole; the exchange file's keeps its blue.
TEST_F(SendAndLoad, OnThePhoneEverySubtitleFits) {
    // Replaces the tablet made in SetUp before the page is built. The new screen is created first,
    // and the old one is destroyed during the assignment.
    ui = std::make_unique<uitest::Screen>(Idiom::Phone, true);
    show<kivRootViewController>();
    for (long section = 0; section < page->tableView().numberOfSections(); ++section) {
        for (long row = 0; row < page->tableView().numberOfRows(section); ++row) {
            const IndexPath at{section, row};
            // A table view keeps cells only for rows near the visible area, so each row is brought
            // into view before its cell is asked for.
            page->tableView().scrollToRow(at, TableScrollPosition::Middle, false);
            driver::settle();
            auto cell = page->tableView().cellForRow(at);
            ASSERT_TRUE(cell);
            const Label* detail = cell->detailTextLabel();
            // Rows without a subtitle have nothing to measure.
            if (detail == nullptr || detail->text().empty()) continue;
            SCOPED_TRACE(detail->text());
            // A text wider than its label would be cut short, so the measured width must not
            // exceed the frame.
            EXPECT_LE(platform::gfx::measureText(detail->text(), detail->font()).width, detail->frame().width);
            if (cell->textLabel().text() == "Make LNT file") {
                EXPECT_EQ(detail->textColor(), platform::gfx::Color::rgba(0.2, 0.6, 1.0));
            }
        }
    }
}

TEST_F(SendAndLoad, LooksRightOnThePhone) {
    ui = std::make_unique<uitest::Screen>(Idiom::Phone, true);
    show<kivRootViewController>();
    // Scrolled without animation, so the table already rests at its final position when the
    // picture is compared.
    page->tableView().scrollToRow(IndexPath{2, 2}, TableScrollPosition::Bottom, false);
    uitest::compareWithReference("send-and-load-phone.png");
}
