// The report screen through the UI kit's test access: preparation behind the wait screen,
// the page strip, choosing, deleting and editing reports, mail and print of the pages, and
// how the screen looks on the tablet and the phone.
#include "tests/reports/ReportTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "canvas/screens/kivWaitScreen.h"
#include "core/screens/AppDelegate_Shared.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/mail/DesktopMailComposer.h"
#include "platform/services/mail/FakeMailComposer.h"
#include "platform/services/print/FakePrintController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/ScrollView.h"
#include "reports/kivReportEditViewController.h"
#include "reports/kivReportFieldEditViewController.h"
#include "reports/kivReportSelectFieldsViewController.h"
#include "reports/kivReportSelectViewController.h"
#include "reports/kivReportView.h"
#include "navigation/kivOptionsRootController.h"
#include "platform/ui/views/Look.h"
#include "reports/kivReportViewController.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform::ui;

namespace {

// Nothing is built in a SetUp: a test calls open() itself, because the device and the number of
// objects differ, and then mostly finishJob(), because open() leaves the preparation running.
// PageStripGeometry needs neither, since it works on a bare strip.
class ReportScreen : public ::testing::Test {
protected:
    // Leaves the screen in the window, laid out but still preparing. The order matters: the clock
    // is fixed before the launch, and the diagram, the report list and the chosen report are in
    // place before the window shows the screen, because showing it starts the preparation. The
    // fakes come last, so a test must not mail or print before open() returns.
    void open(Idiom idiom = Idiom::Tablet, int objects = 3) {
        ui = std::make_unique<uitest::Screen>(idiom);
        platform::Clock::set(coretest::kNow);
        delegate = AppDelegate_Shared::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
        diagram = kivDiagramm::diagrammWithName(std::string("Plan Q3"), kivObject::defaultDiagrammRect());
        diagram->setDescription(std::string("Third quarter"));
        // Objects stand in one row, 200 apart and 130 wide, so there is a gap of 70 between them:
        // x is 100, 300 and 500 for the default three. A large count makes a register long enough
        // for several pages.
        for (int i = 0; i < objects; ++i) {
            auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
            o->setName("Step " + std::to_string(i + 1));
            o->setRect({100.0 + 200.0 * i, 200, 130, 90});
            diagram->addObject(o);
        }
        diagram->save();
        // Whatever the launch loaded is dropped, so row 0 of the list is the shown report and row
        // 1 the other one in the tests that open it.
        kivReportCurator::reportsArray().clear();
        shown = reporttest::makeReport("Register", ReportStructDiagram, {{ReportFieldName}, {ReportFieldDescription}});
        other = reporttest::makeReport("Dates", ReportStructPlain, {{ReportFieldName}, {ReportFieldStartDate}});
        kivReportCurator::reportsArray() = {shown, other};
        delegate->setWindow(ui->window);
        screen = kivRootViewController::initWithDiagramm<kivReportViewController>(diagram);
        screen->curator()->setReport(shown);
        delegate->setDiagCont(screen);
        ui->window->makeKeyAndVisible();
        driver::settle();
        mail = std::make_shared<platform::services::FakeMailComposer>();
        // The lambda keeps its own reference and returns the same fake each time, so the test can
        // read from `mail` what the screen composed. The printer works the same way.
        platform::services::MailComposer::setFactory([m = mail] { return m; });
        printer = std::make_shared<platform::services::FakePrintController>();
        platform::services::PrintController::setFactory([p = printer] { return p; });
    }

    // The three steps go in this order: the job thread ends first, then the main loop runs what
    // the job queued there, then the views are laid out from the result. Checking the screen after
    // the first step alone would still see the state before the preparation ended.
    void finishJob() {
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
        driver::settle();
    }

    // The report button is the fifth toolbar item. The index depends on the toolbar's order, and
    // at() throws if the bar ever gets shorter.
    std::string reportTitle() { return screen->toolbar()->items().at(4)->title(); }

    // Gives each visible alert as "title|message" and cancels it, so a later call in the same test
    // sees just the alerts raised since. A test can therefore prove that a step raised none.
    std::vector<std::string> takeAlerts() {
        std::vector<std::string> out;
        for (const auto& a : AlertController::visibleAlerts()) {
            out.push_back(a->alertTitle() + "|" + a->message());
            a->cancel();
        }
        return out;
    }

    // The job is waited for first because it reads the diagram on its own thread. The empty
    // factories take the fakes out again, so the next test does not get this one's. It must stand
    // being run twice, as the options menu test also calls it by hand.
    void TearDown() override {
        platform::Jobs::shared().waitForJob();
        platform::services::MailComposer::setFactory({});
        platform::services::PrintController::setFactory({});
        screen.reset();
    }

    // Declared first and therefore destroyed last: the window outlives this fixture's references
    // to the delegate and to the screen shown in it.
    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> diagram;
    // The very objects that stand in the curator's list, not copies: a change made through these
    // pointers is a change to the list, and the tests compare them by pointer.
    std::shared_ptr<kivReportDescription> shown, other;
    std::shared_ptr<kivReportViewController> screen;
    std::shared_ptr<platform::services::FakeMailComposer> mail;
    std::shared_ptr<platform::services::FakePrintController> printer;
};

// Records the pages the strip hands on.
class PageLog : public kivPageSelectionDelegate {
public:
    // Does no more than record, so an empty list proves that the strip told its delegate nothing.
    void setCurrentPage(int64_t page) override { pages.push_back(page); }
    std::vector<int64_t> pages;
};

}  // namespace

// The page shows only once the screen has laid it out at the prepared page's size: never
// first in the frame of the size before (a blank 320 x 320 page, or pages cut to it).
TEST_F(ReportScreen, FirstAppearancePreparesBehindTheWaitScreen) {
    open();
    EXPECT_EQ(screen->rootViewType(), RootViewTypeReport);
    // Checked before finishJob(), while the main loop has not yet taken up the job's result. The
    // page has to stay hidden for the whole of this time.
    EXPECT_TRUE(screen->isPreparing());
    EXPECT_NE(driver::find<kivWaitScreen>(), nullptr);
    EXPECT_TRUE(screen->reportView()->isHidden());
    finishJob();
    EXPECT_FALSE(screen->reportView()->isHidden());
    EXPECT_FALSE(screen->isPreparing());
    // The flag drops once the pages are made. Left set, it would call for another calculation of
    // the same report.
    EXPECT_FALSE(screen->curator()->isNeedCalculate());
    ASSERT_TRUE(screen->curator()->pages());
    EXPECT_EQ(screen->pageControl()->numberOfPages(), screen->curator()->totalPages());
    // Pages count from 1, in the strip as in the report view; 0 stands for no page, as the strip's
    // own test shows.
    EXPECT_EQ(screen->pageControl()->currentPage(), 1);
    EXPECT_EQ(screen->reportView()->currentPage(), 1);
    // Both the view and the scrollable area take the size of the prepared page, not that of the
    // window, so they must follow when another report has a different page.
    EXPECT_EQ(screen->reportView()->frame().size(), screen->curator()->pageSize());
    EXPECT_EQ(screen->scrollView()->contentSize(), screen->curator()->pageSize());
    // The top of the page shows right below the toolbar.
    EXPECT_EQ(screen->scrollView()->contentOffset().y, -(screen->toolbar()->frame().y + screen->toolbar()->frame().height));
    EXPECT_EQ(reportTitle(), "Register");
    // Tags the root-screen code finds the views by.
    EXPECT_NE(screen->view()->viewWithTag(kivReportViewController::kScrollViewTag), nullptr);
    EXPECT_NE(screen->view()->viewWithTag(kivReportViewController::kToolbarTag), nullptr);

    // Later appearances do not prepare again.
    screen->viewDidAppear(false);
    EXPECT_FALSE(screen->isPreparing());
}

TEST_F(ReportScreen, TheContractOfTheReportScreen) {
    open();
    finishJob();
    // The code is streamed into the message because a failure inside the loop would not otherwise
    // tell which format was refused.
    for (int32_t code : {ExportFormatPrint, ExportFormatPDF, ExportFormatXML, ExportFormatCSV, ExportFormatHTML})
        EXPECT_TRUE(screen->canExportFormat(code)) << code;
    EXPECT_FALSE(screen->canExportFormat(2));
    EXPECT_FALSE(screen->isOrientationMatter());
    EXPECT_FALSE(screen->isIncludeDrillDowns());
    EXPECT_EQ(screen->isFixedPortrait(), screen->curator()->isPortrait());
    // The popover item is the third toolbar button, the same one the print panel is anchored to on
    // the tablet.
    EXPECT_EQ(screen->itemForPopover(), screen->toolbar()->items().at(2));
    EXPECT_EQ(screen->openDiagramm(), diagram);
}

TEST_F(ReportScreen, ToolbarTitleFollowsTheReport) {
    open();
    finishJob();
    // An empty name and a missing report are separate cases: the first shows "..." and the second
    // asks for a choice. The title is read after updateDiagrammView(), which brings it up to date.
    shown->setName(std::string());
    screen->updateDiagrammView(false);
    EXPECT_EQ(reportTitle(), "...");
    screen->curator()->setReport(nullptr);
    screen->updateDiagrammView(false);
    EXPECT_EQ(reportTitle(), "[Select report]");

    // A long name widens the button as far as the bar has room ("Active task regi…" had room
    // to spare); a short one keeps its least width.
    const auto& item = screen->toolbar()->items().at(4);
    struct Case {
        std::string name;
        double width;
    };
    const double barText = platform::ui::look::kBarTextSize;
    // The first name fits the least width. The second needs its measured text plus 16, rounded up.
    // The third is cut to the room left: 1024 less margins of 32, less three items at 38, less one
    // at 18, which is 860.
    const Case cases[] = {
        {"Register", kivReportViewController::kReportButtonWidth},
        {"Active task register",
         std::ceil(platform::gfx::measureText("Active task register", platform::gfx::Font::systemFont(barText)).width + 16)},
        {std::string(200, 'W'), 1024 - 2 * 16 - 3 * (30 + 8) - (10 + 8)},
    };
    for (const auto& c : cases) {
        shown->setName(c.name);
        // The report was set to null above, so it has to be chosen again before a name can show.
        screen->curator()->setReport(shown);
        screen->updateDiagrammView(false);
        driver::settle();
        // The name is cut to 20 characters in the message, so the case with 200 letters stays
        // readable when it fails.
        EXPECT_EQ(item->width(), c.width) << c.name.substr(0, 20);
        auto shownView = item->shownView();
        ASSERT_TRUE(shownView);
        // Converting to a null view gives window coordinates, so this checks where the button
        // really ends: at 1008 or before, which leaves the right margin of 16 free.
        EXPECT_LE(shownView->convertRect(shownView->bounds(), nullptr).maxX(), 1024 - 16) << "inside the bar";
    }
}

// The strip is tried alone, without a window, so the numbers depend on its own 768 x 40 frame.
// With 200 pages each slot is 10 wide and the row starts at 30. The room between the margins is
// 768 - 60 = 708, or 70.8 slots, which gives 71 icons.
TEST_F(ReportScreen, PageStripGeometry) {
    kivPageSelectView strip({0, 0, 768, 40});
    auto log = std::make_shared<PageLog>();
    strip.setKivDelegate(log);
    strip.setNumberOfPages(200);
    EXPECT_EQ(strip.pageWidth(), 10);
    EXPECT_EQ(strip.initPos().x, 30);
    EXPECT_EQ(strip.drawnIcons(), 71);
    strip.setLocation({738, 20});
    EXPECT_EQ(strip.displayPage(), 71);
    // Above the row, below it, and past the right margin: nothing changes.
    for (platform::Point p : {platform::Point{100, 3}, platform::Point{100, 47}, platform::Point{739, 20}, platform::Point{20, 20}}) {
        // The last of the four points, x = 20, lies left of the first slot, which starts at 30.
        // The point at 739 is a single unit past the last position that was accepted above.
        strip.setLocation(p);
        EXPECT_EQ(strip.displayPage(), 71) << p.x << "," << p.y;
    }
    // The same count changes nothing; another resets the pages.
    strip.setCurrentPage(5);
    strip.setNumberOfPages(200);
    EXPECT_EQ(strip.currentPage(), 5);
    strip.setNumberOfPages(1);
    // Another count puts the strip back to no page, so the owner has to set the current page again
    // after changing the count.
    EXPECT_EQ(strip.currentPage(), 0);
    EXPECT_EQ(strip.pageWidth(), 30);
    // A single page gets a slot of 30, centred in the strip: (768 - 30) / 2 = 369. Its icon starts
    // at 380, 4 left of the strip's middle.
    EXPECT_EQ(strip.initPos().x, (768 - 30) / 2.0);
    EXPECT_EQ(strip.iconOrigin(1).x, 384 - 4);
    // Moving the location and setting the page or the count from code are not reported. Telling
    // the delegate is left to real touches, which the next test covers.
    EXPECT_TRUE(log->pages.empty());
}

// 120 objects are there to fill more than one page. The assertion on the count guards this,
// because with a single page the taps below would prove nothing.
TEST_F(ReportScreen, StripTouchesChooseThePageOnce) {
    open(Idiom::Tablet, 120);
    finishJob();
    auto* strip = screen->pageControl();
    ASSERT_GT(strip->numberOfPages(), 1);
    // Gives the middle of a page's slot, so rounding at the slot's edge cannot pick the neighbour.
    // For slots of 10 starting at 30, page 2 gives x = 30 + 10 * 1.5 = 45.
    const auto at = [&](int64_t page) {
        return platform::Point{strip->initPos().x + strip->pageWidth() * (static_cast<double>(page) - 0.5), 20};
    };
    ASSERT_TRUE(driver::tapIn(*strip, at(2)));
    EXPECT_EQ(strip->currentPage(), 2);
    EXPECT_EQ(screen->reportView()->currentPage(), 2);
    // A drag that ends on the page shown hands nothing on.
    screen->reportView()->setCurrentPage(7);
    // The 7 was put into the report view directly, so the strip still stands at 2. The drag starts
    // over page 1 and ends on 2; had the strip handed on either of them, the 7 would be gone.
    ASSERT_TRUE(driver::dragIn(*strip, at(1), at(2)));
    EXPECT_EQ(screen->reportView()->currentPage(), 7);
}

TEST_F(ReportScreen, ChoosingAndDeletingReportsFromTheList) {
    open();
    finishJob();
    screen->reportSelection();
    driver::settle();
    ASSERT_EQ(driver::popovers().size(), 1u);
    // 50 pt a report and 90 for the bars.
    EXPECT_EQ(driver::findController<kivReportSelectViewController>()->preferredContentSize(), (platform::Size{400, 190}));
    auto* table = driver::frontTable();
    ASSERT_NE(table, nullptr);
    auto model = driver::tableModel(*table);
    ASSERT_EQ(model.size(), 1u);
    ASSERT_EQ(model[0].rows.size(), 2u);
    EXPECT_EQ(model[0].rows[1].text, "Dates");
    // The report on the screen is marked in the list, so the user sees which one a tap would
    // replace.
    EXPECT_TRUE(model[0].rows[0].selected);
    // One tap closes the popover, makes the report current and starts a new preparation. The title
    // is checked after finishJob(), when the screen has settled on the new report.
    ASSERT_TRUE(driver::tapRow(*table, {0, 1}));
    EXPECT_TRUE(driver::popovers().empty());
    EXPECT_EQ(screen->curator()->report(), other);
    EXPECT_TRUE(screen->isPreparing());
    finishJob();
    EXPECT_EQ(reportTitle(), "Dates");
    // Deleting another report leaves the shown pages as they are.
    auto extra = reporttest::makeReport("Extra", ReportStructPlain, {{ReportFieldName}});
    kivReportCurator::reportsArray().push_back(extra);
    screen->deleteReport(extra);
    // No preparation starts, because the deleted report was not the one on the screen.
    EXPECT_FALSE(screen->isPreparing());

    // Edit mode adds one "Add new report" row; deleting the shown report clears the title.
    screen->reportSelection();
    driver::settle();
    ASSERT_TRUE(driver::tapBarItem("Edit"));
    // The table is looked up and its model read again, since `model` is a copy taken before the
    // edit mode added its row.
    table = driver::frontTable();
    model = driver::tableModel(*table);
    ASSERT_EQ(model[0].rows.size(), 3u);
    EXPECT_EQ(model[0].rows[2].text, "Add new report");
    EXPECT_EQ(model[0].rows[2].editingStyle, CellEditingStyle::Insert);
    // Deleting takes two taps: the control at the row's edge, then the Delete button. Row 1 is
    // "Dates", which is the report now shown, so the screen is left without one.
    ASSERT_TRUE(driver::tapEditingControl(*table, {0, 1}));
    ASSERT_TRUE(driver::tapDeleteButton(*table, {0, 1}));
    EXPECT_EQ(kivReportCurator::reportsArray().size(), 1u);
    EXPECT_EQ(reportTitle(), "[Select report]");
    // Lets whatever the deletion set going come to rest before the list is used again.
    finishJob();
    ASSERT_TRUE(driver::tapBarItem("Done"));
    // Leaving the edit mode takes the "Add new report" row away, so the one remaining report is
    // the one row.
    EXPECT_EQ(driver::tableModel(*driver::frontTable())[0].rows.size(), 1u);
}

TEST_F(ReportScreen, EditingAReportRoundTripsThroughTheStoredList) {
    open();
    finishJob();
    screen->reportSelection();
    driver::settle();
    ASSERT_TRUE(driver::tapBarItem("Edit"));
    ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, 2}));  // "Add new report"
    ASSERT_NE(driver::findController<kivReportEditRootViewController>(), nullptr);
    auto added = screen->editedReport();
    ASSERT_TRUE(added);
    // The new report joins the end of the list as soon as the editor opens, not when it closes.
    EXPECT_EQ(kivReportCurator::reportsArray().back(), added);
    auto* table = driver::frontTable();
    auto model = driver::tableModel(*table);
    // The sections are the name, the structure and the fields. In the last, row 0 opens the field
    // picker and row 1 is the separator, so field i stands in row i + 2. The two rows here mean
    // there is no field yet.
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[1].rows[1].accessory, AccessoryType::Checkmark);  // a new report is plain
    EXPECT_EQ(model[2].rows.size(), 2u);

    auto* editor = driver::findController<kivReportEditRootViewController>();
    ASSERT_TRUE(driver::typeInto(editor->nameEdit(), "Costs"));
    // The name is taken over on Return; typing alone is not what this test relies on.
    ASSERT_TRUE(driver::pressKey(Key::Return));
    EXPECT_EQ(added->name(), std::optional<std::string>("Costs"));
    ASSERT_TRUE(driver::tapRow(*table, {1, 2}));
    EXPECT_EQ(added->structType(), ReportStructTree);

    // The field picker: check, uncheck and check again appends at the end.
    ASSERT_TRUE(driver::tapRow(*table, {2, 0}));
    auto* picker = driver::frontTable();
    ASSERT_EQ(driver::tableModel(*picker)[0].rows.size(), 31u);
    // Fields keep the order in which they were checked. By picker row the list grows to 4, then 4
    // 0, then 4 0 5. The fourth tap removes row 4 and leaves 0 5, and the last one appends it: 0 5
    // 4. So the UID comes first and the name last.
    for (long row : {4L, 0L, 5L, 4L, 4L}) ASSERT_TRUE(driver::tapRow(*picker, {0, row}));
    ASSERT_EQ(added->fields().size(), 3u);
    EXPECT_EQ(added->fields()[0]->fieldType(), ReportFieldUID);
    EXPECT_EQ(added->fields()[2]->fieldType(), ReportFieldName);
    EXPECT_EQ(driver::tableModel(*picker)[0].rows[4].accessory, AccessoryType::Checkmark);
    ASSERT_TRUE(driver::tapBackButton());

    // Moving the last field onto the separator puts it first.
    table = driver::frontTable();
    // The table's two steps of a move are called directly: the editor first turns the proposed row
    // into an allowed one, then moves. The separator at row 1 is no place for a field, so the move
    // ends in row 2, the first field row.
    editor->moveRow(*table, {2, 4}, editor->targetIndexPathForMove(*table, {2, 4}, {2, 1}));
    EXPECT_EQ(added->fields()[0]->fieldType(), ReportFieldName);
    // The format editor's changes show as markers when the editor comes back.
    ASSERT_TRUE(driver::tapRow(*table, {2, 2}));
    auto* fieldEditor = driver::findController<kivReportFieldEditViewController>();
    ASSERT_NE(fieldEditor, nullptr);
    auto switches = driver::findAll<Switch>(fieldEditor->view().get());
    ASSERT_EQ(switches.size(), 2u);
    // The switches are sorted by their height in the window, so that index 0 is the upper one
    // whatever order the search through the views returns them in.
    std::sort(switches.begin(), switches.end(), [](Switch* a, Switch* b) {
        return a->convertPoint({0, 0}, nullptr).y < b->convertPoint({0, 0}, nullptr).y;
    });
    ASSERT_TRUE(driver::toggle(*switches[0]));
    ASSERT_TRUE(driver::tapBackButton());
    // "[s-]" marks a field whose row is skipped when it is empty. The upper switch set that flag,
    // and the reloaded report is checked for it at the end.
    EXPECT_EQ(driver::tableModel(*driver::frontTable())[2].rows[2].text, "Name [s-]");
    // Deleting a field.
    ASSERT_TRUE(driver::tapEditingControl(*driver::frontTable(), {2, 4}));
    ASSERT_TRUE(driver::tapDeleteButton(*driver::frontTable(), {2, 4}));
    // After the move the order was name, UID and the field from picker row 5. Row 4 held the third
    // of them, so the name and the UID remain.
    ASSERT_EQ(added->fields().size(), 2u);

    ASSERT_TRUE(driver::tapBarItem(*editor->navigationItem().leftBarButtonItems().at(0)));
    EXPECT_FALSE(screen->editedReport());
    EXPECT_EQ(driver::findController<kivReportEditRootViewController>(), nullptr);

    // Closing the screen stores the list; a fresh load reads the edits back.
    screen->closeReports();
    EXPECT_EQ(delegate->diagCont()->rootViewType(), RootViewTypeDiagram);
    // Dropping the list in memory forces the next load to read the store. Without this the checks
    // would look at the same objects and prove nothing about saving.
    kivReportCurator::releaseReportsArray();
    auto& loaded = kivReportCurator::loadReportsArray();
    // The two reports from open() and the added one, which is still the last.
    ASSERT_EQ(loaded.size(), 3u);
    const auto& back = loaded.back();
    EXPECT_EQ(back->name(), std::optional<std::string>("Costs"));
    EXPECT_EQ(back->structType(), ReportStructTree);
    ASSERT_EQ(back->fields().size(), 2u);
    EXPECT_EQ(back->fields()[0]->fieldType(), ReportFieldName);
    EXPECT_TRUE(back->fields()[0]->isSkipRowWhenEmpty());
    EXPECT_EQ(back->fields()[1]->fieldType(), ReportFieldUID);
}

TEST_F(ReportScreen, MailAttachesThePagesOnlyWhenMailCanGo) {
    open();
    // Before any preparation there are no pages.
    screen->curator()->setIsNeedCalculate(false);
    finishJob();
    // With mail unavailable the screen raises an alert and never reaches the composer, hence the
    // empty list of messages.
    mail->available = false;
    screen->sendPDF(true, true);
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"Mail|The mail could not be sent."}));
    EXPECT_TRUE(mail->composed.empty());

    mail->available = true;
    screen->sendPDF(false, false);
    // The composer's outcome is taken up on the main loop, so it has to run before the message and
    // the absence of an alert can be checked.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(mail->composed.size(), 1u);
    const auto& m = mail->composed[0];
    EXPECT_EQ(m.subject, "Plan Q3");
    EXPECT_EQ(m.body, "Plenvio report: Register<br>diagram: <b>Plan Q3</b><br><i>Third quarter</i><br>");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].fileName, "Plan Q3-report.pdf");
    EXPECT_EQ(m.attachments[0].mimeType, "application/pdf");
    // The attachment is the curator's prepared PDF byte for byte; sending does not render the
    // report anew.
    EXPECT_EQ(m.attachments[0].data, *screen->curator()->pages());
    EXPECT_TRUE(takeAlerts().empty());  // sent
}

// Names and descriptions are text in the HTML body: "&" and "<" are escaped, a tag typed in
// a description shows as typed, and an HTML parser reads back the very texts.
TEST_F(ReportScreen, MailBodyEscapesNamesAndDescriptions) {
    open();
    // The preparation reads the diagram on the job thread: rename it once that is over.
    finishJob();
    diagram->setName(std::string("R&D <co>"));
    diagram->setDescription(std::string("a <b>bold</b> claim & more"));
    mail->available = true;
    screen->sendPDF(false, false);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(mail->composed.size(), 1u);
    using reporttest::all;
    using reporttest::content;
    auto doc = reporttest::parseHTML(mail->composed[0].body);
    ASSERT_NE(doc->root(), nullptr);
    const auto bold = all(doc->root(), "b");
    // The one bold element belongs to the body's own layout, around the diagram name. An unescaped
    // description would add a second one and fail here.
    ASSERT_EQ(bold.size(), 1u) << mail->composed[0].body;
    EXPECT_EQ(content(bold[0]), "R&D <co>");
    const auto italic = all(doc->root(), "i");
    ASSERT_EQ(italic.size(), 1u);
    EXPECT_EQ(content(italic[0]), "a <b>bold</b> claim & more");
    EXPECT_TRUE(all(italic[0], "b").empty()) << "the typed tag is text";
}

TEST_F(ReportScreen, MailAndPrintWithoutPagesSayNoPDFData) {
    open();
    // The first screen's job ends before a second screen is made, so the alerts below come from
    // the new screen alone.
    finishJob();
    // A screen whose report was never prepared has no pages.
    auto fresh = kivRootViewController::initWithDiagramm<kivReportViewController>(diagram);
    ASSERT_FALSE(fresh->curator()->pages());
    // Mail and print each check for pages on their own, so two identical alerts are expected, and
    // neither service receives anything.
    fresh->sendPDF(false, false);
    fresh->printDiagramm(false, false);
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"Reports|No PDF data.", "Reports|No PDF data."}));
    EXPECT_TRUE(mail->composed.empty());
    EXPECT_TRUE(printer->jobs.empty());
}

TEST_F(ReportScreen, PrintHandsThePagesToThePrintService) {
    open();
    finishJob();
    screen->printDiagramm(true, true);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0].info.jobName, "Plan Q3");
    // The paper's orientation follows the prepared report, not how the device is held.
    EXPECT_EQ(printer->jobs[0].info.orientation, screen->curator()->isPortrait() ? platform::services::PrintOrientation::Portrait
                                                                                   : platform::services::PrintOrientation::Landscape);
    EXPECT_EQ(printer->jobs[0].pdf, *screen->curator()->pages());
    // On the tablet the print panel points at the options button.
    ASSERT_TRUE(screen->itemForPopover());
    EXPECT_EQ(printer->sourceBarButtonItem, screen->itemForPopover());
}

TEST_F(ReportScreen, MailThroughTheRealOutbox) {
    open();
    finishJob();
    // With the fake taken out, the desktop composer handles the message and writes it into its
    // outbox folder.
    platform::services::MailComposer::setFactory({});
    screen->sendPDF(false, false);
    platform::RunLoop::main().runUntilIdle();
    const auto outbox = platform::services::DesktopMailComposer::outboxFolder();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(outbox)) files.push_back(e.path());
    // Exactly one file, so the outbox has to be empty when the test starts; a leftover message
    // would fail here.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".eml");
    std::ifstream in(files[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Just the attachment's name and type are searched for. That the bytes are right is checked
    // with the fake composer, where they can be compared directly.
    EXPECT_NE(text.find("Plan Q3-report.pdf"), std::string::npos);
    EXPECT_NE(text.find("application/pdf"), std::string::npos);
    // Without a mail program the alert says where the message was kept, the report inside it.
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{"Mail|No mail program is set up: the message was saved as " +
                                                      files[0].string() + ", with Plan Q3-report.pdf attached inside it."}));
}

TEST_F(ReportScreen, ClosingReturnsToTheScreenItCameFrom) {
    open();
    finishJob();
    EXPECT_TRUE(screen->canBeShown());
    // A remembered screen that cannot be shown: the way back is the diagram screen.
    struct Case {
        int64_t remembered;
        int64_t expected;
    };
    // Whether the Gantt screen can be shown is asked of the delegate rather than assumed. If it
    // cannot, a remembered Gantt screen leads to the diagram screen, and the second case expects
    // that.
    const int64_t gantt = delegate->canShowRootViewType(RootViewTypeGantt) ? RootViewTypeGantt : RootViewTypeDiagram;
    for (const Case& c : {Case{RootViewTypeDiagram, RootViewTypeDiagram}, Case{RootViewTypeGantt, gantt}}) {
        // Closing replaces the delegate's current screen, so the report screen is put back before
        // each case and the remembered type is set after it.
        delegate->setDiagCont(screen);
        delegate->setRootViewTypeToOpen(c.remembered);
        EXPECT_EQ(kivReportViewController::returnViewType(), c.expected);
        // Marked as changed in each round, so that the cleared mark afterwards proves that this
        // very closing stored the report.
        shown->setIsNeedSave(true);
        screen->closeReports();
        EXPECT_FALSE(shown->isNeedSave());
        ASSERT_TRUE(delegate->diagCont());
        EXPECT_EQ(delegate->diagCont()->rootViewType(), c.expected) << c.remembered;
    }
}

TEST_F(ReportScreen, LooksRightOnTheTablet) {
    open(Idiom::Tablet);
    finishJob();
    // The picture is taken after finishJob(); before it the page is still hidden and the
    // comparison would see the waiting state.
    uitest::compareWithReference("report-screen-tablet.png");
}

TEST_F(ReportScreen, LooksRightOnThePhone) {
    open(Idiom::Phone);
    finishJob();
    uitest::compareWithReference("report-screen-phone.png");
}

TEST_F(ReportScreen, TheOptionsMenuOnTheTabletAndThePhone) {
    // Both devices run in one test, so each round builds the whole app with open() and takes it
    // down by hand. The framework's own TearDown afterwards finds the screen already released.
    for (Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        open(idiom);
        finishJob();
        screen->openOptions();
        driver::settle();
        // No mode rows here: their empty section takes no room, the commands come first.
        auto* menu = driver::findController<kivOptionsRootController>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->tableView().numberOfRows(kivOptionsRootController::kModeSection), 0);
        EXPECT_EQ(menu->tableView().rectForSection(kivOptionsRootController::kModeSection).height, 0);
        EXPECT_EQ(menu->tableView().rectForRow({kivOptionsRootController::kCommandsSection, 0}).y,
                  platform::ui::look::kGroupedSectionGap);
        uitest::compareWithReference(idiom == Idiom::Tablet ? "report-options-tablet.png" : "report-options-phone.png");
        // The menu is closed and the views settled before the screen beneath it is released.
        screen->dismissOptions();
        driver::settle();
        TearDown();
    }
}

TEST_F(ReportScreen, OnThePhoneTheListIsModalAndAnEditedReportIsShownWhenNoneWas) {
    open(Idiom::Phone);
    finishJob();
    // With no report chosen, the edited one has to become the shown one. With a report on the
    // screen this path would not be tried.
    screen->curator()->setReport(nullptr);
    screen->reportSelection();
    driver::settle();
    EXPECT_TRUE(driver::popovers().empty());
    ASSERT_NE(driver::findController<kivReportSelectRootViewController>(), nullptr);
    // A tap on the accessory edits the row's report, while a tap on the row itself chooses it. The
    // list gives way to the editor instead of staying open under it.
    ASSERT_TRUE(driver::tapAccessory(*driver::frontTable(), {0, 1}));
    EXPECT_EQ(driver::findController<kivReportSelectRootViewController>(), nullptr);
    ASSERT_NE(driver::findController<kivReportEditRootViewController>(), nullptr);
    EXPECT_EQ(screen->editedReport(), other);
    screen->dismissReportEditing();
    driver::settle();
    // Closing the editor takes "Dates" as the current report and starts its preparation, just as a
    // choice from the list would.
    EXPECT_EQ(screen->curator()->report(), other);
    EXPECT_TRUE(screen->isPreparing());
    finishJob();
    EXPECT_EQ(reportTitle(), "Dates");
}

TEST_F(ReportScreen, PickingAnotherDiagramPreparesItsReport) {
    open();
    finishJob();
    auto second = kivDiagramm::diagrammWithName(std::string("Second"), kivObject::defaultDiagrammRect());
    // The list item used below carries ids and no diagram, so the diagram has to be in the store
    // for the screen to open it.
    second->save();
    screen->selectedItem(kivListItem());  // the empty row picks nothing
    EXPECT_FALSE(screen->isPreparing());
    screen->selectedItem(kivListItem(second->kivID() + 1000, second->kivID()));  // a row of that diagram
    EXPECT_TRUE(screen->isPreparing());
    finishJob();
    // Ids are compared, not pointers, as the screen may hold another instance of the stored
    // diagram. The screen and its curator must both have changed over, or the title and the pages
    // would belong to different diagrams.
    EXPECT_EQ(screen->diagramm()->kivID(), second->kivID());
    EXPECT_EQ(screen->curator()->diagramm()->kivID(), second->kivID());
}

TEST_F(ReportScreen, UnloadingTheViewStoresTheReports) {
    open();
    finishJob();
    shown->setName(std::string("Renamed"));
    // The report is marked as changed by hand, so that the cleared mark below shows that unloading
    // stored it.
    shown->setIsNeedSave(true);
    screen->viewDidUnload();
    // The pointer to the page strip is cleared with the view, so code that runs after an unload
    // must expect null here.
    EXPECT_EQ(screen->pageControl(), nullptr);
    EXPECT_FALSE(shown->isNeedSave());
    kivReportCurator::releaseReportsArray();
    EXPECT_EQ(kivReportCurator::loadReportsArray().at(0)->name(), std::optional<std::string>("Renamed"));
}

TEST_F(ReportScreen, TheEditorLooksRightOnThePhone) {
    open(Idiom::Phone);
    finishJob();
    // Sets up both markers on the second field, the description: a format gives "[f]" and skipping
    // rows where it is present gives "[s+]". That field stands in row 3, after the picker row, the
    // separator and the name.
    shown->fields()[1]->setFormat(1);
    shown->fields()[1]->setIsSkipRowWhenPresent(true);
    screen->editReport(shown);
    driver::settle();
    auto model = driver::tableModel(*driver::frontTable());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[2].rows[3].text, kivReportField::fieldNameForType(ReportFieldDescription) + " [f] [s+]");
    // Row 1 is the separator between the picker row and the fields, a thin line of 7 rather than a
    // full row.
    EXPECT_EQ(model[2].rows[1].height, 7);
    uitest::compareWithReference("report-editor-phone.png");
}
