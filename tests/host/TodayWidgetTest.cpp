// The Today widget: its layout from what the application shares, its glyphs, the tap that
// opens the object, damaged shared data, and the widget and the application as two programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/kivAppGroupSuite.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/services/widget/DesktopExtensionContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"
#include "tests/ui/ReferenceImage.h"
#include "widget/TodaySuiteWatcher.h"
#include "widget/TodayViewController.h"
#include "widget/kivtIconView.h"

namespace {

using platform::Rect;
using platform::Size;

// The optional fields tell absent from empty: share() removes the key of an absent value but
// stores an empty text. An id left at 0 stands for no focus object.
struct Shared {
    std::int64_t id = 0;
    std::optional<std::string> folder, diagram;
    std::optional<Size> picture;  // in points
};

// Writes what the application writes for the widget, with a picture of the given size
// rendered at the device's scale.
void share(const Shared& s) {
    // The ASSERT needs a void function and leaves share() alone when it fails; the calling test
    // still goes on.
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    ASSERT_TRUE(suite);
    suite->setInteger(s.id, kFocusObjectIDKey);
    // Only the first entry spells out std::pair; the second pair of braces takes its type, so both
    // keys must have the same type.
    for (auto [key, value] : {std::pair{kFocusObjectFolderNameKey, s.folder}, {kFocusObjectDiagramNameKey, s.diagram}}) {
        // The suite keeps its values between calls, so an absent value has to be removed.
        // Otherwise the "missing folder" case would still read the "Folder" stored by the case
        // before it.
        if (value) suite->setObject(*value, key);
        else suite->removeObjectForKey(key);
    }
    if (s.picture) {
        // The size is in points and the scale is the one set on the device, so a test has to set
        // the scale before it calls share().
        platform::gfx::ImageContext ctx(*s.picture, platform::ui::Device::scale(), true);
        ctx.setFillColor(platform::gfx::Color::rgba(0.55, 0.7, 0.95));
        ctx.beginPath();
        ctx.addRect({0, 0, s.picture->width, s.picture->height});
        ctx.fill();
        suite->setObject(ctx.image().pngData(), kFocusObjectImageKey);
    } else {
        // Clears the picture an earlier call may have left, so that a case without one really
        // starts without one.
        suite->removeObjectForKey(kFocusObjectImageKey);
    }
    suite->writePending();  // as the application's turn ends
}

// The layout comes from the shared data and the screen width, so share() must come first and the
// width is set before view() loads the view. The context is a raw pointer: a caller that passes
// one keeps it alive as long as the widget.
std::shared_ptr<TodayViewController> widgetOfWidth(double width, platform::widget::ExtensionContext* context = nullptr) {
    platform::ui::Device::setScreenSize({width, 400});
    auto widget = std::make_shared<TodayViewController>(context);
    widget->view();
    return widget;
}

// The y below a shown line that starts at `top`.
double below(const platform::ui::Label& label, double top) { return top + std::max(label.frame().height + 2, 20.0) + 5; }

// Each case shares its data, builds a new widget and follows the lines downwards, so a wrong
// height in the folder line also shows up in the diagram line and the total height.
TEST(TodayWidget, LaysOutThePictureAndTheLines) {
    // At scale 2 the picture has more pixels than points, while the expected frames below stay in
    // points.
    platform::ui::Device::setScale(2);
    struct Case {
        const char* what;
        double width;
        Shared shared;
        // The lines stand right of the picture when width - picture width - 30 is more than 140.
        // With 400 and 100 that is 270, so x is 100 + 7 and y is 10. With 320 and 230 it is 60,
        // and with 400 and 230 exactly 140, so both go below at x 10.
        Rect folderGlyph;      // the folder line's glyph (x, y); width 0: the line is hidden
        // The width left after the glyph's x, 25 for the glyph column and 10 at the right: 400 -
        // 107 - 25 - 10 = 258, 320 - 10 - 25 - 10 = 275, and 365 without a picture.
        double labelWidth;     // the labels' wrapping width
    } cases[] = {
        {"a column right of the picture", 400, {7, "Folder", "Plan", Size{100, 80}}, {107, 10, 20, 20}, 258},
        {"below a wide picture", 320, {7, "Folder", "Plan", Size{230, 80}}, {10, 80, 20, 20}, 275},
        {"exactly 140 points spare is below", 400, {7, "Folder", "Plan", Size{230, 60}}, {10, 60, 20, 20}, 355},
        {"no picture starts at the corner", 400, {7, "Folder", "Plan", {}}, {0, 0, 20, 20}, 365},
        {"a missing folder hides its line", 400, {7, {}, "Plan", Size{100, 80}}, {}, 258},
        {"an empty folder text keeps its line", 400, {7, "", "Plan", Size{100, 80}}, {107, 10, 20, 20}, 258},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        share(c.shared);
        auto w = widgetOfWidth(c.width);
        const double pictureH = c.shared.picture ? c.shared.picture->height : 0;
        EXPECT_EQ(w->objectImage()->isHidden(), !c.shared.picture);
        if (c.shared.picture) {
            EXPECT_EQ(w->objectImage()->frame(), (Rect{0, 0, c.shared.picture->width, pictureH}));
        }

        const bool folderShown = c.folderGlyph.width > 0;
        EXPECT_EQ(w->folderName()->isHidden(), !folderShown);
        EXPECT_EQ(w->folderIcon()->isHidden(), !folderShown);
        double x = c.folderGlyph.x, y = c.folderGlyph.y;
        if (folderShown) {
            EXPECT_EQ(w->folderIcon()->frame(), c.folderGlyph);
            EXPECT_EQ(w->folderName()->frame().origin(), (platform::Point{x + 25, y + 2}));
            // An upper bound, because the label may be narrower than its wrapping width when the
            // text is short.
            EXPECT_LE(w->folderName()->frame().width, c.labelWidth);
            // A line takes its label's height plus 2, but at least 20, and then a gap of 5. A
            // label 16 high moves y by 25, one 24 high by 31.
            y = below(*w->folderName(), y);
        } else {
            // A hidden folder line has no expected x in the table, so x is taken from the diagram
            // glyph itself and the check below proves only its y. That y follows the same
            // 140-point rule: 10 beside the picture, its height when below.
            x = w->diagramIcon()->frame().x;
            y = c.shared.picture && c.width - c.shared.picture->width - 30 > 140 ? 10 : pictureH;
        }
        // The diagram line follows the folder line's end.
        EXPECT_FALSE(w->diagramName()->isHidden());
        EXPECT_EQ(w->diagramIcon()->frame(), (Rect{x, y, 20, 20}));
        EXPECT_EQ(w->diagramName()->text(), "Plan");
        const double end = below(*w->diagramName(), y);
        // The taller side decides. Beside a picture 80 high, two lines of the least height end at
        // 10 + 25 + 25 = 60, so 80 counts; below it they end at 130.
        EXPECT_EQ(w->preferredContentSize(), (Size{c.width, std::max(end, pictureH)}));
    }
}

// With identifier 0 the folder label carries the message, starting at x 2 on the phone and 10 on
// the tablet, and no glyph is shown.
TEST(TodayWidget, WithoutAFocusObjectOneGreyLine) {
    for (auto [idiom, x] : {std::pair{platform::ui::Idiom::Phone, 2.0}, {platform::ui::Idiom::Tablet, 10.0}}) {
        platform::ui::Device::setIdiom(idiom);
        // What the application leaves without a focus object; a stale name and picture are not read.
        share({0, "No context object", "Stale", Size{50, 50}});
        auto w = widgetOfWidth(320);
        EXPECT_TRUE(w->objectImage()->isHidden());
        EXPECT_TRUE(w->diagramName()->isHidden());
        EXPECT_TRUE(w->folderIcon()->isHidden());
        EXPECT_TRUE(w->diagramIcon()->isHidden());
        // The stale values are in the suite, yet the widget's own copy must not hold them, not
        // merely hide them.
        EXPECT_FALSE(w->shareData().diagramName);
        EXPECT_FALSE(w->shareData().objectImage);
        const Rect label = w->folderName()->frame();
        EXPECT_EQ(label.origin(), (platform::Point{x, 2}));
        EXPECT_GT(label.height, 0);
        // The 2 points above the label and the gap of 5 below it make the 7.
        EXPECT_EQ(w->preferredContentSize(), (Size{320, label.height + 7}));
    }
    // With no text at all the label adds no height, which leaves the bare 2 + 5.
    share({0, {}, {}, {}});
    EXPECT_EQ(widgetOfWidth(320)->preferredContentSize(), (Size{320, 7}));
}

TEST(TodayWidget, DisplayModesAndUpdates) {
    share({3, "Folder", "Plan", Size{60, 200}});
    auto w = widgetOfWidth(400);
    // A tall picture beside short lines: the picture's height.
    EXPECT_EQ(w->preferredContentSize(), (Size{400, 200}));
    // Compact takes the offered height of 110 although the content needs 200.
    w->widgetActiveDisplayModeDidChange(platform::widget::DisplayMode::Compact, {400, 110});
    EXPECT_EQ(w->preferredContentSize(), (Size{400, 110}));
    w->widgetActiveDisplayModeDidChange(platform::widget::DisplayMode::Expanded, {400, 110});
    // Expanded goes back to the content's 200 points, beyond the 110 passed as the maximum.
    EXPECT_EQ(w->preferredContentSize(), (Size{400, 200}));

    int newData = 0;
    share({3, "Other folder", "Plan", Size{60, 200}});
    // The counter is read right after both calls, so the handler has to run before
    // widgetPerformUpdate returns. No share() comes between the two calls, so the second one finds
    // nothing new.
    w->widgetPerformUpdate([&](platform::widget::UpdateResult r) { newData += r == platform::widget::UpdateResult::NewData; });
    w->widgetPerformUpdate([&](platform::widget::UpdateResult r) { newData += r == platform::widget::UpdateResult::NewData; });
    EXPECT_EQ(newData, 2);  // always new data, even when nothing changed
    EXPECT_EQ(w->folderName()->text(), "Other folder");
}

TEST(TodayWidget, ATapOpensTheObjectInTheApplication) {
    // While recording, the opener keeps what it was asked to open, and the list at the end holds
    // both requests in order.
    platform::Opener::setRecording(true);
    share({42, "Folder", "Plan", {}});
    // Declared before the widget, so it is destroyed after it; the widget was given its address.
    platform::widget::DesktopExtensionContext beside("/opt/plenvio/bin/plenvio");
    auto w = widgetOfWidth(320, &beside);
    EXPECT_EQ(beside.largestAvailableDisplayMode(), platform::widget::DisplayMode::Expanded);
    // The dimming is checked apart from the opening: a touch sets the alpha to 0.7 and a cancelled
    // touch brings it back without opening anything.
    w->objectTouch();
    EXPECT_EQ(w->objectImage()->alpha(), 0.7);
    w->objectTouchCancel();
    EXPECT_EQ(w->objectImage()->alpha(), 1.0);
    // Sends the event a finished tap sends, so the button's connection to the action is tested
    // too, not just the action.
    w->gotoObject()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);

    // Without the application beside it, the desktop's opener hands the scheme to its handler;
    // no focus object opens identifier 0, which the application resolves to nothing.
    share({0, "No context object", {}, {}});
    platform::widget::DesktopExtensionContext desktop;
    auto none = widgetOfWidth(320, &desktop);
    none->objectAction();
    EXPECT_FALSE(desktop.largestAvailableDisplayMode());
    EXPECT_EQ(platform::Opener::recorded(),
              (std::vector<std::string>{"/opt/plenvio/bin/plenvio plenvio://local/id:42", "plenvio://local/id:0"}));
}

TEST(TodayWidget, DamagedSharedDataShowsWhatItCan) {
    share({5, "Folder", "Plan", {}});
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    // Stored directly because share() can only write a picture that decodes. These bytes begin
    // like a PNG and then break off.
    suite->setObject(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3}, kFocusObjectImageKey);
    auto w = widgetOfWidth(320);
    // A picture that does not decode: the lines start at the corner.
    EXPECT_TRUE(w->objectImage()->isHidden());
    EXPECT_EQ(w->folderIcon()->frame().origin(), (platform::Point{0, 0}));

    // A suite file that is not a property list reads as empty: the empty state.
    const std::string path = suite->filePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "\x00\x01 not a plist";
    // The same widget reads again, so the values it took for identifier 5 must give way, not
    // linger.
    w->updateShareData();
    EXPECT_EQ(w->shareData().objectID, 0);
    EXPECT_FALSE(w->shareData().folderName);
    EXPECT_EQ(w->preferredContentSize(), (Size{320, 7}));
}

TEST(TodayWidget, GlyphsAreStrokedInTheirColour) {
    using platform::gfx::RecordingContext;
    // Draws one glyph into a recording context, so that the drawing calls and their numbers can be
    // compared without any pixels.
    auto strokesOf = [](std::int64_t code, std::optional<platform::gfx::Color> color) {
        kivtIconView glyph(Rect{0, 0, 20, 20});
        glyph.setIconCode(code);
        glyph.setIconColor(color);
        RecordingContext ctx;
        glyph.drawRect(ctx, glyph.bounds());
        return ctx;
    };
    auto go = strokesOf(kivtIconView::kGoToObjectIcon, {});
    ASSERT_EQ(go.ops("stroke").size(), 2u);
    EXPECT_EQ(go.ops("stroke")[0].strokeColor, platform::gfx::Color::black());
    EXPECT_EQ(go.ops("setLineWidth")[0].values, std::vector<double>{1});
    EXPECT_EQ(go.ops("addArc").size(), 4u);
    // The 20-point glyph is inset by 1.5 on each side; the stroke starts 0.6 further in, at 2.1,
    // and at half the height.
    EXPECT_EQ(go.ops("moveTo")[0].values, (std::vector<double>{1.5 + 0.6, 10}));

    const auto grey = platform::gfx::Color::rgba(0.5, 0.5, 0.5, 1);
    auto folder = strokesOf(kivtIconView::kFolderIcon, grey);
    ASSERT_EQ(folder.ops("addArc").size(), 1u);
    // The tab depth is ceil(17 / 6) = 3 for the 17-point inset height.
    EXPECT_EQ(folder.ops("addArc")[0].values[2], 3);
    EXPECT_EQ(folder.ops("stroke")[0].strokeColor, grey);

    // A code without a glyph of its own gives a plain rectangle: 20 - 2 x 1.5 = 17 points a side,
    // with a line of 2 instead of 1.
    auto plain = strokesOf(0, {});
    EXPECT_EQ(plain.ops("addRect")[0].values, (std::vector<double>{1.5, 1.5, 17, 17}));
    EXPECT_EQ(plain.ops("setLineWidth")[0].values, std::vector<double>{2});
}

// Waits (bounded) for the main loop to bring something another process did.
bool waitFor(const std::function<bool()>& done) {
    // At most 500 rounds of 10 milliseconds, so a change that never comes fails after about five
    // seconds instead of hanging.
    for (int i = 0; i < 500 && !done(); ++i) {
        platform::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asks once more, so a change brought by the last round still counts. The condition therefore
    // runs again after it has come true and must bear repeating.
    return done();
}

TEST(TodayWidget, FollowsTheApplicationAsItWrites) {
    share({9, "Before", "Plan", {}});
    auto w = widgetOfWidth(320);
    // The watcher has to exist before the other program starts, or that program's write could pass
    // unseen.
    TodaySuiteWatcher watcher(w);
    ASSERT_TRUE(watcher.isWatching());
    // The application, another process, writes its empty focus when it quits.
    ASSERT_EQ(plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_BIN), {"--headless", "--quit-when-idle"}), 0);
    // Nothing here calls updateShareData(), so the identifier can only turn from 9 to 0 through
    // the watcher.
    EXPECT_TRUE(waitFor([&] { return w->shareData().objectID == 0; }));
    EXPECT_EQ(w->folderName()->text(), "No context object");
}

TEST(TodayWidget, TheProgramDrawsWhatTheApplicationShares) {
    // At scale 1 the 360x140 points asked for below are also 360x140 pixels in the screenshot.
    platform::ui::Device::setScale(1);
    share({11, "Sales", "Quarterly plan", Size{120, 90}});
    const auto shot = plenvio_test::home() / "widget.png";
    ASSERT_EQ(plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_TODAY_BIN), {"--headless", "--phone", "--size", "360x140", "--screenshot",
                                                          shot.string(), "--quit-when-idle"}),
              0);
    auto image = platform::Image::fromFile(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 360);
    EXPECT_EQ(image->pixelHeight(), 140);
    // The picture at the top left with the two lines beside it, against the committed look.
    const auto reference = plenvio_test::fixture("ui/today-widget-phone.png");
    // With the variable set, to whatever value, the new screenshot becomes the reference first,
    // and the comparison below then compares it with itself.
    if (std::getenv("PLENVIO_UPDATE_FIXTURES") != nullptr) {
        ASSERT_TRUE(image->writeToFile(reference));
    }
    auto expected = platform::Image::fromFile(reference);
    ASSERT_TRUE(expected) << reference;
    // One pixel in a hundred may differ: 360 x 140 / 100 = 504, so up to 503 pass.
    EXPECT_LT(uitest::differingPixels(*image, *expected), 360 * 140 / 100);
    // An unknown option ends the program with status 2, apart from the 0 of a normal run.
    EXPECT_EQ(plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_TODAY_BIN), {"--bogus"}), 2);
}

}  // namespace
