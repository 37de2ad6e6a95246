// The way a new user goes, in the desktop window (SDL's dummy video driver) with mouse and
// keyboard events only, from an empty home: the first start shows the user guide; back on the
// Desktop into "My first diagram", three objects dragged from the pad (Escape puts the edit
// menu of a drop away) and named in place, linked in new-link mode, an estimate given on the
// card (Escape on a page pushed inside the card or the options goes back a page), the diagram
// analysed as a project, an object dropped at the window's right edge and deleted (its
// confirmation inside the window), the Gantt chart written as PDF, the report exported as CSV,
// a person taken from the contacts folder's card; the window closed, and a second start finds
// it all in the store and on the screen.
//
// The view tree is read only to find where to click. Animations are off: each animation frame
// redraws blurred shadows, which made this test ten times slower and changed no step.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagObjectPadView.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivWorkResource.h"
#include "core/screens/AppDelegate_Shared.h"
#include "gantt/kivGanttViewController.h"
#include "inspector/kivCardParmTimeController.h"
#include "management/kivWorkResourceController.h"
#include "management/kivWorkResourcesListController.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/host/windowed/WindowedHost.h"
#include "platform/services/contacts/ContactListController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"
#include "reports/kivReportViewController.h"
#include "tests/common/CsvReader.h"
#include "tests/common/PdfCheck.h"
#include "tests/windowed/SdlEvents.h"

using namespace platform;
using namespace platform::ui;
using namespace sdltest;

// A named namespace: the folder's tests compile together, and their file-local helpers would meet.
namespace newuser {

// ---- what the user does: mouse and keys through SDL ----

void click(Point p) {
    mouseButton(SDL_MOUSEBUTTONDOWN, p);
    frames(1);
    mouseButton(SDL_MOUSEBUTTONUP, p);
    frames(3);
}

// Pressed, held `hold` frames, moved in steps, released.
void dragMouse(Point from, Point to, int hold = 12) {
    mouseButton(SDL_MOUSEBUTTONDOWN, from);
    frames(hold);
    for (int i = 1; i <= 12; ++i) {
        mouseMotion({from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12});
        frames(1);
    }
    mouseButton(SDL_MOUSEBUTTONUP, to);
    frames(3);
}

void typeText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    push(e);
    frames(2);
}

void pressKey(SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = code;
    push(e);
    frames(3);
}

// ---- where things are: read from the view tree ----

Point centreInWindow(View& view) {
    const Rect r = view.convertRect(view.bounds(), nullptr);
    return {r.midX(), r.midY()};
}

void clickView(View& view) { click(centreInWindow(view)); }

Point canvasPoint(kivDiagView& canvas, Point p) { return canvas.convertPoint(p, nullptr); }

void clickRowWithText(const std::string& text) {
    for (auto* table : driver::findAll<TableView>()) {
        const auto model = driver::tableModel(*table);
        for (std::size_t s = 0; s < model.size(); ++s)
            for (std::size_t r = 0; r < model[s].rows.size(); ++r)
                if (model[s].rows[r].text == text) {
                    const IndexPath at{static_cast<long>(s), static_cast<long>(r)};
                    table->scrollToRow(at, TableScrollPosition::None, false);
                    frames(2);
                    const Rect row = table->convertRect(table->rectForRow(at), nullptr);
                    click({row.midX(), row.midY()});
                    return;
                }
    }
    ADD_FAILURE() << "no row reads " << text;
}

// A navigation bar's item (a back button too) of that title.
void clickBarItem(const std::string& title) {
    for (auto* bar : driver::findAll<NavigationBar>()) {
        std::vector<std::shared_ptr<BarButtonItem>> items = bar->leftItems();
        items.insert(items.end(), bar->rightItems().begin(), bar->rightItems().end());
        if (auto back = bar->backItem()) items.push_back(back);
        for (const auto& item : items)
            if (item->title() == title && item->shownView()) {
                clickView(*item->shownView());
                return;
            }
    }
    ADD_FAILURE() << "no bar item " << title;
}

void clickToolbarItem(const Toolbar& toolbar, std::size_t index) {
    ASSERT_LT(index, toolbar.items().size());
    auto shown = toolbar.items()[index]->shownView();
    ASSERT_TRUE(shown);
    clickView(*shown);
}

void clickSegment(SegmentedControl& control, long index) {
    const Rect r = control.convertRect(control.bounds(), nullptr);
    const double w = r.width / static_cast<double>(control.numberOfSegments());
    click({r.x + w * (static_cast<double>(index) + 0.5), r.midY()});
}

// Lets a background job finish and the screen take its result (polled every 0.7 s).
void finishJobs() {
    Jobs::shared().waitForJob();
    frames(60);
}

std::vector<std::filesystem::path> documents(const std::string& extension) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Paths::documentsFolder()), ec))
        if (e.path().extension() == extension) out.push_back(e.path());
    return out;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NewUser : public ::testing::Test {
protected:
    void SetUp() override {
        // The user guide the build makes lives beside bin/, with the other built resources.
        if (const char* old = std::getenv("PLENVIO_RESOURCES")) savedResources_ = old;
        const auto built = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
        setenv("PLENVIO_RESOURCES", built.c_str(), 1);
        std::string error;
        if (!openOnDummyDriver(host_, &error)) GTEST_SKIP() << "no SDL window here: " << error;
        hostOpen_ = true;
    }
    void TearDown() override {
        if (hostOpen_) quit();
        Animations::setEnabled(false);
        if (savedResources_) setenv("PLENVIO_RESOURCES", savedResources_->c_str(), 1);
        else unsetenv("PLENVIO_RESOURCES");
    }
    // The launch as main() runs it, in the window.
    void start() {
        if (!hostOpen_) {
            std::string error;
            ASSERT_TRUE(openOnDummyDriver(host_, &error)) << error;
            hostOpen_ = true;
        }
        delegate_ = AppDelegate_Shared::create();
        auto window = host::HeadlessHost::makeScreenWindow();
        delegate_->setWindow(window);
        Application& app = Application::shared();
        app.setDelegate(delegate_);
        app.launch({});
        app.becomeActive();
        window->makeKeyAndVisible();
        host_.start();
        Animations::setEnabled(false);
        finishJobs();
    }
    // Closing the window, then what main() does after its loop.
    void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        push(e);
        frames(2);
        // The close asked the loop to end: run() returns at once (or, were it not asked, at
        // the first idle point).
        RunLoop::main().setQuitWhenIdle(true);
        RunLoop::main().run();
        RunLoop::main().setQuitWhenIdle(false);
        Jobs::shared().shutdown();
        Application::shared().terminate();
        host_.close();
        hostOpen_ = false;
        delegate_.reset();
    }
    kivDiagViewController& diagramScreen() {
        auto* screen = dynamic_cast<kivDiagViewController*>(delegate_->diagCont().get());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Drags the pad's first sample onto the canvas at `to` (window) and names the new object;
    // `escapeMenu`: the edit menu the drop shows is put away with Escape first.
    std::shared_ptr<kivObject> dropAndName(Point to, const std::string& name, bool escapeMenu = false) {
        auto& screen = diagramScreen();
        if (!screen.padView() || screen.padView()->isHidden()) clickSegment(*screen.editModes(), kivDiagViewController::SegmentNewObject);
        auto pad = screen.padView();
        EXPECT_TRUE(pad && !pad->isHidden());
        if (!pad) return nullptr;
        auto d = screen.diagramm();
        const auto before = d->kivObjects().size();
        dragMouse(pad->convertPoint(pad->centerForSample(0), nullptr), to, 2);
        EXPECT_EQ(d->kivObjects().size(), before + 1);
        if (d->kivObjects().size() != before + 1) return nullptr;
        auto obj = d->kivObjects().back();
        auto canvas = screen.diagView();
        EXPECT_EQ(canvas->editedObject(), obj);
        // The drop shows the edit menu; Escape puts it away, as any menu, the object staying
        // selected. A click on the new object's name, after the double-click time, edits the
        // name (and would put the menu away too).
        EXPECT_TRUE(MenuController::shared().isMenuVisible());
        if (escapeMenu) {
            pressKey(SDLK_ESCAPE);
            EXPECT_FALSE(MenuController::shared().isMenuVisible());
            EXPECT_EQ(canvas->editedObject(), obj);
        }
        const Rect nameRect = obj->nameRect();
        frames(40);
        click(canvasPoint(*canvas, {nameRect.midX(), nameRect.midY()}));
        EXPECT_FALSE(MenuController::shared().isMenuVisible());
        EXPECT_EQ(canvas->textMode(), 1);
        typeText(name);
        pressKey(SDLK_RETURN);
        EXPECT_EQ(obj->name(), name);
        return obj;
    }
    // A link drawn in new-link mode from one object to another.
    void link(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to) {
        auto& screen = diagramScreen();
        clickSegment(*screen.editModes(), kivDiagViewController::SegmentNewLink);
        ASSERT_EQ(screen.diagView()->editMode(), EditModeNewLink);
        const Rect a = from->rect(), b = to->rect();
        dragMouse(canvasPoint(*screen.diagView(), {a.midX(), a.midY() + 20}),
                  canvasPoint(*screen.diagView(), {b.midX(), b.midY() + 20}));
    }
    // The options popover's row of that text.
    void options(const std::string& row) {
        // The root screen's own toolbar: roll-up, list, options first.
        Toolbar* toolbar = nullptr;
        for (auto* bar : driver::findAll<Toolbar>(delegate_->diagCont()->view().get()))
            if (!toolbar && bar->items().size() > 2) toolbar = bar;
        ASSERT_TRUE(toolbar);
        clickToolbarItem(*toolbar, 2);
        clickRowWithText(row);
    }

    // A mailed file: with no mail program set, the message is kept in the outbox and the note
    // that says where is in front; Escape puts it away and nothing else is open.
    void closeMailNote() {
        const auto alerts = AlertController::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->message().rfind("No mail program is set up", 0), 0u) << alerts[0]->message();
        pressKey(SDLK_ESCAPE);
        EXPECT_TRUE(AlertController::visibleAlerts().empty());
        EXPECT_EQ(delegate_->diagCont()->presentedViewController(), nullptr);
    }

    host::WindowedHost host_;
    std::shared_ptr<AppDelegate_Shared> delegate_;
    bool hostOpen_ = false;
    std::optional<std::string> savedResources_;
};

TEST_F(NewUser, FromAnEmptyHomeToAPlanAndBackAfterARestart) {
    // A card in the contacts folder, as another program leaves it.
    const auto contacts = std::filesystem::path(Paths::dataFolder()) / "Contacts";
    std::filesystem::create_directories(contacts);
    std::ofstream(contacts / "people.vcf") << "BEGIN:VCARD\nVERSION:3.0\nUID:ann\nN:Lee;Ann;Marie;;\n"
                                              "EMAIL:ann@example.org\nEND:VCARD\n"
                                              "BEGIN:VCARD\nVERSION:3.0\nUID:bo\nN:Berg;Bo;;;\nEND:VCARD\n";

    // ---- the first start shows the user guide ----
    start();
    auto guideFolder = delegate_->systemFolder(SystemGUIDUserGuide);
    ASSERT_TRUE(guideFolder && guideFolder->haveDrillDown());
    EXPECT_EQ(diagramScreen().diagramm(), guideFolder->drillDown());

    // Roll up to the Desktop, and into "My first diagram" by its drill-down mark.
    clickView(*diagramScreen().rollUpItem()->customView());
    auto desktop = delegate_->rootDiagramm();
    ASSERT_EQ(diagramScreen().diagramm(), desktop);
    std::shared_ptr<kivObject> folder;
    for (const auto& o : desktop->kivObjects())
        if (o->name() == "My first diagram") folder = o;
    ASSERT_TRUE(folder);
    const Rect f = folder->rect();
    click(canvasPoint(*diagramScreen().diagView(), {f.x + f.width - 15, f.y + 15}));
    frames(30);
    auto plan = folder->drillDown();
    ASSERT_EQ(diagramScreen().diagramm(), plan);
    auto canvas = diagramScreen().diagView();
    ASSERT_EQ(canvas->editMode(), EditModeNewObject);  // an empty diagram opens for its first object

    // ---- three objects from the pad, named in place ----
    auto design = dropAndName({420, 260}, "Design", true);
    auto build = dropAndName({720, 260}, "Build");
    auto ship = dropAndName({720, 560}, "Ship");
    ASSERT_TRUE(design && build && ship);

    // ---- linked in new-link mode ----
    link(design, build);
    link(build, ship);
    ASSERT_EQ(plan->kivLinks().size(), 2u);
    EXPECT_EQ(plan->kivLinks()[0]->from(), design);
    EXPECT_EQ(plan->kivLinks()[0]->to(), build);
    EXPECT_EQ(plan->kivLinks()[1]->to(), ship);

    // ---- the card: an estimate on its Project page; Escape on the page pushed inside goes
    // back one page (keeping what was typed), on the first page it closes the card ----
    clickSegment(*diagramScreen().editModes(), kivDiagViewController::SegmentView);
    const Rect b = build->rect();
    click(canvasPoint(*canvas, {b.x + 20, b.maxY() - 20}));
    ASSERT_EQ(PopoverController::visiblePopovers().size(), 1u);
    auto cardPages = [] {
        const auto shown = PopoverController::visiblePopovers();
        auto* card = shown.empty() ? nullptr : dynamic_cast<NavigationController*>(shown.front()->contentViewController().get());
        return card != nullptr ? card->viewControllers().size() : 0u;
    };
    auto tabs = driver::findAll<TabBar>();
    ASSERT_FALSE(tabs.empty());
    for (std::size_t i = 0; i < tabs.front()->items().size(); ++i) {
        if (tabs.front()->items()[i].title != "Project") continue;
        const Rect tab = tabs.front()->convertRect(tabs.front()->itemRect(i), nullptr);
        click({tab.midX(), tab.midY()});
    }
    clickRowWithText("Add expected time");
    auto* editor = driver::findController<kivCardParmTimeController>();
    ASSERT_TRUE(editor);
    clickView(*editor->expectedField());
    typeText("3");
    EXPECT_EQ(cardPages(), 2u);
    pressKey(SDLK_ESCAPE);
    EXPECT_EQ(cardPages(), 1u);
    EXPECT_EQ(canvas->editedObject(), build);
    EXPECT_FLOAT_EQ(static_cast<float>(build->expectedTimeInUnits()), 3.0f);
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());

    // ---- the options: Escape on a page pushed inside goes back to the menu, then closes ----
    options("Send & Load diagram");
    clickRowWithText("Manage files");
    auto optionsPages = [] {
        const auto shown = PopoverController::visiblePopovers();
        auto* panel = shown.empty() ? nullptr : dynamic_cast<NavigationController*>(shown.front()->contentViewController().get());
        return panel != nullptr ? panel->viewControllers().size() : 0u;
    };
    EXPECT_EQ(optionsPages(), 3u);
    for (std::size_t pages : {2u, 1u}) {
        pressKey(SDLK_ESCAPE);
        EXPECT_EQ(optionsPages(), pages);
    }
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());

    // ---- analysed as a project ----
    options("Analyse diagram as project");
    finishJobs();
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
    EXPECT_TRUE(diagramScreen().haveTOCMarks());  // the marks of what lacks an estimate

    // ---- a delete confirmation at the window's right edge stays inside the window ----
    auto review = dropAndName({1000, 430}, "Review");
    ASSERT_TRUE(review);
    const Rect window = Application::shared().keyWindow()->bounds();
    const Rect seen = canvas->convertRect(review->rect(), nullptr).intersection(window);
    ASSERT_GT(canvas->convertRect(review->rect(), nullptr).maxX(), window.maxX()) << "partly past the edge";
    // The new object is still selected: the delete mode asks at once.
    clickSegment(*diagramScreen().editModes(), kivDiagViewController::SegmentDelete);
    ASSERT_EQ(PopoverController::visiblePopovers().size(), 1u);
    auto confirmation = PopoverController::visiblePopovers().front();
    const Rect panel = confirmation->frameInWindow();
    EXPECT_TRUE(window.contains(panel)) << "the panel is inside the window";
    const Point tip = confirmation->arrowTipInWindow();
    EXPECT_TRUE(seen.inset(-1, -1).contains(tip)) << "the arrow points at the object";
    auto* deleteButton = driver::findById("Delete", confirmation->contentViewController()->view().get());
    ASSERT_TRUE(deleteButton);
    clickView(*deleteButton);
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
    EXPECT_EQ(plan->kivObjects().size(), 3u);
    clickSegment(*diagramScreen().editModes(), kivDiagViewController::SegmentView);

    // ---- the Gantt chart, written as PDF ----
    clickView(*diagramScreen().ganttItem()->shownView());
    auto* gantt = dynamic_cast<kivGanttViewController*>(delegate_->diagCont().get());
    ASSERT_TRUE(gantt);
    options("Send & Load diagram");
    clickRowWithText("Mail Gantt chart as PDF");
    finishJobs();
    ASSERT_EQ(documents(".pdf").size(), 1u);
    const std::string pdf = fileText(documents(".pdf").front());
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(pdfcheck::problems(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), std::vector<std::string>{});
    closeMailNote();

    // ---- the report, exported as CSV ----
    options("Reports");
    frames(10);    // the screens change once the options have closed
    finishJobs();  // the report screen prepares its pages behind the wait screen
    auto* report = dynamic_cast<kivReportViewController*>(delegate_->diagCont().get());
    ASSERT_TRUE(report && report->toolbar());
    // The first report lists the active tasks only; the schedule's report lists every object.
    clickToolbarItem(*report->toolbar(), 4);
    clickRowWithText("Gantt chart schedule detail");
    finishJobs();
    options("Send & Load diagram");
    clickRowWithText("Mail report as CSV");
    clickRowWithText("UTF-8");
    finishJobs();
    ASSERT_EQ(documents(".csv").size(), 1u);
    const auto rows = csvread::readCSV(fileText(documents(".csv").front()));
    std::vector<std::string> cells;
    for (const auto& row : rows) cells.insert(cells.end(), row.begin(), row.end());
    for (const char* name : {"Design", "Build", "Ship"})
        EXPECT_NE(std::find(cells.begin(), cells.end(), name), cells.end()) << name;
    closeMailNote();

    // ---- a person taken from the contacts folder's card ----
    options("Work resources center");
    frames(10);
    if (!driver::findByText("Add human resource")) clickBarItem("Edit");
    clickRowWithText("Add human resource");
    frames(30);
    auto* resourceCard = driver::findController<kivWorkResourceController>();
    ASSERT_TRUE(resourceCard);
    clickRowWithText("Select from Contacts");
    auto* list = driver::findController<services::ContactListController>();
    ASSERT_TRUE(list);
    while (list->isLoading()) frames(5);
    clickView(list->searchBar()->searchField());
    typeText("lee");
    frames(5);
    clickRowWithText("Ann Marie Lee");
    frames(10);
    EXPECT_TRUE(PopoverController::visiblePopovers().empty()) << "the pick closes the picker";
    auto person = resourceCard->workResource();
    EXPECT_EQ(person->name(), "Ann Marie Lee");
    EXPECT_EQ(person->eMail(), "ann@example.org");
    EXPECT_GT(person->addressBookPersonID(), 0);
    EXPECT_TRUE(driver::findByText("Open in Contacts"));
    clickBarItem("Done");
    clickBarItem("Work resources");
    frames(30);
    // The list's Stop button closes the resources.
    auto* resources = driver::findController<kivWorkResourcesListController>();
    ASSERT_TRUE(resources && resources->navigationItem().leftBarButtonItem());
    clickView(*resources->navigationItem().leftBarButtonItem()->shownView());
    frames(30);
    EXPECT_EQ(delegate_->diagCont()->presentedViewController(), nullptr);
    const uint64_t personID = person->kivID();

    // ---- the window closed, and a second start ----
    const uint64_t planID = plan->kivID(), buildID = build->kivID();
    quit();
    resetProcessState();
    start();
    auto again = kivDiagramm::loadByID(planID);
    ASSERT_TRUE(again);
    std::vector<std::string> names;
    for (const auto& o : again->kivObjects()) names.push_back(o->name().value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"Design", "Build", "Ship"}));
    EXPECT_EQ(again->kivLinks().size(), 2u);
    auto buildAgain = again->objectByID(buildID);
    ASSERT_TRUE(buildAgain);
    EXPECT_TRUE(buildAgain->isHaveExpectedTime());
    EXPECT_FLOAT_EQ(static_cast<float>(buildAgain->expectedTimeInUnits()), 3.0f);
    auto personAgain = kivWorkResource::workResourceByID(personID);
    ASSERT_TRUE(personAgain);
    EXPECT_EQ(personAgain->name(), "Ann Marie Lee");
    EXPECT_EQ(personAgain->addressBookPersonID(), person->addressBookPersonID());
    // The screen shown last comes back: the report's diagram, on its last root screen type.
    ASSERT_TRUE(delegate_->diagCont());
    EXPECT_EQ(delegate_->diagCont()->diagramm(), again);
}

}  // namespace newuser
