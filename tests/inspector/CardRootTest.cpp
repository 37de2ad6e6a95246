// The single-table card: its rows as tables per object type (the parameter rows of objects the
// old count got wrong among them), the edit state with the delayed report of typed text, the
// row deletes, inserts and moves checked in the store, the actions of its taps, switches and
// call-backs, and screenshots.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/kivLocation.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "inspector/kivAssignmentController.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardCalendarConditionsController.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardMilestoneController.h"
#include "inspector/legacy/kivCardTrigger6Controller.h"
#include "inspector/kivChecklistStepCell.h"
#include "platform/services/calendar/EventViewController.h"
#include "inspector/kivCardParmLateStartController.h"
#include "inspector/legacy/kivCardRootController.h"
#include "inspector/legacy/kivCardTiming6Controller.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivCardVersionController.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItem.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/screens/kivCardColorController.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

using RootCard = kivCardRootController;

// Fixture that opens the single-table card over one diagram and a recording host. A test adds
// objects to d, calls open() with one of them, then drives the table like a user or calls the card
// directly. What the card asked of its surroundings is read from host->calls, what the user would
// see from the table model, and what was stored from the objects or the database.
class CardRoot : public coretest::CoreTest {
protected:
    // The base set-up runs first, then the diagram, then the host that shows it. The log sink goes
    // in last, so errors logged while the diagram is made are not counted.
    void SetUp() override {
        CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        // The sink counts error lines and passes nothing on to the sink it replaces. It captures
        // this fixture, so it has to be taken out again before the fixture is destroyed.
        previousSink = platform::log::setSink([this](platform::log::Level level, std::string_view) {
            if (level == platform::log::Level::Error) ++tableErrors;
        });
    }
    // The sink that was in place before the test; TearDown hands it back.
    platform::log::Sink previousSink;
    // The order matters: the log sink goes first because it points into this fixture, then the
    // card and its screen are closed, and the base class tears down its own state last, when no
    // controller still holds an object.
    void TearDown() override {
        platform::log::setSink(previousSink);
        close();
        CoreTest::TearDown();
    }
    // Makes an object of the given type and puts it in the diagram passed as in, or in d when that
    // is null. With the default rectangle several objects lie on top of each other, so tests that
    // link two objects give the source its own place.
    std::shared_ptr<kivObject> add(int32_t type, const std::string& name, std::shared_ptr<kivDiagramm> in = nullptr,
                                   platform::Rect r = {400, 300, 150, 100}) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(name, r);
        o->setKivType(type);
        (in ? in : d)->addObject(o);
        return o;
    }
    // The card as a host shows it: the root of a navigation stack, in a popover on the tablet,
    // full screen on the phone.
    RootCard& open(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet, bool editing = false) {
        // Closing the previous card first lets a test call open() in a loop. It also means that a
        // reference returned by an earlier open() must not be used after the next one.
        close();
        // Item and modal are set before the card is created, because the card gets the host at
        // creation and with editing on already decides there whether to ask for a modal card.
        host->item = obj;
        host->modal = idiom == Idiom::Phone;
        // The second argument is true for the phone, as the modal flag is, so the phone idiom
        // always comes with full-screen presentation here.
        ui = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        root = std::make_shared<platform::ui::ViewController>();
        ui->show(root);
        card = RootCard::create(host, editing);
        nav = std::make_shared<platform::ui::NavigationController>(card);
        if (idiom == Idiom::Tablet) {
            popover = platform::ui::PopoverController::create(nav);
            // The width of 400 enters the expected line counts in HeightsOfNamesAndIllustrations;
            // another width changes those numbers.
            popover->setPopoverContentSize({400, 504});
            popover->presentFromRect({300, 300, 100, 60}, root->view().get(), platform::ui::ArrowAny, false);
        } else {
            nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
            root->presentViewController(nav, false);
        }
        // Lets the presentation finish, so the table has its cells before a test reads or taps
        // them.
        driver::settle();
        // Calls made while the card was created and shown are dropped, among them a request for a
        // modal card when it opens in editing. What a test finds in host->calls therefore comes
        // from its own actions.
        host->calls.clear();
        return *card;
    }
    // Takes the card down in the reverse order of open(): dismiss the popover or the full-screen
    // page, let the run loop settle, then release the controllers and the screen last. It may run
    // with nothing open, as it does on the first open() and again in TearDown.
    void close() {
        if (popover) popover->dismiss(false);
        popover.reset();
        // Covers the phone, where the navigation controller was presented from the root itself and
        // not through a popover.
        if (root && root->presentedViewController()) root->dismissViewController(false);
        driver::settle();
        card.reset();
        nav.reset();
        root.reset();
        ui.reset();
    }
    // Needs an open card: card is null before the first open() and after close().
    platform::ui::TableView& table() { return card->tableView(); }
    // Counts the rows as the table holds them, not as the card would count them now. consistent()
    // compares the two.
    std::vector<long> rowCounts() {
        std::vector<long> out;
        for (const auto& s : driver::tableModel(table())) out.push_back(static_cast<long>(s.rows.size()));
        return out;
    }
    // Row texts of one section in table order. The section has to exist, since the index is not
    // checked.
    std::vector<std::string> texts(long section) {
        std::vector<std::string> out;
        const auto model = driver::tableModel(table());
        for (const auto& r : model[static_cast<std::size_t>(section)].rows) out.push_back(r.text);
        return out;
    }
    // A row that does not exist fails the test with its section and row number, and gives an empty
    // model so that the remaining checks still run.
    driver::RowModel row(long section, long r) {
        auto m = driver::rowModel(table(), {section, r});
        EXPECT_TRUE(m) << section << "/" << r;
        return m.value_or(driver::RowModel{});
    }
    // The rows the table shows are the rows the card counts now (no section left behind).
    bool consistent() {
        // The error count is not reset within a test, so one table error makes each later call
        // return false, even if the rows have come to agree again.
        if (tableErrors > 0) return false;
        for (long sct = 0; sct < table().numberOfSections(); ++sct)
            if (table().numberOfRows(sct) != card->numberOfRows(table(), sct)) return false;
        // The loop above walks the table's sections; a section that the card counts but the table
        // lacks shows up in this comparison.
        return table().numberOfSections() == card->numberOfSections(table());
    }
    // An empty optional means that the section has no header, which differs from a header with
    // empty text. The section has to exist.
    std::optional<std::string> header(long section) { return driver::tableModel(table())[static_cast<std::size_t>(section)].header; }
    // Rows that the timing section adds while the calendar watch exists.
    static long watchRows() { return kivCalendarWatch::calendarWatch() ? 2 : 0; }

    // The top diagram of the test, named "Plan". It is what the host shows unless a test sets
    // host->shown to another one.
    std::shared_ptr<kivDiagramm> d;
    // Errors logged while the table took its updates (rows out of step with the changes).
    int tableErrors = 0;
    // One host serves all cards of a test. open() rewrites its item and modal and empties its
    // calls, but shown and undo stay as the test left them.
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<platform::ui::ViewController> root;
    // The card under test, also the bottom page of nav. Comparing it with nav->topViewController()
    // tells whether a page was pushed on it or has been popped again.
    std::shared_ptr<RootCard> card;
    std::shared_ptr<platform::ui::NavigationController> nav;
    // Set on the tablet alone; on the phone it stays null and the card is dismissed through root.
    std::shared_ptr<platform::ui::PopoverController> popover;
};

// ---- sections and rows ----

TEST_F(CardRoot, SectionsAndRowsByType) {
    // The timing section is longer by this number when a calendar watch exists, so the expected
    // counts are written as a base plus w.
    const long w = watchRows();
    auto decision = add(ObjectTypeDecisionPoint, "Ok?");
    // What altCount means depends on the object's type: here it is the number of options of a
    // decision, for a trigger its type, for a comment its style, and for a group its layout.
    decision->setAltCount(3);
    decision->setStringA(std::string("Yes"));
    decision->setStringB(std::string("No"));
    decision->setStringC(std::string("Later"));
    auto trigger = add(ObjectTypeTrigger, "Bell");
    trigger->setAltCount(TriggerTypePort);
    auto folder = std::dynamic_pointer_cast<kivFolder>(add(ObjectTypeFolder, "Projects"));
    // The drill-down has to be added before it can be fetched in the next line; that inner diagram
    // serves below as the case of a diagram in a folder.
    folder->addDrillDownUsing(0);
    auto inFolder = folder->drillDown();
    // One object and the table expected for it. The list rows holds one count per section with the
    // flag section last; an empty headers list means that the headers are not compared for this
    // case.
    struct Case {
        const char* name;
        std::shared_ptr<kivObject> obj;
        std::vector<long> rows;
        std::vector<std::optional<std::string>> headers;
    } cases[] = {
        {"process", add(ObjectTypeCommonProcess, "Cut"), {2, 2, 0, 1, 2 + w, 0, 0, 0, 1, 1, 1, 3},
         {std::nullopt, "Name & Description", std::nullopt, "Drill-down diagram", "Timing", std::nullopt, std::nullopt,
          std::nullopt, "Inputs", "Outputs", "Diagram score, %", std::nullopt}},
        // A resource adds its milestone row after the timing rows.
        {"resource", add(ObjectTypeCommonResource, "Saw"), {2, 2, 0, 1, 3 + w, 0, 0, 0, 1, 1, 1, 3}, {}},
        // Three options: the count row and A to C.
        {"decision", decision, {2, 2, 4, 0, 2 + w, 0, 0, 0, 1, 1, 1, 3}, {}},
        // A port trigger: its type and its port.
        {"trigger", trigger, {2, 2, 2, 0, 2 + w, 0, 0, 0, 1, 1, 1, 3}, {}},
        // A folder runs with its drill-down: progress and start.
        {"folder", folder, {2, 2, 4, 1, 3 + w, 0, 0, 0, 1, 1, 1, 3}, {}},
        // A group has a colour: its tint row.
        {"group", add(ObjectTypeGroup, "Lane"), {2, 2, 2, 0, 0, 0, 0, 1, 3},
         {std::nullopt, "Name & Description", "Group options", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt}},
        {"comment", add(ObjectTypeComment, "Note"), {2, 2, 1, 0, 0, 0, 0, 0, 3}, {}},
        {"proxy", add(ObjectTypeProxy, "Stand-in"), {2, 2, 1, 0, 2 + w, 0, 0, 0, 1, 1, 1, 3}, {}},
        // A time buffer without fever data has no option row.
        {"time buffer", add(ObjectTypeTimeBuffer, "Buffer"), {2, 2, 0, 0, 2 + w, 0, 0, 0, 1, 1, 1, 3}, {}},
        // A diagram in a folder: versions, and only "Link to this object" in its flags.
        {"diagram in a folder", inFolder, {2, 2, 6, 1, 1},
         {std::nullopt, "Name & Description", "Diagram options", "Diagram versions", std::nullopt}},
        {"diagram", d, {2, 2, 6, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A diagram's own card is opened while the host shows that diagram; the other objects are
        // shown in d. The static cast is backed by the type test in front of it.
        host->shown = c.obj->kivType() == ObjectTypeDiagram ? std::static_pointer_cast<kivDiagramm>(c.obj) : d;
        auto& page = open(c.obj);
        EXPECT_EQ(rowCounts(), c.rows);
        // The flag section is the last one whatever the number of sections: index 11 for a process
        // with 12 sections, 8 for a group with 9, 3 for the top diagram with 4.
        EXPECT_EQ(page.flagSection() + 1, static_cast<long>(c.rows.size()));
        if (!c.headers.empty()) {
            std::vector<std::optional<std::string>> got;
            for (const auto& s : driver::tableModel(table())) got.push_back(s.header);
            EXPECT_EQ(got, c.headers);
        }
        // The flag section's rows are its kinds.
        const long flags = page.flagSection();
        // The last expected count is that of the flag section: three rows for an object and one
        // for a diagram, which cannot be hidden or given an appearance here.
        EXPECT_EQ(page.flagSectionNumberOfRows(), c.rows.back());
        if (c.obj->kivType() == ObjectTypeDiagram) {
            EXPECT_EQ(texts(flags), (std::vector<std::string>{"Link to this object"}));
        } else {
            EXPECT_EQ(texts(flags), (std::vector<std::string>{"Hidden object", "Link to this object", "Appearance"}));
        }
    }
    host->shown = d;
    open(decision);
    // Row 0 is the number of options and the options follow, so option A is row 1. The delete and
    // move tests below count on this shift by one.
    EXPECT_EQ(texts(2), (std::vector<std::string>{"Number of options", "A:", "B:", "C:"}));
    open(trigger);
    // No port was set on this trigger, and its row shows the label of port 0.
    EXPECT_EQ(texts(2), (std::vector<std::string>{"Type:", kivLink::labelForPort(0)}));
}

// The options section of every kind, row by row as the table shows it, viewing and editing.
TEST_F(CardRoot, OptionRowsOfEveryKind) {
    // Each object below stands for one shape of the options section. Section 2 is then compared as
    // one string, so a change in a cell's style, text, accessory or height is noticed together
    // with its row.
    auto decision = add(ObjectTypeDecisionPoint, "Ok?");
    decision->setAltCount(3);
    decision->setStringA(std::string("Yes"));
    decision->setStringB(std::string("No"));
    decision->setStringC(std::string("Later"));
    auto dateTrigger = add(ObjectTypeTrigger, "Alarm");
    dateTrigger->setAltCount(TriggerTypeDate);
    // Taken as seconds since 1970, 1.6e9 is 13 September 2020, 12:26:40 UTC, which the date row
    // shows as "9/13/20, 12:26 PM". The expected text thus depends on a UTC time zone and the US
    // short format.
    dateTrigger->setObjectDate(1.6e9);
    auto manual = add(ObjectTypeTrigger, "Bell");
    auto folder = std::dynamic_pointer_cast<kivFolder>(add(ObjectTypeFolder, "Projects"));
    auto master = add(ObjectTypeCommonProcess, "Master");
    auto proxy = std::dynamic_pointer_cast<kivProxy>(add(ObjectTypeProxy, "Stand-in"));
    // With a master the proxy's row shows the master's name and, as its detail, the name of the
    // diagram it lies in, "Plan". The unset proxy below shows an invitation to choose instead.
    proxy->setMaster(master);
    auto unset = add(ObjectTypeProxy, "Loose");
    auto comment = add(ObjectTypeComment, "Note");
    // The style decides which row a viewed comment shows. While editing five styles are listed,
    // and this one still carries accessory 3.
    comment->setAltCount(CommentStyleNoBorder);
    auto group = add(ObjectTypeGroup, "Lane");
    group->setColorRed(1);
    group->setColorAlpha(0.5);
    // Writes each row as style, text, detail, accessory, editing accessory, editing style, height
    // and "image", divided by bars and closed with a semicolon. So "2|A:|Yes|0|0|1|44.000000|;" is
    // option A with editing style 1, no image and height 44, which std::to_string prints with six
    // decimals.
    auto summary = [this](long section) {
        std::string out;
        const auto model = driver::tableModel(table());
        for (const auto& r : model[static_cast<std::size_t>(section)].rows) {
            // The enumerators are written as their numbers. Reordering or inserting values in the
            // cell style, accessory or editing style enums changes the expected strings even
            // though the card looks the same.
            out += std::to_string(static_cast<int>(r.style)) + "|" + r.text + "|" + r.detail + "|" +
                   std::to_string(static_cast<int>(r.accessory)) + "|" +
                   std::to_string(static_cast<int>(r.editingAccessory)) + "|" +
                   std::to_string(static_cast<int>(r.editingStyle)) + "|" + std::to_string(r.height) + "|" +
                   (r.hasImage ? "image" : "") + ";";
        }
        return out;
    };
    // The same object may appear twice, viewed and in editing, because the editing style and the
    // listed comment styles differ between the two.
    const struct Case {
        const char* name;
        std::shared_ptr<kivObject> obj;
        bool editing;
        const char* rows;
    } cases[] = {
        {"decision", decision, false, "1|Number of options|3|1|0|0|44.000000|;"
         "2|A:|Yes|0|0|0|44.000000|;"
         "2|B:|No|0|0|0|44.000000|;"
         "2|C:|Later|0|0|0|44.000000|;"},
        {"decision editing", decision, true, "1|Number of options|3|1|0|0|44.000000|;"
         "2|A:|Yes|0|0|1|44.000000|;"
         "2|B:|No|0|0|1|44.000000|;"
         "2|C:|Later|0|0|1|44.000000|;"},
        {"date trigger", dateTrigger, false, "2|Type:|Fire on date|1|0|0|44.000000|;"
         "2|Date:|9/13/20, 12:26 PM|0|0|0|44.000000|;"},
        {"manual trigger", manual, false, "2|Type:|Manual activation|1|0|0|44.000000|;"},
        {"folder", folder, false, "3|Move folder to diagram||1|0|0|44.000000|;"
         "2|iCloud|Share not available|0|0|0|44.000000|;"
         "0|Use timing||0|0|0|44.000000|;"
         "0|Show timing||0|0|0|44.000000|;"},
        {"proxy", proxy, false, "3|Master|Plan|1|1|0|44.000000|;"},
        {"proxy without master", unset, true, "3|Choose an object for the proxy||1|1|2|44.000000|;"},
        {"comment", comment, false, "0|No border comment||3|0|0|44.000000|;"},
        {"comment editing", comment, true, "0|General comment||0|0|0|44.000000|;"
         "0|Thin border comment||0|0|0|44.000000|;"
         "0|No border comment||3|0|0|44.000000|;"
         "0|Border only comment||0|0|0|44.000000|;"
         "0|Transparent comment||0|0|0|44.000000|;"},
        {"group", group, false, "0|||0|0|0|73.000000|;"
         "0|||1|1|0|44.000000|;"},
        {"diagram", d, false, "0|Lock changes||0|0|0|44.000000|;"
         "0|Sync plan with real||0|0|0|44.000000|;"
         "0|Footer||0|0|0|44.000000|;"
         "0|||0|0|0|7.000000|;"
         "3|Checklist||1|1|0|44.000000|;"
         "0|||0|0|0|77.593750|;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->shown = c.obj->kivType() == ObjectTypeDiagram ? std::static_pointer_cast<kivDiagramm>(c.obj) : d;
        open(c.obj, Idiom::Tablet, c.editing);
        // Section 2 holds the options for objects and diagrams alike.
        EXPECT_EQ(summary(2), c.rows);
    }
}

// In edit mode the lists get their add rows and the parameters every row an object may have.
TEST_F(CardRoot, RowsWhileEditing) {
    // A logistics process is used because it moves something from one place to another: its
    // parameters list a source and a destination, where other types list a source alone.
    const long w = watchRows();
    auto move = add(ObjectTypeLogisticsProcess, "Carry");
    auto& page = open(move, Idiom::Tablet, true);
    // Compared with viewing, work and material resources get one add row each and the parameters
    // go from none to ten. Inputs and outputs keep their count of one, so their text is checked
    // separately below.
    EXPECT_EQ(rowCounts(), (std::vector<long>{2, 2, 0, 1, 2 + w, 1, 1, 10, 1, 1, 1, 3}));
    // The order of the kinds is the order on the screen: times, place, then link, illustration and
    // tint, with a spacer between the groups.
    EXPECT_EQ(page.parmSectionRows(),
              (std::vector<int32_t>{RootCard::kParmExpectedTime, RootCard::kParmLateStart, RootCard::kParmCalendar,
                                    RootCard::kParmSpacer, RootCard::kParmSource, RootCard::kParmDestination,
                                    RootCard::kParmSpacer, RootCard::kParmLink, RootCard::kParmIllustration,
                                    RootCard::kParmTint}));
    // The object has no resources, so these headers are there on account of the add rows.
    EXPECT_EQ(header(RootCard::kSectionWork), "Work resources");
    EXPECT_EQ(header(RootCard::kSectionMaterial), "Material resources");
    EXPECT_EQ(header(RootCard::kSectionParm), "Parameters");
    EXPECT_EQ(texts(RootCard::kSectionInputs), std::vector<std::string>{"Add new input"});
    // An empty list and a parameter without a value both offer Insert; a spacer offers nothing,
    // since there is nothing behind it to add or delete.
    EXPECT_EQ(row(RootCard::kSectionInputs, 0).editingStyle, CellEditingStyle::Insert);
    EXPECT_EQ(row(RootCard::kSectionParm, 4).editingStyle, CellEditingStyle::Insert);  // no place yet
    EXPECT_EQ(row(RootCard::kSectionParm, 3).editingStyle, CellEditingStyle::None);    // spacer
    // A swipe shows the rows of viewing: the object has none of its own.
    page.willBeginEditingRow(table(), {RootCard::kSectionParm, 0});
    // Editing a single row by a swipe is a state of its own: the list falls back to what the
    // object has, here no parameters, although the card was opened in full editing.
    EXPECT_TRUE(page.isRowEditing());
    EXPECT_TRUE(page.parmSectionRows().empty());
    // Leaving the edit state has to bring the table's rows in line with the card's count again,
    // from the swipe state as well.
    page.saveEdited();
    EXPECT_TRUE(consistent());
}

// Without an object the card keeps the section layout of an ordinary object, twelve sections with
// the flags at index 11. The first eleven are empty and the last has its link row, so code that
// counts sections must cope with a null object.
TEST_F(CardRoot, ACardWithoutObjectShowsOnlyItsLink) {
    auto& page = open(nullptr);
    EXPECT_EQ(page.flagSection(), 11);
    std::vector<long> rows(11, 0);
    rows.push_back(1);
    EXPECT_EQ(rowCounts(), rows);
    EXPECT_EQ(texts(11), (std::vector<std::string>{"Link to this object"}));
    EXPECT_EQ(page.title(), "");
}

// The old count said 4 + 0 + 3 rows for a time buffer or proxy with an allocation it may not
// hold, and 2 + 2 for a group with an expected time; the card counts the kinds it lists.
TEST_F(CardRoot, TheParameterRowsAreCountedFromTheirKinds) {
    // Both allocations share this one location; the test needs a place to exist, not two different
    // ones.
    auto location = kivLocation::create();
    // Gives an object a place. The allocation is told its object and its location before the
    // object takes it, so both directions of the relation are set.
    auto placed = [&location](const std::shared_ptr<kivObject>& o) {
        auto a = kivAllocation::create();
        a->setObject(o);
        a->setLocation(location);
        o->setAllocation(a);
    };
    auto buffer = add(ObjectTypeTimeBuffer, "Buffer");
    placed(buffer);
    auto proxy = add(ObjectTypeProxy, "Stand-in");
    placed(proxy);
    auto lane = add(ObjectTypeGroup, "Lane");
    // Gives the group a time row although a group has no timing rows of its own; this is the case
    // in which a count by object type and a count of listed kinds can drift apart.
    lane->setExpectedTime(3600);
    using K = std::vector<int32_t>;
    // Nine kinds for objects with one place: three times, a spacer, the source, a spacer, then
    // link, illustration and tint. There is no destination, which is why a logistics process has
    // ten.
    const K inherited{RootCard::kParmExpectedTime, RootCard::kParmLateStart, RootCard::kParmCalendar, RootCard::kParmSpacer,
                      RootCard::kParmSource,       RootCard::kParmSpacer,    RootCard::kParmLink,     RootCard::kParmIllustration,
                      RootCard::kParmTint};
    // Empty texts mean that the row texts are not compared; the kinds are compared in each case.
    struct Case {
        const char* name;
        std::shared_ptr<kivObject> obj;
        K kinds;
        std::vector<std::string> texts;
    } cases[] = {
        {"time buffer", buffer, inherited,
         {"Add expected time", "Add late start time", "Set working calendar", "", "", "", "Add external link",
          "Add illustration", "Add tint color"}},
        {"proxy", proxy, inherited, {}},
        {"group with an expected time", lane,
         K{RootCard::kParmExpectedTime, RootCard::kParmSpacer, RootCard::kParmSource, RootCard::kParmSpacer, RootCard::kParmLink,
           RootCard::kParmIllustration},
         {"Expected time", "", "", "", "Add external link", "Add illustration"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& page = open(c.obj, Idiom::Tablet, true);
        EXPECT_EQ(page.parmSectionRows(), c.kinds);
        // The list of kinds is the source for the count, the table's number of rows and the kind
        // of each row. If one of them were worked out separately, the table could ask for a row
        // that has no kind.
        EXPECT_EQ(page.parmSectionNumberOfRows(), static_cast<long>(c.kinds.size()));
        EXPECT_EQ(table().numberOfRows(RootCard::kSectionParm), static_cast<long>(c.kinds.size()));
        for (long r = 0; r < static_cast<long>(c.kinds.size()); ++r)
            EXPECT_EQ(page.parmSectionTypeForRow(r), c.kinds[static_cast<std::size_t>(r)]);
        if (!c.texts.empty()) {
            EXPECT_EQ(texts(RootCard::kSectionParm), c.texts);
        }
        // Every listed row has a cell and a height; the row after them is none.
        EXPECT_EQ(page.parmSectionTypeForRow(static_cast<long>(c.kinds.size())), RootCard::kParmNone);
        // Row 1 is the late start with the usual height of 44, except in the group, which has no
        // late start: there row 1 is the spacer with height 7.
        EXPECT_DOUBLE_EQ(row(RootCard::kSectionParm, 1).height, c.obj == lane ? 7.0 : 44.0);
    }
    // Outside editing only what the object has: the time buffer's place alone.
    open(buffer);
    // The place counts as something the object has, so its row remains in viewing. The spacers
    // around it go, since there are no groups left to divide.
    EXPECT_EQ(card->parmSectionRows(), K{RootCard::kParmSource});
    EXPECT_EQ(header(RootCard::kSectionParm), std::nullopt);
}

// Row heights follow the text length and the picture's height, with different limits in viewing
// and editing. The name has 100 characters, enough for several lines, and the description 2000,
// enough to pass the editing limit.
TEST_F(CardRoot, HeightsOfNamesAndIllustrations) {
    auto obj = add(ObjectTypeCommonProcess, std::string(100, 'n'));
    obj->setDescription(std::string(2000, 'd'));
    auto& page = open(obj);
    // The card is 400 wide in its popover: 100 x 14 / 380 + 1 = 4 lines.
    const long lines = page.numberOfLinesFor(RootCard::kNameLines);
    // The cast cuts the fraction off: 1400 / 380 + 1 is 4.68, which gives 4 lines. The 20 taken
    // from the width and the 14 per character have to match the card's own estimate.
    EXPECT_EQ(lines, static_cast<long>(100.0 * 14 / (page.view()->bounds().width - 20) + 1));
    // With 4 lines this is 14 + 80 = 94 in viewing.
    EXPECT_DOUBLE_EQ(row(1, 0).height, 14 + 20.0 * lines);
    page.startEdit();
    // Editing adds 40, so the name row becomes 134 and stays below the limit of 300.
    EXPECT_DOUBLE_EQ(row(1, 0).height, std::min(300.0, 14 + 20.0 * lines + 40));
    EXPECT_DOUBLE_EQ(row(1, 1).height, 300);  // never past 300 while editing
    page.saveEdited();
    EXPECT_GT(row(1, 1).height, 300);          // no limit outside editing
    EXPECT_EQ(page.numberOfLinesFor(7), 2);

    // The picture's height is held between 44 and 150: 30 is raised to 44, 100 is kept and 500 is
    // cut to 150.
    struct Case {
        int height;
        double row;
    } images[] = {{30, 44}, {100, 100}, {500, 150}};
    for (const auto& c : images) {
        platform::gfx::ImageContext ctx({40, static_cast<double>(c.height)});
        // The image is set on the object directly, past the card, so the table has to be reloaded
        // before it knows the new row or height.
        obj->setImage(std::make_shared<platform::Image>(ctx.image()));
        table().reloadData();
        const auto kinds = page.parmSectionRows();
        // The row is looked up by kind, because outside editing its number depends on which other
        // parameters the object has. The assertion below guards the index taken from the iterator.
        const auto at = std::find(kinds.begin(), kinds.end(), RootCard::kParmIllustration);
        ASSERT_NE(at, kinds.end());
        EXPECT_DOUBLE_EQ(row(RootCard::kSectionParm, at - kinds.begin()).height, c.row) << c.height;
    }
}

// ---- the timing section ----

TEST_F(CardRoot, TimingRows) {
    // Follows one resource from no timing through a running one to a finished one. Each change is
    // made on the diagram or object, so the table is reloaded by hand before it is read.
    const long w = watchRows();
    auto saw = add(ObjectTypeCommonResource, "Saw");
    auto& page = open(saw);
    EXPECT_EQ(header(RootCard::kSectionTiming), "Timing");
    auto rows = texts(RootCard::kSectionTiming);
    ASSERT_EQ(static_cast<long>(rows.size()), 3 + w);
    EXPECT_EQ(rows[0], "No timing");
    EXPECT_EQ(rows[1], "Milestone");
    EXPECT_EQ(row(RootCard::kSectionTiming, 1).detail, "Not defined");
    EXPECT_EQ(rows[2], "Fix start date");
    // The watch rows come after the three fixed ones, so the first of them is row 3; it is taller
    // than an ordinary row.
    if (w) {
        EXPECT_DOUBLE_EQ(row(RootCard::kSectionTiming, 3).height, 73);
    }

    // The run in real mode is what gives the objects their timing. After it the row "No timing"
    // gives way to the status and the start.
    d->diagrammRun(kivTiming::kReal);
    ASSERT_TRUE(saw->timing());
    table().reloadData();
    rows = texts(RootCard::kSectionTiming);
    EXPECT_EQ(rows[0], "Status");
    EXPECT_EQ(row(RootCard::kSectionTiming, 0).detail, "Unconfirmed");
    EXPECT_EQ(rows[1], "Start");
    // Progress 1 confirms a resource and gives it an end. The end row comes after the start, so
    // the section grows to five rows plus those of the watch.
    saw->setProgress(1.0f);
    table().reloadData();
    EXPECT_EQ(row(RootCard::kSectionTiming, 0).detail, "Confirmed");
    EXPECT_EQ(texts(RootCard::kSectionTiming)[2], "End");
    EXPECT_EQ(static_cast<long>(texts(RootCard::kSectionTiming).size()), 5 + w);
    (void)page;
}

// ---- editing ----

TEST_F(CardRoot, TypingIsWrittenAtOnceAndReportedAfterTheLastKeystroke) {
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    // Saving first leaves the object with nothing to store, so that isNeedSave() below can be put
    // down to the typing.
    d->save();
    auto& page = open(obj, Idiom::Tablet, true);
    ASSERT_TRUE(table().isEditing());
    ASSERT_TRUE(page.nameEdit());
    ASSERT_TRUE(driver::typeInto(*page.nameEdit(), "ed"));
    // The text goes to the end of the field and is in the object at once, "Pack" plus "ed"; only
    // the report to the host waits.
    EXPECT_EQ(obj->name(), "Packed");
    EXPECT_TRUE(obj->isNeedSave());
    auto& loop = platform::RunLoop::main();
    // Half a second passes, a key is typed, and another half second passes: 1.0 since the first
    // text but 0.5 since the last, so nothing is reported. At 0.8 after the last key there is
    // exactly one report. The delay thus lies between 0.5 and 0.8 seconds and starts anew with
    // each keystroke.
    loop.advance(0.5);
    ASSERT_TRUE(driver::typeInto(*page.nameEdit(), "!"));  // moves the report
    loop.advance(0.5);
    EXPECT_EQ(host->count("objectChanged"), 0);
    loop.advance(0.3);
    EXPECT_EQ(host->count("objectChanged"), 1);
    // The pending report is cleared once it has fired, so it cannot be taken for one that is still
    // waiting.
    EXPECT_FALSE(page.updateDelay());

    // Cancel leaves what was typed in the object.
    ASSERT_TRUE(driver::typeInto(*page.descEdit(), "Boxes"));
    // Cancel ends the edit state but undoes nothing, since typing goes into the object directly
    // and no copy of the old text is put back.
    page.cancelEdited();
    EXPECT_TRUE(consistent());  // the add rows of inputs and outputs are gone from the table too
    EXPECT_FALSE(table().isEditing());
    // The edit fields exist in editing alone; the name is shown as plain text again.
    EXPECT_FALSE(page.nameEdit());
    EXPECT_EQ(obj->description(), "Boxes");
    EXPECT_EQ(texts(1), (std::vector<std::string>{"Packed!", "Boxes"}));
    obj->save();
    EXPECT_EQ(coretest::text(db(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(obj->kivID())),
              "Packed!");

    // Done reports at once.
    host->calls.clear();
    page.startEdit();
    ASSERT_TRUE(driver::typeInto(*page.nameEdit(), "?"));
    // Done does not wait for the delay: the report is there without the run loop being advanced,
    // and it is there once.
    page.saveEdited();
    EXPECT_TRUE(consistent());
    EXPECT_EQ(host->count("objectChanged"), 1);
    EXPECT_EQ(obj->name(), "Packed!?");
}

// The Edit button, the switch to a form sheet and the lock all depend on state read from the host
// and the diagram. The test goes through them in the order a user would.
TEST_F(CardRoot, EditButtonsFollowTheLock) {
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    open(obj);
    ASSERT_TRUE(card->navigationItem().rightBarButtonItem());
    EXPECT_EQ(card->navigationItem().rightBarButtonItem()->title(), "Edit");
    EXPECT_EQ(card->navigationItem().leftBarButtonItems().size(), 2u);  // close and form
    // Fires the button's own action, so the path from the button to the edit state is tested and
    // not just startEdit().
    ASSERT_TRUE(card->navigationItem().rightBarButtonItem()->trigger());
    EXPECT_TRUE(table().isEditing());
    EXPECT_EQ(card->navigationItem().rightBarButtonItem()->title(), "Done");
    EXPECT_EQ(host->count("needModalCard 1 0"), 1);  // the tablet lies: the card asks for a form sheet
    // The form sheet's card, made in editing, does not ask again.
    host->modal = true;
    host->calls.clear();
    // Created directly and never shown: editing is already on when create() returns. With
    // host->modal set the card takes itself to be the form sheet, so asking again would present a
    // second one.
    auto again = RootCard::create(host, true);
    EXPECT_TRUE(again->tableView().isEditing());
    EXPECT_EQ(host->count("needModalCard 1 0"), 0);
    // A locked diagram: no Edit, switches off.
    d->setIsHiddenOrLocked(true);
    // open() also sets host->modal back to false for the tablet, so it is the lock and not the
    // modal state that takes the button away.
    open(obj);
    EXPECT_FALSE(card->isCanEdit());
    EXPECT_FALSE(card->navigationItem().rightBarButtonItem());
    // The button is gone, so the method is called directly: startEdit() has to refuse on its own,
    // as code other than the button can call it.
    card->startEdit();
    EXPECT_FALSE(table().isEditing());
}

TEST_F(CardRoot, DeletingAndMovingDecisionOptions) {
    auto decision = add(ObjectTypeDecisionPoint, "Ok?");
    // Four options, so that one can be deleted from the middle and two others have to move up.
    decision->setAltCount(4);
    decision->setStringA(std::string("A1"));
    decision->setStringB(std::string("B1"));
    decision->setStringC(std::string("C1"));
    decision->setStringD(std::string("D1"));
    d->save();
    open(decision, Idiom::Tablet, true);
    // Row 2 is option B, as row 0 is the number of options.
    EXPECT_EQ(row(2, 2).editingStyle, CellEditingStyle::Delete);
    table().commitEditing({2, 2});  // B
    // Deleting B lowers the count to 3 and moves C and D one place up, giving A1, C1, D1. The
    // fourth text is not erased; it is merely no longer shown, because the count ends before it.
    EXPECT_EQ(decision->altCount(), 3u);
    EXPECT_EQ(texts(2), (std::vector<std::string>{"Number of options", "A:", "B:", "C:"}));
    EXPECT_EQ(decision->stringA(), "A1");
    EXPECT_EQ(decision->stringB(), "C1");
    EXPECT_EQ(decision->stringC(), "D1");
    EXPECT_EQ(decision->stringD(), "D1");  // D keeps its text
    // The delete changes the count and two texts but is reported as one change.
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    d->save();
    EXPECT_EQ(coretest::text(db(), "SELECT string_b FROM kiv_object WHERE object_id=" + std::to_string(decision->kivID())),
              "C1");

    // Moving C above A; a proposal onto the count row lands on row 1.
    EXPECT_EQ(card->targetIndexPathForMove(table(), {2, 3}, {2, 0}), (IndexPath{2, 1}));
    // A proposal in another section is sent back to the row the move started from.
    EXPECT_EQ(card->targetIndexPathForMove(table(), {2, 3}, {5, 0}), (IndexPath{2, 3}));
    // The options between the two places shift by one: A1, C1, D1 with the third moved to the
    // front becomes D1, A1, C1.
    card->moveRow(table(), {2, 3}, {2, 1});
    EXPECT_EQ(decision->stringA(), "D1");
    EXPECT_EQ(decision->stringB(), "A1");
    EXPECT_EQ(decision->stringC(), "C1");
    EXPECT_TRUE(decision->isNeedSave());

    // Two options: none may be deleted.
    decision->setAltCount(2);
    table().reloadData();
    EXPECT_EQ(row(2, 1).editingStyle, CellEditingStyle::None);
    // The commit is sent although the row offers no delete, so the limit of two options has to
    // hold in the handler as well as in the editing style.
    table().commitEditing({2, 1});
    EXPECT_EQ(decision->altCount(), 2u);
}

// Adds a folder with three versions: the one that came with its drill-down, named "Current", and
// two more named "Second" and "Third". In the version list they have the indexes 0, 1 and 2.
class CardVersions : public CardRoot {
protected:
    void SetUp() override {
        CardRoot::SetUp();
        folder = std::dynamic_pointer_cast<kivFolder>(add(ObjectTypeFolder, "Projects"));
        folder->addDrillDownUsing(0);
        contents = folder->drillDown();
        contents->setName(std::string("Current"));
        d->hierarchySave();
        // A failed assertion in SetUp keeps the test body from running, so the tests can index
        // versions() without checking its size.
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(folder->addVersion());
        (*folder->versions())[1]->setName(std::string("Second"));
        (*folder->versions())[2]->setName(std::string("Third"));
    }
    // The folder whose card is opened; its versions() list is the order that the rows in section 3
    // show.
    std::shared_ptr<kivFolder> folder;
    // The folder's drill-down as it was before versions were added. Its name is what row 0 shows.
    std::shared_ptr<kivDiagramm> contents;
};

// Section 3 puts the title "Versions" at row 1, between the first version and the rest. Version 0
// is therefore row 0, and version n from 1 on is row n + 1; in editing the add row follows the
// last version.
TEST_F(CardVersions, RowsAndTheMoveWithItsFixUp) {
    open(folder);
    EXPECT_EQ(texts(3), (std::vector<std::string>{"Current", "Versions", "Second", "Third"}));
    EXPECT_EQ(row(3, 0).detail, "Original version");
    EXPECT_EQ(row(3, 2).accessory, AccessoryType::DetailDisclosureButton);
    EXPECT_DOUBLE_EQ(row(3, 1).height, 28);
    card->startEdit();
    EXPECT_EQ(texts(3).back(), "Add folder version");
    EXPECT_EQ(row(3, 4).editingStyle, CellEditingStyle::Insert);
    // Versions can be moved, the title row and the add row cannot.
    EXPECT_TRUE(card->canMoveRow(table(), {3, 0}));
    EXPECT_FALSE(card->canMoveRow(table(), {3, 1}));
    EXPECT_FALSE(card->canMoveRow(table(), {3, 4}));
    // The first version below the last: from index 0 to the last index.
    const auto first = (*folder->versions())[0];
    // A proposal outside the section is pulled to the last version row, 3, and not to the add row
    // after it. Decision options behave differently: there such a proposal returns the row to
    // where it came from.
    EXPECT_EQ(card->targetIndexPathForMove(table(), {3, 0}, {9, 0}), (IndexPath{3, 3}));
    auto moved = driver::tableModel(table());
    // Moving row 0 to row 3 takes version 0 to index 2, because the title row is left out of the
    // count. The table itself now reads Versions, Second, Third, Current, with the title on top.
    table().moveRowByUser({3, 0}, {3, 3});
    EXPECT_EQ((*folder->versions())[2], first);
    EXPECT_EQ(host->count("objectChanged"), 1);
    // The title comes back to row 1 once the move handler has returned.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(texts(3)[1], "Versions");

    // Inserting adds a version; deleting row 2 removes version 1.
    table().commitEditing({3, 4});
    // Four versions, the title and the add row make the six rows below. Row 2 is again version 1,
    // the one that the delete removes.
    ASSERT_EQ(folder->versions()->size(), 4u);
    EXPECT_EQ(static_cast<long>(texts(3).size()), 6);
    table().commitEditing({3, 2});
    EXPECT_EQ(folder->versions()->size(), 3u);
    d->hierarchySave();
    // Three versions remain in memory and three links are stored, so the removed version left none
    // behind and the inserted one was written.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 3);
}

// A tap on a version row does one of two things, depending on whether the host already shows that
// version's diagram.
TEST_F(CardVersions, TheDiagramOfAVersionOpensItsOwnRow) {
    auto second = (*folder->versions())[1]->diagramm();
    ASSERT_TRUE(second);
    host->shown = second;
    open(second);
    // The check mark is on row 2 because the second version, index 1, is the diagram being shown.
    EXPECT_EQ(row(3, 2).accessory, AccessoryType::Checkmark);
    ASSERT_TRUE(driver::tapRow(table(), {3, 2}));
    // For the version on screen there is nowhere to go, so the tap opens its own page, and the
    // folder is marked for saving.
    EXPECT_TRUE(dynamic_cast<kivCardVersionController*>(nav->topViewController().get()));
    EXPECT_TRUE(folder->isNeedSave());
    driver::tapBackButton();
    // Another version drills down to it and closes the card.
    host->calls.clear();
    ASSERT_TRUE(driver::tapRow(table(), {3, 3}));
    // The drill-down is asked for before the card is dismissed. After that the card has let go of
    // its delegate, so it can send the host nothing more.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"drillDownVersion", "dismissCard"}));
    EXPECT_FALSE(card->kivDelegate());
}

// Assignments differ from the other rows in two ways: their removal is reported through
// objectChangedWithDelay, and a new one is already attached to the object while its editor is
// opening.
TEST_F(CardRoot, RemovingAnAssignmentReportsWithDelay) {
    auto obj = add(ObjectTypeCommonProcess, "Cut");
    auto a = kivAssignment::create();
    obj->addAssignment(a);
    d->save();
    open(obj, Idiom::Tablet, true);
    EXPECT_EQ(header(RootCard::kSectionWork), "Work resources");
    EXPECT_EQ(texts(RootCard::kSectionWork).back(), "Assign working resource");
    table().commitEditing({RootCard::kSectionWork, 0});
    // The list may be null or empty after the last assignment has gone; either will do.
    EXPECT_FALSE(obj->assignments() && !obj->assignments()->empty());
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChangedWithDelay"});
    EXPECT_EQ(texts(RootCard::kSectionWork), (std::vector<std::string>{"Assign working resource"}));
    // The add row opens the editor of a new assignment.
    ASSERT_TRUE(driver::tapRow(table(), {RootCard::kSectionWork, 0}));
    EXPECT_TRUE(dynamic_cast<kivAssignmentController*>(nav->topViewController().get()));
    // The new assignment is in the object as soon as the editor opens, before anything has been
    // entered in it.
    EXPECT_EQ(obj->assignments()->size(), 1u);
}

// A link belongs to two objects and the diagram, so the card tells the host before the link goes
// and asks for an update afterwards.
TEST_F(CardRoot, DeletingTheOnlyInputGoesThroughTheHost) {
    auto from = add(ObjectTypeCommonProcess, "Cut", nullptr, {100, 300, 150, 100});
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    auto link = d->linkFrom(from, obj);
    // The link is stored before the delete, so the count of zero further down shows that its
    // record was removed and not that it was never written.
    d->save();
    // The host needs an undo manager here because the test goes on to undo the delete.
    host->undo = std::make_unique<platform::UndoManager>();
    open(obj, Idiom::Tablet, true);
    EXPECT_EQ(texts(RootCard::kSectionInputs), (std::vector<std::string>{"Cut", "Add new input"}));
    table().commitEditing({RootCard::kSectionInputs, 0});
    EXPECT_EQ(host->calls, (std::vector<std::string>{"linkWillDeleted", "update"}));
    // The single true entry says that the link was still listed when the host was told of the
    // delete, so the host can still find what it has to clean up.
    EXPECT_EQ(host->stillListed, std::vector<bool>{true});
    EXPECT_TRUE(obj->inputsFull().empty());
    EXPECT_EQ(texts(RootCard::kSectionInputs), (std::vector<std::string>{"Add new input"}));
    d->save();
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link"), 0);
    ASSERT_TRUE(host->undo->canUndo());  // the link's own delete registered its undo
    // Undo brings the link back to the object's inputs after it has left both the memory and the
    // database.
    host->undo->undo();
    EXPECT_EQ(obj->inputsFull().size(), 1u);
}

// Gives an object four parameters, deletes each through the table and checks that its row turns
// from Delete to Insert in place.
TEST_F(CardRoot, ParameterDeletesAndInserts) {
    auto obj = add(ObjectTypeCommonProcess, "Cut");
    obj->setExpectedTime(3600);
    obj->setLateStartTime(600);
    obj->setLinkRef(std::string("https://example.org"));
    // Setting the alpha alone is enough for the object to count as tinted; deleting the tint sets
    // it to 0.
    obj->setColorAlpha(0.25);
    d->save();
    open(obj, Idiom::Tablet, true);
    // Looks up the row of a kind in the current list. A kind that is not listed gives the number
    // of rows, one past the end, and the row() check then fails.
    auto rowOf = [&](int32_t kind) {
        const auto kinds = card->parmSectionRows();
        return static_cast<long>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    };
    struct Case {
        int32_t kind;
        const char* after;
    } cases[] = {{RootCard::kParmExpectedTime, "Add expected time"},
                 {RootCard::kParmLateStart, "Add late start time"},
                 {RootCard::kParmLink, "Add external link"},
                 {RootCard::kParmTint, "Add tint color"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // Kept for the checks after the delete as well: while editing the kinds stay listed with
        // or without a value, so the row does not move.
        const long r = rowOf(c.kind);
        EXPECT_EQ(row(RootCard::kSectionParm, r).editingStyle, CellEditingStyle::Delete);
        host->calls.clear();
        table().commitEditing({RootCard::kSectionParm, r});
        EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
        EXPECT_EQ(row(RootCard::kSectionParm, r).text, c.after);
        EXPECT_EQ(row(RootCard::kSectionParm, r).editingStyle, CellEditingStyle::Insert);
    }
    d->save();
    const std::string id = std::to_string(obj->kivID());
    // A removed link reference is stored as NULL and not as an empty text.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE link_ref IS NULL AND object_id=" + id), 1);
    EXPECT_FALSE(obj->isHaveExpectedTime());
    EXPECT_EQ(obj->lateStartTime(), 0);
    EXPECT_EQ(obj->colorAlpha(), 0);
    // An insert opens the row's page.
    table().commitEditing({RootCard::kSectionParm, rowOf(RootCard::kParmLateStart)});
    EXPECT_TRUE(dynamic_cast<kivCardParmLateStartController*>(nav->topViewController().get()));
}

// ---- actions ----

TEST_F(CardRoot, TheFirstTintOfABlackObjectIsRandom) {
    // A fixed source makes the random colour predictable: 0x80000000 is half of the 32-bit range,
    // so a colour part drawn from it is 0.5.
    kivAuxPageDelegate::setRandomSource([] { return 0x80000000u; });
    auto black = add(ObjectTypeCommonProcess, "Black");
    auto blue = add(ObjectTypeCommonProcess, "Blue");
    blue->setColorBlue(1);
    // Both objects start without alpha and get 0.2 on opening the tint page. Only for the black
    // one are the colour parts drawn; the blue one keeps red 0 and blue 1, so a colour that was
    // chosen before is not lost.
    for (auto obj : {black, blue}) {
        open(obj);
        card->openTintColor();
        EXPECT_DOUBLE_EQ(obj->colorAlpha(), 0.2);
        EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
        EXPECT_TRUE(dynamic_cast<kivCardColorController*>(nav->topViewController().get()));
    }
    EXPECT_DOUBLE_EQ(black->colorRed(), 0.5);
    EXPECT_DOUBLE_EQ(blue->colorRed(), 0);
    EXPECT_DOUBLE_EQ(blue->colorBlue(), 1);
}

// Changes three objects through the call-backs of their cards and saves once at the end. Opening
// the next card does not drop what the previous one changed, since the changes are in the objects.
TEST_F(CardRoot, SwitchesAndSegmentsReachTheStore) {
    auto obj = add(ObjectTypeCommonProcess, "Cut");
    auto lane = add(ObjectTypeGroup, "Lane", nullptr, {0, 0, 1000, 1000});
    auto note = add(ObjectTypeComment, "Note");
    d->save();
    open(obj);
    // The two switches together lead to a single report, so one of them changes the object without
    // telling the host itself.
    card->startFixerChanged(true);
    card->lockChanged(true);
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    open(lane);
    card->groupLayoutChanged(2);
    open(note, Idiom::Tablet, true);
    EXPECT_EQ(texts(2).size(), 5u);  // every style while editing
    // While editing the styles are listed in their own order, so row 3 is style 3. In viewing the
    // row number says nothing about the style.
    ASSERT_TRUE(driver::tapRow(table(), {2, 3}));
    EXPECT_EQ(std::dynamic_pointer_cast<kivComment>(note)->commentStyle(), 3u);
    // The border flag is kept apart from the style: style 3 and its row text are still there
    // afterwards.
    card->setCommentBorder(true);
    d->save();
    // Reads one number of an object's stored record, so the save above has to come first.
    const auto flags = [&](const std::shared_ptr<kivObject>& o, const char* column) {
        return coretest::scalar(db(), std::string("SELECT ") + column + " FROM kiv_object WHERE object_id=" +
                                          std::to_string(o->kivID()));
    };
    EXPECT_TRUE(obj->isStartDateFixed());
    EXPECT_TRUE(obj->isHiddenOrLocked());
    EXPECT_EQ(flags(lane, "alt_count"), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<kivComment>(note)->isThinLines());
    EXPECT_EQ(texts(2)[3], kivComment::commentStyleString(3));
}

TEST_F(CardRoot, AFolderIsNeverMovedIntoItsOwnDrillDown) {
    auto folder = add(ObjectTypeFolder, "Projects");
    folder->addDrillDownUsing(0);
    auto inside = folder->drillDown();
    // A folder inside the folder's own diagram, so that the check has to follow the parents
    // upwards and not just compare with the direct drill-down.
    auto deeper = add(ObjectTypeFolder, "Deeper", inside);
    deeper->addDrillDownUsing(0);
    // A drill-down outside the folder, used at the end as a target that is allowed.
    auto other = add(ObjectTypeCommonProcess, "Elsewhere");
    other->addDrillDownUsing(0);
    d->hierarchySave();
    open(folder);
    // Both the folder's own diagram and the one two levels down are refused. Either would put the
    // folder beneath itself and cut it off from the top diagram.
    for (auto target : {inside, deeper->drillDown()}) {
        ASSERT_TRUE(driver::tapRow(table(), {2, 0}));
        // The card uses selectedItem() for more than one list; this state tells it that the item
        // picked is a place to move to.
        EXPECT_TRUE(card->isMoveList());
        // Stands in for the user's pick in the list. The diagram's ID goes in the third argument
        // here, while picking an object as a master uses the first two.
        card->selectedItem(kivListItem(0, 0, target->kivID()));
        driver::settle();
        // A refused move leaves the folder in its diagram and its drill-down untouched.
        EXPECT_EQ(folder->diagramm(), d);
        EXPECT_EQ(folder->drillDown(), inside);
        ASSERT_TRUE(driver::frontAlert());
        EXPECT_EQ(driver::frontAlert()->message(), "A folder cannot be moved into its own diagrams.");
        // The alert is closed before the next round, so that the second target has to bring up its
        // own.
        driver::tapAlertButton("Ok");
    }
    // Elsewhere it goes, and the card closes.
    ASSERT_TRUE(driver::tapRow(table(), {2, 0}));
    card->selectedItem(kivListItem(0, 0, other->drillDown()->kivID()));
    // After a move the folder is no longer in the diagram on screen, so the card closes itself as
    // its last call.
    EXPECT_EQ(folder->diagramm(), other->drillDown());
    EXPECT_EQ(host->calls.back(), "dismissCard");
}

// First picks the proxy as its own master, the shortest possible cycle, and then a real object.
// The refusal must leave no master behind.
TEST_F(CardRoot, AProxyMasterThatLeadsBackIsRefused) {
    auto proxy = std::dynamic_pointer_cast<kivProxy>(add(ObjectTypeProxy, "Stand-in"));
    auto real = add(ObjectTypeCommonProcess, "Real");
    d->save();
    open(proxy);
    ASSERT_TRUE(driver::tapRow(table(), {2, 0}));
    EXPECT_TRUE(dynamic_cast<kivListController*>(nav->topViewController().get()));
    // The item names an object by its ID and its diagram's ID, with 0 in the third place.
    card->selectedItem(kivListItem(proxy->kivID(), d->kivID(), 0));  // itself
    ASSERT_TRUE(driver::frontAlert());
    EXPECT_EQ(driver::frontAlert()->message(), "This would make a cycle of dependencies.");
    driver::tapAlertButton("Ok");
    EXPECT_FALSE(proxy->master());
    // The list is popped even when the choice is refused, so the row can be tapped again to choose
    // anew.
    EXPECT_EQ(nav->topViewController(), card);
    ASSERT_TRUE(driver::tapRow(table(), {2, 0}));
    card->selectedItem(kivListItem(real->kivID(), d->kivID(), 0));
    EXPECT_EQ(proxy->master(), real);
    // The row now shows the master's name in place of the invitation to choose one.
    EXPECT_EQ(texts(2), (std::vector<std::string>{"Real"}));
    // Its delete clears the master.
    card->startEdit();
    table().commitEditing({2, 0});
    EXPECT_FALSE(proxy->master());
}

TEST_F(CardRoot, StagesOpenTheirPages) {
    auto obj = add(ObjectTypeCommonProcess, "Cut");
    // The timing stage needs an object with a timing, and the run provides it.
    d->diagrammRun(kivTiming::kReal);
    ASSERT_TRUE(obj->timing());
    open(obj);
    card->pushStage(RootCard::kStageTiming);
    EXPECT_TRUE(dynamic_cast<kivCardTimingController*>(nav->topViewController().get()));
    // The older platform generation gets the legacy page.
    platform::ui::Device::setFoundationVersionNumber(993.9);
    open(obj);
    card->pushStage(RootCard::kStageTiming);
    auto* legacy = dynamic_cast<kivCardTiming6Controller*>(nav->topViewController().get());
    ASSERT_TRUE(legacy);
    // Reached through pushStage() the page has a button on the right; the timing page opened from
    // a row has none, as the next test checks.
    EXPECT_TRUE(legacy->navigationItem().rightBarButtonItem());
    platform::ui::Device::setFoundationVersionNumber(1349);
    open(obj);
    // This stage opens its page for a plain process too; no decision object is needed.
    card->pushStage(RootCard::kStageDecision);
    EXPECT_TRUE(dynamic_cast<kivCardDecisionStepController*>(nav->topViewController().get()));
    // A folder has no timing page.
    auto folder = add(ObjectTypeFolder, "Projects");
    open(folder);
    card->pushStage(RootCard::kStageTiming);
    // The request is ignored and the card stays on top; no empty page is pushed.
    EXPECT_EQ(nav->topViewController(), card);
}

TEST_F(CardRoot, TimingRowsOpenTheirPages) {
    auto obj = add(ObjectTypeCommonProcess, "Cut");
    d->diagrammRun(kivTiming::kReal);
    open(obj);
    ASSERT_TRUE(driver::tapRow(table(), {RootCard::kSectionTiming, 0}));
    auto* timing = dynamic_cast<kivCardTimingController*>(nav->topViewController().get());
    ASSERT_TRUE(timing);
    // The user came from the card and goes back to it with the back button, so a button to close
    // is left out.
    EXPECT_FALSE(timing->navigationItem().rightBarButtonItem());  // opened from a row: no close button
    ASSERT_TRUE(driver::tapBackButton());
    driver::settle();
    // The event row: without the platform's event view, the event's conditions.
    if (kivCalendarWatch::calendarWatch()) {
        // The event row is counted from the end, because the number of rows before it changes with
        // the state of the timing.
        const long last = table().numberOfRows(RootCard::kSectionTiming) - 1;
        ASSERT_TRUE(driver::tapRow(table(), {RootCard::kSectionTiming, last}));
        EXPECT_TRUE(dynamic_cast<kivCardCalendarConditionsController*>(nav->topViewController().get()));
    }
}

// In plan mode the event view's Done stores the item's identifier and Delete stops posting;
// in real mode the card leaves both alone, as its event callback asks.
TEST_F(CardRoot, TheEventRowOpensThePostedEvent) {
    ASSERT_TRUE(kivCalendarWatch::calendarWatch());
    // The timing mode is static and so shared by all objects. It has to be plan before the object
    // is run and posted, and is set back to real at the end of the test.
    kivObject::setTimingMode(kivTiming::kPlan);
    auto obj = add(ObjectTypeCommonProcess, "Meet the carrier");
    // The unit is set before the amount, so that the 2 is taken as two hours.
    obj->setTimeUnitType(TimeUnitHour);
    obj->setExpectedTimeInUnits(2);
    obj->runOn(coretest::kNow, kivTiming::kPlan, std::nullopt);
    // Switches posting on. The calendar store works on its own time, so the test waits for it
    // before it reads the identifier.
    obj->setExtAppPostType(1);
    inspectortest::waitForCalendarStore();
    const auto posted = obj->calendarEventID();
    ASSERT_TRUE(posted);
    open(obj);
    // Taken once and used for both taps; the event row has to stay the last row after Done.
    const long last = table().numberOfRows(RootCard::kSectionTiming) - 1;
    EXPECT_EQ(row(RootCard::kSectionTiming, last).text, "Calendar event");
    ASSERT_TRUE(driver::tapRow(table(), {RootCard::kSectionTiming, last}));
    auto* view = dynamic_cast<platform::services::EventViewController*>(nav->topViewController().get());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->allowsEditing());
    // Puts a wrong identifier in the object, so that finding the posted one again shows that Done
    // wrote it and not that it was left unchanged.
    obj->setCalendarEventID(std::string("stale"));
    view->done();
    driver::settle();
    EXPECT_EQ(obj->calendarEventID(), posted);
    ASSERT_TRUE(driver::tapRow(table(), {RootCard::kSectionTiming, last}));
    view = dynamic_cast<platform::services::EventViewController*>(nav->topViewController().get());
    ASSERT_TRUE(view);
    // Deleting in the event view does more than clear the event: posting is switched off, so that
    // the next change of the object does not create the event again, and the view is popped back
    // to the card.
    view->deleteEvent();
    driver::settle();
    EXPECT_FALSE(obj->isCalendarPost());
    EXPECT_EQ(nav->topViewController(), card);
    kivObject::setTimingMode(kivTiming::kReal);
}

TEST_F(CardRoot, MilestoneChecklistAndTheOlderTriggerCard) {
    auto saw = add(ObjectTypeCommonResource, "Saw");
    open(saw);
    ASSERT_TRUE(driver::tapRow(table(), {RootCard::kSectionTiming, 1}));  // after "No timing"
    EXPECT_TRUE(dynamic_cast<kivCardMilestoneController*>(nav->topViewController().get()));

    // The diagram's checklist step row promotes the checklist through the card.
    host->shown = d;
    open(d);
    EXPECT_EQ(card->diagramNumber(), d->checklistNumber());
    card->stepAction(4);
    // Step 4 takes the diagram's checklist on to number 2. It changes the diagram alone: the calls
    // compared below hold nothing from it.
    EXPECT_EQ(d->checklistNumber(), 2);
    card->stepAction(kivChecklistStepCell::kAnalyseStep);
    // The card is dismissed before the analysis is asked for, so the analysis does not start
    // beneath an open card.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"dismissCard", "analyseAsProject"}));

    auto trigger = add(ObjectTypeTrigger, "Bell");
    trigger->setAltCount(TriggerTypeDate);
    // Set before the card opens; with this older version number a tap on the type row leads to the
    // legacy trigger page.
    platform::ui::Device::setFoundationVersionNumber(993);
    open(trigger);
    ASSERT_TRUE(driver::tapRow(table(), {2, 0}));
    EXPECT_TRUE(dynamic_cast<kivCardTrigger6Controller*>(nav->topViewController().get()));
}

// Outside editing a comment shows its own style alone: a tap on it keeps that style (taken
// by row number it would turn every style into the first).
TEST_F(CardRoot, TappingTheOnlyCommentStyleKeepsIt) {
    auto note = std::dynamic_pointer_cast<kivComment>(add(ObjectTypeComment, "Note"));
    // Style 3 while the one visible row has number 0, so using the row number as the style would
    // show at once.
    note->setCommentStyle(3);
    open(note);
    ASSERT_EQ(texts(2), std::vector<std::string>{kivComment::commentStyleString(3)});
    ASSERT_TRUE(driver::tapRow(table(), {2, 0}));
    EXPECT_EQ(note->commentStyle(), 3u);
}

// ---- screenshots ----

TEST_F(CardRoot, LooksOnTheTabletAndPhone) {
    auto from = add(ObjectTypeCommonProcess, "Cut the boards", nullptr, {100, 300, 150, 100});
    auto obj = add(ObjectTypeCommonProcess, "Pack the order");
    obj->setDescription(std::string("Put the goods in a box and label it for the carrier."));
    obj->setExpectedTime(7200);
    d->linkFrom(from, obj);
    // The link has to exist before the run, since the run follows it: the order gets its timing
    // after the first process is done.
    d->diagrammRun(kivTiming::kReal);
    from->setProgress(1.0f);  // done: the run goes on to the order
    ASSERT_TRUE(obj->timing());
    // A partly done process gives the picture a status other than plain start or end.
    obj->setProgress(0.4f);
    open(obj, Idiom::Tablet);
    driver::drag(table(), 330);  // past the names: drill-down, timing, parameters, inputs
    uitest::compareWithReference("card-root-process-tablet.png");
    open(obj, Idiom::Phone, true);
    uitest::compareWithReference("card-root-process-editing-phone.png");
}

}  // namespace

namespace {

// ---- the legacy timing page ----

class LegacyTiming : public CardRoot {
protected:
    // Some of these tests switch the shared timing mode to plan; it goes back to real here, also
    // when a test stops early.
    void TearDown() override {
        kivObject::setTimingMode(kivTiming::kReal);
        CardRoot::TearDown();
    }
    // The page as the single-table card pushes it on the older platform generation.
    kivCardTiming6Controller& openLegacy(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet,
                                         bool portrait = true) {
        // Set before the card opens, so that pushing the timing stage picks the legacy page.
        platform::ui::Device::setFoundationVersionNumber(993);
        open(obj, idiom);
        // The device is turned after the card is shown but before the page is pushed, so the page
        // is built in landscape.
        if (!portrait) platform::ui::Device::setOrientation(platform::ui::Orientation::LandscapeRight);
        card->pushStage(RootCard::kStageTiming);
        driver::settle();
        auto* page = dynamic_cast<kivCardTiming6Controller*>(nav->topViewController().get());
        EXPECT_TRUE(page);
        // Leaves only what the page itself causes. The reference returned is good until the next
        // open(), openLegacy() or close().
        host->calls.clear();
        return *page;
    }
    // The page's table, which lies above the date picker. Section 0 holds the state or the
    // options, section 1 the dates and section 2 the summary of the other timing.
    platform::ui::TableView& top(kivCardTiming6Controller& page) { return *page.topView(); }
    std::vector<std::string> rowTexts(kivCardTiming6Controller& page, long section) {
        std::vector<std::string> out;
        const auto model = driver::tableModel(top(page));
        for (const auto& r : model[static_cast<std::size_t>(section)].rows) out.push_back(r.text);
        return out;
    }
    // Row of the check mark in section 0, or -1 if there is none. A second mark fails the test,
    // since the options exclude each other. Rows for which the table has no cell are skipped.
    long checkedRow(kivCardTiming6Controller& page) {
        long found = -1;
        for (long r = 0; r < top(page).numberOfRows(0); ++r)
            if (auto cell = top(page).cellForRow({0, r}); cell && cell->accessoryType() == AccessoryType::Checkmark) {
                EXPECT_EQ(found, -1) << "two check marks";
                found = r;
            }
        return found;
    }
    // Text of one label in the summary cell, found by its tag. A missing cell or label comes back
    // as a marker text, so the comparison fails and says which of the two was missing.
    std::string pairLabel(kivCardTiming6Controller& page, int tag) {
        auto cell = top(page).cellForRow({2, 0});
        if (!cell) return "<no cell>";
        auto* label = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(tag));
        return label ? label->text() : "<no label>";
    }
};

// Three options and the row "[No decision]" make four rows, with the options at rows 0 to 2 in
// step with the out ports.
TEST_F(LegacyTiming, ADecisionPicksItsOptionAndFocusesTheNewEnd) {
    auto decision = add(ObjectTypeDecisionPoint, "Ok?");
    decision->setAltCount(3);
    decision->setStringA(std::string("Yes"));
    decision->setStringB(std::string("No"));
    decision->setStringC(std::string("Later"));
    d->diagrammRun(kivTiming::kReal);
    ASSERT_TRUE(decision->timing());
    auto& page = openLegacy(decision);
    EXPECT_EQ(page.title(), "Timing");
    EXPECT_EQ(driver::tableModel(top(page))[0].header, "Make decision");
    EXPECT_EQ(rowTexts(page, 0), (std::vector<std::string>{"Yes", "No", "Later", "[No decision]"}));
    // While the decision is running the mark is on the last row, "[No decision]", and there is no
    // end date to edit yet.
    EXPECT_EQ(checkedRow(page), 3);  // running
    EXPECT_EQ(rowTexts(page, 1), (std::vector<std::string>{"Start"}));
    EXPECT_EQ(page.trackDate(), kivCardTiming6Controller::kTrackStart);

    // B on a running decision: out port 1, complete, the mark moves, the picker takes the end.
    ASSERT_TRUE(driver::tapRow(top(page), {0, 1}));
    auto timing = decision->timing();
    // Option B is row 1 and out port 1. Choosing it also completes the run, which gives the timing
    // its end.
    EXPECT_EQ(timing->outPort(), 1);
    EXPECT_EQ(timing->progress(), 1.0f);
    EXPECT_EQ(checkedRow(page), 1);
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_EQ(rowTexts(page, 1), (std::vector<std::string>{"Start", "End"}));
    // The end is the date just created, so the picker moves to it and shows its value; a turn of
    // the wheel now changes the end and not the start.
    EXPECT_EQ(page.trackDate(), kivCardTiming6Controller::kTrackEnd);
    ASSERT_TRUE(timing->end());
    EXPECT_DOUBLE_EQ(page.datePicker()->date(), *timing->end());
    d->save();
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_timing WHERE progress=1.0"), 1);

    // "[No decision]" reopens the run and keeps the out port.
    ASSERT_TRUE(driver::tapRow(top(page), {0, 3}));
    // Reopening takes the progress back to 0. The out port remains at 1, so the check mark has to
    // follow the progress and cannot be read from the port alone.
    EXPECT_EQ(decision->timing()->progress(), 0.0f);
    EXPECT_EQ(decision->timing()->outPort(), 1);
    EXPECT_EQ(checkedRow(page), 3);
}

TEST_F(LegacyTiming, AnAutomaticTriggerCannotBeConfirmedNorItsEndPicked) {
    auto trigger = add(ObjectTypeTrigger, "Bell");
    // A delay trigger fires by itself, so its confirmation is shown but cannot be given by hand.
    trigger->setAltCount(TriggerTypeDelay);
    d->diagrammRun(kivTiming::kReal);
    ASSERT_TRUE(trigger->timing());
    // Completed in code, not through the page, so that there is an end row whose selection can be
    // refused.
    trigger->setProgress(1.0f);
    ASSERT_TRUE(trigger->timing()->end());
    auto& page = openLegacy(trigger);
    EXPECT_FALSE(driver::tableModel(top(page))[0].header.has_value() &&
                 *driver::tableModel(top(page))[0].header == "Make decision");
    auto cell = top(page).cellForRow({0, 0});
    ASSERT_TRUE(cell);
    auto* sw = dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kivCardTiming6Controller::kSwitchTag));
    ASSERT_TRUE(sw);
    // The switch shows the true state, on, while being disabled.
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(cell->textLabel().text(), "Confirm resource");
    // An empty result means that the row may not be selected. The end follows from the trigger, so
    // the picker stays with the start.
    EXPECT_FALSE(page.willSelectRow(top(page), {1, 1}));  // the End row
    EXPECT_EQ(page.trackDate(), kivCardTiming6Controller::kTrackStart);  // the start may change
}

// The counterpart to the automatic trigger: here the switch is enabled and both directions are
// tried.
TEST_F(LegacyTiming, AResourceIsConfirmedWithItsSwitch) {
    auto saw = add(ObjectTypeCommonResource, "Saw");
    d->diagrammRun(kivTiming::kReal);
    auto& page = openLegacy(saw);
    auto cell = top(page).cellForRow({0, 0});
    ASSERT_TRUE(cell);
    auto* sw = dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kivCardTiming6Controller::kSwitchTag));
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->isEnabled());
    // Turning the switch on sets the progress to 1, which creates the end and moves the picker to
    // it.
    ASSERT_TRUE(driver::toggle(*sw));
    EXPECT_EQ(saw->timing()->progress(), 1.0f);
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_EQ(page.trackDate(), kivCardTiming6Controller::kTrackEnd);  // the new end takes the focus
    // Turning it off goes back to 0, and with the end its row disappears as well.
    ASSERT_TRUE(driver::toggle(*sw));
    EXPECT_EQ(saw->timing()->progress(), 0.0f);
    EXPECT_EQ(rowTexts(page, 1), std::vector<std::string>{"Start"});
}

TEST_F(LegacyTiming, AStartThatCannotChangeHidesThePicker) {
    auto from = add(ObjectTypeCommonProcess, "Cut", nullptr, {100, 300, 150, 100});
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    d->linkFrom(from, obj);
    d->diagrammRun(kivTiming::kReal);
    // The predecessor is done, so the start of the second process is given by it and can no longer
    // be chosen. The assertions make sure of this before the page is opened.
    from->setProgress(1.0f);
    ASSERT_TRUE(obj->timing());
    ASSERT_FALSE(obj->canChangeStartDate());
    auto& page = openLegacy(obj);
    EXPECT_EQ(rowTexts(page, 1), (std::vector<std::string>{"Start"}));
    // With a fixed start and no end there is no date to pick, so the picker is hidden and its
    // space goes to the table.
    EXPECT_TRUE(page.datePicker()->isHidden());
    // The table takes the whole page under the navigation bar.
    EXPECT_DOUBLE_EQ(top(page).frame().y + top(page).frame().height, page.view()->bounds().height);
    EXPECT_FALSE(page.willSelectRow(top(page), {1, 0}));
    // Moving the picker while no date is tracked changes nothing.
    const auto start = obj->timing()->start();
    // A day later than the start. The handler is called directly, as a hidden picker cannot be
    // turned, and it must neither change the start nor report.
    page.datePicker()->setDate(*start + 86400);
    page.dateChanged();
    EXPECT_EQ(obj->timing()->start(), start);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(LegacyTiming, DatesAreStoredAsTheObjectTakesThem) {
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    d->diagrammRun(kivTiming::kReal);
    // Half done: the process has a start that can be changed and no end yet, so the picker begins
    // with the start.
    obj->setProgress(0.5f);
    auto& page = openLegacy(obj);
    ASSERT_EQ(page.trackDate(), kivCardTiming6Controller::kTrackStart);
    EXPECT_FALSE(page.datePicker()->isHidden());
    // Two hours before the present start.
    const double wanted = *obj->timing()->start() - 7200;
    page.datePicker()->setDate(wanted);
    page.dateChanged();
    // Compared with the picker and not with the wanted value, because the object may adjust a date
    // when it takes it; the picker then has to show the adjusted one.
    EXPECT_DOUBLE_EQ(*obj->timing()->start(), page.datePicker()->date());  // the picker shows what was stored
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    // The slider completes the run: the end appears and takes the focus.
    page.progressChanged(1.0f);
    EXPECT_EQ(page.trackDate(), kivCardTiming6Controller::kTrackEnd);
    EXPECT_EQ(rowTexts(page, 1), (std::vector<std::string>{"Start", "End"}));
    d->save();
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_timing WHERE progress=1.0"), 1);

    // The date mode keeps the picker's value; date and time mode again.
    const double before = page.datePicker()->date();
    // Segment 1 picks dates and segment 0 times. Changing the mode must not move the value, or
    // switching alone would alter the date that is stored next.
    ASSERT_TRUE(driver::selectSegment(*page.modeControl(), 1));
    EXPECT_EQ(page.datePicker()->datePickerMode(), platform::ui::DatePickerMode::Date);
    EXPECT_DOUBLE_EQ(page.datePicker()->date(), before);
    ASSERT_TRUE(driver::selectSegment(*page.modeControl(), 0));
    EXPECT_EQ(page.datePicker()->datePickerMode(), platform::ui::DatePickerMode::Time);
}

TEST_F(LegacyTiming, ThePairTimingSummary) {
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    auto saw = add(ObjectTypeCommonResource, "Saw", nullptr, {100, 600, 150, 100});
    // Both runs are made so that each object has a real and a planned timing. In plan mode the
    // page shows the planned one and its summary row the real one.
    d->diagrammRun(kivTiming::kReal);
    d->diagrammRun(kivTiming::kPlan);
    kivObject::setTimingMode(kivTiming::kPlan);
    // Written to the real timing itself, since the object's current mode is plan.
    obj->realTiming()->newProgress(0.456f);
    saw->realTiming()->newProgress(1.0f);
    auto& page = openLegacy(obj);
    EXPECT_EQ(page.title(), "Planned timing");
    ASSERT_EQ(top(page).numberOfRows(2), 1);
    EXPECT_EQ(pairLabel(page, kivCardTiming6Controller::kPairTitleTag), "Real timing");
    EXPECT_EQ(pairLabel(page, kivCardTiming6Controller::kPairThirdCaptionTag), "Progress");
    // 0.456 is 45.6 per cent, rounded to 46 and not cut to 45.
    EXPECT_EQ(pairLabel(page, kivCardTiming6Controller::kPairThirdTag), "46%");
    auto& resource = openLegacy(saw);
    // A resource is either confirmed or not, so its third field is a status; progress 1 reads
    // "Confirmed".
    EXPECT_EQ(pairLabel(resource, kivCardTiming6Controller::kPairThirdCaptionTag), "Status");
    EXPECT_EQ(pairLabel(resource, kivCardTiming6Controller::kPairThirdTag), "Confirmed");
    EXPECT_FALSE(driver::tableModel(top(resource))[0].header.has_value());  // a resource: no header
    // An object without a real timing has no pair row.
    auto late = add(ObjectTypeCommonProcess, "Late", nullptr, {900, 600, 150, 100});
    // Added after both runs and given progress in plan mode alone, so it has no real timing to
    // summarise. The check is made only if this produced a planned timing, without which there is
    // no page to open.
    late->setProgress(0.1f, kivTiming::kPlan);
    if (late->timing()) {
        auto& none = openLegacy(late);
        EXPECT_EQ(top(none).numberOfRows(2), 0);
    }
}

TEST_F(LegacyTiming, PickerHeightsByDeviceAndOrientation) {
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    d->diagrammRun(kivTiming::kReal);
    // The picker is 216 high, and 180 on a phone in landscape, where height is short. The tablet
    // keeps 216 in landscape.
    struct Case {
        Idiom idiom;
        bool portrait;
        double height;
    } cases[] = {{Idiom::Phone, true, 216}, {Idiom::Phone, false, 180}, {Idiom::Tablet, false, 216}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.idiom) << c.portrait);
        auto& page = openLegacy(obj, c.idiom, c.portrait);
        // The layout is asked for with the orientation given, so the frames checked below belong
        // to this case and not to an earlier one.
        page.layout(c.portrait ? platform::ui::Orientation::Portrait : platform::ui::Orientation::LandscapeRight);
        EXPECT_DOUBLE_EQ(page.datePicker()->frame().height, c.height);
        // The picker is 34 wider than the page in each case.
        EXPECT_DOUBLE_EQ(page.datePicker()->frame().width, page.view()->bounds().width + 34);
        // The table ends exactly where the picker begins, so the two neither overlap nor leave a
        // gap, whatever the picker's height.
        EXPECT_DOUBLE_EQ(top(page).frame().y + top(page).frame().height, page.datePicker()->frame().y);
    }
}

TEST_F(LegacyTiming, LooksOnTheTabletAndPhone) {
    auto obj = add(ObjectTypeCommonProcess, "Pack the order");
    d->diagrammRun(kivTiming::kReal);
    d->diagrammRun(kivTiming::kPlan);
    obj->setProgress(0.4f);
    // Opening the phone page closes this one, so the tablet picture has to be compared first.
    openLegacy(obj, Idiom::Tablet);
    uitest::compareWithReference("card-legacy-timing-tablet.png");
    openLegacy(obj, Idiom::Phone);
    uitest::compareWithReference("card-legacy-timing-phone.png");
}

}  // namespace
