// The field format editor: the rows each field class shows and the format bits its controls
// write, driven through the UI kit's test access; and its look on the phone.
#include "tests/reports/ReportTestSupport.h"

#include <algorithm>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "reports/kivReportFieldEditViewController.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform::ui;

namespace {

// Holds one field, the editor working on it and the screen showing it. The editor writes straight
// into the shared field, so tests read results from there.
class FormatEditor : public coretest::CoreTest {
protected:
    // Replaces field, screen and editor together, so a test can call it several times. Control
    // pointers obtained before the call belong to the earlier editor and must be fetched again.
    kivReportFieldEditViewController& open(int32_t type, int64_t format = 0, Idiom idiom = Idiom::Tablet) {
        field = std::make_shared<kivReportField>();
        field->setFieldType(type);
        field->setFormat(format);
        ui = std::make_unique<uitest::Screen>(idiom);
        editor = kivReportFieldEditViewController::initWithField(field);
        ui->show(std::make_shared<NavigationController>(editor));
        return *editor;
    }
    TableView& table() { return editor->tableView(); }
    template <class T>
    std::vector<T*> controls() {
        auto all = driver::findAll<T>(editor->view().get());
        // Sorting by the vertical position on screen gives indexes from top to bottom, independent
        // of the order in which the views are nested.
        std::sort(all.begin(), all.end(), [](T* a, T* b) { return a->convertPoint({0, 0}, nullptr).y < b->convertPoint({0, 0}, nullptr).y; });
        return all;
    }
    void TearDown() override {
        editor.reset();
        ui.reset();
    }
    std::shared_ptr<kivReportField> field;
    std::shared_ptr<kivReportFieldEditViewController> editor;
    std::unique_ptr<uitest::Screen> ui;
};

}  // namespace

TEST_F(FormatEditor, NoScreenWithoutAField) { EXPECT_EQ(kivReportFieldEditViewController::initWithField(nullptr), nullptr); }

TEST_F(FormatEditor, SectionsPerFieldClass) {
    struct Case {
        int32_t type;
        std::vector<size_t> rows;  // per section
        std::optional<std::string> firstHeader;
    };
    // The last section is the pair of skip rows. A plain field such as the name has no other, so
    // its first header is "Skip row". Time units take seven rows, the default and six units.
    const Case cases[] = {
        {ReportFieldName, {2}, "Skip row"},
        {ReportFieldStartDate, {2, 2}, std::nullopt},
        {ReportFieldExpectedTime, {7, 2}, "Time units"},
        {ReportFieldParent, {1, 2}, std::nullopt},
        {ReportFieldDescription, {1, 2}, std::nullopt},
        {ReportFieldWorkResources, {4, 2}, std::nullopt},
        {ReportFieldMaterialUsed, {2, 2}, std::nullopt},
        {ReportFieldLocation, {2, 2}, std::nullopt},
    };
    for (const auto& c : cases) {
        open(c.type);
        auto model = driver::tableModel(table());
        // The sizes must match before the loop below uses the section number as an index into the
        // expected rows.
        ASSERT_EQ(model.size(), c.rows.size()) << c.type;
        for (size_t s = 0; s < model.size(); ++s) EXPECT_EQ(model[s].rows.size(), c.rows[s]) << c.type;
        EXPECT_EQ(model[0].header, c.firstHeader) << c.type;
        EXPECT_EQ(model.back().footer, std::optional<std::string>("Skip row when this field is empty or filled."));
        EXPECT_EQ(editor->title(), kivReportField::fieldNameForType(c.type));
    }
}

TEST_F(FormatEditor, SegmentsReadAndWriteTheirBits) {
    // A date field with format 0 shows "Short" twice.
    open(ReportFieldStartDate, 0);
    auto segments = controls<SegmentedControl>();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0]->selectedSegmentIndex(), 1);
    EXPECT_EQ(segments[1]->selectedSegmentIndex(), 1);
    EXPECT_EQ(driver::tableModel(table())[0].rows[0].height, 73);

    // "Long" time on format 17 (no date, no time) keeps the date bits: 65.
    field->setFormat(17);
    table().reloadData();
    driver::settle();
    segments = controls<SegmentedControl>();
    EXPECT_EQ(segments[0]->selectedSegmentIndex(), 0);
    // The upper control is the time and the lower one the date. Long time swaps 16 for 64 and
    // keeps the date bit 1, giving 65; medium date then swaps 1 for 2 and keeps 64, giving 66.
    ASSERT_TRUE(driver::selectSegment(*segments[0], 3));
    EXPECT_EQ(field->format(), 65);
    ASSERT_TRUE(driver::selectSegment(*segments[1], 2));
    EXPECT_EQ(field->format(), 66);

    // "Order numb." on a parent field with format 1 gives 2.
    open(ReportFieldParent, 1);
    // Segment order and stored value differ here: segment 1 stores 2 and segment 2 stores 1.
    segments = controls<SegmentedControl>();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->selectedSegmentIndex(), 2);
    ASSERT_TRUE(driver::selectSegment(*segments[0], 1));
    EXPECT_EQ(field->format(), 2);
}

TEST_F(FormatEditor, FormatValuesByTable) {
    using E = kivReportFieldEditViewController;
    // 17 is 16 + 1, and a new time style replaces the upper part only: 1 + 64 = 65.
    EXPECT_EQ(E::withTimeStyle(17, 3), 65);
    // Short is stored as no bit at all, so choosing it just clears the low three bits: 0x47
    // becomes 0x40.
    EXPECT_EQ(E::withDateStyle(0x47, 1), 0x40);
    EXPECT_EQ(E::withDateStyle(0, 0), 1);
    EXPECT_EQ(E::withIdType(3, 0), 0);
    EXPECT_EQ(E::withIdType(0, 2), 1);
    EXPECT_EQ(E::withBit(131, ReportFormatOnePerLine, false), 3);
    EXPECT_EQ(E::dateStyleSegment(6), 2);  // medium wins over long
    // 0x60 holds both the medium bit 0x20 and the long bit 0x40, and medium wins as it does for
    // dates.
    EXPECT_EQ(E::timeStyleSegment(0x60), 2);
    EXPECT_EQ(E::idTypeSegment(3), 1);  // the list number wins
}

TEST_F(FormatEditor, UnitRowsReplaceTheWholeValue) {
    open(ReportFieldExpectedTime, 0);
    // The model is a copy taken at this moment, so it is read again after a tap to see the
    // checkmark move.
    auto rows = driver::tableModel(table())[0].rows;
    EXPECT_EQ(rows[0].text, "Default units");
    EXPECT_EQ(rows[0].accessory, AccessoryType::Checkmark);
    EXPECT_EQ(rows[3].text, kivObject::periodTypeString(3, false));
    EXPECT_EQ(rows[3].detail, kivObject::periodTypeString(3, true));
    ASSERT_TRUE(driver::tapRow(table(), {0, 3}));
    // Units are not bits: the row number becomes the whole format, so row 3 stores 3 and row 0
    // goes back to the default.
    EXPECT_EQ(field->format(), 3);
    rows = driver::tableModel(table())[0].rows;
    EXPECT_EQ(rows[3].accessory, AccessoryType::Checkmark);
    EXPECT_EQ(rows[0].accessory, AccessoryType::None);
    ASSERT_TRUE(driver::tapRow(table(), {0, 0}));
    EXPECT_EQ(field->format(), 0);
    // Taps on the skip rows change nothing.
    ASSERT_TRUE(driver::tapRow(table(), {1, 0}));
    EXPECT_EQ(field->format(), 0);
}

TEST_F(FormatEditor, SwitchesSetTheirBitsAndSkipRules) {
    // 131 is 128 + 2 + 1, so three of the four format switches are on. The last two switches are
    // the skip rules, which live in flags of their own outside the format.
    open(ReportFieldWorkResources, 131);
    auto switches = controls<Switch>();
    ASSERT_EQ(switches.size(), 6u);
    std::vector<bool> on;
    for (auto* s : switches) on.push_back(s->isOn());
    EXPECT_EQ(on, (std::vector<bool>{true, true, false, true, false, false}));
    ASSERT_TRUE(driver::toggle(*switches[3]));  // "Lines list" off
    // Each switch changes its own bit: 131 - 128 = 3, then 3 + 4 = 7.
    EXPECT_EQ(field->format(), 3);
    ASSERT_TRUE(driver::toggle(*switches[2]));  // "Work units" on
    EXPECT_EQ(field->format(), 7);
    ASSERT_TRUE(driver::toggle(*switches[5]));
    EXPECT_TRUE(field->isSkipRowWhenPresent());
    EXPECT_FALSE(field->isSkipRowWhenEmpty());

    open(ReportFieldDescription, 0);
    switches = controls<Switch>();
    // One format switch stands above the two skip switches.
    ASSERT_EQ(switches.size(), 3u);
    ASSERT_TRUE(driver::toggle(*switches[0]));
    EXPECT_EQ(field->format(), ReportFormatDontMerge);
}

TEST_F(FormatEditor, LooksRightOnThePhone) {
    // 0x21 is 0x20 + 1, a medium time without a date, so the picture shows two different segments
    // selected.
    open(ReportFieldStartDate, 0x21, Idiom::Phone);
    uitest::compareWithReference("report-format-editor-phone.png");
}
