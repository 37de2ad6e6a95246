// The root screen base: notifications, the contract's base answers, and the job machine with
// fake producers behind the wait screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "canvas/screens/kivRootViewController.h"
#include "canvas/screens/kivWaitScreen.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "core/screens/AppDelegate_Shared.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/screens/kivQueuesController.h"
#include "management/kivCalendarsController.h"
#include "management/kivLocationsController.h"
#include "management/kivMaterialResourcesController.h"
#include "management/kivWorkResourceController.h"
#include "management/kivWorkResourcesController.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItem.h"
#include "navigation/kivListNavController.h"
#include "navigation/kivNewProjectController.h"
#include "navigation/kivRollUpController.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/mail/FakeMailComposer.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

namespace {

using platform::Rect;

// A main screen that records the contract calls and makes data with fake producers.
class RecordingRootScreen : public kivRootViewController {
public:
    // Contract calls in the order they arrive, as text such as "update full", "show 42" or
    // "files". Tests compare the whole vector, so an extra or repeated call fails them as surely
    // as a missing one.
    std::vector<std::string> calls;
    // What the fake producers hand over. Left unset it stands for a producer that made nothing,
    // which is how the empty-export test reaches the failure alerts.
    std::optional<std::vector<uint8_t>> fakeData;
    // The ID the fake import reports. Zero counts as a failed import and leads to the alert; any
    // other value is the diagram to show.
    uint64_t fakeImportID = 0;
    // Counts runs of makePVN alone, so a test can tell one job from two even when both would write
    // the same file.
    int produced = 0;

    void updateDiagrammView(bool full) override { calls.push_back(full ? "update full" : "update"); }
    void showDiagramm(uint64_t id) override { calls.push_back("show " + std::to_string(id)); }
    void openFiles(bool showLast) override { calls.push_back("files"); }
    // Runs as the production step of a PVN job. The bytes go back to the base through
    // setWaitedData, and the base then saves or mails them, so this fake never touches a file
    // itself.
    void makePVN() override {
        ++produced;
        setWaitedData(fakeData);
    }
    void makeOPML() override { setWaitedData(fakeData); }
    void makePDF() override { setWaitedData(fakeData); }
    using kivRootViewController::importFile;
    // Ignores the path, so the outcome depends on fakeImportID and not on a file on disk.
    // Declaring this override hides the base's overload that takes a path; the using declaration
    // keeps that one callable from the tests.
    void importFile() override { setPwID(fakeImportID); }
};

// Gives each test a launched application delegate, a saved diagram, a window and a recording
// screen registered as the application's diagram controller, with mail going to a fake composer.
class RootScreenTest : public ::testing::Test {
protected:
    // The order matters: the delegate is launched and its state loaded before a diagram is created
    // and saved, and the window is handed over before the screen is built on the diagram.
    void SetUp() override {
        platform::Clock::set(1'700'000'000);
        delegate = AppDelegate_Shared::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
        // The name reappears in what the tests expect: the file "Plan Q3.pvd", the mail subject
        // and the bold title in the mail body.
        diagram = kivDiagramm::diagrammWithName(std::string("Plan Q3"), kivObject::defaultDiagrammRect());
        diagram->save();
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        delegate->setWindow(window);
        screen = kivRootViewController::initWithDiagramm<RecordingRootScreen>(diagram);
        // Makes this screen the one the application reaches by itself; the assignment test at the
        // end depends on it, as the card is never given the screen directly.
        delegate->setDiagCont(screen);
        window->makeKeyAndVisible();
        mail = std::make_shared<platform::services::FakeMailComposer>();
        // The factory returns the same composer each time, so messages from several sends in one
        // test pile up in its composed list. It reads the fixture's member through the captured
        // pointer, and the next SetUp installs a new factory.
        platform::services::MailComposer::setFactory([this] { return mail; });
    }

    // Waits for the job first and drains the main loop second. In the opposite order, whatever the
    // job queued on the loop at its end would still be pending when the test looks at files,
    // alerts or calls.
    void finishJob() {
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
    }

    std::string document(const std::string& name) {
        return (std::filesystem::path(AppDelegate_Base::applicationDocumentsDirectory()) / name).string();
    }

    // Joins title and message with a bar, as in "Reports|No PDF data.". It covers all alerts
    // visible at the moment, so a test has to cancel one before it checks for the next.
    std::vector<std::string> alertTexts() {
        std::vector<std::string> out;
        for (const auto& a : platform::ui::AlertController::visibleAlerts()) out.push_back(a->alertTitle() + "|" + a->message());
        return out;
    }

    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<RecordingRootScreen> screen;
    std::shared_ptr<platform::services::FakeMailComposer> mail;
};

TEST_F(RootScreenTest, NoScreenWithoutADiagram) {
    // The factory answers a null diagram with a null screen, so a caller has to check the result
    // before using it.
    EXPECT_EQ(kivRootViewController::initWithDiagramm<RecordingRootScreen>(nullptr), nullptr);
}

TEST_F(RootScreenTest, ChangeNotificationsRedrawFullOnlyForTheOwnDiagram) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // The sender decides the kind of redraw: the screen's own diagram gives a full one, while
    // another diagram or a null sender gives the plain one. The run loop is not run before the
    // check, so the screen must react within post itself.
    center.post(ObjectDidChangedNotification, diagram.get());
    auto other = kivDiagramm::diagrammWithName(std::string("Other"), kivObject::defaultDiagrammRect());
    center.post(ObjectDidChangedNotification, other.get());
    center.post(ObjectDidChangedNotification, nullptr);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"update full", "update", "update"}));
}

TEST_F(RootScreenTest, ReplacedDiagramIsShownOnlyWhenItIsTheOwnOne) {
    auto replacing = kivDiagramm::diagrammWithName(std::string("New"), kivObject::defaultDiagrammRect());
    // Saved before its ID is used, because that ID is what the screen is expected to show.
    replacing->save();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The user info maps the ID of the replaced diagram, as decimal text, to its replacement. A
    // key that is not the screen's own diagram must leave it alone.
    center.post(DiagramReplacedNotification, nullptr, {{"999", replacing}});
    EXPECT_TRUE(screen->calls.empty());
    center.post(DiagramReplacedNotification, nullptr, {{std::to_string(diagram->kivID()), replacing}});
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"show " + std::to_string(replacing->kivID())}));
}

TEST_F(RootScreenTest, BaseAnswersOfTheContract) {
    // The two loops together pin codes 0 to 8 and one negative value. The streamed code names the
    // failing one, which the expression alone would not show.
    for (int32_t code : {0, 1, 3, 4}) EXPECT_TRUE(screen->canExportFormat(code)) << code;
    for (int32_t code : {2, 5, 6, 7, 8, -1}) EXPECT_FALSE(screen->canExportFormat(code)) << code;
    // The qualified name skips virtual dispatch, so the base's own answer is tested even if the
    // recording screen later overrides this method.
    EXPECT_EQ(screen->kivRootViewController::rootViewType(), RootViewTypeBase);
    EXPECT_FALSE(screen->isIncludeDrillDowns());
    auto o = kivObject::createWithName(std::string("Step"), Rect{100, 100, 150, 120});
    diagram->addObject(o);
    // The answer turns from false to true once an object on the diagram has a drill-down, so it is
    // worked out from the current contents and not fixed when the screen is made.
    o->addDrillDownUsing(0);
    EXPECT_TRUE(screen->isIncludeDrillDowns());
    EXPECT_FALSE(screen->haveTOCMarks());
    EXPECT_EQ(screen->pwEncoding(), kivRootViewController::kUTF8Encoding);
    // A null object is ignored. The one call recorded below comes from the second line, which
    // resolves the object to the diagram holding it and passes that diagram's ID to showDiagramm.
    screen->showDiagrammFor(nullptr);
    screen->showDiagrammFor(o);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"show " + std::to_string(diagram->kivID())}));
}

TEST_F(RootScreenTest, TwoSavesInQuickSuccessionMakeOneJobAndOneFile) {
    screen->fakeData = std::vector<uint8_t>{'p', 'v', 'd'};
    screen->savePVN();
    // The wait screen is up as soon as savePVN returns, before the job is waited for.
    ASSERT_TRUE(screen->waitScreen());
    EXPECT_EQ(screen->waitScreen()->indicator()->isAnimating(), true);
    EXPECT_EQ(screen->waitScreen()->superview(), window.get());
    screen->savePVN();  // dropped: a job runs
    // The job kind stays set until the job has been completed, and this is what shows that a job
    // is in progress; it returns to JobNone afterwards.
    EXPECT_EQ(screen->dataFor(), JobSavePVN);
    finishJob();
    EXPECT_EQ(screen->produced, 1);
    EXPECT_EQ(screen->dataFor(), JobNone);
    EXPECT_FALSE(screen->waitScreen());
    // Looks through the window as well, since the screen could have dropped its pointer while the
    // overlay still covered the window.
    for (const auto& v : window->subviews()) EXPECT_EQ(dynamic_cast<kivWaitScreen*>(v.get()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(document("Plan Q3.pvd")));
    // The file list opens once, after the successful save; a second entry would mean that the
    // dropped request had been carried out after all.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"files"}));
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(RootScreenTest, EmptyExportsFailWithTheirAlertAndWriteNothing) {
    // Without a name the files fall back to "diagram" plus the extension, which gives diagram.opml
    // and diagram.lnt below.
    diagram->setName(std::nullopt);
    screen->saveOPML();  // the fake producer makes nothing
    finishJob();
    EXPECT_FALSE(std::filesystem::exists(document("diagram.opml")));
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Can't save OPML file|diagram.opml"}));
    // Cancelled so that the next check sees the PDF alert alone.
    platform::ui::AlertController::visibleAlerts()[0]->cancel();

    screen->sendPDF(false, true);  // the fake producer makes no pages
    finishJob();
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Reports|No PDF data."}));
    platform::ui::AlertController::visibleAlerts()[0]->cancel();

    // Neither failed export may open the file list, which is reserved for a file that was really
    // written.
    EXPECT_TRUE(screen->calls.empty());

    // The exchange file is written by its archiver: the file is there and the files open.
    screen->saveLNT();
    // No fake producer stands in for this format, so fakeData, still unset here, does not make the
    // job fail.
    finishJob();
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_TRUE(std::filesystem::exists(document("diagram.lnt")));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"files"}));
}

TEST_F(RootScreenTest, ImportsShowTheNewDiagramOrStayPut) {
    // The fake import reports ID 0, so the screen stays where it is. The alert carries the last
    // part of the path, "file.lnt", and not the whole of it.
    screen->importFile("/nonexistent/file.lnt");
    finishJob();
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Can't import file|file.lnt"}));
    platform::ui::AlertController::visibleAlerts()[0]->cancel();
    // A non-zero ID turns the same request into a success, and the ID goes unchanged to
    // showDiagramm.
    screen->fakeImportID = 42;
    screen->importFile("/some/file.lnt");
    finishJob();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"show 42"}));
}

TEST_F(RootScreenTest, MailResults) {
    // The send needs some data to reach the composer; with none it would end in an alert about the
    // export instead of a mail result.
    screen->fakeData = std::vector<uint8_t>{'x'};
    struct Case {
        platform::services::MailResult result;
        std::vector<std::string> alerts;
    };
    // A kept message says where it is and what it carries, a failed one why.
    mail->keptPath = "/home/u/.local/share/plenvio/Outbox/Plan Q3.eml";
    // The kept path is set for all four results, yet only Saved may mention it. Failed has no
    // error text at this point and so gets the general wording.
    for (const Case& c : std::vector<Case>{
             {platform::services::MailResult::Sent, {}},
             {platform::services::MailResult::Cancelled, {"Mail|Mail canceled"}},
             {platform::services::MailResult::Failed, {"Mail|Mail failed"}},
             {platform::services::MailResult::Saved,
              {"Mail|No mail program is set up: the message was saved as /home/u/.local/share/plenvio/Outbox/Plan Q3.eml, "
               "with Plan Q3.pvd attached inside it."}}}) {
        // Set before the send, because the fake reports this result when the message is composed.
        mail->result = c.result;
        screen->sendPVN();
        finishJob();
        EXPECT_EQ(alertTexts(), c.alerts);
        for (const auto& a : platform::ui::AlertController::visibleAlerts()) a->cancel();
    }
    // With an error text present, the same Failed result now quotes the reason in place of the
    // general "Mail failed".
    mail->error = "mutt: not found";
    mail->result = platform::services::MailResult::Failed;
    screen->sendPVN();
    finishJob();
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Mail|The mail was not sent: mutt: not found"}));
    for (const auto& a : platform::ui::AlertController::visibleAlerts()) a->cancel();
    mail->keptPath.clear();
    mail->result = platform::services::MailResult::Sent;
    // Four sends from the table and one with the error text make five; cancelled and failed
    // messages count too, as they were composed all the same.
    ASSERT_EQ(mail->composed.size(), 5u);
    const auto& m = mail->composed[0];
    EXPECT_EQ(m.subject, "Plan Q3");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].fileName, "Plan Q3.pvd");
    EXPECT_EQ(m.attachments[0].mimeType, "application/data");
    EXPECT_NE(m.body.find("<b>Plan Q3</b>"), std::string::npos);

    // Names are text in the HTML body.
    diagram->setName(std::string("R&D <co>"));
    // The description holds markup of its own, so the test can tell the body's formatting from
    // text that merely looks like it.
    diagram->setDescription(std::string("<b>x</b>"));
    screen->sendPVN();
    finishJob();
    // The sixth message, at index 5, is the one composed after the name and description changed.
    ASSERT_EQ(mail->composed.size(), 6u);
    // The template's own bold tags stay while the characters of the name are escaped. The
    // ampersand has to be replaced before the angle brackets, or the ampersands of the new
    // entities would be escaped again and this search would fail.
    EXPECT_NE(mail->composed[5].body.find("<b>R&amp;D &lt;co&gt;</b>"), std::string::npos) << mail->composed[5].body;
    EXPECT_NE(mail->composed[5].body.find("<i>&lt;b&gt;x&lt;/b&gt;</i>"), std::string::npos) << mail->composed[5].body;
}

TEST_F(RootScreenTest, RestoringTheGuideFromAGuideDiagramShowsTheDesktopAtOnce) {
    diagram->setIsSystemObject(true);
    delegate->setRootDiagramm(diagram);  // a root to hold the guide folder
    screen->restoreUserGuide();
    // Checked before finishJob on purpose: the screen has to leave the guide diagram when the
    // restore starts, not when it ends.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"show 1"}));
    finishJob();
    EXPECT_EQ(screen->dataFor(), JobNone);
}

// The overlay appears only after its delay, and a job that ends before leaves no flash.
TEST_F(RootScreenTest, WaitScreenFadesInLateAndGoesAfterClose) {
    // Animations have to be on here, or there would be no delay and no intermediate alpha to
    // observe. The switch is global, so the test turns it off again at its end.
    platform::ui::Animations::setEnabled(true);
    auto overlay = kivWaitScreen::startWithMessage("");
    EXPECT_EQ(overlay->frame(), window->bounds());
    EXPECT_EQ(overlay->viewWithTag(kivWaitScreen::kIndicatorTag), overlay->indicator());
    EXPECT_EQ(window->subviews().back(), overlay);
    // The overlay takes input from the start, although it is still invisible, so that nothing
    // beneath it can be touched while a job runs.
    EXPECT_TRUE(overlay->isUserInteractionEnabled());
    // One second in, the alpha is still 0, so a job that ends by then shows nothing to the user.
    platform::RunLoop::main().advance(1.0);
    EXPECT_EQ(platform::ui::Animations::presentation(*overlay).alpha, 0);
    overlay->close();
    // Input is released at once on close, while removal from the window may take until the closing
    // animation is over, here within 0.6 seconds.
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    platform::RunLoop::main().advance(0.6);
    EXPECT_EQ(overlay->superview(), nullptr);

    // Closing during the fade-in still removes it.
    auto second = kivWaitScreen::startWithMessage("");
    // Half a second beyond the point where the first overlay was still transparent, so close meets
    // a fade that is already running.
    platform::RunLoop::main().advance(1.5);
    second->close();
    platform::RunLoop::main().advance(0.6);
    EXPECT_EQ(second->superview(), nullptr);
    platform::ui::Animations::setEnabled(false);
}

}  // namespace

namespace {

// The list button saves the diagram first and opens the outline list of the diagram full
// screen in its navigation container; its close button reaches the screen's dismissList.
TEST_F(RootScreenTest, ListButtonOpensTheOutlineList) {
    auto o = kivObject::createWithName(std::string("Unsaved"), Rect{100, 100, 150, 120});
    diagram->addObject(o);
    screen->openList();
    // The object was added but never saved, so a non-zero ID proves that openList saved the
    // diagram before it built the list.
    EXPECT_NE(o->kivID(), 0u);
    auto nav = std::dynamic_pointer_cast<kivListNavController>(screen->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FullScreen);
    ASSERT_TRUE(nav->listController());
    EXPECT_EQ(nav->listController()->mode(), kivListController::kModeDiagramm);
    ASSERT_TRUE(nav->listController()->navigationItem().leftBarButtonItem());
    // Triggers the real button instead of calling dismissList, so the wiring from the list through
    // its container to the screen is tested too.
    nav->listController()->navigationItem().leftBarButtonItem()->trigger();
    // Lets the dismissal finish; the presented controller is checked only after that.
    platform::ui::driver::settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// The roll-up button opens the chain in a popover of its size on the tablet, once; the
// new-project wizard opens as a form sheet.
TEST_F(RootScreenTest, RollUpAndNewProjectOpen) {
    platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
    screen->rollUpHierarhy();
    ASSERT_TRUE(screen->presentPopover());
    auto list = std::dynamic_pointer_cast<kivRollUpController>(screen->presentPopover()->contentViewController());
    ASSERT_TRUE(list);
    // The diagram has nothing above it, so the chain holds one entry, and the popover is sized to
    // that single row.
    EXPECT_EQ(list->hierarhyList().size(), 1u);
    EXPECT_EQ(list->preferredContentSize().height, 45);
    // The popover is closed and settled before the wizard is presented from the same screen.
    screen->dismissRollUpList();
    platform::ui::driver::settle();
    screen->openNewProject();
    auto wizard = std::dynamic_pointer_cast<kivNewProjectController>(screen->presentedViewController());
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    // The wizard reports back to this screen through its delegate.
    EXPECT_EQ(wizard->kivDelegate(), screen);
}

// The queue button opens the task-queue panel full screen; its close button dismisses it.
TEST_F(RootScreenTest, QueueButtonOpensThePanel) {
    auto o = kivObject::createWithName(std::string("Unsaved"), Rect{100, 100, 150, 120});
    diagram->addObject(o);
    screen->openQueues();
    // As with the list, opening the panel saves the diagram first, which gives the new object its
    // ID.
    EXPECT_NE(o->kivID(), 0u);
    auto panel = std::dynamic_pointer_cast<kivQueuesController>(screen->presentedViewController());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FullScreen);
    panel->close();
    platform::ui::driver::settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// The calendar centre opens as a form sheet over the root screen.
TEST_F(RootScreenTest, CalendarCentreOpens) {
    screen->openCalendars();
    auto centre = std::dynamic_pointer_cast<kivCalendarsController>(screen->presentedViewController());
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    // The centre is a navigation container, so the title is read from the controller on top of its
    // stack.
    EXPECT_EQ(centre->topViewController()->title(), "Calendars");
}

// So does the locations centre, its list with a Stop button.
TEST_F(RootScreenTest, LocationCentreOpens) {
    screen->openLocations();
    auto centre = std::dynamic_pointer_cast<kivLocationsController>(screen->presentedViewController());
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(centre->topViewController()->title(), "Locations");
    EXPECT_TRUE(centre->topViewController()->navigationItem().leftBarButtonItem());
}

// The resource centres open as form sheets over their lists, each with a Stop button.
TEST_F(RootScreenTest, ResourceCentresOpen) {
    screen->openWorkResources();
    auto work = std::dynamic_pointer_cast<kivWorkResourcesController>(screen->presentedViewController());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(work->topViewController()->title(), "Work resources");
    EXPECT_TRUE(work->topViewController()->navigationItem().leftBarButtonItem());
    work->dismissViewController(false);
    platform::ui::driver::settle();
    // The second centre is presented from the same screen, so the test stops here if the first is
    // still up.
    ASSERT_EQ(screen->presentedViewController(), nullptr);

    screen->openMaterialResources();
    auto material = std::dynamic_pointer_cast<kivMaterialResourcesController>(screen->presentedViewController());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(material->topViewController()->title(), "Material resources");
    EXPECT_TRUE(material->topViewController()->navigationItem().leftBarButtonItem());
}

// A work resource's card in the centre asks the main screen the application shows for a
// picked assignment: an editable card has the object's diagram shown and the centre closed
// with it; a read-only card, or a row whose object is gone, only goes back to the card.
TEST_F(RootScreenTest, AnAssignmentPickedOnAWorkCardShowsItsObjectsDiagram) {
    // A diagram other than the screen's own, so the expected "show" call can come only from the
    // picked row.
    auto other = kivDiagramm::diagrammWithName(std::string("Other"), kivObject::defaultDiagrammRect());
    auto step = kivObject::createWithName(std::string("Step"), Rect{100, 100, 150, 120});
    other->addObject(step);
    // Has to come before the rows are built, as they copy the IDs of the object and its diagram.
    other->save();
    auto ann = kivWorkResource::create();
    kivWorkResource::addWorkResource(ann);
    const kivListItem row(step->kivID(), other->kivID());
    // The diagram exists but the object ID matches nothing, which stands for an object deleted
    // after the list was filled.
    const kivListItem gone(step->kivID() + 1000, other->kivID());
    struct Case {
        bool canEdit;
        // A reference, so the trace below can tell the rows apart by address; both rows outlive
        // the loop.
        const kivListItem& item;
        bool shown;
    };
    for (const Case& c : {Case{false, row, false}, Case{true, gone, false}, Case{true, row, true}}) {
        SCOPED_TRACE(std::string(c.canEdit ? "editable" : "read-only") + (&c.item == &gone ? ", object gone" : ""));
        screen->calls.clear();
        screen->openWorkResources();
        auto centre = std::dynamic_pointer_cast<kivWorkResourcesController>(screen->presentedViewController());
        ASSERT_TRUE(centre);
        auto card = kivWorkResourceController::initWithWorkResource(ann, c.canEdit);
        centre->pushViewController(card, false);
        platform::ui::driver::settle();
        auto list = std::make_shared<platform::ui::ViewController>();
        // Puts something above the card, so that going back to the card is a visible change of the
        // stack and not its starting state.
        centre->pushViewController(list, false);  // as the assignments list over the card
        platform::ui::driver::settle();
        card->selectedItem(c.item);
        platform::ui::driver::settle();
        if (c.shown) {
            // The ID shown is that of the row's diagram, and the centre must be gone as well, or
            // it would cover the diagram just shown.
            EXPECT_EQ(screen->calls, (std::vector<std::string>{"show " + std::to_string(other->kivID())}));
            EXPECT_EQ(screen->presentedViewController(), nullptr);
        } else {
            EXPECT_TRUE(screen->calls.empty());
            EXPECT_EQ(screen->presentedViewController(), centre);
            EXPECT_EQ(centre->topViewController(), card);
            // The centre stays open in these cases, so it is dismissed here to leave the screen
            // free for the next round.
            centre->dismissViewController(false);
            platform::ui::driver::settle();
        }
    }
}

}  // namespace
