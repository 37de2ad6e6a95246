// The material roll-up card: the rows of a usage the roll-up built, the "no amount" rules,
// the stock as a percentage clamped at 100 % with the badge colour and the bar's marker, the
// page's 2 fraction digits, and the reserve bar's geometry on a recording context.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "inspector/kivInspectorController.h"
#include "inspector/kivMaterialComposedUsageController.h"
#include "inspector/kivMtUsageReserveView.h"
#include "management/kivMaterialResourceIconView.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::IndexPath;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// Most tests build a usage by hand with composed() and read the cells of a page that is on no
// screen. Only the first lets the diagram build the roll-up itself, and only the last puts the
// page on a card for its pictures.
class MaterialRollUpCard : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The card of the picture test opens on the General page first, and the roll-up page is
        // pushed over it.
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        flour = kivMaterialResource::create();
        flour->setName(std::string("Flour"));
        flour->setKey(std::string("FL-01"));
        flour->setUnits(std::string("kg"));
        flour->setUnitsName(std::string("kilograms"));
        flour->setResourceType(1);
        flour->setFractionDigits(0);
        kivMaterialResource::addMtResource(flour);
        d = modeltest::diagram("Bakery");
        project = modeltest::add(d, ObjectTypeCommonProcess, "Project");
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        host->item = project;
    }
    // A composed usage on the project: expected amount, plan, real, reserve.
    std::shared_ptr<kivMaterialUsage> composed(double amount, double plan, double real, double buffer,
                                               bool withResource = true) {
        auto u = kivMaterialUsage::create();
        u->setSubtype(kivMaterialUsage::kComposed);
        if (withResource) u->setResource(flour);
        // The arguments do not follow the fields' numbering: the plan goes to parameter 2 and the
        // real amount to parameter 1. Swapping them would exchange the first two rows of the
        // amounts section.
        u->setFloatParm(amount);
        u->setFloatParm2(plan);
        u->setFloatParm1(real);
        u->setBuffer(buffer);
        project->addMaterialUsage(u);
        return u;
    }
    std::shared_ptr<kivMaterialComposedUsageController> page(const std::shared_ptr<kivMaterialUsage>& u) {
        auto p = std::make_shared<kivMaterialComposedUsageController>(u, host);
        // The returned view is not needed; asking for it makes the page load before a test reads
        // its table.
        p->view();
        return p;
    }
    // Asks the page for the cell and not the table, so no row has to be visible. Each call reads
    // the usage as it is now, which lets a test change the usage and look again without a reload.
    static std::shared_ptr<platform::ui::TableViewCell> cell(kivMaterialComposedUsageController& p, IndexPath at) {
        return p.cellForRow(p.tableView(), at);
    }
    static std::string value(kivMaterialComposedUsageController& p, IndexPath at) {
        return cell(p, at)->detailTextLabel()->text();
    }
    static std::string label(platform::ui::TableViewCell& c, int tag) {
        auto* l = dynamic_cast<platform::ui::Label*>(c.contentView().viewWithTag(tag));
        return l ? l->text() : "<none>";
    }
    void TearDown() override {
        // The picture test has already closed its last screen but leaves the pointer set, so
        // close() gets a second call here and must bear it.
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<kivMaterialResource> flour;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> project;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
};

// The usages are added to steps inside the project's inner diagram, never to the project, so the
// composed usage found on the project comes from the roll-up.
TEST_F(MaterialRollUpCard, RowsOfARolledUpUsage) {
    // The roll-up of a drill-down: two consumers of flour below the project.
    auto inner = modeltest::nest(project);
    for (double amount : {5.0, 7.5}) {
        auto o = modeltest::add(inner, ObjectTypeCommonProcess, "Step");
        auto u = kivMaterialUsage::create();
        u->setResource(flour);
        u->setFloatParm(amount);
        u->setFloatParm2(amount);
        // The real amounts are a third of the planned ones, so their sum, 12.5 / 3 = 4.1666...,
        // needs rounding and shows as 4.17.
        u->setFloatParm1(amount / 3);
        o->addMaterialUsage(u);
    }
    const auto& list = project->materialUsages();
    ASSERT_TRUE(list && !list->empty());
    auto sum = list->front();
    ASSERT_TRUE(sum->isComposed());
    auto p = page(sum);
    EXPECT_EQ(p->title(), "Material usage");
    EXPECT_EQ(p->preferredContentSize(), (platform::Size{400, 460}));
    auto& table = p->tableView();
    table.reloadData();
    const auto model = driver::tableModel(table);
    // The sections are the resource, the three amounts and the reserve with its bar; the last has
    // no header.
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].header, "Material resource");
    EXPECT_EQ(model[1].header, "Amount of material");
    EXPECT_FALSE(model[2].header);
    ASSERT_EQ(model[0].rows.size(), 2u);
    ASSERT_EQ(model[1].rows.size(), 3u);
    ASSERT_EQ(model[2].rows.size(), 3u);
    EXPECT_EQ(model[0].rows[0].height, 55);
    EXPECT_EQ(model[2].rows[2].height, 60);
    EXPECT_EQ(model[1].rows[1].height, 45);

    auto resource = cell(*p, {0, 0});
    EXPECT_EQ(label(*resource, kivMaterialComposedUsageController::kNameTag), "Flour");
    EXPECT_EQ(label(*resource, kivMaterialComposedUsageController::kDetailTag), "FL-01");
    auto* badge = dynamic_cast<kivMaterialResourceIconView*>(
        resource->contentView().viewWithTag(kivMaterialComposedUsageController::kBadgeTag));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->mtResource(), flour);
    EXPECT_EQ(cell(*p, {0, 1})->textLabel().text(), "Consumption");
    EXPECT_EQ(value(*p, {0, 1}), "kilograms");
    // Flour allows no fraction digits; the page shows two.
    EXPECT_EQ(value(*p, {1, 0}), "4.17");
    EXPECT_EQ(value(*p, {1, 1}), "12.5");
    EXPECT_EQ(value(*p, {1, 2}), "12.5");
    EXPECT_EQ(cell(*p, {1, 2})->textLabel().text(), "Expected amount");
    EXPECT_EQ(value(*p, {2, 0}), "3.12");  // a quarter of 12.5 from the two reserves, half to even
    // Plan and expected amount are equal, so nothing is taken from the reserve: the stock is the
    // same 3.125 and the bar stands at 100%.
    EXPECT_EQ(value(*p, {2, 1}), "3.12");
    EXPECT_EQ(label(*cell(*p, {2, 2}), kivMaterialComposedUsageController::kDetailTag), "100%");
    // Nothing on the page can be changed.
    p->didSelectRow(table, {1, 0});
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(MaterialRollUpCard, StockPercentBadgeAndMarker) {
    // For a consumer the stock is the reserve plus the expected amount minus the plan, not below
    // 0, and the percentage is the stock's share of the reserve, not above 100. With 100, 106 and
    // 10 this gives 10 + 100 - 106 = 4, or 40%. A marker of -1 means that there is no percentage.
    // The badge has no colour of its own at 50% and above, is blue at 40% and red at 20% and
    // below.
    struct Case {
        double amount, plan, buffer;
        const char* reserve;
        const char* stock;
        const char* percent;
        double marker;
        std::optional<platform::gfx::Color> badge;
    } cases[] = {
        {100, 100, 10, "10", "10", "100%", 1, std::nullopt},
        {100, 95, 10, "10", "15", "100%", 1, std::nullopt},  // above the reserve: clamped
        {100, 105, 10, "10", "5", "50%", 0.5, std::nullopt},
        {100, 106, 10, "10", "4", "40%", 0.4, platform::gfx::Color::rgba(0, 0, 1)},
        {100, 108, 10, "10", "2", "20%", 0.2, platform::gfx::Color::rgba(1, 0, 0)},
        {100, 120, 10, "10", "0", "0%", 0, platform::gfx::Color::rgba(1, 0, 0)},  // overdrawn
        {0, 5, 10, "no amount", "no amount", "no amount", -1, std::nullopt},     // no expected amount
        {100, 100, 0, "no amount", "no amount", "no amount", -1, std::nullopt},  // no reserve
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.plan << " " << c.buffer);
        // Each case adds one more usage to the same project; the page shows only the usage it was
        // given, so the earlier ones do not disturb it.
        auto u = composed(c.amount, c.plan, 0, c.buffer);
        auto p = page(u);
        // A real amount of 0 reads as "no amount", whereas an overdrawn stock in the row below
        // reads as "0".
        EXPECT_EQ(value(*p, {1, 0}), "no amount");  // no real amount
        EXPECT_EQ(value(*p, {2, 0}), c.reserve);
        EXPECT_EQ(value(*p, {2, 1}), c.stock);
        auto bar = cell(*p, {2, 2});
        EXPECT_EQ(label(*bar, kivMaterialComposedUsageController::kDetailTag), c.percent);
        auto* view = dynamic_cast<kivMtUsageReserveView*>(bar->contentView().viewWithTag(kivMaterialComposedUsageController::kBarTag));
        ASSERT_TRUE(view);
        EXPECT_DOUBLE_EQ(view->reservePrec(), c.marker);
        auto resource = cell(*p, {0, 0});
        auto* badge = dynamic_cast<kivMaterialResourceIconView*>(
            resource->contentView().viewWithTag(kivMaterialComposedUsageController::kBadgeTag));
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->color(), c.badge);
    }
}

// Covers the fallback texts for a missing resource, then the producer, whose stock is reckoned the
// other way round.
TEST_F(MaterialRollUpCard, AUsageWithoutResourceAndAProducer) {
    auto u = composed(3, 3, 1, 0, false);
    auto p = page(u);
    auto resource = cell(*p, {0, 0});
    EXPECT_EQ(label(*resource, kivMaterialComposedUsageController::kNameTag), "[undefined]");
    EXPECT_EQ(label(*resource, kivMaterialComposedUsageController::kDetailTag), "?");
    EXPECT_EQ(value(*p, {0, 1}), "units");
    EXPECT_EQ(value(*p, {1, 0}), "1");
    u->setIsProducing(true);
    // The cell is fetched again after the change, so the new label needs no reload of the table.
    EXPECT_EQ(cell(*p, {0, 1})->textLabel().text(), "Production");
    // A producer's stock: the reserve plus what was planned beyond the expected amount.
    auto made = composed(10, 11, 0, 4);
    made->setIsProducing(true);
    auto producer = page(made);
    // The reserve of 4 plus 11 - 10 gives 5. That is 125% of the reserve, which the bar's label
    // holds at 100%.
    EXPECT_EQ(value(*producer, {2, 1}), "5");
    EXPECT_EQ(label(*cell(*producer, {2, 2}), kivMaterialComposedUsageController::kDetailTag), "100%");
}

TEST_F(MaterialRollUpCard, TheBarAndItsMarker) {
    // The frame's origin of 10, 25 must not show up in the drawing: the recorded shapes start from
    // the view's own bounds at 0, 0.
    kivMtUsageReserveView bar({10, 25, 300, 25});
    // Collects the coordinates of the plain rectangles in drawing order. The quarters are 72 apart
    // but 71 wide, which leaves a gap of 1: 7 to 78, 79 to 150, then the half from 151 to 293.
    auto rects = [](const platform::gfx::RecordingContext& ctx) {
        std::vector<std::vector<double>> out;
        for (const auto& op : ctx.ops("addRect")) out.push_back(op.values);
        return out;
    };
    platform::gfx::RecordingContext none;
    // -1 is the value the page passes when there is no percentage; the bar is still drawn, without
    // its marker.
    bar.setReservePrec(-1);
    bar.drawRect(none, bar.bounds());
    ASSERT_EQ(none.ops("addRoundedRect").size(), 1u);
    EXPECT_EQ(none.ops("addRoundedRect")[0].values, (std::vector<double>{0, 0, 300, 25, 4}));
    // W 286, H 11, a quarter of 71.5 rounds to 72: black half, red and blue quarters.
    EXPECT_EQ(rects(none), (std::vector<std::vector<double>>{{151, 8, 142, 11}, {7, 8, 71, 11}, {79, 8, 71, 11}}));
    EXPECT_TRUE(none.ops("moveTo").empty());  // no marker

    // The tip lies at 7 + 286 * share, so 0.2 gives 7 + 57.2 = 64.2 and 1 gives the right end,
    // 293. A share of 1.5 also ends at 293: the view keeps the marker on the bar by itself.
    struct Case {
        double share, tip;
    } cases[] = {{0.2, 64.2}, {0, 7}, {1, 293}, {1.5, 293}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        platform::gfx::RecordingContext ctx;
        bar.setReservePrec(c.share);
        bar.drawRect(ctx, bar.bounds());
        const auto moves = ctx.ops("moveTo");
        const auto lines = ctx.ops("lineTo");
        ASSERT_EQ(moves.size(), 2u);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_NEAR(moves[0].values[0], c.tip - 11, 1e-4);  // the light edge
        EXPECT_NEAR(lines[0].values[0], c.tip, 1e-4);
        EXPECT_DOUBLE_EQ(lines[0].values[1], 18);
        // The black shape starts 8 left of the tip and the light one 11, and their tips lie at
        // heights 14 and 18, so the light shape shows around the black one, which is drawn after
        // it.
        EXPECT_NEAR(moves[1].values[0], c.tip - 8, 1e-4);  // the black marker
        EXPECT_DOUBLE_EQ(lines[2].values[1], 14);
        EXPECT_EQ(lines[2].fillColor, platform::gfx::Color::black());
    }
}

TEST_F(MaterialRollUpCard, LooksOnTheTabletAndPhone) {
    // The stock is 10 + 100 - 108 = 2, or 20%, so both pictures show the red badge and a marker in
    // the red quarter.
    auto u = composed(100, 108, 96.5, 10);
    for (Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        card->pushViewController(std::make_shared<kivMaterialComposedUsageController>(u, host), false);
        uitest::compareWithReference(idiom == Idiom::Tablet ? "card-material-rollup-tablet.png"
                                                            : "card-material-rollup-phone.png");
        // The next pass creates its screen before the old one is destroyed, so the old one has to
        // be closed first.
        screen->close();
        card.reset();
    }
}

}  // namespace
