// The row and scale views drawn into a recording context: mark geometry on the shared
// time-to-x mapping, labels, the assignments line and the scale's bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "navigation/kivListItemLayer.h"
#include "navigation/kivScaleLayer.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/Locale.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using platform::gfx::RecordingContext;

class ListViewsTest : public coretest::CoreTest {
protected:
    // A 400-point row over [now - 1000 s, now + 1000 s].
    std::shared_ptr<kivListItemLayer> row(const kivListItem::Item& item) {
        auto v = std::make_shared<kivListItemLayer>(platform::Rect{0, 0, 400, 45});
        v->setRangeFrom(coretest::kNow - 1000, coretest::kNow + 1000);
        v->setItem(item);
        return v;
    }
    static bool hasRect(const RecordingContext& ctx, const std::string& op, std::vector<double> values) {
        for (const auto& o : ctx.ops(op)) {
            if (o.values.size() >= 4 && std::equal(values.begin(), values.end(), o.values.begin(),
                                                   [](double a, double b) { return std::abs(a - b) < 0.01; }))
                return true;
        }
        return false;
    }
};

TEST_F(ListViewsTest, TimeToXIsSharedByRowAndScale) {
    auto v = row(std::make_shared<kivListItem>());
    EXPECT_DOUBLE_EQ(v->xForDate(coretest::kNow - 1000), 10);
    EXPECT_DOUBLE_EQ(v->xForDate(coretest::kNow + 1000), 350);
    EXPECT_DOUBLE_EQ(kivListItemLayer::xForTime(5, 0, 10, 400), 180);
}

TEST_F(ListViewsTest, RunningTimingDrawsProgressBarAndStartLabel) {
    // Start at x 50: t = start + (40 / 340) * 2000.
    auto it = std::make_shared<kivListItem>();
    it->timingID = 9;
    it->start = coretest::kNow - 1000 + 40.0 / 340.0 * 2000;
    it->progress = 0.5f;
    RecordingContext ctx;
    auto v = row(it);
    v->drawRect(ctx, v->bounds());
    EXPECT_TRUE(hasRect(ctx, "addRect", {90, 29, 100, 6}));
    EXPECT_TRUE(hasRect(ctx, "addRect", {90, 29, 50, 6}));
    EXPECT_TRUE(hasRect(ctx, "addEllipse", {45, 27, 10, 10}));
    bool labelAt200 = false;
    for (const auto& o : ctx.ops("drawText")) labelAt200 |= std::abs(o.values[0] - 200) < 0.01;
    EXPECT_TRUE(labelAt200);
}

TEST_F(ListViewsTest, FinishedAtOneInstantShowsTwoDiscsAndNoLine) {
    auto it = std::make_shared<kivListItem>();
    it->kivType = 101;
    it->timingID = 3;
    it->start = it->end = coretest::kNow;
    it->progress = 1;
    RecordingContext ctx;
    auto v = row(it);
    v->drawRect(ctx, v->bounds());
    EXPECT_EQ(ctx.ops("addEllipse").size(), 2u);
    EXPECT_TRUE(hasRect(ctx, "addEllipse", {175, 27, 10, 10}));
}

// A date wider than its box (two-digit month and day in the 14-point font) gets a box that
// holds it on one line, growing away from its mark, instead of wrapping off the year.
TEST_F(ListViewsTest, DateLabelsWiderThanTheirBoxStayWhole) {
    auto it = std::make_shared<kivListItem>();
    it->kivType = 101;
    it->timingID = 3;
    it->start = coretest::kNow - 500;  // x 95
    it->end = coretest::kNow;          // x 180
    it->progress = 1;
    RecordingContext ctx;
    auto v = row(it);
    v->drawRect(ctx, v->bounds());
    const auto labels = ctx.ops("drawText");
    ASSERT_EQ(labels.size(), 2u);
    for (const auto& o : labels) {
        SCOPED_TRACE(o.text);
        EXPECT_GE(o.values[2], platform::gfx::measureText(o.text, platform::gfx::Font::systemFont(14)).width);
    }
    EXPECT_NEAR(labels[0].values[0] + labels[0].values[2], 85, 0.01);  // the start label still ends 10 before its mark
    EXPECT_NEAR(labels[1].values[0], 194, 0.01);                       // the end label starts 14 after its mark
}

TEST_F(ListViewsTest, RowWithoutItemDrawsNothingAndLabelsFollowTheIndent) {
    platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
    auto empty = std::make_shared<kivListItemLayer>(platform::Rect{0, 0, 400, 45});
    RecordingContext ctx;
    empty->drawRect(ctx, empty->bounds());
    EXPECT_TRUE(ctx.ops().empty());
    auto it = std::make_shared<kivListItem>();
    it->indentLevel = 2;
    it->name = "Deep";
    auto v = row(it);
    EXPECT_DOUBLE_EQ(v->nameLabel()->frame().x, 77);
    EXPECT_DOUBLE_EQ(v->nameLabel()->frame().width, 400 - 50 - 32);
}

// A row without a name shows its type's name in grey; a named row its name in black.
TEST_F(ListViewsTest, AnUnnamedRowReadsAsItsType) {
    struct Case {
        int32_t type;
        std::string name;
        std::string shown;
        bool grey;
    };
    for (const auto& k : {Case{ObjectTypeTrigger, "", "Trigger", true}, Case{ObjectTypeFolder, "", "Folder", true},
                          Case{ObjectTypeTrigger, "Wait", "Wait", false}}) {
        auto it = std::make_shared<kivListItem>();
        it->kivType = k.type;
        it->name = k.name;
        auto v = row(it);
        EXPECT_EQ(v->nameLabel()->text(), k.shown);
        EXPECT_EQ(v->nameLabel()->textColor() != platform::gfx::Color::black(), k.grey) << k.shown;
    }
}

TEST_F(ListViewsTest, ScaleUnitsFollowTheRange) {
    struct Case {
        double seconds;
        kivScaleLayer::Unit unit;
    };
    const Case cases[] = {{10 * 3600.0, kivScaleLayer::Unit::Hour},
                          {10 * 86400.0, kivScaleLayer::Unit::Day},
                          {200 * 86400.0, kivScaleLayer::Unit::Month},
                          {5 * 365 * 86400.0, kivScaleLayer::Unit::Year},
                          {40 * 365 * 86400.0, kivScaleLayer::Unit::None}};
    for (const auto& c : cases) EXPECT_EQ(kivScaleLayer::unitFor(c.seconds, 400), c.unit) << c.seconds;
}

TEST_F(ListViewsTest, ScaleDrawsAlternateHourBands) {
    kivScaleLayer scale(platform::Rect{0, 0, 400, 20});
    const double start = 3600.0 * 472222;  // 22:00 UTC, on the hour
    scale.setStart(start);
    scale.setEnd(start + 10 * 3600);
    RecordingContext ctx;
    scale.drawRect(ctx, scale.bounds());
    // 13 bands (i <= 12), every odd one filled; band 1 at x 10 + 34.
    EXPECT_EQ(ctx.ops("drawText").size(), 13u);
    EXPECT_TRUE(hasRect(ctx, "addRect", {44, 0, 34, 20}));
    EXPECT_EQ(ctx.ops("drawText")[1].text, "23:00");
}

// Day bands: the second one names day and month as the locale writes them; the first, which
// begins left of the view, is labelled in the part that shows.
TEST_F(ListViewsTest, ScaleDayLabelsFollowTheLocaleAndTheFirstDayShows) {
    platform::setCurrentTimeZoneIdentifier("UTC");
    const double start = 86400.0 * 20439 + 15 * 3600;  // 17 December 2025, 15:00
    struct Case {
        const char* locale;
        const char* second;
    };
    for (const Case& c : {Case{"en_US", "12/18"}, Case{"de_DE", "18.12."}}) {
        SCOPED_TRACE(c.locale);
        platform::setCurrentLocaleIdentifier(c.locale);
        kivScaleLayer scale(platform::Rect{0, 0, 600, 20});
        scale.setStart(start);
        scale.setEnd(start + 10 * 86400);
        RecordingContext ctx;
        scale.drawRect(ctx, scale.bounds());
        const auto labels = ctx.ops("drawText");
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(labels[0].text, "17");
        EXPECT_GE(labels[0].values[0], 0);  // in sight
        EXPECT_GE(labels[0].values[2], platform::gfx::measureText("17", platform::gfx::Font::systemFont(11)).width);
        EXPECT_EQ(labels[1].text, c.second);
        EXPECT_EQ(labels[2].text, "19");
    }
    // Where the band is too narrow for it, the day alone rather than a wrapped piece of it.
    kivScaleLayer narrow(platform::Rect{0, 0, 375, 20});
    narrow.setStart(start);
    narrow.setEnd(start + 12 * 86400);
    RecordingContext ctx;
    narrow.drawRect(ctx, narrow.bounds());
    EXPECT_EQ(ctx.ops("drawText").at(1).text, "18");
}

}  // namespace
