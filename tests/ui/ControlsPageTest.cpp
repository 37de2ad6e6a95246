// A sample page with every control, on the tablet and on the phone, against reference
// pictures; then used as a user would: typing, switching, sliding, picking.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/time/Locale.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"
#include "tests/common/TestHome.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The corner radius of 6 is less than the caps of 8 used for the button background below, so
// stretching leaves the round corners as they are.
Image swatch(const gfx::Color& color, Size size) {
    gfx::ImageContext ctx(size, 1);
    ctx.setFillColor(color);
    ctx.beginPath();
    ctx.addRoundedRect({0, 0, size.width, size.height}, 6);
    ctx.fill();
    return ctx.image();
}

// Serves the wheel as both data source and delegate: component 0 holds the numbers 1 to 30,
// component 1 the three units.
class Days : public PickerViewDataSource, public PickerViewDelegate {
public:
    long numberOfComponents(PickerView&) override { return 2; }
    long numberOfRows(PickerView&, long c) override { return c == 0 ? 30 : 3; }
    std::optional<std::string> titleForRow(PickerView&, long row, long c) override {
        static const char* units[] = {"days", "weeks", "months"};
        // Rows count from 0 and the titles from 1, so row 6 reads "7". The remainder keeps the
        // index inside the array of three units.
        return c == 0 ? std::to_string(row + 1) : std::string(units[row % 3]);
    }
};

// Every control, in one or two columns.
class ControlsPage : public ViewController {
public:
    // Lays the page out from top to bottom with y as a running cursor, so the order of the
    // statements is the order on screen. The width is read once, here, and the frames are fixed
    // from it.
    void viewDidLoad() override {
        View& root = *view();
        root.setBackgroundColor(look::groupedBackground());
        bool wide = root.bounds().width > 600;
        // The wide column runs from 15 to 475, leaving room for a second one at 500. The narrow
        // one fills the screen but for 15 points on each side.
        double colW = wide ? 460 : root.bounds().width - 30;
        double x = 15, y = 30;
        // Puts a view at the cursor and moves the cursor below it with a gap of 10; a width of 0
        // means the column's width. The search bar at 30 with height 44 thus puts the next view at
        // 84. x and y are captured by reference, so changing them later moves what is placed next.
        auto place = [&](std::shared_ptr<View> v, double height, double width = 0) {
            v->setFrame({x, y, width > 0 ? width : colW, height});
            root.addSubview(v);
            y += height + 10;
            return v;
        };
        search = std::make_shared<SearchBar>();
        search->setPlaceholder("Search diagrams");
        place(search, 44);

        auto title = std::make_shared<Label>();
        title->setAttributedText(gfx::AttributedText{{{"Step 1.", gfx::Font::boldSystemFont(16), look::text()},
                                                      {" Draw the process", gfx::Font::systemFont(16), look::tint()}}});
        title->setShadowColor(gfx::Color::rgba(0, 0, 0, 0.25));
        title->setShadowOffset({0, 1});
        place(title, 22);

        // Reserves a strip for controls that stand side by side and returns its top. The cursor is
        // already past the strip, so the controls in it set their own frames and are added by
        // hand.
        auto row = [&](double height) {
            double top = y;
            y += height + 10;
            return top;
        };
        double r = row(44);
        save = Button::create(ButtonType::System, {x, r, 90, 44});
        save->setTitle("Save");
        root.addSubview(save);
        // Each control in the row is centred on its 44 points by an offset of half the difference:
        // 4 for a height of 36, 11 for 22 and 7 for 30.
        auto custom = Button::create(ButtonType::Custom, {x + 100, r + 4, 140, 36});
        custom->setBackgroundImage(swatch(look::tint(), {20, 20}), ControlStateNormal, {8, 8, 8, 8});
        custom->setImage(swatch(gfx::Color::white(1), {14, 14}));
        custom->setTitle(" Publish");
        custom->setFont(gfx::Font::boldSystemFont(15));
        root.addSubview(custom);
        root.addSubview(Button::create(ButtonType::DetailDisclosure, {x + 255, r + 11, 22, 22}));
        auto icon = std::make_shared<ImageView>(Rect{x + 295, r + 7, 30, 30});
        icon->setImage(swatch(gfx::Color::black(), {24, 24}));
        // As a template the black swatch serves only as a mask and is drawn in the tint colour.
        icon->setTemplate(true);
        icon->setContentMode(ContentMode::Center);
        root.addSubview(icon);

        r = row(31);
        // The zero size is deliberate: a switch keeps its own size whatever its frame asks for.
        on = std::make_shared<Switch>(Rect{x, r, 0, 0});
        on->setOn(true);
        root.addSubview(on);
        root.addSubview(std::make_shared<Switch>(Rect{x + 61, r, 0, 0}));
        stepper = std::make_shared<Stepper>(Rect{x + 130, r + 1, 0, 0});
        stepper->setValue(3);
        root.addSubview(stepper);
        // Taller than the row by 6, so it starts 3 points higher and shares the row's middle.
        auto pages = std::make_shared<PageControl>(Rect{x + 230, r - 3, 120, 37});
        pages->setNumberOfPages(5);
        pages->setCurrentPage(1);
        root.addSubview(pages);

        slider = std::make_shared<Slider>();
        slider->setValue(0.35);
        place(slider, 34);

        segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month", "Year"});
        segments->setSelectedSegmentIndex(1);
        place(segments, 29);

        name = std::make_shared<TextField>();
        name->setBorderStyle(TextBorderStyle::RoundedRect);
        name->setPlaceholder("Diagram name");
        // The clear button appears only during editing, which is why the tablet test types into
        // this field before comparing pictures.
        name->setClearButtonMode(TextFieldViewMode::WhileEditing);
        place(name, 30);
        amount = std::make_shared<TextField>();
        amount->setBorderStyle(TextBorderStyle::RoundedRect);
        amount->setText("4200.00");
        amount->setTextAlignment(gfx::TextAlignment::Right);
        amount->setKeyboardType(KeyboardType::NumbersAndPunctuation);
        place(amount, 30);

        notes = std::make_shared<TextView>();
        notes->setText("Notes wrap over several lines in the text view and scroll once they are longer than it.");
        notes->setFont(gfx::Font::systemFont(15));
        place(notes, 70);

        wheel = std::make_shared<PickerView>();
        wheel->setDataSource(days);
        wheel->setDelegate(days);
        // Selects the title "7" in the first component. It comes after the data source is set,
        // since the rows come from there.
        wheel->selectRow(6, 0);
        wheel->setBackgroundColor(gfx::Color::white(1));
        date = std::make_shared<DatePicker>();
        date->setDate(1'800'000'000);  // 15 January 2027, 08:00 UTC
        date->setBackgroundColor(gfx::Color::white(1));
        if (wide) {
            // Moves the cursor to the top of the second column. The wheel lands at y = 30 and the
            // date picker at 30 + 216 + 10 = 256.
            x = 500;
            y = 30;
            place(wheel, 216, 500);
            place(date, 216, 500);
        } else {
            // The phone: side by side, the date picker showing the time.
            date->setDatePickerMode(DatePickerMode::Time);
            // Two halves with a gap of 10 between them: a column of 290 gives 140 each, at x = 15
            // and x = 165.
            double w = (colW - 10) / 2;
            wheel->setFrame({x, y, w, 180});
            date->setFrame({x + w + 10, y, w, 180});
            root.addSubview(wheel);
            root.addSubview(date);
        }
    }
    // The controls the tests reach for. They are null until viewDidLoad has run, so a page must be
    // shown before they are used.
    std::shared_ptr<SearchBar> search;
    std::shared_ptr<Button> save;
    std::shared_ptr<Switch> on;
    std::shared_ptr<Stepper> stepper;
    std::shared_ptr<Slider> slider;
    std::shared_ptr<SegmentedControl> segments;
    std::shared_ptr<TextField> name, amount;
    std::shared_ptr<TextView> notes;
    std::shared_ptr<PickerView> wheel;
    std::shared_ptr<DatePicker> date;
    // Made together with the page, so it is there when viewDidLoad hands it to the wheel, and the
    // page keeps it alive.
    std::shared_ptr<Days> days = std::make_shared<Days>();
};

}  // namespace

TEST(ControlsPageScreens, EveryControlOnTheTabletThenUsed) {
    // The date picker shows a fixed instant, so the zone is fixed before the page is built;
    // otherwise the picture would depend on the machine.
    setCurrentTimeZoneIdentifier("UTC");
    uitest::Screen screen(Idiom::Tablet);
    auto page = std::make_shared<ControlsPage>();
    screen.show(page);
    // One field editing, to show the caret and the clear button.
    ASSERT_TRUE(driver::typeInto(*page->name, "Order process"));
    // The comparison has to come before the steps below, because each of them changes how a
    // control looks.
    uitest::compareWithReference("controls-tablet.png");

    driver::toggle(*page->on);
    EXPECT_FALSE(page->on->isOn());
    driver::slide(*page->slider, 0.9);
    EXPECT_NEAR(page->slider->value(), 0.9, 1e-9);
    driver::selectSegment(*page->segments, 3);
    EXPECT_EQ(page->segments->selectedSegmentIndex(), 3);
    // False steps down, from the 3 set by the page to 2.
    driver::step(*page->stepper, false);
    EXPECT_EQ(page->stepper->value(), 2);
    // The row comes first and the component second: row 2 of component 1, "months".
    driver::selectPickerRow(*page->wheel, 2, 1);
    EXPECT_EQ(page->wheel->selectedRow(1), 2);
    // Only the digit arrives in the field; the letter is dropped.
    driver::typeInto(*page->amount, "x1");
    EXPECT_EQ(page->amount->text(), "14200.00");  // the tap left of the right-aligned text: caret at its start
}

TEST(ControlsPageScreens, EveryControlOnThePhone) {
    setCurrentTimeZoneIdentifier("UTC");
    // Portrait phone, which takes the narrow layout with the two pickers side by side.
    uitest::Screen screen(Idiom::Phone, true);
    auto page = std::make_shared<ControlsPage>();
    screen.show(page);
    uitest::compareWithReference("controls-phone.png");
    EXPECT_EQ(page->search->bounds().height, look::kSearchBarHeight);
}
