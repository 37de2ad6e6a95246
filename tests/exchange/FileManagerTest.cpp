// The file manager, driven through the UI kit's test access: the Documents folder's files newest
// first, the rows' buttons, import through the main screen's job, delete after asking, the
// share sheet (its mail read back as a mail reader would), and the show-last behaviour after
// an export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "canvas/screens/kivRootViewController.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "exchange/kivFilesController.h"
#include "exchange/kivOptionsFilesController.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Locale.h"
#include "platform/services/mail/DesktopMailComposer.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/services/MailParsing.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace {

namespace fs = std::filesystem;
namespace driver = platform::ui::driver;
using platform::ui::Idiom;
using platform::ui::IndexPath;

// A main screen whose import job only records the path it was given.
class ImportRecordingScreen : public kivRootViewController {
public:
    // Paths in the order the imports ran; it stays empty as long as no import has reached the main
    // screen.
    std::vector<std::string> imported;
    using kivRootViewController::importFile;
    // The base class's import is not called, so nothing is decoded or merged. The path is read
    // when the job runs, and a missing one is recorded as an empty string, so the call still shows
    // up in the list.
    void importFile() override { imported.push_back(pwString().value_or("")); }
};

// Each test calls open() first: it fills the members below, and the helpers dereference them
// unchecked.
class FileManagerTest : public ::testing::Test {
protected:
    // The order matters: the delegate launches and loads its state before the diagram is made, and
    // the files are on disk before the panel is built, since the panel does not pick up files
    // written later.
    void open(Idiom idiom, bool showLast) {
        ui = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        // The delegate, diagram and files are made once per test; a further call would only build
        // a new screen and panel over them.
        if (!delegate) {
            delegate = AppDelegate_Shared::create();
            delegate->beginBaseLaunch();
            delegate->loadState();
            diagram = kivDiagramm::diagrammWithName(std::string("Plan"), kivObject::defaultDiagrammRect());
            documents = AppDelegate_Base::applicationDocumentsDirectory();
            writeFiles();
        }
        screen = kivRootViewController::initWithDiagramm<ImportRecordingScreen>(diagram);
        ui->show(screen);
        // The recording screen is the panel's delegate, so an import asked for in the list ends in
        // its importFile().
        files = kivFilesController::initWithDelegate(screen, showLast);
        screen->presentViewController(files, false);
        driver::settle();
    }

    // Four listed files a minute apart (the newest last here) and two that are not listed.
    void writeFiles() {
        // An output stream creates no folders, so "reports" has to exist before Q3.PDF is written.
        fs::create_directories(fs::path(documents) / "reports");
        // The sizes sit around the unit thresholds: 1024 is still shown in bytes, 1048577 is one
        // past 1024 * 1024 and so the first size in MB, and 3000 / 1024 = 2.93 reads "2.9 KB".
        const std::vector<std::pair<std::string, size_t>> made = {
            {"Plan.pvd", 3000}, {"Plan.lnt", 1024}, {"reports/Q3.PDF", 1048577}, {"Plan.opml", 12}};
        double when = 1'699'990'000;
        // The time is raised before it is used: Plan.pvd gets 1699990060 and Plan.opml 1699990240,
        // so newest first is the reverse of this table.
        for (const auto& [name, size] : made) touch(name, size, when += 60);
        // The two unlisted files are the newest of all, so a filter that let one through would put
        // it at the head of the list.
        touch("notes.txt", 5, when += 60);
        touch("Plan.pvd.tmp", 5, when += 60);
    }

    // Sets the modification time from seconds since 1970. The file clock may count from another
    // epoch, so the distance from now is measured on the system clock and then applied to the file
    // clock.
    void touch(const std::string& name, size_t size, double when) {
        const fs::path p = fs::path(documents) / name;
        // The temporary stream closes at the end of this statement; a write after the time is set
        // would replace it with the present.
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        // Negative for a time in the past. The two clocks are read a moment apart, an error far
        // below the minute between files.
        const auto since = std::chrono::duration_cast<fs::file_time_type::duration>(
            std::chrono::duration<double>(when) -
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()));
        fs::last_write_time(p, fs::file_time_type::clock::now() + since);
    }

    kivOptionsFilesController& list() { return *files->list(); }
    platform::ui::TableView& table() { return list().tableView(); }
    // Null when the row has no cell or one of another type. The pointer owns nothing, so tests
    // fetch the cell again for each use.
    kivFileCell* cell(long row) { return dynamic_cast<kivFileCell*>(table().cellForRow(IndexPath{0, row}).get()); }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& f : list().files()) out.push_back(f.path);
        return out;
    }
    // The job is waited for first, then the main loop runs what is still queued on it; the other
    // way round, work the job left there would stay undone.
    void finishJob() {
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
    }

    // Members are destroyed in reverse order, so the panel and main screen are let go before the
    // diagram, the delegate and this screen.
    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<ImportRecordingScreen> screen;
    std::shared_ptr<kivFilesController> files;
    std::string documents;
};

// The thresholds as they were, the units as English writes them and the number in the
// locale's format (it read "1024 b" and "1.0 Kb").
TEST(FileManagerSizes, BytesKilobytesAndMegabytes) {
    // A threshold belongs to the smaller unit: 1048576 / 1024 is still "1,024.0 KB", and one byte
    // more gives MB. 1536 / 1024 = 1.5 shows the German decimal comma.
    const std::vector<std::tuple<const char*, uint64_t, std::string>> cases = {
        {"en_US", 0, "0 bytes"},          {"en_US", 1, "1 byte"},          {"en_US", 1024, "1,024 bytes"},
        {"en_US", 1025, "1.0 KB"},        {"en_US", 1048576, "1,024.0 KB"}, {"en_US", 1048577, "1.0 MB"},
        {"de_DE", 1048576, "1.024,0 KB"}, {"de_DE", 1536, "1,5 KB"}};
    for (const auto& [locale, bytes, text] : cases) {
        platform::setCurrentLocaleIdentifier(locale);
        EXPECT_EQ(kivOptionsFilesController::sizeText(bytes), text) << locale << " " << bytes;
    }
    // The locale is shared by the whole process. The checks above are EXPECT, which carries on
    // after a failure, so this line is still reached and later tests get English texts.
    platform::setCurrentLocaleIdentifier("en_US");
}

TEST_F(FileManagerTest, ListsTheDocumentsNewestFirst) {
    open(Idiom::Tablet, false);
    // Subfolders keep their name; the extension is matched in any case; other files are left out.
    EXPECT_EQ(paths(), (std::vector<std::string>{"Plan.opml", "reports/Q3.PDF", "Plan.lnt", "Plan.pvd"}));
    const auto& f = list().files();
    // The extension is lower-cased for comparing, while the path keeps "PDF" as it is on disk.
    EXPECT_EQ(f[1].ex, "pdf");
    EXPECT_EQ(f[1].size, "1.0 MB");
    EXPECT_EQ(f[2].size, "1,024 bytes");
    EXPECT_EQ(f[3].size, "2.9 KB");
    EXPECT_EQ(list().title(), "Files");
    EXPECT_TRUE(list().navigationItem().leftBarButtonItems().empty()) << "no close button without show-last";
    EXPECT_EQ(files->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    ASSERT_EQ(table().numberOfRows(0), 4);
    EXPECT_EQ(cell(1)->fileName().text(), "reports/Q3.PDF");
    EXPECT_EQ(cell(1)->fileSize().text(), "1.0 MB");
    EXPECT_EQ(table().rectForRow(IndexPath{0, 0}).height, 45);
    EXPECT_EQ(cell(0)->shareButton(), nullptr) << "buttons are made on first use";
    // A file written later is listed by the next screen only.
    touch("Later.csv", 10, 1'700'000'000);
    // The added file is newer than those of writeFiles(), yet the count stays at four because the
    // list is not read again.
    EXPECT_EQ(list().files().size(), 4u);
}

TEST_F(FileManagerTest, ASelectedRowGrowsAndShowsItsButtons) {
    open(Idiom::Tablet, false);
    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 1}));  // the PDF
    EXPECT_EQ(table().rectForRow(IndexPath{0, 1}).height, 90);
    // Buttons are null until first needed, so this must stop the test before the lines below
    // dereference them.
    ASSERT_TRUE(cell(1)->shareButton());
    EXPECT_FALSE(cell(1)->shareButton()->isHidden());
    EXPECT_FALSE(cell(1)->deleteButton()->isHidden());
    // A PDF cannot be imported: the button exists but is hidden, and the row is 90 high instead of
    // the 130 of a row with all three buttons.
    EXPECT_TRUE(cell(1)->importButton()->isHidden());

    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 2}));  // the exchange file
    EXPECT_EQ(table().rectForRow(IndexPath{0, 1}).height, 45);
    EXPECT_EQ(table().rectForRow(IndexPath{0, 2}).height, 130);
    // The row that closes keeps its buttons and hides them.
    EXPECT_TRUE(cell(1)->shareButton()->isHidden());
    EXPECT_FALSE(cell(2)->importButton()->isHidden());

    // Import hands the whole path to the main screen, which imports it as a job.
    ASSERT_TRUE(driver::tapView(*cell(2)->importButton()));
    finishJob();
    EXPECT_EQ(screen->imported, std::vector<std::string>{documents + "/Plan.lnt"});
}

TEST_F(FileManagerTest, DeletingAsksFirst) {
    open(Idiom::Tablet, false);
    const fs::path file = fs::path(documents) / "Plan.lnt";
    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 2}));
    ASSERT_TRUE(driver::tapView(*cell(2)->deleteButton()));
    auto alert = driver::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find("Plan.lnt"), std::string::npos);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(driver::tapAlertButton("Cancel"));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(list().files().size(), 4u);

    // The row is not tapped again: cancelling is expected to leave it selected with its buttons
    // showing.
    ASSERT_TRUE(driver::tapView(*cell(2)->deleteButton()));
    ASSERT_TRUE(driver::tapAlertButton("Delete"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(paths(), (std::vector<std::string>{"Plan.opml", "reports/Q3.PDF", "Plan.pvd"}));
    EXPECT_EQ(table().numberOfRows(0), 3);
    // Plan.pvd has moved up into row 2, so a selection kept by index would now point at another
    // file.
    EXPECT_FALSE(table().indexPathForSelectedRow());
    // An entry no longer listed is ignored.
    list().deleteFile("Plan.lnt");
    // Both calls use the path of the deleted file; the checks below expect neither a question nor
    // an import.
    list().importFile("Plan.lnt");
    EXPECT_FALSE(driver::frontAlert());
    EXPECT_TRUE(screen->imported.empty());
}

TEST_F(FileManagerTest, AfterAnExportTheNewestFileIsSharedOnce) {
    open(Idiom::Tablet, true);
    EXPECT_EQ(list().navigationItem().leftBarButtonItems().size(), 1u);
    // The flag is already cleared while the sharing still waits for its timer, which keeps it from
    // happening a second time.
    EXPECT_FALSE(list().isShowLast());
    EXPECT_FALSE(table().indexPathForSelectedRow()) << "0.1 s later";
    // Moves the loop on by the delay, so the pending selection and share sheet take place.
    platform::RunLoop::main().advance(0.1);
    driver::settle();
    EXPECT_EQ(table().indexPathForSelectedRow(), (IndexPath{0, 0}));
    ASSERT_TRUE(list().shareSheet());
    EXPECT_EQ(list().shareSheet()->filePath(), documents + "/Plan.opml");
    EXPECT_EQ(list().shareSheet()->subject(), "Data from Plenvio");
    auto sheet = driver::frontAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->style(), platform::ui::AlertStyle::ActionSheet);
    ASSERT_TRUE(driver::tapAlertButton("Copy Path"));
    EXPECT_EQ(platform::Pasteboard::general().string(), documents + "/Plan.opml");
    // Choosing an action ends the sheet, and the list drops its reference to it.
    EXPECT_FALSE(list().shareSheet());

    // Sharing another row replaces the sheet; the close button ends the panel.
    list().shareFile("Plan.pvd");
    // Called with the first sheet still open, so the path checked next must be that of the second.
    list().shareFile("Plan.lnt");
    EXPECT_EQ(list().shareSheet()->filePath(), documents + "/Plan.lnt");
    driver::frontAlert()->cancel();
    driver::settle();
    ASSERT_TRUE(driver::tapBarItem(*list().navigationItem().leftBarButtonItems().front()));
    EXPECT_FALSE(screen->presentedViewController());
}

// "Mail" in the share sheet: a message with the file attached and the subject "Data from
// Plenvio", kept in the outbox with an alert saying where when no mail program is set up, and
// handed to the mail program when one is.
TEST_F(FileManagerTest, TheShareSheetMailsTheFile) {
    open(Idiom::Phone, false);
    const std::string file = documents + "/Plan.opml";
    list().shareFile("Plan.opml");
    ASSERT_TRUE(driver::tapAlertButton("Mail"));
    platform::RunLoop::main().runUntilIdle();
    driver::settle();

    const fs::path outbox = platform::services::DesktopMailComposer::outboxFolder();
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(outbox)) kept.push_back(e.path());
    // Exactly one message makes kept[0] certain, and the alert text below is built from its path.
    ASSERT_EQ(kept.size(), 1u);
    const auto mail = mailtest::parse(plenvio_test::readText(kept[0].string()));
    EXPECT_EQ(mail.subject, "Data from Plenvio");
    EXPECT_EQ(mail.attachmentName, "Plan.opml");
    EXPECT_EQ(mail.attachmentType, "text/x-opml+xml");
    const std::string original = plenvio_test::readText(file);
    // Compared byte for byte after decoding, so damage in the attachment's encoding would show.
    EXPECT_EQ(std::string(mail.attachment.begin(), mail.attachment.end()), original);

    auto alert = driver::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Mail");
    EXPECT_EQ(alert->message(), "No mail program is set up: the message was saved as " + kept[0].string() +
                                    ", with Plan.opml attached inside it.");
    ASSERT_TRUE(driver::tapAlertButton("Ok"));
    EXPECT_FALSE(list().shareSheet());

    // With a mail program the message goes to it, and nothing needs saying.
    platform::UserDefaults::standard().setObject(std::vector<std::string>{"mailer", "--attach", "%f"},
                                                 platform::services::kMailProgramKey);
    list().shareFile("Plan.pvd");
    ASSERT_TRUE(driver::tapAlertButton("Mail"));
    platform::RunLoop::main().runUntilIdle();
    driver::settle();
    // One entry for two mails: the first, sent with no program set, opened nothing.
    ASSERT_EQ(platform::Opener::recorded().size(), 1u);
    // rfind with position 0 tests for a prefix. "%f" has become a path inside the outbox, whose
    // file name is left open.
    EXPECT_EQ(platform::Opener::recorded()[0].rfind("mailer --attach " + outbox.string() + "/", 0), 0u)
        << platform::Opener::recorded()[0];
    EXPECT_FALSE(driver::frontAlert());
}

TEST_F(FileManagerTest, LooksOnTheTablet) {
    open(Idiom::Tablet, false);
    // Row 3 is the oldest file, Plan.pvd.
    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 3}));
    uitest::compareWithReference("files-tablet.png");
}

TEST_F(FileManagerTest, LooksOnThePhone) {
    open(Idiom::Phone, false);
    // Row 1 is the PDF, so the picture holds a grown row without the import button.
    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 1}));
    uitest::compareWithReference("files-phone.png");
}

TEST_F(FileManagerTest, ShareSheetOnTheTablet) {
    open(Idiom::Tablet, false);
    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 0}));
    // The sheet is opened by a direct call, not through the row's button; the selected row behind
    // it is part of the picture.
    list().shareFile("Plan.opml");
    uitest::compareWithReference("share-sheet-tablet.png");
}

TEST_F(FileManagerTest, ShareSheetOnThePhone) {
    open(Idiom::Phone, false);
    ASSERT_TRUE(driver::tapRow(table(), IndexPath{0, 0}));
    list().shareFile("Plan.opml");
    uitest::compareWithReference("share-sheet-phone.png");
}

}  // namespace
