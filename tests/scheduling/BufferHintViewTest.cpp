// The buffer-hint panel, its popover controller and the phone's sliding container.
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "scheduling/screens/kivDiagTOCWarnController.h"
#include "scheduling/screens/kivDiagTOCWarnDisplayView.h"
#include "scheduling/screens/kivDiagTOCWarnView.h"
#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

using analysistest::AnalysisTest;
using platform::Rect;
using platform::ui::Device;
using platform::ui::Idiom;

// The canvas side, as the panel sees it.
class Host : public TOCHintHost {
public:
    // Both callbacks only record, so a test can tell a removed hint from one that was merely
    // closed: removal leaves an entry in removed and raises dismissed, while closing alone raises
    // dismissed and leaves removed empty.
    void removeTOCButtonForObject(const HintedElement& e) override { removed.push_back(e); }
    void dismissHint() override { ++dismissed; }
    std::vector<HintedElement> removed;
    int dismissed = 0;
};

class BufferHintViewTest : public AnalysisTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because task(), link() and diagram come from it. A and
        // F are equally long and both lead to B. The analysis puts the link from A on the critical
        // chain, leaves the link from F asking for a feeding buffer, and marks B for the project
        // buffer. The tests below start from these three marks.
        AnalysisTest::SetUp();
        host = std::make_shared<Host>();
        a = task("A", 1);
        b = task("B", 1);
        f = task("F", 1);
        critical = link(a, b);
        feeding = link(f, b);
        diagram->tocAnalyseAsProject();
    }
    void TearDown() override {
        // The idiom is set on the Device class rather than on an object of this test, so it would
        // outlast a phone test and change how the next one runs.
        Device::setIdiom(Idiom::Tablet);
        window.reset();
        AnalysisTest::TearDown();
    }

    // The phone's container for B's hint, slid in over a phone-sized window.
    std::shared_ptr<kivDiagTOCWarnView> showOnPhone() {
        // The idiom is switched before the window and the container are built, so that both are
        // created as on a phone.
        Device::setIdiom(Idiom::Phone);
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        auto container =
            kivDiagTOCWarnView::make(window->bounds(), HintedElement{b}, TOCHintProjectBufferOnObject, host);
        window->addSubview(container);
        // The container slides in, so its frames are only worth reading once the animation has
        // settled.
        platform::ui::driver::settle();
        return container;
    }

    std::shared_ptr<Host> host;
    std::shared_ptr<kivObject> a, b, f;
    std::shared_ptr<kivLink> critical, feeding;
    std::shared_ptr<platform::ui::Window> window;
};

TEST_F(BufferHintViewTest, TheModeAndTextFollowTheHintedElement) {
    const struct {
        HintedElement element;
        int64_t mode;
        const char* key;
    } cases[] = {
        {HintedElement{b}, TOCHintProjectBufferOnObject, "Project buffer hint on object"},
        {HintedElement{feeding}, TOCHintFeedingBufferOnLink, "Supplay buffer hint on link"},
        // A link whose start object is on the chain reads the project-buffer text.
        {HintedElement{critical}, TOCHintProjectBufferOnLink, "Project buffer hint on link"},
        {HintedElement{kivLink::create()}, TOCHintProjectBufferOnLink, "Project buffer hint on link"},
    };
    // The mode is derived from the element first and then handed to the panel, so a wrong mode
    // shows up both as a number and as a wrong text. The last case is a new link with no ends set,
    // which must still get a mode and the project-buffer text. The label beside the switch reads
    // the same in every case.
    for (const auto& c : cases) {
        const int64_t mode = kivDiagTOCWarnDisplayView::hintModeFor(c.element);
        EXPECT_EQ(mode, c.mode) << c.key;
        kivDiagTOCWarnDisplayView panel(Rect{0, 0, 320, 150}, c.element, mode, host);
        EXPECT_EQ(panel.hintLabel().text(), platform::localized(c.key));
        EXPECT_EQ(panel.removeLabel().text(), platform::localized(TOCHintRemoveKey));
    }
}

TEST_F(BufferHintViewTest, PanelLayoutInAFrame) {
    kivDiagTOCWarnDisplayView panel(Rect{0, 0, 320, 150}, HintedElement{b}, TOCHintProjectBufferOnObject, host);
    // The switch keeps its own size; its place is the panel's.
    EXPECT_EQ(panel.removeSwitch().frame().origin(), (platform::Point{210, 110}));
    // The hint text keeps a margin of 15 on both sides: 15 + 290 = 305, which is 15 short of the
    // width of 320. The label below it ends at 10 + 187 = 197, leaving 13 before the switch at
    // 210.
    EXPECT_EQ(panel.hintLabel().frame(), (Rect{15, 15, 290, 90}));
    EXPECT_EQ(panel.removeLabel().frame(), (Rect{10, 115, 187, 20}));
    kivDiagTOCWarnController controller(HintedElement{b}, TOCHintProjectBufferOnObject, host);
    EXPECT_EQ(controller.preferredContentSize(), (platform::Size{320, 150}));
    EXPECT_EQ(controller.view()->frame(), (Rect{0, 0, 320, 150}));
    EXPECT_TRUE(dynamic_cast<kivDiagTOCWarnDisplayView*>(controller.view().get()));
}

TEST_F(BufferHintViewTest, FlippingTheSwitchRemovesOnlyThatHint) {
    // These marks come from the analysis in SetUp. Without them the later checks for a cleared
    // mark would pass even if nothing had been removed.
    ASSERT_TRUE(feeding->isTOCNeedBuffer());
    ASSERT_TRUE(critical->isTOCCriticalPath());
    ASSERT_TRUE(b->isTOCNeedBuffer());
    auto panel = std::make_shared<kivDiagTOCWarnDisplayView>(Rect{0, 0, 320, 150}, HintedElement{feeding},
                                                             TOCHintFeedingBufferOnLink, host);
    // Setting the state and sending the value-changed event are separate steps, and the
    // expectations are read after both.
    panel->removeSwitch().setOn(true);
    panel->removeSwitch().sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
    EXPECT_FALSE(feeding->isTOCNeedBuffer());
    // The cleared mark is part of the saved diagram, so the link must also report that it needs
    // saving.
    EXPECT_TRUE(feeding->isNeedSave());
    EXPECT_TRUE(b->isTOCNeedBuffer());
    ASSERT_EQ(host->removed.size(), 1u);
    // std::get throws when the variant holds another kind of element, so this line checks the kind
    // as well as the identity.
    EXPECT_EQ(std::get<std::shared_ptr<kivLink>>(host->removed[0]), feeding);
    EXPECT_EQ(host->dismissed, 1);

    // A critical link keeps its chain mark when its hint goes.
    critical->setIsTOCNeedBuffer(true);
    // The analysis left this link without a buffer mark, so the test set one by hand. Here
    // removeHint() is called directly, without the switch.
    kivDiagTOCWarnDisplayView other(Rect{0, 0, 320, 150}, HintedElement{critical}, TOCHintProjectBufferOnLink, host);
    other.removeHint();
    EXPECT_FALSE(critical->isTOCNeedBuffer());
    EXPECT_TRUE(critical->isTOCCriticalPath());
}

TEST_F(BufferHintViewTest, OnAPhoneATapAboveTheBarClosesWithoutRemoving) {
    auto container = showOnPhone();
    EXPECT_EQ(container->frame(), window->bounds());
    EXPECT_EQ(container->panel()->weakView(), container);
    // The panel sits at the bottom edge: 480 - 150 = 330. The tap at y = 100 further down
    // therefore lands on the container and not on the panel.
    EXPECT_EQ(container->panel()->frame(), (Rect{0, 330, 320, 150}));
    EXPECT_EQ(container->panel()->hintLabel().textColor(), platform::gfx::Color::white(1));

    platform::ui::driver::tapAt(platform::Point{160, 100});
    platform::ui::driver::settle();
    EXPECT_EQ(host->dismissed, 1);
    EXPECT_TRUE(host->removed.empty());
    EXPECT_TRUE(b->isTOCNeedBuffer());
    // The container takes itself out of the window only after sliding away, which is why the test
    // settles between the tap and this check.
    EXPECT_EQ(container->superview(), nullptr);
}

TEST_F(BufferHintViewTest, OnAPhoneTheSwitchRemovesTheHintAndClosesTheContainer) {
    auto container = showOnPhone();
    // Calling removeHint() on the panel must also close the container around it, and the host must
    // hear of the dismissal once, not once from each view.
    container->panel()->removeHint();
    platform::ui::driver::settle();
    EXPECT_FALSE(b->isTOCNeedBuffer());
    EXPECT_EQ(host->removed.size(), 1u);
    EXPECT_EQ(host->dismissed, 1);
    EXPECT_EQ(container->superview(), nullptr);
}

}  // namespace
