/*
 * Checks the table view from three sides: its own state, the model that the driver reads from it,
 * and the log of calls its screen received. Each test shows a list inside a navigation controller,
 * acts on it as a user through the driver or as code through the table, and compares the results.
 * The order of steps matters in the update tests: the source data changes first and the table is
 * told second, as it compares its row counts with the source at that moment. Some tests break this
 * agreement on purpose to see the table recover.
 */
#include <gtest/gtest.h>

#include "platform/foundation/log/Log.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Look.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/TableTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::ListScreen;
using uitest::RowData;
using uitest::SectionData;

namespace {

using Strings = std::vector<std::string>;

// Wraps the list in a navigation controller, so the table sits under a bar, and hands back the
// list so that a test can reach its data, hooks and log.
std::shared_ptr<ListScreen> showList(uitest::Screen& screen, std::vector<SectionData> data,
                                     TableViewStyle style = TableViewStyle::Grouped) {
    auto list = std::make_shared<ListScreen>(std::move(data), style);
    screen.show(std::make_shared<NavigationController>(list));
    return list;
}

// Flattens the model into row texts in order. Section borders are lost and an empty section leaves
// no trace, so the tests check headers and counts separately.
Strings texts(const std::vector<driver::SectionModel>& model) {
    Strings out;
    for (const auto& s : model)
        for (const auto& r : s.rows) out.push_back(r.text);
    return out;
}

}  // namespace

TEST(TableModel, ReadsEveryRowOnAndOffScreenWithItsLook) {
    uitest::Screen screen;
    // Ann leaves the height at 0 and Bo asks for 60, so one section covers both the default row
    // height and a row's own.
    SectionData first{"People", "Two of them", {{"Ann", "Lead", CellStyle::Value1, AccessoryType::DisclosureIndicator},
                                                {"Bo", "", CellStyle::Subtitle, AccessoryType::Checkmark, 60}}};
    auto list = showList(screen, {first, uitest::numberedSection("Task", 300, "Tasks")});
    auto model = driver::tableModel(list->tableView());
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].header, "People");
    EXPECT_EQ(model[0].footer, "Two of them");
    EXPECT_EQ(model[1].header, "Tasks");
    ASSERT_EQ(model[1].rows.size(), 300u);
    const auto& ann = model[0].rows[0];
    EXPECT_EQ(ann.style, CellStyle::Value1);
    EXPECT_EQ(ann.detail, "Lead");
    EXPECT_EQ(ann.accessory, AccessoryType::DisclosureIndicator);
    EXPECT_EQ(ann.fontSize, 17);
    EXPECT_EQ(ann.detailColor, look::secondaryText());
    EXPECT_EQ(ann.height, look::kRowHeight);
    EXPECT_EQ(model[0].rows[1].height, 60);
    EXPECT_EQ(model[0].rows[1].accessory, AccessoryType::Checkmark);
    EXPECT_TRUE(ann.visible);
    const auto& last = model[1].rows[299];
    // Row 299 is far below the screen, yet its text is there: the model asks for rows whether they
    // show or not, and marks which ones do.
    EXPECT_FALSE(last.visible);
    EXPECT_EQ(last.text, "Task 299");
    // Reading off-screen rows leaves the screen as it was.
    EXPECT_LT(list->tableView().visibleCells().size(), 25u);
    EXPECT_EQ(list->tableView().cellForRow({1, 299}), nullptr);
    // The built-in title views show in the grouped look: the header title is found by its text.
    EXPECT_NE(driver::findByText("People"), nullptr);
}

TEST(TableModel, ChangesOfTheDataSourceShowAfterTheReload) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("Old", 3)});
    // Selects a row so that the reload has a selection to drop; the last checks expect none.
    ASSERT_TRUE(driver::tapRow(list->tableView(), {0, 1}));
    list->data = {uitest::numberedSection("New", 2, "Fresh"), uitest::numberedSection("More", 1)};
    // Until told, the table keeps what it read.
    EXPECT_EQ(texts(driver::tableModel(list->tableView())), (Strings{"Old 0", "Old 1", "Old 2"}));
    list->tableView().reloadData();
    auto model = driver::tableModel(list->tableView());
    EXPECT_EQ(texts(model), (Strings{"New 0", "New 1", "More 0"}));
    EXPECT_EQ(model[0].header, "Fresh");
    EXPECT_EQ(list->tableView().indexPathForSelectedRow(), std::nullopt);
    // The section's rows moved down under the new header.
    EXPECT_EQ(list->tableView().rectForRow({0, 0}).y, look::kGroupedHeaderHeight);
}

TEST(TableCells, AReusedCellCarriesNothingOfItsEarlierRow) {
    uitest::Screen screen(Idiom::Phone);
    SectionData rows = uitest::numberedSection("Row", 200);
    // Default is also the style of the numbered rows, so this cell shares their reuse identifier
    // and can serve one of them later. Its checkmark is what the next row must not inherit.
    rows.rows[0] = {"Special", "detail", CellStyle::Default, AccessoryType::Checkmark};
    auto list = std::make_shared<ListScreen>(std::vector<SectionData>{rows}, TableViewStyle::Plain);
    list->badges = true;
    screen.show(std::make_shared<NavigationController>(list));
    TableView& table = list->tableView();
    // Holding the pointer keeps the cell alive, so finding the same address later proves that it
    // is the same cell and not a new one in its place.
    auto first = table.cellForRow({0, 0});
    ASSERT_TRUE(first);
    // ListScreen never touches the image, the selection or the highlight when it fills a cell. If
    // these are gone after the scroll, the reuse itself cleared them.
    first->imageView().setImage(gfx::ImageContext({20, 20}, 1, false).image());
    ASSERT_TRUE(driver::tapRow(table, {0, 0}));
    ASSERT_TRUE(first->isSelected());
    first->setHighlighted(true);

    // Far enough down for row 0 to leave the screen and its cell to become free for another row.
    table.scrollToRow({0, 120}, TableScrollPosition::Top, false);
    driver::settle();
    int made = list->cellsMade;
    std::shared_ptr<TableViewCell> reused;
    for (auto& c : table.visibleCells())
        if (c == first) reused = c;
    ASSERT_TRUE(reused) << "the first cell should serve another row";
    auto ip = table.indexPathForCell(reused.get());
    ASSERT_TRUE(ip);
    // Which row the cell now serves is not fixed, so the expected text is built from the path the
    // table gives for it.
    EXPECT_EQ(reused->textLabel().text(), "Row " + std::to_string(ip->row));
    EXPECT_EQ(reused->accessoryType(), AccessoryType::None);
    EXPECT_FALSE(reused->imageView().image());
    EXPECT_FALSE(reused->isSelected());
    EXPECT_FALSE(reused->isHighlighted());
    EXPECT_EQ(static_cast<Label*>(reused->viewWithTag(45))->text(), "#" + std::to_string(ip->row));
    // Scrolling made no new cells: every row on screen came from the pool.
    EXPECT_EQ(list->cellsMade, made);
}

namespace {

// One row shown by a label outside editing and by a kept cell of its own (a text field, no
// label) while editing - both under `keptId`, as a screen that mixes them up does, unless
// `keptId` is given apart.
class KeptEditCellScreen : public TableViewController {
public:
    // Marks the label that display cells carry. The kept editing cell has no view with this tag,
    // and that is how the two kinds are told apart.
    static constexpr int kLabelTag = 7;
    explicit KeptEditCellScreen(std::string keptId) : keptId_(std::move(keptId)) {}
    long numberOfRows(TableView&, long) override { return 1; }
    // While editing, the same kept cell is returned each time, past the pool. Otherwise a cell is
    // dequeued or built and its label filled. When the kept cell leaves the screen it can still
    // reach the pool under its own identifier, which is what the test provokes.
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath&) override {
        if (isEditing()) {
            if (!kept) kept = std::make_shared<TableViewCell>(CellStyle::Default, keptId_);
            return kept;
        }
        // The second argument is a condition on the pooled cell: one without a tagged label is not
        // accepted. If `keptId_` is "Row" too, the kept cell may turn up here, and this check
        // stops it from being filled as a display row.
        auto cell = table.dequeueReusableCell(
            "Row", [](TableViewCell& c) { return dynamic_cast<Label*>(c.contentView().viewWithTag(kLabelTag)) != nullptr; });
        if (!cell) {
            cell = std::make_shared<TableViewCell>(CellStyle::Default, "Row");
            auto label = std::make_shared<Label>(Rect{10, 10, 200, 20});
            label->setTag(kLabelTag);
            cell->contentView().addSubview(label);
        }
        // The unchecked cast relies on the steps above: a dequeued cell has passed the label check
        // and a new one has just been given its label.
        static_cast<Label*>(cell->contentView().viewWithTag(kLabelTag))->setText("Shown");
        return cell;
    }
    // Public so that the test can compare it with the cells the table shows and hands out.
    std::shared_ptr<TableViewCell> kept;

private:
    std::string keptId_;
};

}  // namespace

// The pool never hands a caller a cell without the parts it fills, nor a cell on screen.
TEST(TableCells, ThePoolGivesNoCellThatLacksItsPartsAndNoCellShown) {
    // The first identifier collides with the one used for display cells and the second does not.
    // Both must behave alike on screen; only the log may differ.
    for (const std::string keptId : {"Row", "RowEditing"}) {
        SCOPED_TRACE(keptId);
        uitest::Screen screen;
        auto list = std::make_shared<KeptEditCellScreen>(keptId);
        screen.show(std::make_shared<NavigationController>(list));
        TableView& table = list->tableView();
        log::Capture capture;
        // The second round is the telling one: by then the kept cell has left the screen once and
        // comes back, so a pool entry from the first round would still be there if it were not
        // removed.
        for (int round = 0; round < 2; ++round) {
            // The mode is switched before the reload because cellForRow asks isEditing() to choose
            // which kind of cell to return.
            list->setEditing(true, false);
            table.reloadData();
            ASSERT_EQ(table.cellForRow({0, 0}), list->kept);
            // The kept cell is on screen again: the pool does not hold it too.
            EXPECT_TRUE(table.dequeueReusableCell(keptId) != list->kept) << "the pool handed out the cell on screen";
            list->setEditing(false, false);
            table.reloadData();
            auto shown = table.cellForRow({0, 0});
            ASSERT_TRUE(shown);
            EXPECT_NE(shown, list->kept);
            auto* label = dynamic_cast<Label*>(shown->contentView().viewWithTag(KeptEditCellScreen::kLabelTag));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "Shown");
        }
        // A mixed-up identifier is named in the log; kept apart, nothing is.
        EXPECT_EQ(capture.contains("lacks the parts its row fills"), keptId == "Row");
    }
}

TEST(TableSelection, FollowsWillSelectDetailButtonsAndEditing) {
    // `log` is the full list of calls expected, in order, and `selected` is the row that should be
    // selected at the end, or none.
    struct Case {
        const char* name;
        std::function<void(ListScreen&)> setup;
        IndexPath tap;
        bool onAccessory;
        Strings log;
        std::optional<IndexPath> selected;
    };
    const Case cases[] = {
        {"plain tap", {}, {0, 2}, false, {"willSelect [0,2]", "didSelect [0,2]"}, IndexPath{0, 2}},
        {"refused", [](ListScreen& l) { l.willSelect = [](const IndexPath&) { return std::nullopt; }; }, {0, 2}, false,
         {"willSelect [0,2]"}, std::nullopt},
        {"redirected", [](ListScreen& l) { l.willSelect = [](const IndexPath&) { return IndexPath{0, 4}; }; }, {0, 2},
         false, {"willSelect [0,2]", "didSelect [0,4]"}, IndexPath{0, 4}},
        {"detail button", {}, {0, 1}, true, {"accessory [0,1]"}, std::nullopt},
        {"detail-disclosure row body selects", {}, {0, 1}, false, {"willSelect [0,1]", "didSelect [0,1]"}, IndexPath{0, 1}},
        {"no selection while editing", [](ListScreen& l) { l.setEditing(true, false); }, {0, 2}, false, {}, std::nullopt},
        {"selection during editing",
         [](ListScreen& l) {
             // With this on, a tap during editing goes through the same calls as a plain tap. The
             // case before it, without the setting, expects no call at all.
             l.tableView().setAllowsSelectionDuringEditing(true);
             l.setEditing(true, false);
         },
         {0, 2}, false, {"willSelect [0,2]", "didSelect [0,2]"}, IndexPath{0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, so neither log entries nor a selection carry over from the
        // one before.
        uitest::Screen screen;
        SectionData rows = uitest::numberedSection("Row", 6);
        // Row 1 has two places to tap: its button reports only the accessory, while its body
        // selects like any other row.
        rows.rows[1].accessory = AccessoryType::DetailDisclosureButton;
        auto list = showList(screen, {rows});
        // Runs once the list is on screen, so the cases that turn on editing switch a table that
        // is already showing rows.
        if (c.setup) c.setup(*list);
        driver::settle();
        // The tap has to be delivered even in the cases that select nothing; an empty log then
        // means that the table declined it, not that the tap missed.
        if (c.onAccessory) ASSERT_TRUE(driver::tapAccessory(list->tableView(), c.tap));
        else ASSERT_TRUE(driver::tapRow(list->tableView(), c.tap));
        EXPECT_EQ(list->log, c.log);
        EXPECT_EQ(list->tableView().indexPathForSelectedRow(), c.selected);
    }
}

TEST(TableSelection, ANewSelectionDeselectsTheOldAndADragSelectsNothing) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("Row", 100)});
    TableView& table = list->tableView();
    ASSERT_TRUE(driver::tapRow(table, {0, 1}));
    ASSERT_TRUE(driver::tapRow(table, {0, 3}));
    // The old row is deselected only after the new one has been accepted, and before the new one
    // is reported as selected.
    EXPECT_EQ(list->log, (Strings{"willSelect [0,1]", "didSelect [0,1]", "willSelect [0,3]", "didDeselect [0,1]",
                                  "didSelect [0,3]"}));
    EXPECT_FALSE(table.cellForRow({0, 1})->isSelected());
    list->log.clear();
    // The drag is measured from here, since the table may not rest at offset 0 under the bar. An
    // empty log afterwards means that not even willSelect was asked.
    double before = table.contentOffset().y;
    ASSERT_TRUE(driver::drag(table, 200));
    EXPECT_NEAR(table.contentOffset().y, before + 200, 1);
    EXPECT_TRUE(list->log.empty());
}

TEST(TableEditing, DeletesInsertsAndSwipesCommitThroughTheDataSource) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("Row", 5)});
    list->deletes = true;
    // The hook is stored inside the list, so capturing the shared pointer would make the list own
    // itself and never be freed. A plain pointer avoids that.
    ListScreen* l = list.get();
    list->editingStyle = [l](const IndexPath& ip) {
        // Decided by text rather than position, so the insert style follows "Row 4" when it moves
        // from index 4 to 3 after the deletion.
        return l->data[ip.section].rows[ip.row].text == "Row 4" ? CellEditingStyle::Insert : CellEditingStyle::Delete;
    };
    TableView& table = list->tableView();
    list->setEditing(true, false);
    driver::settle();
    EXPECT_EQ(driver::rowModel(table, {0, 4})->editingStyle, CellEditingStyle::Insert);
    EXPECT_EQ(driver::rowModel(table, {0, 0})->editingStyle, CellEditingStyle::Delete);

    // The minus shows Delete; only the Delete button commits.
    ASSERT_TRUE(driver::tapEditingControl(table, {0, 1}));
    EXPECT_EQ(table.rowShowingDelete(), (IndexPath{0, 1}));
    EXPECT_TRUE(list->log.empty());
    ASSERT_TRUE(driver::tapDeleteButton(table, {0, 1}));
    // The commit removes the row from the data and then tells the table, leaving four rows with
    // "Row 2" at index 1.
    EXPECT_EQ(list->log, (Strings{"delete [0,1]"}));
    EXPECT_EQ(table.numberOfRows(0), 4);
    EXPECT_EQ(driver::rowModel(table, {0, 1})->text, "Row 2");

    list->log.clear();
    // An insert commits straight from its control, with no second button to confirm. The screen
    // only logs it, so there are still four rows.
    ASSERT_TRUE(driver::tapEditingControl(table, {0, 3}));  // the insert row, now fourth
    EXPECT_EQ(list->log, (Strings{"insert [0,3]"}));

    // Out of editing mode a swipe offers Delete on rows that can be deleted.
    list->setEditing(false, false);
    driver::settle();
    list->log.clear();
    ASSERT_TRUE(driver::swipeRow(table, {0, 0}));
    EXPECT_EQ(table.rowShowingDelete(), (IndexPath{0, 0}));
    // Closing the button uses up this tap: the log checked below has no willSelect for row 2.
    ASSERT_TRUE(driver::tapRow(table, {0, 2}));  // a tap elsewhere only closes it
    EXPECT_EQ(table.rowShowingDelete(), std::nullopt);
    ASSERT_TRUE(driver::swipeRow(table, {0, 0}));
    ASSERT_TRUE(driver::tapDeleteButton(table, {0, 0}));
    // The first pair belongs to the swipe that was closed by a tap, the other three entries to the
    // swipe that was carried out. There the delete is committed before editing is reported as
    // over.
    EXPECT_EQ(list->log, (Strings{"willBeginEditing [0,0]", "didEndEditing [0,0]", "willBeginEditing [0,0]",
                                  "delete [0,0]", "didEndEditing [0,0]"}));
    EXPECT_EQ(table.numberOfRows(0), 3);
}

TEST(TableEditing, WithoutACommitThereIsNoSwipeToDelete) {
    uitest::Screen screen;
    // `deletes` stays false, so the screen reports that it cannot commit, although its editing
    // style still says Delete. The swipe itself is delivered and just reveals nothing.
    auto list = showList(screen, {uitest::numberedSection("Row", 3)});
    ASSERT_TRUE(driver::swipeRow(list->tableView(), {0, 0}));
    EXPECT_EQ(list->tableView().rowShowingDelete(), std::nullopt);
}

TEST(TableEditing, AMovedRowLandsWhereTheDelegateClampsIt) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("A", 3), uitest::numberedSection("B", 3)});
    list->movable = true;
    // Rows stay in their own section, at its end at most.
    list->moveTarget = [&](const IndexPath& from, const IndexPath& proposed) {
        // A move into a later section ends at row 2, the last of three, and one into an earlier
        // section at row 0. So [0,0] dropped on [1,1] becomes [0,2].
        if (proposed.section != from.section) return IndexPath{from.section, proposed.section > from.section ? 2L : 0L};
        return proposed;
    };
    TableView& table = list->tableView();
    list->setEditing(true, false);
    ASSERT_TRUE(driver::rowModel(table, {0, 0}));
    EXPECT_EQ(table.moveRowByUser({0, 0}, {1, 1}), (IndexPath{0, 2}));
    EXPECT_EQ(table.moveRowByUser({1, 2}, {7, 9}), (IndexPath{1, 2}));  // out of range: clamped, then unchanged
    // One entry for two moves: the second ended where it began, so the data source was not asked
    // to move anything.
    EXPECT_EQ(list->log, (Strings{"move [0,0] [0,2]"}));
    EXPECT_EQ(texts(driver::tableModel(table)), (Strings{"A 1", "A 2", "A 0", "B 0", "B 1", "B 2"}));
}

TEST(TableUpdates, SelectionFollowsTheRowsAndAMismatchReloadsWithAnError) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("Row", 6)});
    TableView& table = list->tableView();
    // "Row 3" is selected by code here; the updates below have to keep the selection on that row
    // and not on index 3.
    table.selectRow(IndexPath{0, 3}, false, TableScrollPosition::None);

    auto& rows = list->data[0].rows;
    // Row 1 goes and two rows come in at the top, giving New, Newer, Row 0, Row 2, Row 3, Row 4,
    // Row 5: seven rows, with Row 3 at index 4.
    rows.erase(rows.begin() + 1);
    rows.insert(rows.begin(), RowData{"New", "", CellStyle::Default});
    rows.insert(rows.begin() + 1, RowData{"Newer", "", CellStyle::Default});
    // Grouped because the source already holds the final seven rows. Told on its own, the deletion
    // would lead the table to expect five and count as a mismatch.
    table.beginUpdates();
    // The deletion is named by its index before the update, the insertions by their places after
    // it. So [0,1] can appear in both lists and mean different rows.
    table.deleteRows({{0, 1}});
    table.insertRows({{0, 0}, {0, 1}});
    table.endUpdates();
    // From index 3, one row removed above and two added above give 3 - 1 + 2 = 4.
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_EQ(driver::rowModel(table, {0, 4})->text, "Row 3");

    // Told of a deletion the data source did not make: the table re-reads it all.
    log::Capture capture;
    // One deletion from seven rows should leave six, but the source still has seven. The table
    // logs the mismatch, takes the source's count and drops the selection.
    table.deleteRows({{0, 0}});
    EXPECT_EQ(table.numberOfRows(0), 7);
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(capture.contains("do not match"));
}

TEST(TableUpdates, AReloadedSectionMayChangeItsRowCount) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("A", 2), uitest::numberedSection("B", 1)});
    TableView& table = list->tableView();
    // Captures across the whole test, so the check halfway shows that neither reload before it
    // logged a mismatch.
    log::Capture capture;
    list->data[0] = uitest::numberedSection("C", 3);
    table.reloadSections({0});
    EXPECT_EQ(texts(driver::tableModel(table)), (Strings{"C 0", "C 1", "C 2", "B 0"}));
    // Reloading a section down to no rows is allowed too; section B stays in place after it.
    list->data[0] = uitest::numberedSection("D", 0);
    table.reloadSections({0});
    EXPECT_EQ(texts(driver::tableModel(table)), (Strings{"B 0"}));
    EXPECT_FALSE(capture.contains("do not match"));
    // A section that is not reloaded still has to match.
    list->data[1] = uitest::numberedSection("E", 2);
    // Section 1 grew from one row to two, but only section 0 is named. The table reports it and
    // then shows the source's two rows anyway.
    table.reloadSections({0});
    EXPECT_TRUE(capture.contains("do not match"));
    EXPECT_EQ(table.numberOfRows(1), 2);
}

// Reloading one section leaves the cells of the others as they are (a search field in one
// keeps its keyboard while the results below are reloaded); rows below still move.
TEST(TableUpdates, AReloadedSectionKeepsTheOtherSectionsCells) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("A", 2), uitest::numberedSection("B", 2),
                                  uitest::numberedSection("C", 1)});
    TableView& table = list->tableView();
    // The two cells, one above and one below the section to be reloaded, are kept to compare by
    // identity: a cell with the same text would not be enough.
    auto first = table.cellForRow({0, 0});
    auto last = table.cellForRow({2, 0});
    ASSERT_TRUE(first && last);
    const double lastTop = last->frame().y;
    // The counter runs for the table's whole life, so only the difference from here on belongs to
    // the reload.
    const std::size_t asked = table.cellRequests();
    // Section 1 goes from two rows to three, so the row in section 2 has to move down while
    // keeping its cell.
    list->data[1] = uitest::numberedSection("D", 3);
    table.reloadSections({1});
    EXPECT_EQ(table.cellForRow({0, 0}), first);
    EXPECT_EQ(table.cellForRow({2, 0}), last);
    EXPECT_GT(last->frame().y, lastTop);
    EXPECT_EQ(table.cellRequests() - asked, 3u);  // the reloaded section's rows alone
    EXPECT_EQ(texts(driver::tableModel(table)), (Strings{"A 0", "A 1", "D 0", "D 1", "D 2", "C 0"}));
}

TEST(TableScrolling, OnlyRowsComingIntoViewAreAskedFor) {
    uitest::Screen screen;
    auto list = showList(screen, {uitest::numberedSection("Row", 10000)}, TableViewStyle::Plain);
    TableView& table = list->tableView();
    std::size_t onScreen = table.visibleCells().size();
    // 768 / 44 is about 17.5 rows, and with a partly visible row at both ends at most 19 can be
    // touched.
    EXPECT_LE(onScreen, 19u);  // 768 points of 44-point rows
    std::size_t asked = table.cellRequests();
    ASSERT_TRUE(driver::scrollWheel(table, look::kRowHeight));
    // Scrolling by one row height uncovers a single new row, and the rows that stay on screen keep
    // their cells without being asked for again.
    EXPECT_EQ(table.cellRequests() - asked, 1u);
    // A row shows under the bar's 64 points: the content starts below the bar.
    EXPECT_EQ(table.contentInset().top, 64);
    table.scrollToRow({0, 9999}, TableScrollPosition::Bottom, false);
    driver::settle();
    // The last row aligned to the bottom is also the end of the content, so the table must stand
    // exactly at its furthest offset.
    EXPECT_EQ(table.contentOffset().y, table.maximumContentOffset().y);
    EXPECT_TRUE(table.cellForRow({0, 9999}));
    // Row 5000 has no cell on screen at this point. Its rectangle and the way back from a point to
    // a path come from the layout alone.
    EXPECT_EQ(table.indexPathForRowAtPoint({10, table.rectForRow({0, 5000}).midY()}), (IndexPath{0, 5000}));
}
