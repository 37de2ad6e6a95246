// Every screen that has an edit mode, on the tablet and the phone: opened the way the
// application opens it, switched into edit mode and back twice, scrolled end to end in each
// state and every row read (off-screen rows too), under the sanitizers of the test build. A
// row whose cell comes back from the reuse pool without the parts the row fills fails here.
//
// A screen with an Edit button (a card: on each of its pages) is switched with it. A screen
// that is always editing, or has no button for it, is switched by its controller's setEditing.
// PLENVIO_SWEEP_SHOTS=<folder> writes a picture of each state there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "core/screens/AppDelegate_Shared.h"
#include "execution/screens/kivQueuesController.h"
#include "inspector/kivInspectorController.h"
#include "inspector/legacy/kivCardRootController.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsListController.h"
#include "management/kivLocationController.h"
#include "management/kivLocationsListController.h"
#include "management/kivMaterialResourcesListController.h"
#include "management/kivWorkResourcesListController.h"
#include "navigation/kivOptionsRootController.h"
#include "navigation/kivOptionsSettingsController.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "reports/kivOptionsSendAndLoadController.h"
#include "reports/kivReportCurator.h"
#include "reports/kivReportEditViewController.h"
#include "reports/kivReportField.h"  // before the editor's header, which uses it
#include "reports/kivReportViewController.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/kivCalendarException.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

namespace {

namespace drv = platform::ui::driver;
using platform::ui::Idiom;
using platform::ui::TableView;
using Menu = kivOptionsRootController;

// How a screen is switched into edit mode and back.
enum class Switch {
    EditButton,  // its Edit / Done button
    Pages,       // the card's Edit / Done button, on each of its pages in turn
    ByCode,      // setEditing on the front screen: it has no button for it
};

class Sweep;

struct ScreenCase {
    const char* name;
    Switch toggle;
    // Leaves the screen in front.
    std::function<void(Sweep&)> open;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class Sweep : public ::testing::TestWithParam<std::tuple<ScreenCase, Idiom>> {
protected:
    void SetUp() override {
        idiom = std::get<1>(GetParam());
        screen = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        platform::Bundle::setVersionForTesting(std::string("2.0"));
        app = AppDelegate_Shared::create();
        app->setWindow(screen->window);
        platform::ui::Application::shared().setDelegate(app);
        platform::ui::Application::shared().launch({});
        screen->window->makeKeyAndVisible();
        settle();
        fill();
    }
    void TearDown() override {
        platform::ui::Application::shared().setDelegate(nullptr);
        app.reset();
    }

    // Runs what the screens started, the delayed opens (after a menu closes) included.
    static void settle() {
        platform::Jobs::shared().waitForJob();
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().advance(0.5);
        platform::RunLoop::main().runUntilIdle();
        drv::settle();
    }

    // Enough of every registry that each list scrolls and each card shows all its rows.
    void fill() {
        for (int i = 0; i < 6; ++i)
            for (int32_t type = 0; type < 3; ++type) {
                auto w = kivWorkResource::create();
                w->setResourceType(type);
                w->setName("Worker " + std::to_string(type) + "." + std::to_string(i));
                w->setShortName("W" + std::to_string(i));
                w->setKey("w" + std::to_string(type * 10 + i));
                w->setEMail(std::string("w@example.org"));
                kivWorkResource::addWorkResource(w);
                if (worker) continue;
                for (int32_t kind : {kivCalendarException::kAnnual, kivCalendarException::kPeriod,
                                     kivCalendarException::kOneDay})
                    w->addException(kivCalendarController::newException(kind));
                worker = w;
            }
        for (int i = 0; i < 4; ++i)
            for (int32_t type = 0; type < 6; ++type) {
                auto m = kivMaterialResource::create();
                m->setResourceType(type);
                m->setName("Material " + std::to_string(type) + "." + std::to_string(i));
                m->setShortName("M" + std::to_string(i));
                m->setKey(type == 0 && i == 0 ? std::string("EUR") : "m" + std::to_string(type * 10 + i));
                m->setUnits(std::string("kg"));
                m->setUnitsName(std::string("kilogram"));
                m->setFractionDigits(2);
                kivMaterialResource::addMtResource(m);
                if (i == 0 && type == 0) currency = m;
                if (i == 0 && type == 1) material = m;
            }
        for (int i = 0; i < 6; ++i)
            for (int32_t type = 0; type < 3; ++type) {
                auto l = kivLocation::create();
                l->setLocationType(type);
                l->setName("Place " + std::to_string(type) + "." + std::to_string(i));
                l->setShortName("P" + std::to_string(i));
                l->setKey("p" + std::to_string(type * 10 + i));
                l->setAddress(std::string("1 Main Street\nSpringfield"));
                l->setLocationRoles(i == 0 ? 63 : 5);
                kivLocation::addLocation(l);
                if (i == 0) locations.push_back(l);
            }
        calendar = kivCalendar::create();
        calendar->setName(std::string("Shifts"));
        for (int32_t kind : {kivCalendarException::kAnnual, kivCalendarException::kPeriod, kivCalendarException::kOneDay})
            calendar->exceptions().push_back(kivCalendarController::newException(kind));
        calendar->exceptions().back()->setIsWorking(true);
        kivCalendar::addCalendar(calendar);
        for (int i = 0; i < 8; ++i) {
            auto c = kivCalendar::create();
            c->setName("Calendar " + std::to_string(i));
            kivCalendar::addCalendar(c);
        }
        const std::filesystem::path documents = AppDelegate_Base::applicationDocumentsDirectory();
        for (const char* file : {"Plan.pvd", "Plan.lnt", "Plan.pdf", "Plan.opml", "Plan.csv", "Plan.html", "Old.pvd",
                                 "Old.pdf", "Older.pvd", "Older.pdf", "Oldest.pvd"})
            std::ofstream(documents / file) << "x";
    }

    kivRootViewController& main() { return *app->diagCont(); }

    template <class T>
    T& front() {
        auto* c = drv::findController<T>();
        if (c == nullptr) throw std::runtime_error("the screen is not shown");
        return *c;
    }

    // Scrolls every table on screen to its end and back, and reads every row.
    void scrollAndRead(const std::string& state) {
        for (auto* table : drv::findAll<TableView>()) {
            const double page = table->bounds().height * 0.6;
            for (int step = 0; step < 40 && table->contentOffset().y + table->bounds().height < table->contentSize().height;
                 ++step)
                drv::drag(*table, page);
            for (int step = 0; step < 40 && table->contentOffset().y > 0; ++step) drv::drag(*table, -page);
            long read = 0, listed = 0;
            for (const auto& section : drv::tableModel(*table)) read += static_cast<long>(section.rows.size());
            for (long section = 0; section < table->numberOfSections(); ++section) listed += table->numberOfRows(section);
            EXPECT_EQ(read, listed) << state;
        }
        shoot(state);
    }

    void shoot(const std::string& state) {
        const char* folder = std::getenv("PLENVIO_SWEEP_SHOTS");
        if (folder == nullptr) return;
        drv::settle();
        auto shot = platform::host::HeadlessHost::screenshot();
        if (!shot) return;
        std::string name = std::string(std::get<0>(GetParam()).name) + (idiom == Idiom::Phone ? "-phone-" : "-tablet-") + state;
        for (auto& ch : name)
            if (ch == ' ') ch = '-';
        shot->writeToFile(std::string(folder) + "/" + name + ".png");
    }

    void switchTo(bool editing, Switch how) {
        if (how == Switch::ByCode) {
            auto* c = drv::frontController();
            ASSERT_NE(c, nullptr);
            c->setEditing(editing, true);
            settle();
            return;
        }
        ASSERT_TRUE(drv::tapBarItem(editing ? "Edit" : "Done")) << (editing ? "no Edit button" : "no Done button");
        settle();
        auto* table = drv::frontTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->isEditing(), editing);
    }

    // Opened, then edit mode and back twice; a screen that opens editing (an entry without a
    // name, a card opened from an edit mode of the canvas) leaves it first.
    void sweep(Switch how, const std::string& page) {
        scrollAndRead(page + "opened");
        if (how != Switch::ByCode && drv::findByText("Done") != nullptr) {
            switchTo(false, how);
            scrollAndRead(page + "done0");
        }
        for (int round = 1; round <= 2; ++round) {
            switchTo(true, how);
            scrollAndRead(page + "editing" + std::to_string(round));
            switchTo(false, how);
            scrollAndRead(page + "done" + std::to_string(round));
        }
    }

    Idiom idiom = Idiom::Tablet;
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<AppDelegate_Shared> app;
    std::shared_ptr<kivWorkResource> worker;
    std::shared_ptr<kivMaterialResource> material, currency;
    std::vector<std::shared_ptr<kivLocation>> locations;
    std::shared_ptr<kivCalendar> calendar;
    std::shared_ptr<inspectortest::RecordingHost> host;

public:
    // ---- the openers of the table below ----

    // A row of the options menu, as the user taps it (on the phone the menu pushes the
    // registries' lists itself; on the tablet it closes and the main screen presents them).
    void menuRow(long section, long row) {
        main().openOptions();
        settle();
        ASSERT_TRUE(drv::tapRow(front<Menu>().tableView(), {section, row}));
        settle();
    }
    void calendarList() {
        menuRow(Menu::kSettingsSection, 3);
        ASSERT_TRUE(drv::tapRow(front<kivOptionsSettingsController>().tableView(), {1, 0}));  // "Manage calendars"
        settle();
    }
    void workCard() {
        menuRow(Menu::kSettingsSection, 0);
        front<kivWorkResourcesListController>().openResource(worker, true);
        settle();
    }
    void materialCard(bool ofCurrency) {
        menuRow(Menu::kSettingsSection, 1);
        front<kivMaterialResourcesListController>().openResource(ofCurrency ? currency : material, true);
        settle();
    }
    void locationCard(size_t type) {
        menuRow(Menu::kSettingsSection, 2);
        front<kivLocationsListController>().openResource(locations.at(type), true);
        settle();
    }
    void roles() {
        locationCard(0);
        auto& card = front<kivLocationController>();
        card.setEditing(true, false);
        card.openRoles();
        settle();
    }
    void calendarEditor() {
        calendarList();
        front<kivCalendarsListController>().openCalendar(calendar);
        settle();
    }
    void exceptionEditor(size_t index) {
        calendarEditor();
        front<kivCalendarController>().openException(calendar->exceptions().at(index), {100, 100, 10, 10});
        settle();
    }
    void workingTime() {
        calendarEditor();
        front<kivCalendarController>().openTimeIn(calendar->weekDays().at(1), 0, {100, 100, 10, 10});
        settle();
    }
    void files() {
        menuRow(Menu::kOperationsSection, 1);
        ASSERT_TRUE(drv::tapRow(front<kivOptionsSendAndLoadController>().tableView(),
                                {kivOptionsSendAndLoadController::kFilesSection, 0}));
        settle();
    }
    void queueOptions() {
        menuRow(Menu::kCommandsSection, 0);
        front<kivQueuesController>().openSetup();
        settle();
    }

    // The report screen (the menu's "Reports") and its list and editors.
    kivReportViewController& reportScreen() {
        menuRow(Menu::kCommandsSection, 3);
        auto* reports = dynamic_cast<kivReportViewController*>(app->diagCont().get());
        if (reports == nullptr) throw std::runtime_error("no report screen");
        return *reports;
    }
    void reportList() {
        reportScreen().reportSelection();
        settle();
    }
    void reportEditor() {
        auto& reports = reportScreen();
        reports.editReport(reports.curator()->reports().at(0));
        settle();
    }
    void reportFields() {
        reportEditor();
        front<kivReportEditRootViewController>().selectFields();
        settle();
    }
    void reportFieldFormat() {
        reportEditor();
        using E = kivReportEditRootViewController;
        ASSERT_TRUE(drv::tapRow(front<E>().tableView(), {E::kFieldsSection, E::kFirstFieldRow}));
        settle();
    }

    // An object of the type on the shown diagram, with what fills every list of its card: a
    // link in and one out, a worker, a material, a place.
    std::shared_ptr<kivObject> object(int32_t type) {
        auto diagram = main().diagramm();
        const auto made = [&](int32_t t, const std::string& name, double x) {
            auto o = kivObject::kivObjectByType(t);
            o->initWithName(name, platform::Rect{x, 300, 150, 100});
            o->setKivType(t);
            diagram->addObject(o);
            return o;
        };
        auto o = made(type, "Sweep " + std::to_string(type), 400);
        o->setDescription(std::string("A long description that takes more than one line of the card to show."));
        diagram->linkFrom(made(ObjectTypeCommonProcess, "Before", 100), o);
        diagram->linkFrom(o, made(ObjectTypeCommonProcess, "After", 700));
        auto a = kivAssignment::create();
        a->setResource(worker);
        a->setUnits(50);
        o->addAssignment(a);
        auto u = kivMaterialUsage::create();
        u->setResource(material);
        u->setAmount(3);
        o->addMaterialUsage(u);
        auto where = kivAllocation::create();
        where->setObject(o);
        where->setLocation(locations.at(0));
        where->setLocationRoles(locations.at(0)->locationRoles());
        o->setAllocation(where);
        return o;
    }
    // The card as a tap on the selected object opens it (editing: the canvas is in an edit mode).
    void card(int32_t type) {
        auto* diagram = dynamic_cast<kivDiagViewController*>(app->diagCont().get());
        ASSERT_NE(diagram, nullptr);
        diagram->diagView()->selectObject(object(type));
        diagram->diagView()->openObject();
        settle();
    }
    // The single-table card, which only code opens: presented as a form sheet.
    void singleTableCard(int32_t type) {
        host = std::make_shared<inspectortest::RecordingHost>();
        host->item = object(type);
        host->shown = main().diagramm();
        host->modal = true;
        auto nav = std::make_shared<platform::ui::NavigationController>(kivCardRootController::create(host));
        nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
        main().presentViewController(nav, false);
        settle();
    }
};

// Every screen whose code enters an edit mode (setEditing, an Edit button, a table set
// editing), and the other screens of the registries, calendars, options, files, reports and
// task queues.
const ScreenCase kScreens[] = {
    {"work resources", Switch::EditButton, [](Sweep& s) { s.menuRow(Menu::kSettingsSection, 0); }},
    {"work resource", Switch::EditButton, [](Sweep& s) { s.workCard(); }},
    {"material resources", Switch::EditButton, [](Sweep& s) { s.menuRow(Menu::kSettingsSection, 1); }},
    {"material resource", Switch::EditButton, [](Sweep& s) { s.materialCard(false); }},
    {"currency", Switch::EditButton, [](Sweep& s) { s.materialCard(true); }},
    {"locations", Switch::EditButton, [](Sweep& s) { s.menuRow(Menu::kSettingsSection, 2); }},
    {"geographical place", Switch::EditButton, [](Sweep& s) { s.locationCard(0); }},
    {"information location", Switch::EditButton, [](Sweep& s) { s.locationCard(1); }},
    {"logical position", Switch::EditButton, [](Sweep& s) { s.locationCard(2); }},
    {"location roles", Switch::ByCode, [](Sweep& s) { s.roles(); }},
    {"calendars", Switch::EditButton, [](Sweep& s) { s.calendarList(); }},
    {"calendar", Switch::EditButton, [](Sweep& s) { s.calendarEditor(); }},
    {"annual exception", Switch::ByCode, [](Sweep& s) { s.exceptionEditor(0); }},
    {"period exception", Switch::ByCode, [](Sweep& s) { s.exceptionEditor(1); }},
    {"day exception", Switch::ByCode, [](Sweep& s) { s.exceptionEditor(2); }},
    {"working time", Switch::ByCode, [](Sweep& s) { s.workingTime(); }},
    {"options", Switch::ByCode, [](Sweep& s) { s.menuRow(Menu::kModeSection, 0); }},
    {"settings", Switch::ByCode, [](Sweep& s) { s.menuRow(Menu::kSettingsSection, 3); }},
    {"send and load", Switch::ByCode, [](Sweep& s) { s.menuRow(Menu::kOperationsSection, 1); }},
    {"new project", Switch::ByCode, [](Sweep& s) { s.menuRow(Menu::kOperationsSection, 0); }},
    {"file manager", Switch::ByCode, [](Sweep& s) { s.files(); }},
    {"task queues", Switch::ByCode, [](Sweep& s) { s.menuRow(Menu::kCommandsSection, 0); }},
    {"queue options", Switch::ByCode, [](Sweep& s) { s.queueOptions(); }},
    {"task calendar", Switch::ByCode, [](Sweep& s) { s.menuRow(Menu::kCommandsSection, 1); }},
    {"reports", Switch::EditButton, [](Sweep& s) { s.reportList(); }},
    {"report editor", Switch::ByCode, [](Sweep& s) { s.reportEditor(); }},
    {"report fields", Switch::ByCode, [](Sweep& s) { s.reportFields(); }},
    {"report field format", Switch::ByCode, [](Sweep& s) { s.reportFieldFormat(); }},
    {"card of a process", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeLogisticsProcess); }},
    {"card of a document", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeDocument); }},
    {"card of a decision", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeDecisionPoint); }},
    {"card of a time buffer", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeTimeBuffer); }},
    {"card of a group", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeGroup); }},
    {"card of a trigger", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeTrigger); }},
    {"card of a folder", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeFolder); }},
    {"card of a comment", Switch::Pages, [](Sweep& s) { s.card(ObjectTypeComment); }},
    {"single-table card of a process", Switch::EditButton, [](Sweep& s) { s.singleTableCard(ObjectTypeLogisticsProcess); }},
    {"single-table card of a decision", Switch::EditButton, [](Sweep& s) { s.singleTableCard(ObjectTypeDecisionPoint); }},
    {"single-table card of a trigger", Switch::EditButton, [](Sweep& s) { s.singleTableCard(ObjectTypeTrigger); }},
    {"single-table card of a folder", Switch::EditButton, [](Sweep& s) { s.singleTableCard(ObjectTypeFolder); }},
    {"single-table card of a comment", Switch::EditButton, [](Sweep& s) { s.singleTableCard(ObjectTypeComment); }},
};

}  // namespace

TEST_P(Sweep, EditModeOnAndOffTwiceAndScrolled) {
    const auto& c = std::get<0>(GetParam());
    c.open(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(drv::frontController(), nullptr);
    if (c.toggle != Switch::Pages) {
        sweep(c.toggle, "");
        return;
    }
    // A card's every page, each chosen on its tab bar (which a card made anew by Edit keeps).
    const size_t pages = front<kivInspectorController>().tabBar()->items().size();
    for (size_t page = 0; page < pages; ++page) {
        auto* bar = front<kivInspectorController>().tabBar();
        ASSERT_EQ(bar->items().size(), pages);
        ASSERT_TRUE(drv::tapIn(*bar, bar->itemRect(page).center()));
        settle();
        sweep(Switch::Pages, bar->items().at(page).title + "-");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Sweep,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Values(Idiom::Tablet, Idiom::Phone)),
                         [](const ::testing::TestParamInfo<Sweep::ParamType>& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (auto& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name + (std::get<1>(info.param) == Idiom::Phone ? "_phone" : "_tablet");
                         });
