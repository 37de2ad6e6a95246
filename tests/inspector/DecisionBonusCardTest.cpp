// The decision options card (count and texts, links moved off a removed option, one delayed
// report for a burst of typing) and the complete-percent card (the wheel, the clamp of a
// stored bonus, the completion check after a pick, the cube drawing).
#include <gtest/gtest.h>

#include "core/kivLink.h"
#include "inspector/kiv5PercentLayer.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivCardFixBonusController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/inspector/TimingTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// Fixture shared by both cards. The derived open() calls prepare(), makes its card, then calls
// show(), which needs the screen that prepare() made. The card reads its object from the host, so
// a test sets cardHost->item before open().
class CardPage : public timingtest::TimingTest {
protected:
    void SetUp() override {
        TimingTest::SetUp();
        cardHost = std::make_shared<inspectortest::RecordingHost>();
        cardHost->shown = diagram;
    }
    void TearDown() override {
        close();
        TimingTest::TearDown();
    }
    // A screen of the idiom, before the page is made (pages read the device when made).
    void prepare(Idiom idiom, bool portrait) {
        // Lets one test open a page twice: the old stack goes before the new screen is made. On
        // the first call the pointers are null and the resets do nothing.
        close();
        screen = std::make_unique<uitest::Screen>(idiom, portrait);
    }
    // The page pushed over a first screen, as the inspector pushes it.
    void show(const std::shared_ptr<platform::ui::ViewController>& page) {
        // An empty controller lies below the page, so the page can be popped; the typing test uses
        // this to check what leaving reports.
        first = std::make_shared<platform::ui::ViewController>();
        nav = std::make_shared<platform::ui::NavigationController>(first);
        screen->show(nav);
        nav->pushViewController(page, false);
        driver::settle();
    }
    void close() {
        nav.reset();
        first.reset();
        screen.reset();
    }
    std::shared_ptr<inspectortest::RecordingHost> cardHost;
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> first;
    std::shared_ptr<platform::ui::NavigationController> nav;
};

// ---- decision options ----

class DecisionCard : public CardPage {
protected:
    void SetUp() override {
        CardPage::SetUp();
        d = decision({"Alpha", "Beta", "Gamma", "Delta"});
        cardHost->item = d;
        d->setIsNeedSave(false);
    }
    kivCardDecisionStepController& open(Idiom idiom = Idiom::Phone, bool portrait = true) {
        prepare(idiom, portrait);
        card = std::make_shared<kivCardDecisionStepController>(cardHost);
        show(card);
        return *card;
    }
    // Looks the control up by its tag at each call, since a reload may give the row another cell.
    // Null when the row has no cell or the tagged view is not a segmented control.
    platform::ui::SegmentedControl* count() {
        auto cell = card->tableView().cellForRow(IndexPath{0, 0});
        return cell ? dynamic_cast<platform::ui::SegmentedControl*>(
                          cell->contentView().viewWithTag(kivCardDecisionStepController::kSegmentsTag))
                    : nullptr;
    }
    void TearDown() override {
        card.reset();
        CardPage::TearDown();
    }
    std::shared_ptr<kivObject> d;
    std::shared_ptr<kivCardDecisionStepController> card;
};

TEST_F(DecisionCard, FewerOptionsHideRowsAndKeepTheirTexts) {
    open();
    EXPECT_EQ(card->title(), "Decision options");
    // One section for the count and one for each option: 4 options make 5 sections, 2 options make
    // 3. Segment n stands for n + 2 options, so segment 2 means four.
    EXPECT_EQ(card->tableView().numberOfSections(), 5);
    ASSERT_TRUE(count());
    EXPECT_EQ(count()->selectedSegmentIndex(), 2);
    ASSERT_TRUE(card->editor(3));
    EXPECT_EQ(card->editor(3)->text(), "Delta");
    ASSERT_TRUE(driver::selectSegment(*count(), 0));
    EXPECT_EQ(d->altCount(), 2u);
    EXPECT_EQ(card->tableView().numberOfSections(), 3);
    EXPECT_TRUE(d->isNeedSave());  // a count change alone is saved
    // The text of a hidden option stays in the object, which is why raising the count again brings
    // the old options back.
    EXPECT_EQ(d->stringD(), "Delta");
    EXPECT_EQ(cardHost->calls, (std::vector<std::string>{"objectChanged"}));
    ASSERT_TRUE(driver::selectSegment(*count(), 2));
    EXPECT_EQ(card->tableView().numberOfSections(), 5);
    card->tableView().scrollToRow(IndexPath{4, 0}, platform::ui::TableScrollPosition::None, false);
    ASSERT_TRUE(card->editor(2));
    EXPECT_EQ(card->editor(2)->text(), "Gamma");
}

TEST_F(DecisionCard, ALinkOfARemovedOptionTakesTheOptionUnderItsStart) {
    auto after = object("After");
    // The link leaves from port 3, option D, counting from 0; cutting the count to three takes
    // that option away.
    auto l = link(d, after, 0, 3);
    // The start lies on the bottom edge, 10 left of the right corner. That spot belongs to the
    // last option, which is port 3 before the change and port 2 after it.
    const platform::Rect r = d->rect();
    const kivLinkPoint route[] = {{LinkPointStart, {r.x + r.width - 10, r.y + r.height}},
                                  {0, {r.x + r.width - 10, r.y + r.height + 40}}};
    l->copyPoints(route, 2);
    open();
    ASSERT_TRUE(driver::selectSegment(*count(), 1));
    EXPECT_EQ(d->altCount(), 3u);
    EXPECT_EQ(l->outPort(), 2u);  // the last option now lies under the start
    EXPECT_EQ(diagram->kivLinks().size(), 1u);
}

TEST_F(DecisionCard, TypingReportsOnceAfterTheLastKeystroke) {
    open();
    auto& loop = platform::RunLoop::main();
    ASSERT_TRUE(card->editor(0));
    ASSERT_TRUE(driver::typeInto(*card->editor(0), "xyz"));
    EXPECT_EQ(d->stringA(), "Alphaxyz");
    EXPECT_TRUE(d->isNeedSave());
    EXPECT_EQ(cardHost->count("objectChanged"), 0);
    // The two steps bracket the delay: nothing yet at 0.69 s, one report by 0.71 s, shared by the
    // three typed characters.
    loop.advance(0.69);
    EXPECT_EQ(cardHost->count("objectChanged"), 0);
    loop.advance(0.02);
    EXPECT_EQ(cardHost->count("objectChanged"), 1);
    loop.advance(2);
    EXPECT_EQ(cardHost->count("objectChanged"), 1);

    // A count change drops a pending report: only its own follows.
    driver::typeInto(*card->editor(1), "!");
    // Done before loop time moves on, so the report for "!" is still pending. The total of 2 is
    // the first burst plus the count change; a surviving report would make it 3.
    ASSERT_TRUE(driver::selectSegment(*count(), 1));
    loop.advance(2);
    EXPECT_EQ(cardHost->count("objectChanged"), 2);
    EXPECT_EQ(d->stringB(), "Beta!");

    // Refilled rows: the editor of option A edits option A only.
    ASSERT_TRUE(card->editor(0));
    driver::typeInto(*card->editor(0), "1");
    EXPECT_EQ(d->stringA(), "Alphaxyz1");
    EXPECT_EQ(d->stringB(), "Beta!");
    EXPECT_EQ(d->stringC(), "Gamma");

    // Leaving the page 0.2 s after a keystroke reports at once, and nothing follows.
    loop.advance(0.2);
    // 0.2 s is well within the delay, so the third report can come only from leaving the page; the
    // 2 s that follow show that the pending one was dropped.
    nav->popViewController(false);
    driver::settle();
    EXPECT_EQ(cardHost->count("objectChanged"), 3);
    loop.advance(2);
    EXPECT_EQ(cardHost->count("objectChanged"), 3);
}

TEST_F(DecisionCard, ALandscapeTabletAsksForAModalCard) {
    open(Idiom::Tablet, false);
    // The three opens share one host, so the count adds up: it stays at 1 only if the upright
    // tablet and the landscape phone do not ask.
    EXPECT_EQ(cardHost->count("needModalCard 0 2"), 1);
    open(Idiom::Tablet, true);
    EXPECT_EQ(cardHost->count("needModalCard 0 2"), 1);
    open(Idiom::Phone, false);
    EXPECT_EQ(cardHost->count("needModalCard 0 2"), 1);
}

TEST_F(DecisionCard, WithoutObjectNothingIsWritten) {
    // With no object the page falls back to three sections and no selected segment. A pick still
    // changes the number of sections, so the page keeps that count itself, yet the host is not
    // called.
    cardHost->item = nullptr;
    open();
    EXPECT_EQ(card->title(), "");
    EXPECT_EQ(card->tableView().numberOfSections(), 3);
    EXPECT_EQ(count()->selectedSegmentIndex(), platform::ui::SegmentedControl::kNoSegment);
    ASSERT_TRUE(driver::selectSegment(*count(), 2));
    EXPECT_EQ(card->tableView().numberOfSections(), 5);
    EXPECT_TRUE(cardHost->calls.empty());
    EXPECT_FALSE(card->editor(0));
    EXPECT_FALSE(card->updateDelay());
}

// ---- complete percent ----

class BonusCard : public CardPage {
protected:
    kivCardFixBonusController& open(Idiom idiom = Idiom::Phone, bool portrait = true) {
        prepare(idiom, portrait);
        card = std::make_shared<kivCardFixBonusController>(cardHost);
        show(card);
        return *card;
    }
    void TearDown() override {
        card.reset();
        CardPage::TearDown();
    }
    // The alphas of the slabs drawn for a percentage (one per slab).
    static std::vector<double> slabs(int64_t percent) {
        kiv5PercentLayer layer(platform::Rect{0, 0, 320, 260});
        layer.setPercent(percent);
        platform::gfx::RecordingContext ctx;
        layer.drawRect(ctx, layer.bounds());
        std::vector<double> alphas;
        double alpha = 1;
        int fills = 0;
        // A slab is three fills, so the alpha in force at every third fill belongs to one slab.
        // Alpha carries over from the last setAlpha, starting at 1; 24 fills therefore give 8
        // values.
        for (const auto& op : ctx.ops()) {
            if (op.name == "setAlpha") alpha = op.values.at(0);
            if (op.name == "fill" && ++fills % 3 == 0) alphas.push_back(alpha);
        }
        return alphas;
    }
    std::shared_ptr<kivCardFixBonusController> card;
};

TEST_F(BonusCard, RowsAndTheirTexts) {
    EXPECT_EQ(kivCardFixBonusController::rowTitle(0), "Automatic");
    EXPECT_EQ(kivCardFixBonusController::rowTitle(1), "0%");
    EXPECT_EQ(kivCardFixBonusController::rowTitle(101), "100%");
    // Row 0 is "Automatic" and n percent is row n + 1, so 37 gives row 38. A bonus that is not
    // fixed gives row 0 whatever its number, as 40 does here.
    struct Case {
        int64_t bonus;
        bool fixed;
        long row;
    };
    // A stored bonus outside 0-100 shows clamped.
    for (const auto& c : {Case{37, true, 38}, Case{0, true, 1}, Case{100, true, 101}, Case{150, true, 101},
                          Case{-5, true, 1}, Case{40, false, 0}})
        EXPECT_EQ(kivCardFixBonusController::rowFor(c.bonus, c.fixed), c.row) << c.bonus;
}

TEST_F(BonusCard, OpensOnTheStoredBonus) {
    auto p = object("Pack");
    p->setIsCompleteBonusFixed(true);
    p->setCompleteBonus(37);
    cardHost->item = p;
    open();
    EXPECT_EQ(card->title(), "Complete %");
    EXPECT_EQ(card->bonusPicker()->selectedRow(0), 38);
    EXPECT_EQ(card->percLayer()->percent(), 37);
    EXPECT_DOUBLE_EQ(card->percLayer()->alpha(), 1);
    p->setCompleteBonus(150);
    open();
    EXPECT_EQ(card->bonusPicker()->selectedRow(0), 101);
    EXPECT_EQ(card->percLayer()->percent(), 100);
}

TEST_F(BonusCard, AutomaticShowsTheShareTheCompletionCheckGives) {
    auto a = object("A"), b = object("B");
    link(a, b);
    b->setIsCompleteBonusFixed(true);
    b->setCompleteBonus(30);
    cardHost->item = b;
    open();
    // Calls the picker's callback directly with row 0, "Automatic". The stored 30 gives way to the
    // computed share: b ends the chain and takes all 100, while a, whose output leads to b, gets
    // 0.
    card->didSelectRow(*card->bonusPicker(), 0, 0);
    EXPECT_FALSE(b->isCompleteBonusFixed());
    EXPECT_EQ(b->completeBonus(), 100);  // the only automatic object without outputs
    EXPECT_EQ(a->completeBonus(), 0);
    EXPECT_EQ(card->percLayer()->percent(), 100);
    EXPECT_TRUE(b->isNeedSave());
    EXPECT_EQ(cardHost->calls, (std::vector<std::string>{"objectChanged"}));

    cardHost->item = a;
    open();
    // A finger turns the wheel row by row; where it settles counts.
    ASSERT_TRUE(driver::selectPickerRow(*card->bonusPicker(), 26, 0));
    EXPECT_TRUE(a->isCompleteBonusFixed());
    EXPECT_EQ(a->completeBonus(), 25);
    EXPECT_EQ(b->completeBonus(), 75);  // what the fixed bonus leaves
    EXPECT_EQ(card->percLayer()->percent(), 25);
}

TEST_F(BonusCard, APickWithoutObjectChangesNothing) {
    open();
    EXPECT_EQ(card->bonusPicker()->selectedRow(0), 0);
    // Row 40 would be 39 percent; with no object the drawing stays at 0.
    card->didSelectRow(*card->bonusPicker(), 40, 0);
    EXPECT_TRUE(cardHost->calls.empty());
    EXPECT_EQ(card->percLayer()->percent(), 0);
}

TEST_F(BonusCard, TheCubeFillsBySlabsOfFivePercent) {
    // Each slab is 5 percent: 37 makes seven full slabs and a remainder of 2, drawn at alpha 2 / 5
    // = 0.4. 100 gives 20 slabs, and 150 is held to the same 20.
    EXPECT_EQ(slabs(37), (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 0.4}));
    EXPECT_EQ(slabs(100).size(), 20u);
    EXPECT_EQ(slabs(150).size(), 20u);
    EXPECT_TRUE(slabs(0).empty());
    EXPECT_TRUE(slabs(-10).empty());

    // The first slab stands on the cube's bottom vertex, 0.2 of the edge high.
    kiv5PercentLayer layer(platform::Rect{0, 0, 320, 260});
    layer.setPercent(5);
    platform::gfx::RecordingContext ctx;
    layer.drawRect(ctx, layer.bounds());
    // For a height of 260 the edge s is about 84.9 and a about 60.0. The cast belongs to the
    // expected value: rounding to float can shift the edge by millionths, far more than the 1e-9
    // allowed below.
    const double s = static_cast<float>((260 - 55) / 2.414213562373), a = s / 1.414213562373;
    const auto moves = ctx.ops("moveTo");
    // Asserted because the lines below read up to moves[2]. The first point is about (75.1, 175.0)
    // and the slab's about (160, 158.0).
    ASSERT_GE(moves.size(), 3u);
    // Hidden edges first, then the slab's left face from its front-bottom vertex's top.
    EXPECT_NEAR(moves[0].values[0], (320 - 2 * s) / 2, 1e-9);
    EXPECT_NEAR(moves[0].values[1], 260 - 25 - a, 1e-9);
    EXPECT_NEAR(moves[2].values[0], 160, 1e-9);
    EXPECT_NEAR(moves[2].values[1], 260 - 25 - a - 0.2 * s, 1e-9);
    EXPECT_EQ(ctx.ops("stroke").size(), 2u);
}

}  // namespace

// ---- screenshots ----

namespace {

TEST_F(DecisionCard, LooksOnThePhone) {
    open(Idiom::Phone, true);
    uitest::compareWithReference("decision-card-phone.png");
}

TEST_F(DecisionCard, LooksOnTheTablet) {
    d->setAltCount(3);
    open(Idiom::Tablet, true);
    uitest::compareWithReference("decision-card-tablet.png");
}

TEST_F(BonusCard, LooksOnTheTabletAndThePhone) {
    auto p = object("Pack");
    p->setIsCompleteBonusFixed(true);
    p->setCompleteBonus(37);
    cardHost->item = p;
    open(Idiom::Tablet, false);
    uitest::compareWithReference("bonus-card-tablet.png");
    // Set before the second open(), so the phone card is made with a host that is already modal.
    cardHost->modal = true;
    open(Idiom::Phone, true);
    uitest::compareWithReference("bonus-card-phone.png");
}

}  // namespace
