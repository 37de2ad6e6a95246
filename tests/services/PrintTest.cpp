// Printing through the print panel, driven through the UI kit's test access over a stand-in
// print service: the queues listed, the chosen queue and copies printed, Cancel printing
// nothing, a slow service never holding up the main loop, the PDF saved (and said where) with
// no printer, failures with their domain and code; and the panel's look.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/services/print/CupsDestinations.h"
#include "platform/services/print/CupsPrintController.h"
#include "platform/services/print/FakePrintDestinations.h"
#include "platform/services/print/PrintPanelController.h"
#include "platform/ui/controls/Stepper.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform;
using namespace platform::services;
namespace driver = platform::ui::driver;

namespace {

// Three pages of different widths, so a page can be told by its size.
std::vector<std::uint8_t> threePages() {
    // The widths 100, 150 and 300 identify pages 0, 1 and 2 after a range has been cut out.
    gfx::PdfContext pdf({0, 0, 100, 200});
    for (double width : {100.0, 150.0, 300.0}) {
        pdf.beginPage({0, 0, width, 200});
        pdf.setFillColor(gfx::Color::black());
        pdf.fillRect({10, 10, 20, 20});
    }
    return pdf.finish();
}

// No value in completed means that no answer has come yet, which is different from false, the
// answer after Cancel or a failure.
struct Outcome {
    std::optional<bool> completed;
    std::optional<PrintError> error;
};

// Drives a print controller over a fake service that the fixture shares, so a test can choose the
// queues, hold the service up or make it fail, and read afterwards what was printed. The usual
// order is start(), any changes to the controller, present(), taps, then finished().
class PrintPanel : public ::testing::Test {
protected:
    // A screen with an options button in its bar, which the panel points at on the tablet.
    void start(ui::Idiom idiom, std::vector<PrintDestination> queues) {
        // May be called again within one test: each call replaces the screen, service and
        // controller, but leaves outcome as it was.
        screen = std::make_unique<uitest::Screen>(idiom, idiom == ui::Idiom::Phone);
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("Plan");
        options = ui::BarButtonItem::withTitle("Options");
        root->navigationItem().setRightBarButtonItem(options);
        screen->show(std::make_shared<ui::NavigationController>(root));
        service = std::make_shared<FakePrintDestinations>(std::move(queues));
        controller = std::make_unique<CupsPrintController>(service);
        controller->printInfo.jobName = "Plan";
        controller->printInfo.orientation = PrintOrientation::Landscape;
        controller->printingItem = threePages();
        // The same button that sits in the root's bar, so the panel has something on screen to
        // point at.
        controller->sourceBarButtonItem = options;
    }
    // Asks to print, the outcome kept.
    void request() {
        // The answer may come long after this call, so it is stored in the fixture, not in a local
        // variable.
        controller->present([this](bool completed, const std::optional<PrintError>& error) {
            outcome.completed = completed;
            outcome.error = error;
        });
        driver::settle();
    }
    // Presents the panel and waits for its look-up to answer.
    PrintPanelController& present() {
        // Waits for the look-up because until then the table has no queues and Print is disabled.
        // The reference returned is good only while the panel exists, so tests use it before Print
        // or Cancel closes the panel.
        request();
        auto panel = controller->panel();
        EXPECT_TRUE(panel);
        EXPECT_TRUE(services_test::runUntil([&] { return !panel->isLookingUp(); }));
        driver::settle();
        return *panel;
    }
    // Runs the main loop until an answer is in outcome. One left from an earlier round would end
    // the wait at once, so outcome must be cleared before asking again.
    bool finished() { return services_test::runUntil([&] { return outcome.completed.has_value(); }); }
    // Flattens the table into one list, so a single comparison covers sections, rows, their order
    // and the tick. A header becomes "# Printer", and a chosen row "Lab ✓".
    static std::vector<std::string> rowTexts(PrintPanelController& panel) {
        std::vector<std::string> out;
        for (const auto& section : driver::tableModel(panel.tableView())) {
            out.push_back("# " + section.header.value_or(""));
            for (const auto& row : section.rows)
                out.push_back(row.text + (row.accessory == ui::AccessoryType::Checkmark ? " ✓" : ""));
        }
        return out;
    }

    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<ui::BarButtonItem> options;
    std::shared_ptr<FakePrintDestinations> service;
    std::unique_ptr<CupsPrintController> controller;
    Outcome outcome;
};

// The last value marks the default queue, here Lab. It is deliberately second in the list, so
// choosing the first row by mistake would show.
const std::vector<PrintDestination> kQueues = {{"Office", "Second floor", false}, {"Lab", "HP LaserJet", true}};

TEST_F(PrintPanel, ListsTheQueuesAndPrintsTheChosenOneWithItsCopies) {
    for (auto idiom : {ui::Idiom::Tablet, ui::Idiom::Phone}) {
        SCOPED_TRACE(idiom == ui::Idiom::Tablet ? "tablet" : "phone");
        // Without this the phone round would find the tablet's answer and not wait for its own.
        outcome = {};
        start(idiom, kQueues);
        controller->pageRange = PageRange{1, 2};
        auto& panel = present();
        // The panel is a popover on the tablet and not on the phone.
        EXPECT_EQ(driver::popovers().size(), idiom == ui::Idiom::Tablet ? 1u : 0u);
        // The default queue is chosen first.
        EXPECT_EQ(rowTexts(panel),
                  (std::vector<std::string>{"# Printer", "Office", "Lab ✓", "# Copies", "1 copy"}));
        EXPECT_EQ(driver::rowModel(panel.tableView(), {0, 0})->detail, "Second floor");
        // Moves the tick from the default to the other queue, so the job's destination below
        // proves that the choice was used.
        ASSERT_TRUE(driver::tapRow(panel.tableView(), {0, 0}));
        ASSERT_TRUE(panel.copiesStepper());
        // Two steps up from 1 copy make 3, and the row's text changes from "1 copy" to "3 copies".
        ASSERT_TRUE(driver::step(*panel.copiesStepper(), true));
        ASSERT_TRUE(driver::step(*panel.copiesStepper(), true));
        EXPECT_EQ(rowTexts(panel),
                  (std::vector<std::string>{"# Printer", "Office ✓", "Lab", "# Copies", "3 copies"}));
        ASSERT_TRUE(driver::tapBarItem("Print"));
        ASSERT_TRUE(finished());
        EXPECT_EQ(outcome.completed, true);
        EXPECT_FALSE(outcome.error);
        EXPECT_FALSE(driver::findController<PrintPanelController>()) << "the panel closed";

        const auto printed = service->printed();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].job.destination, "Office");
        EXPECT_EQ(printed[0].job.copies, 3);
        EXPECT_EQ(printed[0].job.title, "Plan");
        EXPECT_EQ(printed[0].job.orientation, PrintOrientation::Landscape);
        ASSERT_TRUE(printed[0].job.pageRange);
        EXPECT_EQ(printed[0].job.pageRange->location, 1);
        // All three pages go to the queue even though the range asks for two; the range travels
        // beside them in the job.
        EXPECT_EQ(printed[0].pdf, controller->printingItem) << "the whole document, the range as a job option";
        EXPECT_TRUE(controller->savedPath().empty());
    }
}

// A slow print service: the main loop runs on while the panel looks up (it says so, and Print
// waits) and while the job is under way. Cancel prints nothing, also during the look-up.
TEST_F(PrintPanel, ASlowServiceNeverHoldsUpTheMainLoopAndCancelPrintsNothing) {
    start(ui::Idiom::Phone, kQueues);
    // Held before the request, so the look-up can't answer and the panel stays in its waiting
    // state.
    service->hold();
    request();
    auto panel = controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isLookingUp());
    EXPECT_EQ(rowTexts(*panel), (std::vector<std::string>{"# Printer", "Looking for printers…"}));
    EXPECT_FALSE(panel->printButton().isEnabled());
    // Cancel answers at once, while the service is still held: completed is false and there is no
    // error.
    ASSERT_TRUE(driver::tapBarItem("Cancel"));
    EXPECT_FALSE(driver::findController<PrintPanelController>());
    EXPECT_EQ(outcome.completed, false);
    EXPECT_FALSE(outcome.error);
    // Lets the look-up finish after the panel has gone. Its late answer must not start a job.
    service->release();
    services_test::settle();
    EXPECT_TRUE(service->printed().empty());

    // Printing into a slow queue: the panel is gone at once, the answer comes when the queue took it.
    outcome = {};
    auto& again = present();
    // Held only after present() has seen the look-up end; earlier, that wait could not finish.
    service->hold();
    ASSERT_TRUE(driver::tapBarItem("Print"));
    EXPECT_FALSE(driver::findController<PrintPanelController>());
    // The loop goes idle while the job is held, which shows both that it isn't blocked and that no
    // answer is given early.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome.completed, std::nullopt);
    service->release();
    ASSERT_TRUE(finished());
    EXPECT_EQ(outcome.completed, true);
    ASSERT_EQ(service->printed().size(), 1u);
    // Nothing was tapped in the list, so the default queue and a single copy are used. The one job
    // also confirms that the cancelled request printed nothing.
    EXPECT_EQ(service->printed()[0].job.destination, "Lab");
    EXPECT_EQ(service->printed()[0].job.copies, 1);
    (void)again;
}

// An empty list of queues leaves Print usable: it writes a PDF, named after the job, and counts as
// completed.
TEST_F(PrintPanel, WithoutAPrinterItSaysSoAndWhereThePdfWent) {
    start(ui::Idiom::Tablet, {});
    controller->pageRange = PageRange{1, 2};
    auto& panel = present();
    EXPECT_EQ(rowTexts(panel), (std::vector<std::string>{"# Printer", "No printer is set up"}));
    EXPECT_EQ(driver::tableModel(panel.tableView())[0].footer, "Print saves the PDF in the Documents folder instead.");
    ASSERT_TRUE(driver::tapBarItem("Print"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(outcome.completed, true);

    std::filesystem::path saved = controller->savedPath();
    EXPECT_EQ(saved.parent_path(), Paths::documentsFolder());
    EXPECT_EQ(saved.filename(), "Plan.pdf");
    auto bytes = FileManager::contents(saved.string());
    ASSERT_TRUE(bytes);
    auto doc = gfx::PdfDocument::fromData(*bytes.value);
    ASSERT_TRUE(doc);
    // The range {1, 2} starts at index 1 and takes two pages, so the widths are 150 and 300.
    // Unlike a job for a queue, the saved file holds just those pages.
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_DOUBLE_EQ(doc->pageSize(0).width, 150);
    EXPECT_DOUBLE_EQ(doc->pageSize(1).width, 300);
    auto alert = driver::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "No printer is set up. The PDF was saved as " + saved.string() + ".");
    EXPECT_TRUE(service->printed().empty());
}

// The document and range are checked before any panel appears, so the first two cases answer
// without one. The range {3, 2} starts at index 3, while three pages end at index 2.
TEST_F(PrintPanel, FailuresCarryADomainAndCode) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pdf;
        std::optional<PageRange> range;
        const char* domain;
        int code;
        bool panel;
    };
    const Case cases[] = {
        {"not a PDF", {'n', 'o'}, std::nullopt, kPrintErrorDomainDocument, 1, false},
        {"range past the end", threePages(), PageRange{3, 2}, kPrintErrorDomainDocument, 2, false},
        {"the queue refuses", threePages(), std::nullopt, kPrintErrorDomainCups, 1030, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = {};
        start(ui::Idiom::Phone, kQueues);
        // Set in every round, but only the last case gets as far as the service, so the others
        // must report their own domain and code.
        service->setFailure(PrintError{kPrintErrorDomainCups, 1030, "The printer is not shared."});
        controller->printingItem = c.pdf;
        controller->pageRange = c.range;
        request();
        // Whether a panel opened at all shows at which stage the request failed.
        EXPECT_EQ(bool(controller->panel()), c.panel);
        if (c.panel) {
            ASSERT_TRUE(services_test::runUntil([&] { return !controller->panel()->isLookingUp(); }));
            driver::settle();
            ASSERT_TRUE(driver::tapBarItem("Print"));
        }
        ASSERT_TRUE(finished());
        EXPECT_EQ(outcome.completed, false);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, c.domain);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_TRUE(controller->savedPath().empty());
        driver::settle();
        auto alert = driver::frontAlert();
        // An alert comes only for the refused job; for a bad document or range the caller is told
        // through the outcome alone.
        EXPECT_EQ(bool(alert), c.panel) << "a refused job is said";
        if (alert) {
            EXPECT_EQ(alert->message(), "The document was not printed: The printer is not shared.");
        }
    }
}

// CUPS takes a server name that starts with a slash as a local socket, and no service listens at
// this one. Listing then gives an empty result, while printing gives an error.
TEST(CupsDestinations, NoPrintServiceListsNothing) {
    // A print service that is not there: nothing leaves the machine.
    cupsSetServer((std::filesystem::path(Paths::temporaryFolder()) / "no-cups.sock").c_str());
    CupsDestinations cups;
    EXPECT_TRUE(cups.destinations().empty());
    PrintJob job;
    job.destination = "Office";
    auto error = cups.print("/nonexistent.pdf", job);
    // Returns CUPS to its default server. It stands before the ASSERT, which could leave the test
    // early and let the setting reach later ones.
    cupsSetServer(nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kPrintErrorDomainCups);
}

// present() waits for the look-up, so the picture shows the queues and not the "Looking for
// printers…" row.
TEST_F(PrintPanel, LooksOnTheTablet) {
    start(ui::Idiom::Tablet, kQueues);
    present();
    uitest::compareWithReference("print-panel-tablet.png");
}

// Covers the other layout and the other content at once: the phone's panel with no queue to list.
TEST_F(PrintPanel, LooksOnThePhoneWithoutAPrinter) {
    start(ui::Idiom::Phone, {});
    present();
    uitest::compareWithReference("print-panel-phone.png");
}

}  // namespace
