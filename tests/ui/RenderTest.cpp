#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/views/Layer.h"
#include "tests/common/TestHome.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;
using namespace platform::ui;

namespace {

class Badge : public View {
public:
    using View::View;
    void drawRect(gfx::Context& ctx, const Rect&) override {
        ctx.setStrokeColor(gfx::Color::black());
        ctx.setLineWidth(2);
        ctx.strokeEllipse({4, 4, 32, 32});
        ctx.drawText("Plenvio", {44, 10, 100, 20}, gfx::Font::boldSystemFont(14), gfx::Color::rgba(0.1, 0.2, 0.5));
    }
};

class Dot : public LayerDelegate {
public:
    void drawLayer(Layer& layer, gfx::Context& ctx) override {
        ctx.setFillColor(gfx::Color::rgba(1, 0.5, 0));
        ctx.fillEllipse(layer.bounds());
    }
};

// A small tree that uses what views draw with: backgrounds, clipping, a transform with alpha,
// drawRect with text, a delegate-drawn layer, and a hidden view that must not show.
std::shared_ptr<Window> buildScene(std::shared_ptr<Dot>& dot) {
    auto window = std::make_shared<Window>(Rect{0, 0, 160, 120});
    window->setBackgroundColor(gfx::Color::white(0.9));
    auto red = std::make_shared<View>(Rect{10, 10, 60, 40});
    red->setBackgroundColor(gfx::Color::rgba(0.9, 0.1, 0.1));
    red->setClipsToBounds(true);
    auto blue = std::make_shared<View>(Rect{40, 20, 40, 40});
    blue->setBackgroundColor(gfx::Color::rgba(0.1, 0.1, 0.9));
    auto green = std::make_shared<View>(Rect{90, 20, 40, 40});
    green->setBackgroundColor(gfx::Color::rgba(0, 0.7, 0));
    green->setAlpha(0.5);
    green->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
    auto badge = std::make_shared<Badge>(Rect{10, 70, 140, 40});
    auto hidden = std::make_shared<View>(Rect{0, 0, 160, 120});
    hidden->setBackgroundColor(gfx::Color::rgba(1, 0, 1));
    hidden->setHidden(true);
    dot = std::make_shared<Dot>();
    auto layer = Layer::create({120, 0, 20, 20});
    layer->setDelegate(dot);
    badge->layer().addSublayer(layer);

    window->addSubview(red);
    red->addSubview(blue);
    window->addSubview(green);
    window->addSubview(badge);
    window->addSubview(hidden);
    return window;
}

bool near(Rgba8 a, Rgba8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

}  // namespace

TEST(ViewRendering, TheHeadlessHostRendersTheKeyWindowLikeTheReferenceImage) {
    host::HostSettings settings;
    settings.size = Size{160, 120};
    settings.scale = 2;
    host::HeadlessHost host(settings);
    std::shared_ptr<Dot> dot;
    auto window = buildScene(dot);
    window->makeKeyAndVisible();
    host.runUntilIdle();
    auto shot = host::HeadlessHost::screenshot();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->pixelWidth(), 320);
    ASSERT_EQ(shot->pixelHeight(), 240);

    // What must be there, whatever the reference says.
    Rgba8 red{230, 26, 26, 255}, blue{26, 26, 230, 255}, grey{230, 230, 230, 255}, orange{255, 128, 0, 255};
    EXPECT_TRUE(near(shot->pixel(30, 30), red, 2));
    EXPECT_TRUE(near(shot->pixel(120, 70), blue, 2));    // inside red
    EXPECT_TRUE(near(shot->pixel(150, 70), grey, 2));    // blue clipped by red
    EXPECT_TRUE(near(shot->pixel(2, 2), grey, 2));       // the hidden magenta view is not drawn
    EXPECT_TRUE(near(shot->pixel(2 * 140, 2 * 80), orange, 2));
    Rgba8 halfGreen = shot->pixel(220, 80);  // centre of the turned view, at half alpha over grey
    EXPECT_NEAR(halfGreen.g, (179 + 230) / 2.0, 3);
    EXPECT_NEAR(halfGreen.r, 115, 3);
    EXPECT_TRUE(near(shot->pixel(2 * 92, 2 * 22), grey, 2));  // the turned square's corner is empty

    const auto reference = plenvio_test::fixture("ui/view-tree.png");
    if (std::getenv("PLENVIO_UPDATE_FIXTURES") != nullptr) {
        ASSERT_TRUE(shot->writeToFile(reference)) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    auto expected = Image::fromFile(reference, 2);
    ASSERT_TRUE(expected) << reference;
    ASSERT_EQ(expected->pixelWidth(), 320);
    ASSERT_EQ(expected->pixelHeight(), 240);
    // Text and edges may differ by a little antialiasing between library versions.
    int off = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (!near(shot->pixel(x, y), expected->pixel(x, y), 24)) ++off;
    EXPECT_LE(off, 320 * 240 / 200) << off << " pixels differ";
}

TEST(ViewRendering, AWindowRedrawsOnlyItsDirtyAreaOverWhatWasThere) {
    std::shared_ptr<Dot> dot;
    auto window = buildScene(dot);
    window->makeKeyAndVisible();
    gfx::ImageContext ctx({160, 120}, 1, true);
    window->draw(ctx, window->prepareForDisplay());
    // Move the red view; redraw only the area the move dirtied.
    window->subviews()[0]->setCenter({40, 90});
    Rect area = window->prepareForDisplay();
    EXPECT_EQ(area, Rect(10, 10, 60, 100));
    window->draw(ctx, area);
    auto full = window->snapshot(1);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_TRUE(near(ctx.pixel(x, y), full.pixel(x, y), 1)) << x << "," << y;
}

// A top-attached toolbar below the status area: its background runs up under that area, so
// neither the screen's background nor content scrolled up behind it shows there, and it
// takes no touches there.
TEST(ViewRendering, ATopAttachedToolbarsBackgroundRunsUnderTheStatusArea) {
    host::HostSettings settings;
    settings.size = Size{200, 120};
    settings.scale = 1;
    host::HeadlessHost host(settings);
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 120});
    window->setBackgroundColor(gfx::Color::rgba(0.7, 0.55, 0.35));
    auto content = std::make_shared<View>(Rect{0, 0, 200, 120});
    content->setBackgroundColor(gfx::Color::rgba(0, 0, 1));  // as if scrolled up behind the bar
    auto bar = std::make_shared<Toolbar>(Rect{0, 20, 200, 44});
    bar->setBarTintColor(gfx::Color::rgba(0, 0.8, 0));
    bar->setTopAttached(true);
    window->addSubview(content);
    window->addSubview(bar);
    window->makeKeyAndVisible();
    host.runUntilIdle();
    auto shot = host::HeadlessHost::screenshot();
    ASSERT_TRUE(shot);
    const Rgba8 green{0, 204, 0, 255}, blue{0, 0, 255, 255};
    for (int y : {0, 10, 19, 30}) EXPECT_TRUE(near(shot->pixel(100, y), green, 2)) << y;
    EXPECT_TRUE(near(shot->pixel(100, 90), blue, 2));
    EXPECT_EQ(window->hitTest({100, 10}), content.get());

    bar->setTopAttached(false);
    host.runUntilIdle();
    shot = host::HeadlessHost::screenshot();
    EXPECT_TRUE(near(shot->pixel(100, 10), blue, 2));
}
