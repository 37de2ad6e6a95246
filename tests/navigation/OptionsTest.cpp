// The options panel on a launched application: the menu's rows on each main screen, every
// settings row changed through the screen and read back after a restart, the about screen and
// the news panel once per version.
#include <gtest/gtest.h>

#include <map>

#include "canvas/screens/kivRootViewController.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/screens/AppDelegate_Shared.h"
#include "exchange/kivCloudCoordinator.h"
#include "management/kivCalendarsListController.h"
#include "management/kivMaterialResourcesListController.h"
#include "management/kivWorkResourcesListController.h"
#include "navigation/kivAdvController.h"
#include "navigation/kivOptionsAboutController.h"
#include "navigation/kivOptionsController.h"
#include "navigation/kivOptionsRootController.h"
#include "navigation/kivOptionsSettingsController.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/mail/FakeMailComposer.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Window.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"

namespace {

namespace drv = platform::ui::driver;
using platform::ui::IndexPath;

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        platform::Bundle::setVersionForTesting(std::string("2.0"));
        platform::ui::Device::setIdiom(platform::ui::Idiom::Phone);
    }

    std::shared_ptr<AppDelegate_Shared> launch() {
        auto d = AppDelegate_Shared::create();
        auto window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 768, 1024});
        d->setWindow(window);
        auto& app = platform::ui::Application::shared();
        app.setDelegate(d);
        app.launch({});
        window->makeKeyAndVisible();
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
        return d;
    }

    // Ends this run as the application does and clears the process (the version stays).
    void quit() {
        const std::string version = platform::Bundle::version();
        platform::ui::Application::shared().terminate();
        platform::resetProcessState();
        platform::Bundle::setVersionForTesting(version);
        platform::Clock::set(coretest::kNow);
        platform::ui::Device::setIdiom(platform::ui::Idiom::Phone);
    }

    // Opens the options panel of the shown main screen; its menu is the front table.
    kivOptionsRootController* openMenu(AppDelegate_Shared& d) {
        d.diagCont()->openOptions();
        drv::settle();
        return drv::findController<kivOptionsRootController>();
    }

    kivOptionsSettingsController* openSettings(AppDelegate_Shared& d) {
        auto* menu = openMenu(d);
        if (!menu) return nullptr;
        EXPECT_TRUE(drv::tapRow(menu->tableView(), {kivOptionsRootController::kSettingsSection, 3}));
        drv::settle();
        return drv::findController<kivOptionsSettingsController>();
    }

    static std::vector<std::string> texts(const drv::SectionModel& s) {
        std::vector<std::string> out;
        for (const auto& r : s.rows) out.push_back(r.text);
        return out;
    }

    static uint64_t storedFlags() {
        platform::Database db;
        EXPECT_TRUE(db.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly).ok());
        return static_cast<uint64_t>(coretest::scalar(db, "SELECT settings_flags FROM kiv_settings").value_or(0));
    }

    static platform::ui::Switch* switchAt(platform::ui::TableView& table, const IndexPath& ip) {
        table.scrollToRow(ip, platform::ui::TableScrollPosition::Middle, false);
        drv::settle();
        auto cell = table.cellForRow(ip);
        return cell ? drv::find<platform::ui::Switch>(cell.get()) : nullptr;
    }

    static platform::ui::SegmentedControl* segmentsAt(platform::ui::TableView& table, const IndexPath& ip) {
        table.scrollToRow(ip, platform::ui::TableScrollPosition::Middle, false);
        drv::settle();
        auto cell = table.cellForRow(ip);
        auto all = cell ? drv::findAll<platform::ui::SegmentedControl>(cell.get()) : std::vector<platform::ui::SegmentedControl*>{};
        return all.empty() ? nullptr : all.front();
    }
};

// The menu's rows follow the screen: both mode rows on the diagram screen, only the diagram
// type on the Gantt screen, no mode rows and no "Reports" on the report screen.
TEST_F(OptionsTest, MenuRowsPerMainScreen) {
    auto d = launch();
    struct Case {
        int64_t type;
        std::optional<std::string> modeHeader;
        size_t modeRows;
        std::vector<std::string> commands;
        bool checklist;
    };
    const std::vector<Case> cases = {
        {RootViewTypeDiagram, "Mode", 2, {"Task queues", "Task calendar", "Checklist", "Reports"}, true},
        {RootViewTypeGantt, "Mode", 1, {"Task queues", "Task calendar", "Checklist", "Reports"}, false},
        {RootViewTypeReport, std::nullopt, 0, {"Task queues", "Task calendar", "Checklist"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        d->setRootViewTo(c.type);
        drv::settle();
        ASSERT_EQ(d->diagCont()->rootViewType(), c.type);
        auto* menu = openMenu(*d);
        ASSERT_TRUE(menu);
        const auto model = drv::tableModel(menu->tableView());
        ASSERT_EQ(model.size(), 5u);
        EXPECT_EQ(model[0].header, c.modeHeader);
        EXPECT_EQ(model[0].rows.size(), c.modeRows);
        EXPECT_EQ(texts(model[1]), c.commands);
        EXPECT_EQ(model[1].rows[2].accessory,
                  c.checklist ? platform::ui::AccessoryType::DisclosureIndicator : platform::ui::AccessoryType::None);
        EXPECT_EQ(texts(model[2]), (std::vector<std::string>{"New project", "Send & Load diagram", "Analyse diagram as project"}));
        EXPECT_EQ(texts(model[3]), (std::vector<std::string>{"Work resources center", "Material resources", "Locations", "Settings"}));
        EXPECT_EQ(model[4].rows.size(), 1u);
        if (c.type == RootViewTypeGantt) {
            auto* type = segmentsAt(menu->tableView(), {0, 0});
            ASSERT_TRUE(type);
            EXPECT_EQ(type->selectedSegmentIndex(), 1);  // "Gantt"
        }
        d->diagCont()->dismissOptionsAnimate(false);
        drv::settle();
    }
}

// "Clear analyze results" shows only while the diagram has analysis marks, and a tap clears
// them and removes the row at once.
TEST_F(OptionsTest, ClearAnalysisRowFollowsTheMarks) {
    auto d = launch();
    auto marked = d->diagCont()->diagramm()->kivObjects().front();
    marked->setIsTOCCriticalPath(true);
    auto* menu = openMenu(*d);
    ASSERT_TRUE(menu);
    auto rows = drv::tableModel(menu->tableView())[kivOptionsRootController::kOperationsSection].rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].text, "Clear analysis results");
    ASSERT_TRUE(drv::tapRow(menu->tableView(), {kivOptionsRootController::kOperationsSection, 3}));
    drv::settle();
    EXPECT_FALSE(marked->isHaveTOCMark());
    EXPECT_EQ(drv::tableModel(menu->tableView())[kivOptionsRootController::kOperationsSection].rows.size(), 3u);
}

// Choosing "Gantt" closes the menu and switches the main screen 0.2 s later.
TEST_F(OptionsTest, DiagramTypeSwitchesTheMainScreen) {
    auto d = launch();
    auto* menu = openMenu(*d);
    ASSERT_TRUE(menu);
    auto* type = segmentsAt(menu->tableView(), {0, 1});
    ASSERT_TRUE(type);
    ASSERT_TRUE(drv::selectSegment(*type, 1));
    drv::settle();
    EXPECT_FALSE(drv::findController<kivOptionsRootController>());
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeDiagram);
    platform::RunLoop::main().advance(0.3);
    drv::settle();
    EXPECT_EQ(d->diagCont()->rootViewType(), RootViewTypeGantt);
}

// A scheme is shown in its own control with the other control cleared; choosing one sets it
// and closes the menu 0.3 s later.
TEST_F(OptionsTest, StyleRowShowsAndSetsTheScheme) {
    EXPECT_EQ(kivOptionsRootController::segmentsForScheme(0), std::make_pair(0L, -1L));
    EXPECT_EQ(kivOptionsRootController::segmentsForScheme(2), std::make_pair(2L, -1L));
    EXPECT_EQ(kivOptionsRootController::segmentsForScheme(4), std::make_pair(-1L, 1L));
    EXPECT_EQ(kivOptionsRootController::segmentsForScheme(9), std::make_pair(0L, -1L));

    auto d = launch();
    auto* menu = openMenu(*d);
    ASSERT_TRUE(menu);
    auto cell = (menu->tableView().scrollToRow({4, 0}, platform::ui::TableScrollPosition::Middle, false), drv::settle(),
                 menu->tableView().cellForRow({4, 0}));
    ASSERT_TRUE(cell);
    auto controls = drv::findAll<platform::ui::SegmentedControl>(cell.get());
    ASSERT_EQ(controls.size(), 2u);
    ASSERT_TRUE(drv::selectSegment(*controls[1], 1));  // "Snowfield"
    EXPECT_EQ(kivObject::diagramStyle(), 4);
    EXPECT_EQ(controls[0]->selectedSegmentIndex(), platform::ui::SegmentedControl::kNoSegment);
    platform::RunLoop::main().advance(0.5);
    drv::settle();
    EXPECT_FALSE(drv::findController<kivOptionsRootController>());
    // The scheme is saved with the settings row.
    d->saveState();
    quit();
    d = launch();
    EXPECT_EQ(kivObject::diagramStyle(), 4);
}

// The timing mode is set at once and the menu closes 0.3 s later.
TEST_F(OptionsTest, TimingModeRowSetsTheModeAndCloses) {
    auto d = launch();
    auto* menu = openMenu(*d);
    ASSERT_TRUE(menu);
    auto* timing = segmentsAt(menu->tableView(), {0, 0});
    ASSERT_TRUE(timing);
    EXPECT_EQ(timing->selectedSegmentIndex(), kivObject::timingMode() != 0 ? 1 : 0);
    ASSERT_TRUE(drv::selectSegment(*timing, 1));
    EXPECT_EQ(kivObject::timingMode(), 1);
    platform::RunLoop::main().advance(0.5);
    drv::settle();
    EXPECT_FALSE(drv::findController<kivOptionsRootController>());
}

// The settings table: 36 rows in 15 sections, no header on the first.
TEST_F(OptionsTest, SettingsTableShape) {
    auto d = launch();
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    const auto model = drv::tableModel(settings->tableView());
    ASSERT_EQ(model.size(), 15u);
    size_t rows = 0;
    for (const auto& s : model) rows += s.rows.size();
    EXPECT_EQ(rows, 36u);
    EXPECT_FALSE(model[0].header);
    EXPECT_EQ(model[6].header, "Gantt sections");
    EXPECT_EQ(texts(model[6]), (std::vector<std::string>{"Work resources", "Material resources", "Locations"}));
    EXPECT_EQ(model[1].rows[1].detail, "Natural calendar");
    ASSERT_TRUE(model[8].footer);
    EXPECT_EQ(model[8].footer->rfind("iCloud disabled by user\n\n", 0), 0u);
}

// Every switch row: flipped through the screen, then read back after a restart from the
// settings row's flags or the user defaults (inverted where the row says so).
TEST_F(OptionsTest, EverySwitchRowSurvivesARestart) {
    struct Row {
        IndexPath at;
        uint64_t bit;             // settings-row flag, 0 when kept in the defaults
        const char* defaultsKey;  // user-defaults key, or null
        bool inverted;            // the stored bit or key is set when the switch is off
    };
    const std::vector<Row> rows = {
        {{2, 0}, SettingsFlagGrid, nullptr, false},
        {{2, 1}, SettingsFlagShadow, nullptr, false},
        {{2, 2}, SettingsFlagListOrders, nullptr, false},
        {{2, 3}, SettingsFlagObjectPadOff, nullptr, true},
        {{2, 4}, SettingsFlagTacticalColoringOff, nullptr, true},
        {{2, 5}, SettingsFlagAutoThumbnailsOff, nullptr, true},
        {{3, 0}, SettingsFlagAutoplannerOff, nullptr, true},
        {{3, 1}, SettingsFlagTimingKeepersOff, nullptr, true},
        {{4, 0}, SettingsFlagAutoOrderOff, nullptr, true},
        {{5, 1}, 0, "zendrak.Plenvio:default_time_units_policy", false},
        {{6, 0}, 0, "zendrak.Plenvio:gantt_skip_wr_section", true},
        {{6, 1}, 0, "zendrak.Plenvio:gantt_skip_mr_section", true},
        {{6, 2}, 0, "zendrak.Plenvio:gantt_skip_loc_section", true},
        {{7, 0}, SettingsFlagGanttNamesToningOff, nullptr, true},
        {{7, 1}, SettingsFlagGanttDiagramToningOff, nullptr, true},
        {{8, 0}, 0, kCloudEnabledKey, false},
        {{11, 1}, SettingsFlagUserGuideInLists, nullptr, false},
        {{12, 2}, SettingsFlagLowMemory, nullptr, false},
        {{13, 0}, SettingsFlagAddSecondPage, nullptr, false},
        {{14, 0}, SettingsFlagSafeCalendar, nullptr, false},
    };
    auto stored = [](const Row& r) {
        if (r.bit) return ((storedFlags() & r.bit) != 0) != r.inverted;
        auto& defaults = platform::UserDefaults::standard();
        if (std::string(r.defaultsKey).find("policy") != std::string::npos)
            return defaults.integerForKey(r.defaultsKey) == 2;
        return defaults.boolForKey(r.defaultsKey) != r.inverted;
    };

    auto d = launch();
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    std::map<IndexPath, bool> before;
    for (const auto& r : rows) {
        auto* toggle = switchAt(settings->tableView(), r.at);
        ASSERT_TRUE(toggle) << r.at.section << "." << r.at.row;
        before[r.at] = toggle->isOn();
        ASSERT_TRUE(drv::toggle(*toggle)) << r.at.section << "." << r.at.row;
        EXPECT_EQ(toggle->isOn(), !before[r.at]);
        // Written at once: the store already holds the new value.
        EXPECT_EQ(stored(r), !before[r.at]) << r.at.section << "." << r.at.row;
    }
    quit();

    d = launch();
    settings = openSettings(*d);
    ASSERT_TRUE(settings);
    for (const auto& r : rows) {
        auto* toggle = switchAt(settings->tableView(), r.at);
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->isOn(), !before[r.at]) << r.at.section << "." << r.at.row;
        EXPECT_EQ(stored(r), !before[r.at]) << r.at.section << "." << r.at.row;
    }
    // The Gantt section switches are the ones the Gantt chart reads.
    EXPECT_EQ(d->isGanttWRSection(), !before[(IndexPath{6, 0})]);
    EXPECT_EQ(d->isGanttLocationSection(), !before[(IndexPath{6, 2})]);
}

// The segmented rows: time units (weeks show no segment), cloud versions (the count in
// effect) and the autosave level, each read back after a restart.
TEST_F(OptionsTest, SegmentedRowsSurviveARestart) {
    EXPECT_EQ(kivOptionsSettingsController::versionsSegment(0), 0);
    EXPECT_EQ(kivOptionsSettingsController::versionsSegment(7), 0);
    EXPECT_EQ(kivOptionsSettingsController::versionsSegment(10), 1);
    EXPECT_EQ(kivOptionsSettingsController::versionsSegment(100), 3);

    auto d = launch();
    kivObject::setDefaultTimeUnits(7);
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    auto& table = settings->tableView();
    auto* units = segmentsAt(table, {5, 0});
    ASSERT_TRUE(units);
    EXPECT_EQ(units->selectedSegmentIndex(), platform::ui::SegmentedControl::kNoSegment);
    auto* versions = segmentsAt(table, {8, 1});
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->selectedSegmentIndex(), 1);  // absent reads as 10
    ASSERT_TRUE(drv::selectSegment(*segmentsAt(table, {5, 0}), 2));  // "h"
    ASSERT_TRUE(drv::selectSegment(*segmentsAt(table, {8, 1}), 2));  // "15"
    ASSERT_TRUE(drv::selectSegment(*segmentsAt(table, {12, 0}), 3));  // "10 min"
    EXPECT_EQ(kivObject::defaultTimeUnits(), 3);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(kCloudVersionsCountKey), 15);
    EXPECT_EQ(d->autoSaveLevel(), 3);
    quit();

    d = launch();
    EXPECT_EQ(kivObject::defaultTimeUnits(), 3);
    EXPECT_EQ(kivCloudCoordinator::coordinator().versionsCount(), 15);
    EXPECT_EQ(d->autoSaveLevel(), 3);
    settings = openSettings(*d);
    ASSERT_TRUE(settings);
    EXPECT_EQ(segmentsAt(settings->tableView(), {5, 0})->selectedSegmentIndex(), 2);
    EXPECT_EQ(segmentsAt(settings->tableView(), {8, 1})->selectedSegmentIndex(), 2);
    EXPECT_EQ(segmentsAt(settings->tableView(), {12, 0})->selectedSegmentIndex(), 3);
}

// The text rows: the copyright and the event-title template are stored when editing ends, the
// notes template on every change; a cleared title shows the default again after a restart.
TEST_F(OptionsTest, TextRowsSurviveARestart) {
    auto d = launch();
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    auto& table = settings->tableView();
    auto fieldAt = [&](const IndexPath& ip) {
        table.scrollToRow(ip, platform::ui::TableScrollPosition::Middle, false);
        drv::settle();
        return drv::find<platform::ui::TextField>(table.cellForRow(ip).get());
    };
    auto* copyright = fieldAt({2, 6});
    ASSERT_TRUE(copyright);
    ASSERT_TRUE(drv::typeInto(*copyright, "(c) Team"));
    ASSERT_TRUE(drv::pressKey(platform::ui::Key::Return));
    EXPECT_EQ(d->copyrightString(), "(c) Team");

    auto* title = fieldAt({10, 0});
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "{f} — {n}");
    title->setText("");
    ASSERT_TRUE(drv::typeInto(*title, "x"));
    title->setText("");
    ASSERT_TRUE(drv::pressKey(platform::ui::Key::Return));

    table.scrollToRow({10, 1}, platform::ui::TableScrollPosition::Middle, false);
    drv::settle();
    auto* notes = drv::find<platform::ui::TextView>(table.cellForRow({10, 1}).get());
    ASSERT_TRUE(notes);
    ASSERT_TRUE(drv::typeInto(*notes, " at {f}"));
    const std::string notesText = notes->text();
    EXPECT_EQ(d->calendarEventNotesTemplate(), notesText);
    quit();

    d = launch();
    EXPECT_EQ(d->copyrightString(), "(c) Team");
    EXPECT_EQ(d->calendarEventTitleTemplate(), "{f} — {n}");
    EXPECT_EQ(d->calendarEventNotesTemplate(), notesText);
}

// "Default calendar" shows the natural calendar until one is chosen; the choice pops the list
// and survives a restart.
TEST_F(OptionsTest, DefaultCalendarRow) {
    auto d = launch();
    auto calendar = kivCalendar::create();
    calendar->setName(std::string("Shifts"));
    kivCalendar::addCalendar(calendar);
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    EXPECT_EQ(drv::rowModel(settings->tableView(), {1, 1})->detail, "Natural calendar");
    ASSERT_TRUE(drv::tapRow(settings->tableView(), {1, 1}));
    drv::settle();
    auto* list = drv::findController<kivCalendarsListController>();
    ASSERT_TRUE(list);
    ASSERT_EQ(drv::tableModel(list->tableView()).size(), 2u);
    ASSERT_TRUE(drv::tapRow(list->tableView(), {1, 0}));
    drv::settle();
    EXPECT_EQ(drv::findController<kivOptionsSettingsController>(), drv::frontController());
    EXPECT_EQ(drv::rowModel(settings->tableView(), {1, 1})->detail, "Shifts");
    quit();
    d = launch();
    EXPECT_EQ(kivCalendar::defaultCalendarName(), "Shifts");
}

// The maintenance commands: the standard reports are added on every tap with an alert; each
// tap of "Restore lost objects" makes a "Lost objects" folder on the Desktop and shows it.
TEST_F(OptionsTest, MaintenanceCommands) {
    auto d = launch();
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    auto& table = settings->tableView();
    ASSERT_TRUE(drv::tapRow(table, {9, 0}));
    drv::settle();
    auto alert = drv::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Reports");
    EXPECT_EQ(alert->message(), "The standard reports were added to the report list.");
    ASSERT_TRUE(drv::tapAlertButton("Ok"));
    drv::settle();

    auto lostFolders = [&d] {
        size_t n = 0;
        for (const auto& o : d->rootDiagramm()->kivObjects())
            if (o->name() == std::string("Lost objects")) ++n;
        return n;
    };
    ASSERT_TRUE(drv::tapRow(table, {12, 1}));
    drv::settle();
    EXPECT_EQ(lostFolders(), 1u);
    // The folder's diagram is shown and the options panel closed.
    EXPECT_FALSE(drv::findController<kivOptionsSettingsController>());
    EXPECT_EQ(d->diagCont()->diagramm()->parent()->name(), std::string("Lost objects"));
    settings = openSettings(*d);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(drv::tapRow(settings->tableView(), {12, 1}));
    drv::settle();
    EXPECT_EQ(lostFolders(), 2u);
}

// The about screen: the review row records the review at once; feedback goes out as a
// mail through the mail service, with "#.#.#" for a missing version.
TEST_F(OptionsTest, AboutScreen) {
    auto mail = std::make_shared<platform::services::FakeMailComposer>();
    platform::services::MailComposer::setFactory([mail] { return mail; });
    auto d = launch();
    auto* settings = openSettings(*d);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(drv::tapRow(settings->tableView(), {0, 0}));
    drv::settle();
    auto* about = drv::findController<kivOptionsAboutController>();
    ASSERT_TRUE(about);
    auto model = drv::tableModel(about->tableView());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[1].rows.size(), 2u);  // no translator text
    EXPECT_EQ(model[2].footer, "You have not reviewed this version yet.");
    ASSERT_TRUE(drv::tapRow(about->tableView(), {2, 0}));
    drv::settle();
    model = drv::tableModel(about->tableView());
    EXPECT_EQ(model[2].footer, "Thank you for your review.");
    EXPECT_EQ(model[2].rows[0].accessory, platform::ui::AccessoryType::Checkmark);
    EXPECT_TRUE(storedFlags() & SettingsFlagReviewWritten);

    // Feedback goes to the mail service with the version and the system in the body.
    ASSERT_TRUE(drv::tapRow(about->tableView(), {1, 0}));
    drv::settle();
    ASSERT_EQ(mail->composed.size(), 1u);
    EXPECT_EQ(mail->composed[0].subject, "Plenvio for iOS feedback");
    EXPECT_NE(mail->composed[0].body.find("Plenvio version: 2.0\n"), std::string::npos);
    EXPECT_NE(mail->composed[0].body.find("System: "), std::string::npos);
    EXPECT_FALSE(drv::frontAlert());  // sent: nothing to say
    // Kept in the outbox: the user learns where.
    mail->result = platform::services::MailResult::Saved;
    mail->keptPath = "/outbox/Plenvio for iOS feedback.eml";
    ASSERT_TRUE(drv::tapRow(about->tableView(), {1, 0}));
    drv::settle();
    ASSERT_TRUE(drv::frontAlert());
    EXPECT_EQ(drv::frontAlert()->message(),
              "No mail program is set up: the message was saved as /outbox/Plenvio for iOS feedback.eml.");
    drv::frontAlert()->cancel();
    drv::settle();
    ASSERT_EQ(mail->composed.size(), 2u);
    // Without a mail program the user is told so and nothing is composed.
    mail->available = false;
    ASSERT_TRUE(drv::tapRow(about->tableView(), {1, 0}));
    drv::settle();
    ASSERT_TRUE(drv::frontAlert());
    EXPECT_EQ(drv::frontAlert()->alertTitle(), "Mail");
    EXPECT_EQ(mail->composed.size(), 2u);
    platform::Bundle::setVersionForTesting(std::string(""));
    EXPECT_NE(kivOptionsAboutController::feedbackMessage().body.find("Plenvio version: #.#.#"), std::string::npos);
}

// The news panel shows once per version: a restart on the same version shows nothing, a new
// version shows it again; closing it with the guide pending offers the guide 1.5 s later.
TEST_F(OptionsTest, NewsPanelOncePerVersion) {
    auto d = launch();  // the first launch shows no news
    EXPECT_FALSE(drv::findController<kivAdvRootController>());
    quit();

    platform::Bundle::setVersionForTesting(std::string("2.1"));
    d = launch();
    auto* news = drv::findController<kivAdvRootController>();
    ASSERT_TRUE(news);
    const auto model = drv::tableModel(news->tableView());
    ASSERT_EQ(model.size(), 4u);
    EXPECT_EQ(model[0].header, "News");
    EXPECT_EQ(model[3].rows.size(), 2u);
    EXPECT_TRUE(storedFlags() & SettingsFlagVersion);
    ASSERT_TRUE(drv::tapBarItem("Done"));
    drv::settle();
    EXPECT_FALSE(drv::findController<kivAdvRootController>());
    quit();

    d = launch();  // the same version again
    EXPECT_FALSE(drv::findController<kivAdvRootController>());
}

}  // namespace

// On the phone the resource rows push the managing lists onto the menu's own stack.
TEST_F(OptionsTest, PhoneResourceRowsPushTheLists) {
    auto d = launch();
    auto* menu = openMenu(*d);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(drv::tapRow(menu->tableView(), {kivOptionsRootController::kSettingsSection, 0}));
    drv::settle();
    auto* work = drv::findController<kivWorkResourcesListController>();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->mode(), 0);
    EXPECT_TRUE(work->navigationItem().rightBarButtonItem());
    menu->navigationController()->popViewController(false);
    drv::settle();
    ASSERT_TRUE(drv::tapRow(menu->tableView(), {kivOptionsRootController::kSettingsSection, 1}));
    drv::settle();
    auto* material = drv::findController<kivMaterialResourcesListController>();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->title(), "Material resources");
}
