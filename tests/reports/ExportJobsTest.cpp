// The root screen's export jobs with the real producers: files written into the Documents
// folder, or the job's alert and no file when there is nothing (or nothing encodable).
#include "tests/reports/ReportTestSupport.h"
#include "tests/foundation/FileTestSupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/screens/AppDelegate_Shared.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttViewController.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/TextEncoding.h"
#include "platform/services/mail/DesktopMailComposer.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Window.h"
#include "reports/DiagramPdfDocument.h"
#include "reports/kivReportViewController.h"
#include "tests/common/PdfCheck.h"

namespace {

class ExportJobs : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        delegate = AppDelegate_Shared::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
        diagram = kivDiagramm::diagrammWithName(std::string("Plan Q3"), kivObject::defaultDiagrammRect());
        for (const char* n : {"Zürich depot", "Build, test"}) {
            auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
            o->setName(std::string(n));
            o->setRect({100.0 + 200.0 * static_cast<double>(diagram->kivObjects().size()), 200, 130, 90});
            diagram->addObject(o);
        }
        diagram->save();
        window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
        delegate->setWindow(window);
        window->makeKeyAndVisible();
        platform::RunLoop::main().runUntilIdle();  // the launch's turn ends: its settings are written
    }

    void finishJob() {
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
    }

    std::filesystem::path document(const std::string& name) {
        return std::filesystem::path(AppDelegate_Base::applicationDocumentsDirectory()) / name;
    }

    std::string read(const std::string& name) {
        std::ifstream in(document(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::vector<std::string> takeAlerts() {
        std::vector<std::string> out;
        for (const auto& a : platform::ui::AlertController::visibleAlerts()) {
            out.push_back(a->alertTitle() + "|" + a->message());
            a->cancel();
        }
        return out;
    }

    // The one alert after a mailed export: where the message was kept (no mail program is set).
    bool tookMailNote() {
        const auto alerts = takeAlerts();
        return alerts.size() == 1 && alerts[0].rfind("Mail|No mail program is set up", 0) == 0;
    }

    std::shared_ptr<kivReportViewController> reportScreen() {
        auto screen = kivRootViewController::initWithDiagramm<kivReportViewController>(diagram);
        screen->curator()->setReport(
            reporttest::makeReport("Register", ReportStructDiagram, {{ReportFieldName}}));
        delegate->setDiagCont(screen);
        // The screen prepares its pages on the job thread as it appears: a test that prepares
        // them again on this thread waits for that first, or the two write the pages at once.
        finishJob();
        return screen;
    }

    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<platform::ui::Window> window;
};

}  // namespace

TEST_F(ExportJobs, ReportTextsAreWrittenInTheirEncodings) {
    auto screen = reportScreen();
    screen->sendCSV(static_cast<uint64_t>(platform::StringEncoding::ASCII));
    finishJob();
    // "ü" has no ASCII form: the alert, and no file.
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"CSV export|No CSV data."}));
    EXPECT_FALSE(std::filesystem::exists(document("Plan Q3.csv")));

    screen->sendCSV(static_cast<uint64_t>(platform::StringEncoding::WindowsCP1251));
    finishJob();
    EXPECT_EQ(takeAlerts().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(document("Plan Q3.csv")));

    screen->sendCSV(static_cast<uint64_t>(platform::StringEncoding::UTF8));
    finishJob();
    EXPECT_TRUE(tookMailNote());
    EXPECT_EQ(read("Plan Q3.csv"), "Plan Q3;Register\nName\nZürich depot\n\"Build, test\"\n");

    screen->sendXML();
    finishJob();
    EXPECT_TRUE(tookMailNote());
    auto xml = reporttest::parseXML(read("Plan Q3.xml"));
    ASSERT_TRUE(xml->doc);
    EXPECT_EQ(reporttest::all(xml->root(), "object").size(), 2u);

    screen->sendHTML();
    finishJob();
    auto html = reporttest::parseHTML(read("Plan Q3.html"));
    ASSERT_TRUE(html->doc);
    EXPECT_EQ(reporttest::content(reporttest::all(html->root(), "td").at(0)), "Zürich depot");
    EXPECT_TRUE(tookMailNote());
}

// Every "Mail ... as ..." command makes a message with its file attached. Without a mail
// program the message is kept in the outbox and the alert says where, naming the attachment;
// with one, the program is handed the message and nothing more is said.
TEST_F(ExportJobs, EachMailCommandMakesAMessageWithItsFile) {
    using platform::services::DesktopMailComposer;
    auto report = reportScreen();
    report->curator()->prepareReport();
    ASSERT_TRUE(report->curator()->pages() && !report->curator()->pages()->empty());
    auto gantt = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
    auto plain = kivRootViewController::initWithDiagramm<kivRootViewController>(diagram);
    struct Command {
        const char* name;
        std::function<void()> run;
        std::string attachment, type;
    };
    const Command commands[] = {
        {"Mail report as PDF", [&] { report->sendPDF(false, false); }, "Plan Q3-report.pdf", "application/pdf"},
        {"Mail report as HTML", [&] { report->sendHTML(); }, "Plan Q3.html", "text/html"},
        {"Mail report as CSV", [&] { report->sendCSV(static_cast<uint64_t>(platform::StringEncoding::UTF8)); },
         "Plan Q3.csv", "text/csv"},
        {"Mail report as XML", [&] { report->sendXML(); }, "Plan Q3.xml", "application/xml"},
        {"Mail Gantt chart as PDF", [&] { gantt->sendPDF(false, false); }, "Plan Q3.pdf", "application/pdf"},
        {"Mail diagram as PDF", [&] { plain->sendPDF(false, true); }, "Plan Q3.pdf", "application/pdf"},
    };
    auto messages = [] {
        std::set<std::string> out;
        if (std::filesystem::is_directory(DesktopMailComposer::outboxFolder()))
            for (const auto& e : std::filesystem::directory_iterator(DesktopMailComposer::outboxFolder()))
                out.insert(e.path().string());
        return out;
    };
    platform::Opener::setRecording(true);
    for (const bool program : {false, true}) {
        if (program) {
            platform::UserDefaults::standard().setObject(std::vector<std::string>{"mailer", "%f"},
                                                         platform::services::kMailProgramKey);
        } else {
            platform::UserDefaults::standard().removeObjectForKey(platform::services::kMailProgramKey);
        }
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.name) + (program ? " with a mail program" : " without one"));
            const auto before = messages();
            c.run();
            finishJob();
            std::vector<std::string> made;
            for (const auto& m : messages())
                if (!before.count(m)) made.push_back(m);
            ASSERT_EQ(made.size(), 1u);
            const std::string text = plenvio_test::readText(made[0]);
            EXPECT_NE(text.find("filename=\"" + c.attachment + "\""), std::string::npos);
            EXPECT_NE(text.find("Content-Type: " + c.type), std::string::npos);
            if (program) {
                EXPECT_TRUE(takeAlerts().empty());
                ASSERT_FALSE(platform::Opener::recorded().empty());
                EXPECT_EQ(platform::Opener::recorded().back(), "mailer " + made[0]);
            } else {
                EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"Mail|No mail program is set up: the message was saved as " +
                                                                  made[0] + ", with " + c.attachment +
                                                                  " attached inside it."}));
            }
        }
    }
    platform::Opener::setRecording(false);
}

// Each exported PDF names what it shows in its Title, as viewers show it: the diagram, the
// Gantt chart of the diagram, the report of the diagram.
TEST_F(ExportJobs, ExportedPDFsCarryTheirTitle) {
    auto report = reportScreen();
    report->curator()->prepareReport();
    auto gantt = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
    const struct {
        const char* what;
        std::optional<std::vector<uint8_t>> pdf;
        std::string title;
    } cases[] = {
        {"diagram", DiagramPdfDocument::makePDFData(*diagram, false, true, false), "Plan Q3"},
        {"Gantt chart", gantt->ganttCache()->makePDFDataLandscape(false, false), "Plan Q3"},
        {"report", report->curator()->pages(), "Plan Q3 — Register"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.pdf && !c.pdf->empty());
        EXPECT_EQ(pdfcheck::problems(*c.pdf), std::vector<std::string>{});
        EXPECT_EQ(reporttest::Pdf(*c.pdf).title(), c.title);
    }
}

TEST_F(ExportJobs, AReportWithoutFieldsWritesNothing) {
    auto screen = kivRootViewController::initWithDiagramm<kivReportViewController>(diagram);
    screen->curator()->setReport(nullptr);
    delegate->setDiagCont(screen);
    screen->sendXML();
    finishJob();
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"XML export|No XML data."}));
    EXPECT_FALSE(std::filesystem::exists(document("Plan Q3.xml")));
}

TEST_F(ExportJobs, DiagramPDFAndOutlineFiles) {
    auto screen = kivRootViewController::initWithDiagramm<kivRootViewController>(diagram);
    delegate->setDiagCont(screen);
    diagram->kivObjects()[0]->setDescription("edited");
    diagram->kivObjects()[0]->setIsNeedSave(true);
    screen->sendPDF(false, true);
    finishJob();
    EXPECT_TRUE(tookMailNote());
    const std::string pdfText = read("Plan Q3.pdf");
    reporttest::Pdf pdf(std::vector<uint8_t>(pdfText.begin(), pdfText.end()));
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.size(0).width, 792, 0.5);  // landscape Letter
    EXPECT_NE(pdf.text(0).find("Zürich"), std::string::npos);

    screen->saveOPML();
    finishJob();
    auto opml = reporttest::parseXML(read("Plan Q3.opml"));
    ASSERT_TRUE(opml->doc);
    EXPECT_EQ(reporttest::all(opml->root(), "outline").size(), 2u);
    // The save that the PDF asked for has run on the main loop.
    EXPECT_EQ(coretest::text(delegate->database(), "SELECT description FROM kiv_object WHERE name = 'Zürich depot'"),
              "edited");
}

TEST_F(ExportJobs, AFileTheFolderRefusesIsToldWithTheReason) {
    auto screen = reportScreen();
    const std::string folder = AppDelegate_Base::applicationDocumentsDirectory();
    struct Case {
        int error;
        const char* reason;
    };
    for (const Case& c : {Case{ENOSPC, "the disk is full"}, Case{EROFS, "the folder is read-only"}}) {
        platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage s) { return s == platform::AtomicFile::Stage::Written; },
                                           c.error);
        screen->sendCSV(static_cast<uint64_t>(platform::StringEncoding::UTF8));
        finishJob();
        EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"CSV export|\"Plan Q3.csv\" could not be written to '" + folder +
                                                          "': " + c.reason +
                                                          ". Nothing was written there; the diagram is unchanged."}));
        EXPECT_FALSE(std::filesystem::exists(document("Plan Q3.csv")));
    }
    platform::AtomicFile::setFaultHook(nullptr);
    screen->sendCSV(static_cast<uint64_t>(platform::StringEncoding::UTF8));
    finishJob();
    EXPECT_TRUE(tookMailNote());
    EXPECT_TRUE(std::filesystem::exists(document("Plan Q3.csv")));
}
