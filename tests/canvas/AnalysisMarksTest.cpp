// The project-analysis marks on the canvas: the buttons made from the model's marks and where
// they sit, shown in view mode only, the estimate mark opening the card at its estimate page,
// the buffer marks opening the hint in the right mode (popover or the screen's panel), their
// removal, the fade around a drill-down, and how they look.
#include <gtest/gtest.h>

#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "inspector/kivCardController.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Window.h"
#include "scheduling/screens/kivDiagTOCWarnController.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace {

class MarksScreen : public canvastest::QuietDiagViewDelegate {
public:
    ViewController* viewController() override { return root; }
    void showTOCBuffWarnViewFor(const HintedElement& item, int64_t mode) override {
        hinted = item;
        hintMode = mode;
    }
    ViewController* root = nullptr;
    std::optional<HintedElement> hinted;
    int64_t hintMode = -1;
};

// A: no estimate and a buffer after it, on the critical chain; B: no estimate; A→B needs a
// buffer (from a critical object), B→C too (from one off the chain). On a canvas in view mode.
class AnalysisMarks : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        Device::setIdiom(Idiom::Tablet);
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 1000, 700});
        a = makeRecord<kivProcess>("A", {112, 112, 150, 100});
        b = makeRecord<kivProcess>("B", {412, 112, 150, 100});
        c = makeRecord<kivProcess>("C", {412, 412, 150, 100});
        for (const auto& o : {a, b, c}) d->addNewObject(o);
        ab = d->linkFrom(a, b);
        bc = d->linkFrom(b, c);
        a->setIsTOCNoETWarn(true);
        a->setIsTOCNeedBuffer(true);
        a->setIsTOCCriticalPath(true);
        b->setIsTOCNoETWarn(true);
        ab->setIsTOCNeedBuffer(true);
        bc->setIsTOCNeedBuffer(true);
        window = std::make_shared<Window>(Rect{0, 0, 1024, 768});
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen.root = root.get();
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        root->view()->addSubview(canvas);
        canvas->view();
        host.runUntilIdle();
    }
    void TearDown() override {
        if (canvas && canvas->presentPopover()) canvas->presentPopover()->dismiss(false);
        host.runUntilIdle();
        canvas.reset();
        root.reset();
        window.reset();
    }
    std::vector<int> tags() const {
        std::vector<int> out;
        for (const auto& button : canvas->tocButtons()) out.push_back(button->tag());
        return out;
    }
    Button& button(size_t i) { return *canvas->tocButtons().at(i); }

    platform::host::HeadlessHost host;
    MarksScreen screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> ab, bc;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(AnalysisMarks, ButtonsFollowTheMarksInOrderAndSitOnTheirItems) {
    EXPECT_EQ(tags(), (std::vector<int>{772, 774, 772, 773, 773}));
    EXPECT_EQ(button(0).frame(), (Rect{237, 187, 50, 50}));  // A's bottom-right corner
    EXPECT_EQ(button(1).frame(), (Rect{237, 137, 50, 50}));  // the middle of A's right edge
    EXPECT_EQ(button(2).frame(), (Rect{537, 187, 50, 50}));
    const Point m = ab->middlePoint();
    EXPECT_EQ(button(3).frame(), (Rect{m.x - 25, m.y - 25, 50, 50}));
    for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(button(i).isHidden());
    EXPECT_TRUE(button(0).backgroundImageForState(ControlStateNormal));
    EXPECT_TRUE(button(0).backgroundImageForState(ControlStateHighlighted));

    // A's estimate mark leaves first, then its buffer mark; a link's mark by the link.
    canvas->removeTOCButtonForObject(a);
    EXPECT_EQ(tags(), (std::vector<int>{774, 772, 773, 773}));
    canvas->removeTOCButtonForObject(HintedElement{bc});
    EXPECT_EQ(tags(), (std::vector<int>{774, 772, 773}));
    canvas->clearTOCButtons();
    EXPECT_TRUE(canvas->tocButtons().empty());
    EXPECT_TRUE(canvas->tocButtonObjects().empty());
    // An analysis brings them back from the model.
    canvas->updateTOCState();
    EXPECT_EQ(canvas->tocButtons().size(), 5u);
}

TEST_F(AnalysisMarks, EditingHidesThemAndViewModeShowsThemWhereTheObjectsAreNow) {
    canvas->edit();
    for (const auto& button : canvas->tocButtons()) EXPECT_TRUE(button->isHidden());
    a->setRect({112, 312, 150, 100});
    canvas->view();
    EXPECT_FALSE(button(0).isHidden());
    EXPECT_EQ(button(0).frame(), (Rect{237, 387, 50, 50}));
}

TEST_F(AnalysisMarks, TheEstimateMarkOpensTheEstimatePageAndStaysGone) {
    ASSERT_TRUE(driver::tapView(button(0)));
    auto card = canvas->presentPopover() ? std::dynamic_pointer_cast<kivCardController>(canvas->presentPopover()->contentViewController())
                                         : nullptr;
    ASSERT_TRUE(card);
    EXPECT_EQ(canvas->editedObject(), a);
    EXPECT_FALSE(a->isTOCNoETWarn());
    EXPECT_TRUE(a->isNeedSave());
    EXPECT_EQ(tags(), (std::vector<int>{774, 772, 773, 773}));
    canvas->dismissCard();
    canvas->view();
    EXPECT_EQ(tags(), (std::vector<int>{774, 772, 773, 773}));
}

TEST_F(AnalysisMarks, BufferMarksOpenTheHintInTheModeOfTheirItem) {
    struct Case {
        size_t button;
        int64_t mode;
    };
    // A's own buffer, the link from critical A, the link from B off the chain.
    for (const auto& k : {Case{1, 2}, Case{3, 0}, Case{4, 1}}) {
        SCOPED_TRACE(k.button);
        ASSERT_TRUE(driver::tapView(button(k.button)));
        auto hint = canvas->presentPopover()
                        ? std::dynamic_pointer_cast<kivDiagTOCWarnController>(canvas->presentPopover()->contentViewController())
                        : nullptr;
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->mode(), k.mode);
        canvas->dismissHint();
        EXPECT_FALSE(canvas->presentPopover());
    }
    // The phone asks the screen for its hint panel.
    Device::setIdiom(Idiom::Phone);
    canvas->openTOCWarnBuff(button(4));
    ASSERT_TRUE(screen.hinted);
    EXPECT_EQ(std::get<std::shared_ptr<kivLink>>(*screen.hinted), bc);
    EXPECT_EQ(screen.hintMode, 1);
    EXPECT_FALSE(canvas->presentPopover());
}

TEST_F(AnalysisMarks, TheyFadeOutForADrillDownAndBackIn) {
    canvas->gloabalAnimationWillStart();
    for (const auto& button : canvas->tocButtons()) EXPECT_EQ(button->alpha(), 0);
    canvas->gloabalAnimationDidEnd();
    host.runUntilIdle();
    for (const auto& button : canvas->tocButtons()) EXPECT_EQ(button->alpha(), 1);
}

TEST_F(AnalysisMarks, TheMarksLookRight) {
    uitest::compareWithReference("canvas-marks.png");
}
