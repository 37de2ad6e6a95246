// The trigger's face through the recording context: outline and inner edges (plain and
// narrowed), state colours, the kind icons, the timing strip, the type icon and the preview.
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivIconView.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/execution/RunEngineFixture.h"

using platform::Rect;
using platform::gfx::RecordedOp;
using platform::gfx::RecordingContext;
using namespace runtest;

namespace {


class TriggerDrawing : public RunEngineTest {
protected:
    std::shared_ptr<kivTrigger> trigger(int64_t type, Rect r = Rect{0, 0, 200, 100}) {
        auto t = makeRecord<kivTrigger>(std::string("T"), r);
        t->setAltCount(static_cast<uint64_t>(type));
        return t;
    }

    // The operations from the first one named `name` with these values on, `count` of them.
    static std::vector<RecordedOp> from(const RecordingContext& ctx, const std::string& name,
                                        const std::vector<double>& values, size_t count) {
        const auto& ops = ctx.ops();
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].name != name || ops[i].values != values) continue;
            return std::vector<RecordedOp>(ops.begin() + i, ops.begin() + std::min(ops.size(), i + count));
        }
        return {};
    }

    static std::vector<std::pair<std::string, std::vector<double>>> shape(const std::vector<RecordedOp>& ops) {
        std::vector<std::pair<std::string, std::vector<double>>> out;
        for (const auto& op : ops) out.emplace_back(op.name, op.values);
        return out;
    }

    static bool has(const RecordingContext& ctx, const std::string& name, const std::vector<double>& values) {
        for (const auto& op : ctx.ops(name)) {
            if (op.values.size() != values.size()) continue;
            bool same = true;
            for (size_t i = 0; i < values.size(); ++i) same = same && std::abs(op.values[i] - values[i]) < 1e-9;
            if (same) return true;
        }
        return false;
    }
};

TEST_F(TriggerDrawing, OutlineAndInnerEdges) {
    // 200 x 100, depth 20, radius 10: the front's arrow head is s = (100 - 20) / 2 = 40 deep.
    auto t = trigger(TriggerTypeDate);
    RecordingContext ctx;
    t->draw(ctx);
    using Ops = std::vector<std::pair<std::string, std::vector<double>>>;
    const Ops outline{
        {"moveTo", {10, 0}},
        {"lineTo", {140, 0}},
        {"lineTo", {160, 20}},
        {"addArc", {190, 30, 10, -std::numbers::pi / 2, 0, 0}},
        {"addArc", {190, 90, 10, 0, std::numbers::pi / 2, 0}},
        {"addArc", {30, 90, 10, std::numbers::pi / 2, 3 * std::numbers::pi / 4, 0}},
        {"addArc", {10, 70, 10, 3 * std::numbers::pi / 4, std::numbers::pi, 0}},
        {"lineTo", {0, 10}},
        {"addArc", {10, 10, 10, std::numbers::pi, 3 * std::numbers::pi / 2, 0}},
    };
    EXPECT_EQ(shape(from(ctx, "moveTo", {10, 0}, outline.size())), outline);
    // Inner edges on the rect inset by 1: a = 179, b = 139, e = 79.
    const Ops edges{
        {"moveTo", {139, 1}},   {"lineTo", {179, 41}},  {"lineTo", {139, 79}},
        {"addArc", {11, 69, 10, std::numbers::pi / 2, std::numbers::pi, 0}},      {"moveTo", {179, 41}},
        {"lineTo", {199, 61}},  {"moveTo", {139, 79}},  {"lineTo", {159, 99}},
        {"lineTo", {199, 59}},
    };
    EXPECT_EQ(shape(from(ctx, "moveTo", {139, 1}, edges.size())), edges);

    // Narrowed: 100 wide leaves 100 - 10 - 50 - 20 = 20 for the head, with a straight front edge.
    auto narrow = trigger(TriggerTypeDate, Rect{0, 0, 100, 100});
    RecordingContext n;
    narrow->draw(n);
    EXPECT_TRUE(has(n, "lineTo", {60, 0}));   // w - s - g
    const Ops narrowEdges{
        {"moveTo", {59, 1}}, {"lineTo", {79, 21}}, {"lineTo", {79, 59}}, {"lineTo", {59, 79}},
    };
    EXPECT_EQ(shape(from(n, "moveTo", {59, 1}, narrowEdges.size())), narrowEdges);
    EXPECT_TRUE(has(n, "lineTo", {99, 79}));  // the second depth edge, (a + g, e - s + g)
    // The content rect leaves the head and the depth out.
    EXPECT_EQ(t->contentRectFor(t->rect()), (Rect{7, 12, 143, 47}));
    EXPECT_EQ(t->timingRectFor(t->rect()), (Rect{0, 56, 200, 44}));
}

TEST_F(TriggerDrawing, StateColours) {
    struct Case {
        int32_t state;
        int32_t fill;
        int32_t stroke;
    };
    const Case cases[] = {
        {TimingStateNone, ctObjectFill, ctBase},       {TimingStateRunning, ctActiveFill, ctActive},
        {TimingStateDone, ctDoneFill, ctDone},         {TimingStateStopped, ctStoppedFill, ctStopped},
        {TimingStateFailed, ctFailedFill, ctFailed},
    };
    for (const auto& c : cases) {
        auto t = trigger(TriggerTypeDate);
        if (c.state != TimingStateNone) {
            auto timing = kivTiming::newTimingFor(t);
            timing->setStart(monday(9));
            if (c.state == TimingStateDone || c.state == TimingStateFailed) timing->setEnd(monday(10));
            if (c.state == TimingStateDone) timing->setProgress(1.0f);
            if (c.state >= TimingStateStopped) timing->setIsStopped(true);
            t->addTiming(timing);
        }
        ASSERT_EQ(t->timingState(), c.state);
        RecordingContext ctx;
        t->draw(ctx);
        const auto fills = ctx.ops("fill");
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills[0].fillColor, kivObject::getColor(c.fill).color) << c.state;
        bool border = false;
        for (const auto& op : ctx.ops("stroke")) border = border || op.strokeColor == kivObject::getColor(c.stroke).color;
        EXPECT_TRUE(border) << c.state;
        // Failed: two lines cross the front, from (1 + 0.293 r, 1 + 0.293 r) to (b, e).
        EXPECT_EQ(has(ctx, "moveTo", {1 + 2.93, 1 + 2.93}), c.state == TimingStateFailed) << c.state;
    }
}

TEST_F(TriggerDrawing, KindIcons) {
    // The icon square on a 200 x 100 trigger: side s/2 = 20 at (176, 24).
    auto draw = [&](int64_t type, double port = 0) {
        auto t = trigger(type);
        t->setNumberParm1(port);
        auto ctx = std::make_unique<RecordingContext>();
        t->draw(*ctx);
        return ctx;
    };
    // Manual: a hand with k = 12 from (181, 27): the palm's half circle, then five finger tips.
    auto hand = draw(TriggerTypeManual);
    EXPECT_TRUE(has(*hand, "addArc", {187, 39, 6, std::numbers::pi, 0, 1}));
    EXPECT_TRUE(has(*hand, "addArc", {181 + 0.9 * 12, 27 + 0.4 * 12, 1.2, 0, std::numbers::pi, 1}));
    EXPECT_TRUE(has(*hand, "addArc", {181 + 0.2 * 12, 27 + 1.5 * 12, 0.7 * 12, -std::numbers::pi / 2, -std::numbers::pi / 5, 0}));

    // Date: a clock in (179, 27, 14, 14), u = 14 / 29, showing 09:00.
    auto clock = draw(TriggerTypeDate);
    const double u = 14.0 / 29;
    EXPECT_TRUE(has(*clock, "addEllipse", {179, 27, 14, 14}));
    EXPECT_TRUE(has(*clock, "lineTo", {186, 34 - 12 * u}));                   // minute hand at 0
    EXPECT_TRUE(has(*clock, "lineTo", {186 + 7 * u * std::sin(3 * std::numbers::pi / 2), 34 - 7 * u * std::cos(3 * std::numbers::pi / 2)}));
    size_t ticks = 0;
    for (const auto& op : clock->ops("moveTo")) {
        const double d = std::hypot(op.values[0] - 186, op.values[1] - 34);
        ticks += std::abs(d - 9 * u) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(ticks, 12u);

    // Delay: two bars 5 s/64 wide in (181, 29, 10, 10), at 2 s/64 and 12 s/64.
    auto bars = draw(TriggerTypeDelay);
    EXPECT_TRUE(has(*bars, "addRect", {181 + 1.25, 30, 3.125, 8}));
    EXPECT_TRUE(has(*bars, "addRect", {181 + 7.5, 30, 3.125, 8}));

    // Port: a circle with its stem and the mark of the watched port, in (179, 27, 14, 14).
    struct Mark {
        double port;
        std::string op;
        std::vector<double> values;
    };
    const Mark marks[] = {
        {2, "addRect", {179 + 3.5, 27 + 3.5, 7, 7}},
        {3, "addEllipse", {179 + 3.08, 27 + 3.08, 14 - 6.16, 14 - 6.16}},
        {1, "moveTo", {186, 27 + 0.18 * 14}},                              // diamond's top
        {4, "moveTo", {186 - 3.5 * (0.6 * 14 / 14), 34 - 6 * (0.6 * 14 / 14)}},  // hexagon's first corner
        {0, "moveTo", {186, 34 + 0.433 * 0.7 * 0.56 * 14}},               // triangle's tip, downwards
    };
    for (const auto& m : marks) {
        auto port = draw(TriggerTypePort, m.port);
        EXPECT_TRUE(has(*port, "addEllipse", {179, 27, 14, 14})) << m.port;
        EXPECT_TRUE(has(*port, "lineTo", {186, 34})) << m.port;  // the stem
        EXPECT_TRUE(has(*port, m.op, m.values)) << m.port;
    }
}

TEST_F(TriggerDrawing, TimingStripAndTypeIcon) {
    auto t = trigger(TriggerTypeManual, Rect{100, 100, 200, 100});
    RecordingContext none;
    t->drawTiming(none, t->timingRect());
    EXPECT_TRUE(none.ops().empty());  // nothing without a timing

    t->runOn(monday(9), kReal, std::nullopt);
    RecordingContext running;
    t->drawTiming(running, Rect{110, 156, 190, 44});
    EXPECT_TRUE(has(running, "addRoundedRect", {275, 175, 18, 18, 3}));  // strip moved right: the box
    ASSERT_EQ(running.ops("drawText").size(), 1u);
    EXPECT_EQ(running.ops("drawText")[0].text, *t->realTiming()->startDateString());
    EXPECT_TRUE(has(running, "moveTo", {114, 186}));  // the start marker, a triangle

    t->setProgress(1.0f, kReal, std::nullopt);
    RecordingContext done;
    t->drawTiming(done, t->timingRect());
    EXPECT_TRUE(done.ops("addRoundedRect").empty());  // the strip starts at the object's edge
    ASSERT_EQ(done.ops("drawText").size(), 1u);
    EXPECT_EQ(done.ops("drawText")[0].text, *t->realTiming()->endDateString());
    EXPECT_EQ(done.ops("drawText")[0].values[0], 100);
    EXPECT_EQ(done.ops("drawText")[0].values[1], 156 + 23);
    // The check mark in the box.
    EXPECT_TRUE(has(done, "moveTo", {279, 185}));
    EXPECT_TRUE(has(done, "lineTo", {283, 189}));
    EXPECT_TRUE(has(done, "lineTo", {289, 180}));

    // The type icon is the icon set's trigger.
    RecordingContext icon, expected;
    t->drawIcon(icon, Rect{0, 0, 30, 30});
    kivIconView::drawIcon(iconTrigger, expected, Rect{0, 0, 30, 30});
    EXPECT_EQ(shape(icon.ops()), shape(expected.ops()));
    EXPECT_FALSE(icon.ops().empty());
}

TEST_F(TriggerDrawing, Preview) {
    // Scale 0.5: rect (0, 0, 100, 50), depth round(20 x 0.85) = 17, radius round(8.5) = 9,
    // head (50 - 17) / 2 = 16.5.
    auto t = trigger(TriggerTypeDelay);
    RecordingContext ctx;
    t->drawPreview(ctx, platform::Point{0, 0}, 0.5, platform::Point{0, 0});
    EXPECT_TRUE(has(ctx, "moveTo", {9, 0}));
    EXPECT_TRUE(has(ctx, "lineTo", {100 - 16.5 - 17, 0}));
    EXPECT_TRUE(ctx.ops("setShadow").empty());
    EXPECT_TRUE(ctx.ops("drawText").empty());
    // The icon: front 66.5 wide, m = 6; the box (6, 6, 66.5, 21) squared to 21 and centred.
    const double side = 21, x = 6 + std::round((66.5 - 21) / 2);
    const double in = side / 6, bw = (side - 2 * in) / 5;
    EXPECT_TRUE(has(ctx, "addRect", {x + in + bw, 6 + in, bw, side - 2 * in}));
}

}  // namespace
