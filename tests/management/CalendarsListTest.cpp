// The calendars list over a real registry: sections and rows by mode and editing, the natural
// row, the check marks, delete and re-add keeping identifiers unique, and no editing in
// read-only modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/FaultyDisk.h"
#include "tests/core/CoreTestSupport.h"
#include "management/kivCalendarsController.h"
#include "management/kivCalendarsListController.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/tables/TableViewCell.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;

namespace {

// Drives the calendars list through its table callbacks and checks the rows, marks and edit styles
// it answers with, then what it does to the calendar registry and the saved file. The fixture
// launches a delegate with an open database and loaded state, so the lists and add() work on the
// same registry. Row positions depend on the mode: with a natural row, section 0 holds it and
// calendars start in section 1; in mode 16 calendars start in section 0. The save test launches
// its own delegate, because its faulty disk must exist before the store opens.
struct RecordingSelection : kivCalendarSelectionDelegate {
    std::vector<std::shared_ptr<kivCalendar>> chosen;
    void selectedCalendar(const std::shared_ptr<kivCalendar>& c) override { chosen.push_back(c); }
};

class CalendarsList : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is pinned before the delegate exists, so launch and loading already run on the
        // fixed time.
        platform::Clock::set(1700000000.0);
        delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        // A fatal failure here ends SetUp and skips the test body, so no test runs on a closed
        // database.
        ASSERT_TRUE(delegate->database().isOpen());
        delegate->loadState();
    }
    std::shared_ptr<kivCalendar> add(const std::string& name) {
        auto c = kivCalendar::create();
        c->setName(name);
        kivCalendar::addCalendar(c);
        return c;
    }
    // Asks the controller itself for each cell, section by section, so the result is the row model
    // in order and does not depend on what is scrolled into view.
    static std::vector<std::string> texts(kivCalendarsListController& list) {
        std::vector<std::string> out;
        auto& table = list.tableView();
        for (long s = 0; s < list.numberOfSections(table); ++s)
            for (long r = 0; r < list.numberOfRows(table, s); ++r)
                out.push_back(list.cellForRow(table, {s, r})->textLabel().text());
        return out;
    }
    std::shared_ptr<AppDelegate_Base> delegate;
};

}  // namespace

TEST_F(CalendarsList, EmptyRegistryByMode) {
    auto centre = kivCalendarsController::initCalendarsController();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->preferredContentSize().width, 550);
    auto manage = std::static_pointer_cast<kivCalendarsListController>(centre->topViewController());
    ASSERT_TRUE(manage);
    EXPECT_EQ(manage->mode(), 16);
    EXPECT_EQ(manage->title(), "Calendars");
    manage->view();
    // An empty registry in mode 16 starts editing once the view has appeared; the picker in mode 7
    // goes through the same calls below and must stay out of editing.
    manage->viewDidAppear(false);
    EXPECT_TRUE(manage->isEditing());
    EXPECT_EQ(texts(*manage), std::vector<std::string>{"New calendar"});

    auto pick = kivCalendarsListController::initWithMode(7, {});
    pick->view();
    pick->viewDidAppear(false);
    EXPECT_FALSE(pick->isEditing());
    EXPECT_EQ(pick->title(), "Select calendar");
    EXPECT_EQ(texts(*pick), std::vector<std::string>{"Natural calendar"});
    EXPECT_EQ(pick->cellForRow(pick->tableView(), {0, 0})->accessoryType(), AccessoryType::Checkmark);
    // Read-only: editing requests are ignored and nothing offers a delete.
    pick->setEditing(true, false);
    EXPECT_FALSE(pick->isEditing());
    // Without a calendar, row {1, 0} would not exist and the two checks below would ask about
    // nothing.
    add("Office");
    EXPECT_FALSE(pick->canEditRow(pick->tableView(), {1, 0}));
    EXPECT_EQ(pick->editingStyleForRow(pick->tableView(), {1, 0}), CellEditingStyle::None);
}

TEST_F(CalendarsList, RowsInAndOutOfEditing) {
    auto office = add("Office");
    auto shop = add("Shop");
    // Shop, the second calendar, is made the default so that a mark on {1, 1} cannot come from
    // simply marking the first row.
    kivCalendar::setDefaultCalendar(shop);
    auto chooser = std::make_shared<RecordingSelection>();
    auto list = kivCalendarsListController::initWithMode(5, chooser);
    list->view();
    EXPECT_EQ(texts(*list), (std::vector<std::string>{"Natural calendar", "Office", "Shop"}));
    // Without `checked`, the default calendar carries the mark.
    EXPECT_EQ(list->cellForRow(list->tableView(), {1, 1})->accessoryType(), AccessoryType::Checkmark);
    EXPECT_EQ(list->cellForRow(list->tableView(), {0, 0})->accessoryType(), AccessoryType::None);
    list->setChecked(office);
    EXPECT_EQ(list->cellForRow(list->tableView(), {1, 0})->accessoryType(), AccessoryType::Checkmark);

    list->didSelectRow(list->tableView(), {1, 0});
    // Tapping the natural row reports a null calendar, so the delegate must accept null as a
    // choice.
    list->didSelectRow(list->tableView(), {0, 0});
    ASSERT_EQ(chooser->chosen.size(), 2u);
    EXPECT_EQ(chooser->chosen[0], office);
    EXPECT_EQ(chooser->chosen[1], nullptr);

    list->setEditing(true, false);
    // Section 1 now holds Office, Shop and "New calendar", and section 2 "Duplicate calendar".
    // That makes {1, 2} an insert row right after the last calendar.
    EXPECT_EQ(texts(*list),
              (std::vector<std::string>{"Natural calendar", "Office", "Shop", "New calendar", "Duplicate calendar"}));
    EXPECT_EQ(list->editingStyleForRow(list->tableView(), {1, 1}), CellEditingStyle::Delete);
    EXPECT_EQ(list->editingStyleForRow(list->tableView(), {1, 2}), CellEditingStyle::Insert);
    EXPECT_EQ(list->editingStyleForRow(list->tableView(), {2, 0}), CellEditingStyle::Insert);
    EXPECT_EQ(list->editingStyleForRow(list->tableView(), {0, 0}), CellEditingStyle::None);
    EXPECT_EQ(list->cellForRow(list->tableView(), {1, 0})->accessoryType(), AccessoryType::DisclosureIndicator);
    // In editing mode a tap opens rather than chooses.
    list->didSelectRow(list->tableView(), {1, 0});
    EXPECT_EQ(chooser->chosen.size(), 2u);
}

// A row shows the same accessory in editing mode as outside it. A picker opened on an empty
// registry (from a person's card) starts in editing mode to offer "New calendar": the natural
// calendar chosen keeps its check mark there; calendars show the way to their editor.
TEST_F(CalendarsList, EditingModeShowsEachRowsAccessory) {
    auto chooser = std::make_shared<RecordingSelection>();
    auto list = kivCalendarsListController::initWithMode(5, chooser);
    list->view();
    list->viewDidAppear(false);
    ASSERT_TRUE(list->isEditing());
    auto& table = list->tableView();
    EXPECT_EQ(list->cellForRow(table, {0, 0})->editingAccessoryType(), AccessoryType::Checkmark);
    add("Office");
    // With one calendar added, {1, 0} is Office, {1, 1} "New calendar" and {2, 0} "Duplicate
    // calendar".
    const struct {
        IndexPath row;
        AccessoryType shown;
    } cases[] = {{{0, 0}, AccessoryType::Checkmark},
                 {{1, 0}, AccessoryType::DisclosureIndicator},
                 {{1, 1}, AccessoryType::DisclosureIndicator},
                 {{2, 0}, AccessoryType::DisclosureIndicator}};
    for (const auto& c : cases) {
        auto cell = list->cellForRow(table, c.row);
        EXPECT_EQ(cell->editingAccessoryType(), c.shown) << c.row.section << "," << c.row.row;
        EXPECT_EQ(cell->accessoryType(), c.shown) << c.row.section << "," << c.row.row;
    }
}

TEST_F(CalendarsList, DeleteAndReAddKeepIdentifiersUnique) {
    auto list = kivCalendarsListController::initWithMode(16, {});
    list->view();
    list->setEditing(true, false);
    // The insert row follows the last calendar: it is row 0 while the list is empty and row 1
    // after the first insert.
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Insert, {0, 0});
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Insert, {0, 1});
    ASSERT_EQ(kivCalendar::calendars().size(), 2u);
    // Read before the delete, while the calendar is still in the registry.
    const uint64_t second = kivCalendar::calendars()[1]->kivID();
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Delete, {0, 1});
    ASSERT_EQ(kivCalendar::calendars().size(), 1u);
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Insert, {0, 1});
    ASSERT_EQ(kivCalendar::calendars().size(), 2u);
    // Greater, not just different: if the deleted calendar had identifier n, the highest one left
    // plus one could give n again, and this check would catch that reuse.
    EXPECT_GT(kivCalendar::calendars()[1]->kivID(), second);
    EXPECT_NE(kivCalendar::calendars()[0]->kivID(), kivCalendar::calendars()[1]->kivID());

    // Deleting the last calendars removes the duplicate section.
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Delete, {0, 0});
    // Row 0 again, because the remaining calendar moved up after the first delete.
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(list->numberOfSections(list->tableView()), 1);
}

namespace {

// A member whose save fills the disk once its own row is written: the writes after it fail.
struct FillingTheDisk : kivProcess {
    // While this is null the object saves like a plain kivProcess; the test sets it to arm the
    // failure and clears it to disarm it.
    plenvio_test::FaultyDisk* disk = nullptr;
    void save() override {
        kivProcess::save();
        if (disk) disk->setFull(true);
    }
};

constexpr const char* kNewRows = "SELECT count(*) FROM kiv_object WHERE name IN ('Before','Filling','After')";
// A missing blob counts as length 0, so sizes before and after can be compared even if no
// calendars were ever stored.
constexpr const char* kBlobSize = "SELECT ifnull(length(calendars_data),0) FROM kiv_settings";

}  // namespace

// Closing the list saves the diagrams and the calendars in the application's one transaction:
// a disk that fills in the middle leaves the file as it was, says so once, and the next save
// writes it all.
TEST(CalendarsListSave, ClosingOnARefusedWriteWritesNothingHalfAndLosesNothing) {
    // Declared before the delegate, so if an ASSERT leaves the test early, the local delegate
    // pointer is released first and the disk goes last.
    std::optional<plenvio_test::FaultyDisk> disk;
    disk.emplace();  // before the store opens
    platform::Clock::set(coretest::kNow);
    auto delegate = AppDelegate_Base::create();
    delegate->applicationDidFinishLaunchingBase();
    // If saving were off, finding no new rows later would prove nothing about the failed write.
    ASSERT_TRUE(delegate->isCanSave());
    // Opens a separate read-only connection for each query, so it sees what reached the file and
    // not the application's uncommitted writes. A query without a result gives -1, which matches
    // none of the expected counts.
    auto inFile = [](const char* sql) {
        platform::Database reader;
        EXPECT_TRUE(reader.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly));
        return coretest::scalar(reader, sql).value_or(-1);
    };
    const int64_t blobBefore = inFile(kBlobSize);

    auto list = kivCalendarsListController::initWithMode(16, {});
    list->view();
    list->setEditing(true, false);
    // One new calendar gives the calendars blob something to grow by in the successful save.
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Insert, {0, 0});
    ASSERT_EQ(kivCalendar::calendars().size(), 1u);
    auto plan = delegate->rootDiagramm();
    plan->addObject(makeRecord<kivProcess>(std::string("Before"), platform::Rect{300, 300, 150, 100}));
    // Placed between two plain processes, so that saving in the order added leaves one row written
    // before the disk fills and one still to write.
    auto filling = makeRecord<FillingTheDisk>(std::string("Filling"), platform::Rect{500, 300, 150, 100});
    filling->disk = &*disk;
    plan->addObject(filling);
    plan->addObject(makeRecord<kivProcess>(std::string("After"), platform::Rect{700, 300, 150, 100}));
    // Drops anything reported during launch, so the count below covers only the closing of the
    // list.
    delegate->clearReportedErrors();

    list->viewWillDisappear(false);
    // The object stays in the diagram, so with the pointer still set the second save would fill
    // the disk again.
    filling->disk = nullptr;
    disk->setFull(false);
    EXPECT_EQ(inFile(kNewRows), 0) << "a row written before the disk filled stayed in the file";
    EXPECT_EQ(inFile(kBlobSize), blobBefore);
    const auto& told = delegate->reportedErrors();
    // rfind with position 0 tests for a prefix. Exactly one match is required, however many writes
    // were refused.
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const std::string& r) { return r.rfind("Failed to save changes", 0) == 0; }),
              1);

    // Nothing is edited between the two closings, so this passes only if the failed save left the
    // objects and calendars still marked as unsaved.
    list->viewWillDisappear(false);
    EXPECT_EQ(inFile(kNewRows), 3);
    EXPECT_GT(inFile(kBlobSize), blobBefore);
    delegate.reset();
    platform::resetProcessState();  // closes the store before its disk goes
}
