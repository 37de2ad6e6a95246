// The completion overlay, checked by its structure: rows, jump buttons, the next active
// diagram, the panel's geometry and drawing, and closing by a touch.
#include <gtest/gtest.h>

#include "execution/kivCompleteManager.h"
#include "execution/screens/kivCompleteForeView.h"
#include "execution/screens/kivCompleteView.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;
using platform::Rect;
using platform::ui::Device;
using platform::ui::Idiom;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::View;

namespace {

class CompleteView : public RunEngineTest, public kivCompleteViewDelegate {
protected:
    void showDiagramm(uint64_t id) override { shown.push_back(id); }

    // Diagrams D1..Dn, each the drill-down of an object of the test diagram, completed in
    // that order (so listed Dn first).
    void complete(int count) {
        diagram->setKivID(1000);
        for (int i = 1; i <= count; ++i) {
            auto owner = object("Owner " + std::to_string(i));
            auto d = drillDown(owner);
            d->setName("D" + std::to_string(i));
            d->setKivID(static_cast<uint64_t>(i));
            kivCompleteManager::sharedManager().addDiagramm(d, kReal);
        }
    }

    std::shared_ptr<kivCompleteView> show(double w, double h) {
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, w, h});
        window->makeKeyAndVisible();
        auto overlay = std::make_shared<kivCompleteView>(window->bounds());
        overlay->setKivDelegate(this);
        window->addSubview(overlay);
        return overlay;
    }

    static View* panelOf(const std::shared_ptr<kivCompleteView>& overlay) {
        return platform::ui::driver::findById(kivCompleteView::kPanelID, overlay.get());
    }
    // The panel's labels from top to bottom, as texts.
    static std::vector<std::string> texts(View* panel) {
        std::vector<std::string> out;
        for (const auto& v : panel->subviews()) {
            if (auto l = dynamic_cast<Label*>(v.get())) out.push_back(l->text());
        }
        return out;
    }
    // The jump buttons: image views that take touches, by tag.
    static std::vector<ImageView*> buttons(View* panel) {
        std::vector<ImageView*> out;
        for (const auto& v : panel->subviews()) {
            auto b = dynamic_cast<ImageView*>(v.get());
            if (b && b->isUserInteractionEnabled()) out.push_back(b);
        }
        return out;
    }

    std::shared_ptr<platform::ui::Window> window;
    std::vector<uint64_t> shown;
};

TEST_F(CompleteView, TabletListsEveryDiagramNewestFirstAndTheNextActiveOne) {
    Device::setIdiom(Idiom::Tablet);
    complete(7);
    auto overlay = show(1024, 768);
    View* panel = panelOf(overlay);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"Diagrams completed", "D7", "D6", "D5", "D4", "D3", "D2", "D1",
                                                      "Next active diagram", "Run"}));
    // H = 240 + 30 x 7; the panel is 30 points larger on every side.
    const double h = 240 + 30 * 7;
    const Rect frame = panel->frame();
    EXPECT_EQ(frame.x, (1024 - 450) / 2.0 - 30);
    EXPECT_NEAR(frame.y, (768 - h) / 2.2 - 30, 1e-9);
    EXPECT_EQ(frame.size(), (platform::Size{510, h + 60}));
    // Every row but the first has a jump, 28 points square at the right; then the next diagram.
    std::vector<int> tags;
    for (auto* b : buttons(panel)) {
        tags.push_back(b->tag());
        EXPECT_EQ(b->frame().size(), (platform::Size{28, 28}));
        EXPECT_EQ(b->frame().x, 450 - 22 - 20 + 30);
    }
    EXPECT_EQ(tags, (std::vector<int>{6, 5, 4, 3, 2, 1, 1000}));
    // Rows start 40 below the title at 150, 30 apart; the next diagram 35 below the last row.
    EXPECT_EQ(platform::ui::driver::findByText("D7", panel)->frame().y, 190);
    EXPECT_EQ(platform::ui::driver::findByText("D1", panel)->frame().y, 190 + 6 * 30);
    EXPECT_EQ(platform::ui::driver::findByText("Run", panel)->frame().y, 190 + 7 * 30 + 35);
    // Building the overlay emptied the list: a second one shows nothing new.
    EXPECT_TRUE(kivCompleteManager::sharedManager().completedDiagramms().empty());
}

TEST_F(CompleteView, PhoneShowsFiveRows) {
    Device::setIdiom(Idiom::Phone);
    complete(7);
    auto overlay = show(320, 568);
    View* panel = panelOf(overlay);
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"Diagrams completed", "D7", "D6", "D5", "D4", "D3",
                                                      "Next active diagram", "Run"}));
    EXPECT_EQ(panel->frame().height, 167 + 30 * 5 + 60);
}

TEST_F(CompleteView, OneDiagramWithoutParentHasNoJumpAndNoNextDiagram) {
    Device::setIdiom(Idiom::Tablet);
    diagram->setName(std::string("Desktop"));
    kivCompleteManager::sharedManager().addDiagramm(diagram, kReal);
    auto overlay = show(1024, 768);
    View* panel = panelOf(overlay);
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"Diagram completed", "Desktop", "Next active diagram"}));
    EXPECT_TRUE(buttons(panel).empty());
}

TEST_F(CompleteView, AJumpShowsItsDiagramAndATouchElsewhereOnlyCloses) {
    Device::setIdiom(Idiom::Tablet);
    complete(2);
    auto overlay = show(1024, 768);
    auto jumps = buttons(panelOf(overlay));
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_TRUE(platform::ui::driver::tapView(*jumps[0]));
    EXPECT_EQ(shown, std::vector<uint64_t>{1});
    EXPECT_EQ(overlay->superview(), nullptr);

    complete(1);
    overlay = show(1024, 768);
    EXPECT_TRUE(platform::ui::driver::tapAt({10, 10}));
    EXPECT_EQ(shown, std::vector<uint64_t>{1});
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(CompleteView, ThePanelShowsGreenOverTheHost) {
    Device::setIdiom(Idiom::Tablet);
    complete(2);
    auto overlay = show(1024, 768);
    window->setBackgroundColor(platform::gfx::Color::white(1));
    const auto shot = window->snapshot();
    const Rect panel = panelOf(overlay)->frame();
    // Inside the rounded rectangle: 0.12, 0.6, 0.12 at 0.9 over white.
    const auto inside = shot.pixel(static_cast<int>(panel.x + 45), static_cast<int>(panel.y + panel.height / 2));
    EXPECT_NEAR(inside.r, 0.9 * 0.12 * 255 + 0.1 * 255, 3);
    EXPECT_NEAR(inside.g, 0.9 * 0.6 * 255 + 0.1 * 255, 3);
    // The panel's outer margin and its rounded corner stay clear.
    EXPECT_EQ(shot.pixel(static_cast<int>(panel.x + 10), static_cast<int>(panel.y + 10)), (platform::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(shot.pixel(static_cast<int>(panel.x + 32), static_cast<int>(panel.y + 32)), (platform::Rgba8{255, 255, 255, 255}));
}

TEST_F(CompleteView, PanelIsARoundedRectangleInsetByThirty) {
    kivCompleteForeView panel(Rect{0, 0, 200, 150});
    platform::gfx::RecordingContext ctx;
    panel.drawRect(ctx, panel.bounds());
    // Quarter arcs of radius 30 about the corners of the rectangle 30..170 x 30..120.
    const auto arcs = ctx.ops("addArc");
    ASSERT_EQ(arcs.size(), 4u);
    const std::vector<std::pair<double, double>> centres = {{60, 60}, {140, 60}, {140, 90}, {60, 90}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(arcs[i].values[0], centres[i].first) << i;
        EXPECT_EQ(arcs[i].values[1], centres[i].second) << i;
        EXPECT_EQ(arcs[i].values[2], 30) << i;
    }
    const auto fills = ctx.ops("fill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].fillColor, platform::gfx::Color::rgba(0.12, 0.6, 0.12, 0.9));
}

}  // namespace
