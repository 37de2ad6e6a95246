// The page base answered from its model (and a page that fills nothing), and the flow-mode
// picker pushed inside a card.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "inspector/kivCardFlowModeController.h"
#include "inspector/kivInspectorController.h"
#include "inspector/kivInspectorPageDelegate.h"
#include "objects/kivProcess.h"
#include "platform/graphics/Font.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// A page filled by a test: two rows with actions.
class SamplePage : public kivInspectorPageDelegate {
public:
    using kivInspectorPageDelegate::kivInspectorPageDelegate;
    // Builds a fresh model on each call, with one section whose two rows differ on purpose. Row a
    // is selectable and leaves canEdit and height at their defaults, while row b sets its own
    // height and can be deleted. The callbacks capture this, so the page must outlive any model it
    // has handed out.
    InspectorPageModel model() override {
        InspectorPageModel m(1);
        m[0].header = "Rows";
        m[0].footer = "Small print";
        m[0].headerHeight = 50;
        InspectorRow a;
        a.text = "Tap me";
        a.detail = "below";
        a.accessory = AccessoryType::DisclosureIndicator;
        a.select = [this] { ++taps; };
        InspectorRow b;
        b.text = "Delete me";
        b.textColor = platform::gfx::Color::rgba(1, 0, 0);
        b.height = 60;
        b.canEdit = true;
        b.editingStyle = CellEditingStyle::Delete;
        b.commit = [this](CellEditingStyle style) { commits.push_back(style); };
        m[0].rows = {a, b};
        return m;
    }
    // Both members are written only by the row callbacks, so a test can tell which action ran and
    // how often.
    int taps = 0;
    std::vector<CellEditingStyle> commits;
};

// An expired inspector pointer and a page that does not override model() exercise the fallbacks of
// the base class. Section 3 lies past the single section and must answer 0 rows instead of
// indexing the model. The path {0, 7} gives a cell labelled "7", so the number shown is that of
// the row.
TEST(InspectorPageBase, APageOfNothingShowsOneEmptySection) {
    kivInspectorPageDelegate page{std::weak_ptr<kivInspectorController>()};
    platform::ui::TableView table({0, 0, 400, 400}, platform::ui::TableViewStyle::Grouped);
    EXPECT_EQ(page.numberOfSections(table), 1);
    EXPECT_EQ(page.numberOfRows(table, 0), 0);
    EXPECT_EQ(page.numberOfRows(table, 3), 0);
    // Rows the page does not describe get the numbered cell.
    auto cell = page.cellForRow(table, {0, 7});
    EXPECT_EQ(cell->reuseIdentifier(), "KivInsPageCell");
    EXPECT_EQ(cell->style(), platform::ui::CellStyle::Subtitle);
    EXPECT_EQ(cell->textLabel().text(), "7");
    EXPECT_EQ(cell->textLabel().font().size(), 16);
    // Without an inspector: no object, no host, no table, may edit, not editing.
    EXPECT_FALSE(page.object());
    EXPECT_FALSE(page.kivDelegate());
    EXPECT_FALSE(page.tableView());
    EXPECT_FALSE(page.navigationController());
    EXPECT_TRUE(page.isCanEdit() == false);
    EXPECT_FALSE(page.isEditing());
    EXPECT_FALSE(page.focusView());
    page.updateEditedObject();  // nothing to tell
}

// The page serves as both data source and table delegate, so one model() has to supply headers,
// heights, cells, taps and edits. The test reads the result back through the table, not from the
// page, which covers the whole way from model to screen. It keeps its own shared pointer to the
// page to read the recorded taps and commits.
TEST(InspectorPageBase, ThePageModelDrivesTheTable) {
    uitest::Screen ui(Idiom::Tablet);
    auto page = std::make_shared<SamplePage>(std::weak_ptr<kivInspectorController>());
    auto root = std::make_shared<platform::ui::ViewController>();
    ui.show(root);
    auto table = std::make_shared<platform::ui::TableView>(root->view()->bounds(), platform::ui::TableViewStyle::Grouped);
    table->setDataSource(page);
    table->setTableDelegate(page);
    root->view()->addSubview(table);
    table->reloadData();
    driver::settle();
    auto model = driver::tableModel(*table);
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].header, "Rows");
    EXPECT_EQ(model[0].footer, "Small print");
    EXPECT_DOUBLE_EQ(table->rectForHeader(0).height, 50);
    ASSERT_EQ(model[0].rows.size(), 2u);
    EXPECT_EQ(model[0].rows[0].detail, "below");
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::DisclosureIndicator);
    EXPECT_EQ(model[0].rows[1].textColor, platform::gfx::Color::rgba(1, 0, 0));
    EXPECT_DOUBLE_EQ(model[0].rows[1].height, 60);
    ASSERT_TRUE(driver::tapRow(*table, {0, 0}));
    EXPECT_EQ(page->taps, 1);
    EXPECT_FALSE(table->indexPathForSelectedRow());  // deselected before the action
    // The delete control is tapped in editing mode, so this call comes before the two taps below.
    // Row 0 never set canEdit and is refused, while row 1 reports the style its model gave it.
    table->setEditing(true);
    EXPECT_EQ(table->editingStyleForRow({0, 1}), CellEditingStyle::Delete);
    EXPECT_FALSE(page->canEditRow(*table, {0, 0}));
    ASSERT_TRUE(driver::tapEditingControl(*table, {0, 1}));
    ASSERT_TRUE(driver::tapDeleteButton(*table, {0, 1}));
    // Comparing the whole vector also proves that the two taps together commit exactly once and
    // with the Delete style.
    EXPECT_EQ(page->commits, std::vector<CellEditingStyle>{CellEditingStyle::Delete});
}

// Sets up a diagram holding one process and a host that records calls. Each test then calls open()
// to put the picker on top of a card, and may change host->item first, since nothing is built from
// the host before that.
class FlowMode : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        host = std::make_shared<RecordingHost>();
        host->shown = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host->item = makeRecord<kivProcess>(std::string("Pack"), platform::Rect{100, 100, 150, 100});
        host->shown->addObject(host->item);
        // The default page is static state of the inspector class, so it is set before open()
        // creates the card.
        kivInspectorController::setDefaultPageTag(InspectorPageSchedule);
    }
    // The picker pushed over the inspector of a card, as the Schedule page does.
    platform::ui::TableView& open(Idiom idiom) {
        // The order matters: the screen must exist to show the card, host->modal is set before the
        // card is built from the host, and the card is open before the picker is pushed. The
        // returned reference belongs to the picker, so it must not be used after the next open()
        // or after TearDown.
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        picker = std::make_shared<kivCardFlowModeController>(host);
        card->pushViewController(picker, false);
        driver::settle();
        return picker->tableView();
    }
    void TearDown() override {
        // The guard covers a test that ends before open() was called. The card is closed while the
        // picker and card still exist, and only then are they released, ahead of the screen and
        // the base class cleanup.
        if (screen) screen->close();
        picker.reset();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    std::shared_ptr<kivCardFlowModeController> picker;
};

// Each mode is a section with a single row, which lets it carry its own footer. The checkmark
// follows the object's flow mode, with a new process starting at Normal.
TEST_F(FlowMode, RowsFootersAndTheCheckmark) {
    auto& table = open(Idiom::Tablet);
    EXPECT_EQ(picker->title(), "Flow mode");
    EXPECT_EQ(picker->preferredContentSize(), (platform::Size{400, 460}));
    auto model = driver::tableModel(table);
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].rows[0].text, "Normal");
    EXPECT_EQ(model[1].rows[0].text, "Modal");
    EXPECT_EQ(model[0].footer, "Every pass of the flow keeps its own run of the object.");
    // Only the presence of this footer is checked, not its wording.
    EXPECT_TRUE(model[1].footer);
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::Checkmark);
    EXPECT_EQ(model[1].rows[0].accessory, AccessoryType::None);
    host->item->setFlowMode(FlowModeModal);
    // The mode is set on the object directly, not through the picker, so the table has to be
    // reloaded. The local model is a copy taken earlier and is fetched again for the same reason.
    table.reloadData();
    model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::None);
    EXPECT_EQ(model[1].rows[0].accessory, AccessoryType::Checkmark);
}

// Path {1, 0} is the Modal row. One tap has to change the object, mark it for saving, notify the
// host once and pop the picker, leaving the card's first controller on top.
TEST_F(FlowMode, ATapWritesTheModeTellsTheHostAndCloses) {
    auto& table = open(Idiom::Phone);
    ASSERT_TRUE(driver::tapRow(table, {1, 0}));
    EXPECT_EQ(host->item->flowMode(), FlowModeModal);
    EXPECT_TRUE(host->item->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 1);
    EXPECT_EQ(card->topViewController().get(), card->viewControllers().front().get());

    // The current mode again: unchanged, still told and closed.
    host->item->setIsNeedSave(false);
    // The host is kept between the two opens, so its count goes on from 1 to 2. The save flag was
    // cleared just before, so finding it still false shows that choosing the mode already set does
    // not mark the object as changed.
    auto& again = open(Idiom::Phone);
    ASSERT_TRUE(driver::tapRow(again, {1, 0}));
    EXPECT_EQ(host->item->flowMode(), FlowModeModal);
    EXPECT_FALSE(host->item->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 2);
    EXPECT_EQ(card->viewControllers().size(), 1u);
}

TEST_F(FlowMode, WithoutAnObjectATapDoesNothing) {
    // The object is removed before open(), so the picker never sees one. Normal is still checked
    // as the fallback, and the tap on Modal neither calls the host nor closes the picker. The
    // empty call list covers the opening of the card as well.
    host->item = nullptr;
    auto& table = open(Idiom::Tablet);
    EXPECT_EQ(driver::tableModel(table)[0].rows[0].accessory, AccessoryType::Checkmark);
    ASSERT_TRUE(driver::tapRow(table, {1, 0}));
    EXPECT_EQ(host->calls.size(), 0u);
    EXPECT_EQ(card->topViewController(), picker);
}

TEST_F(FlowMode, LooksOnThePhone) {
    // The returned table is not needed, because the comparison works on the screen that open() has
    // left in place.
    open(Idiom::Phone);
    uitest::compareWithReference("inspector-flowmode-phone.png");
}

}  // namespace
