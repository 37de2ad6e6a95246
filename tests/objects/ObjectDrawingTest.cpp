// The drawing contract and the process and resource shapes, checked through the recording
// context: the order of the outline steps, state colours, font levels, the timing bar, the
// bonus marks, content rectangles, taps and previews.
#include <gtest/gtest.h>

#include <algorithm>

#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "objects/kivStyle.h"
#include "platform/graphics/Font.h"
#include "platform/foundation/time/Locale.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/graphics/Text.h"

using platform::Rect;
using platform::gfx::RecordingContext;

namespace {

// Draws objects into a RecordingContext and asserts on the list of recorded operations, so order,
// colours and geometry are checked as numbers and not as pixels. Small helpers build a process of
// a given type, attach a timing and look up an operation by name from a given index; a test proves
// an order by starting each search where the last one matched. The other tests ask an object
// directly for its rectangles, fonts or the answer to a tap. The current style and the shadow
// switch are static state shared by all objects, so a test that changes them resets them at its
// end.
std::shared_ptr<kivProcess> process(int32_t type, const Rect& r = {0, 0, 200, 100}) {
    auto p = makeRecord<kivProcess>("", r);
    p->setKivType(type);
    return p;
}

// Hands back the timing it attached, so a test can go on changing start, end or progress and the
// object sees those changes.
std::shared_ptr<kivTiming> timed(kivObject& o, float progress = 0) {
    auto t = std::make_shared<kivTiming>();
    t->setProgress(progress);
    o.setRealTiming(t);
    return t;
}

// Compares with a tolerance because offsets such as 4.2 have no exact binary form, so sums with
// them can differ in the last digits.
void expectNear(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
    EXPECT_NEAR(got.width, want.width, 1e-6);
    EXPECT_NEAR(got.height, want.height, 1e-6);
}

// Index of the first op named `name` at or after `from`; ops().size() when none.
size_t find(const RecordingContext& ctx, const std::string& name, size_t from = 0) {
    const auto& ops = ctx.ops();
    for (size_t i = from; i < ops.size(); ++i)
        if (ops[i].name == name) return i;
    // The size serves as "not found": it is no valid index, so a caller compares it with
    // ops.size() before reading. A later search that starts there finds nothing either.
    return ops.size();
}

TEST(DrawingContract, StateColourTable) {
    struct Case { int32_t state, stroke, fill; };
    // The last row expects the same pair as TimingStateNone, so a state code without colours of
    // its own falls back to the idle look.
    for (auto c : {Case{TimingStateNone, ctBase, ctObjectFill}, Case{TimingStateRunning, ctActive, ctActiveFill},
                   Case{TimingStateDone, ctDone, ctDoneFill}, Case{TimingStateStopped, ctStopped, ctStoppedFill},
                   Case{TimingStateFailed, ctFailed, ctFailedFill}, Case{5, ctBase, ctObjectFill}}) {
        EXPECT_EQ(kivObject::stateStrokeColorID(c.state), c.stroke) << c.state;
        EXPECT_EQ(kivObject::stateFillColorID(c.state), c.fill) << c.state;
    }
}

TEST(DrawingContract, OutlineStepsRunInOrder) {
    auto p = process(ObjectTypeCommonProcess);
    p->setIsTOCCriticalPath(true);
    // Four different components, so a swapped channel would show when step 3 compares the whole
    // colour.
    p->setColorRed(0.2);
    p->setColorGreen(0.4);
    p->setColorBlue(0.6);
    p->setColorAlpha(0.3);
    kivObject::setShadow(true);
    RecordingContext ctx;
    p->draw(ctx);
    const auto& ops = ctx.ops();
    // 1. the halo: a 16-point butt-capped stroke in the critical-path colour
    const size_t halo = find(ctx, "stroke");
    ASSERT_LT(halo, ops.size());
    EXPECT_EQ(ops[halo].strokeColor, kivObject::getColor(ctCriticalPath).color);
    // The stroke uses the width in force when it is made, so the setting has to come before the
    // halo in the list.
    const size_t width16 = find(ctx, "setLineWidth");
    EXPECT_EQ(ops[width16].values[0], 16);
    EXPECT_LT(width16, halo);
    // 2. the shadowed fill in the idle fill colour, the shadow ending with the saved state
    const size_t shadow = find(ctx, "setShadow", halo);
    const size_t fill = find(ctx, "fill", shadow);
    ASSERT_LT(fill, ops.size());
    EXPECT_EQ(ops[fill].fillColor, kivObject::getColor(ctObjectFill).color);
    // The shadow is part of the graphics state. Without the restore right after this fill, the own
    // colour and the border would cast shadows as well.
    EXPECT_EQ(ops[fill + 1].name, "restore");
    // 3. the own colour over it
    const size_t own = find(ctx, "fill", fill + 1);
    EXPECT_EQ(ops[own].fillColor, (platform::gfx::Color{0.2, 0.4, 0.6, 0.3}));
    // 4. the 4-point border in the idle stroke colour
    const size_t border = find(ctx, "stroke", own);
    EXPECT_EQ(ops[border].strokeColor, kivObject::getColor(ctBase).color);
    // The width may be set more than once between the two steps; only the last setting before the
    // stroke decides how thick the border is.
    size_t lastWidth = 0;
    for (size_t i = own; i < border; ++i)
        if (ops[i].name == "setLineWidth") lastWidth = i;
    EXPECT_EQ(ops[lastWidth].values[0], 4);
    kivObject::setShadow(false);
}

TEST(DrawingContract, FailedStateColoursAndCross) {
    auto p = process(ObjectTypeDataProcess, {0, 0, 100, 50});
    auto t = timed(*p);
    t->setStart(10);
    t->setEnd(20);
    t->setIsStopped(true);
    // An ended timing with the stopped flag set counts as failed. Asserting this first keeps a
    // wrong state apart from a wrong colour.
    ASSERT_EQ(p->timingState(), TimingStateFailed);
    RecordingContext ctx;
    p->draw(ctx);
    EXPECT_EQ(ctx.ops("fill")[0].fillColor, kivObject::getColor(ctFailedFill).color);
    EXPECT_EQ(ctx.ops("stroke")[0].strokeColor, kivObject::getColor(ctFailed).color);
    // The cross stays 0.293 * gR inside the corners of the rect inset by 1.
    bool cross = false;
    // Other paths begin with a moveTo too, so one match anywhere is enough. With gR at 10 the
    // corner point is 1 + 0.293 * 10 = 3.93 on both axes.
    for (const auto& op : ctx.ops("moveTo"))
        cross = cross || (std::abs(op.values[0] - (1 + 2.93)) < 1e-9 && std::abs(op.values[1] - (1 + 2.93)) < 1e-9);
    EXPECT_TRUE(cross);
}

TEST(DrawingContract, FontLevelsFallBack) {
    // With no style in use the built-in sizes apply, 15 for names and 13 for descriptions.
    kivStyle::use(nullptr);
    EXPECT_EQ(kivObject::defaultNameFont(), platform::gfx::Font::boldSystemFont(15));
    EXPECT_EQ(kivObject::defaultDescriptionFont(), platform::gfx::Font::systemFont(13));

    auto style = kivStyle::initWithScheme(0);
    // An unknown face must not lose the size that comes with it: the system font steps in, still
    // at 18 points.
    style->setNameFontFace(std::string("No Such Face Anywhere"));
    style->setNameFontSize(18);
    style->setDescriptionFontSize(11);
    kivStyle::use(style);
    EXPECT_EQ(kivObject::defaultNameFontSize(), 18);
    EXPECT_EQ(kivObject::defaultNameFont(), platform::gfx::Font::boldSystemFont(18));
    EXPECT_EQ(kivObject::defaultDescriptionFont(), platform::gfx::Font::systemFont(11));
    // The style sets no bold description size, so this level falls through to the built-in 13 and
    // does not follow the 11 set for plain descriptions.
    EXPECT_EQ(kivObject::defaultBoldDescriptionFontSize(), 13);

    auto p = process(ObjectTypeCommonProcess);
    EXPECT_EQ(p->nameFont().size(), 18);
    // A size on the object itself outranks the style's 18, while the face still falls back to the
    // bold system font.
    p->setNameFontSize(21);
    EXPECT_EQ(p->nameFont(), platform::gfx::Font::boldSystemFont(21));
    p->setDescriptionFontFace(std::string("DejaVu Sans"));
    EXPECT_EQ(p->descriptionFont().size(), 11);  // the own face at the style's size
    EXPECT_EQ(p->descriptionFont().family(), "DejaVu Sans");
    kivStyle::use(nullptr);
}

// The tick strokes of the timing bar: moveTo calls of its first stroked path.
size_t ticks(double width) {
    auto p = process(ObjectTypeCommonProcess);
    timed(*p, 0.5);
    RecordingContext ctx;
    p->drawTiming(ctx, Rect{0, 0, width, 24});
    // Later paths of the bar start with moveTo as well, so counting stops at the first stroke.
    const size_t end = find(ctx, "stroke");
    return static_cast<size_t>(std::count_if(ctx.ops().begin(), ctx.ops().begin() + static_cast<long>(end),
                                             [](const auto& op) { return op.name == "moveTo"; }));
}

TEST(DrawingContract, TimingBarTicksAndProgress) {
    // The widths sit on both sides of the two steps in tick density: 12 ticks begin at exactly 150
    // and 22 at exactly 230.
    EXPECT_EQ(ticks(149), 7u);
    EXPECT_EQ(ticks(150), 12u);
    EXPECT_EQ(ticks(229), 12u);
    EXPECT_EQ(ticks(230), 22u);

    auto p = process(ObjectTypeCommonProcess);
    RecordingContext none;
    p->drawTiming(none, Rect{0, 0, 200, 24});
    EXPECT_TRUE(none.ops().empty());  // no timing, no bar

    timed(*p, 0.5);
    p->setIsStartDateFixed(true);
    RecordingContext ctx;
    p->drawTiming(ctx, Rect{10, 0, 225, 24});
    // A width of 225 lies in the 12-tick range, so lineTo entries 0 to 11 are ticks and entry 12
    // is the progress line. Another width range would shift that index.
    auto lines = ctx.ops("lineTo");
    // The progress line after the ticks: to x + 15 + (w - 25) * progress on the baseline.
    EXPECT_EQ(lines[12].values, (std::vector<double>{10 + 15 + 200 * 0.5, 20}));
    auto dots = ctx.ops("addEllipse");
    ASSERT_EQ(dots.size(), 2u);
    // The end dot is 10 by 10 and starts 12 inside the right edge, at x = 10 + 225 - 12 = 223.
    EXPECT_EQ(dots[1].values, (std::vector<double>{10 + 225 - 12, 15, 10, 10}));
    // The fixed-start diamond is filled in the object fill colour.
    bool diamond = false;
    for (const auto& f : ctx.ops("fill")) diamond = diamond || f.fillColor == kivObject::getColor(ctObjectFill).color;
    EXPECT_TRUE(diamond);
}

// The date of a timing strip is one whole line: with its time where that fits, else the date
// alone, never the date-and-time line broken after its comma ("12/16/26,").
TEST(DrawingContract, TimingLabelsFitTheirLine) {
    // Date text depends on the locale and time zone, so both are pinned before any string is made.
    platform::setCurrentLocaleIdentifier("en_US");
    platform::setCurrentTimeZoneIdentifier("UTC");
    const double start = 1797411600;  // 2026-12-16 09:00 UTC
    const std::string dated = *kivObject::dateString(start, true), withTime = *kivObject::dateString(start, false);
    // Both strings come from dateString itself, so this literal is what ties the test to a known
    // format.
    ASSERT_EQ(dated, "12/16/26");
    const auto font = platform::gfx::Font::systemFont(12);
    struct Case {
        const char* name;
        bool resource;
        bool finished;
        double width;
        std::string shown;
    };
    const Case cases[] = {
        {"a process's start, narrow", false, false, 120, dated},
        {"a process's end, narrow", false, true, 120, dated},
        {"a process's start, wide", false, false, 300, withTime},
        {"a process's end, wide", false, true, 300, withTime},
        {"a resource's start, narrow", true, false, 140, dated},
        {"a resource's end, wide", true, true, 300, withTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both branches are cast to the base pointer because the conditional operator needs one
        // common type.
        std::shared_ptr<kivObject> o = c.resource ? std::static_pointer_cast<kivObject>(makeRecord<kivResource>("", Rect{0, 0, 150, 100}))
                                                  : std::static_pointer_cast<kivObject>(process(ObjectTypeCommonProcess));
        auto t = timed(*o, 0.5);
        t->setStartDirect(start);
        // The end equals the start, so the same two expected strings serve for running and
        // finished rows.
        if (c.finished) t->setEndDirect(start);
        RecordingContext ctx;
        o->drawTiming(ctx, Rect{0, 0, c.width, 24});
        const auto texts = ctx.ops("drawText");
        // Exactly one text operation: a second label on the strip would fail here.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.shown);
        // The third value is the width given to the text; a label measuring more than that would
        // not stay on one line.
        EXPECT_LE(platform::gfx::measureText(texts[0].text, font).width, texts[0].values[2]);
    }
}

TEST(DrawingContract, CompleteBonusOnlyAtTheOwnRect) {
    auto p = process(ObjectTypeCommonProcess);
    p->setCompleteBonusDirect(15);
    RecordingContext other;
    // The bonus is set, so only the rectangle, which differs from the process's own 200 by 100,
    // can be the reason that nothing is drawn.
    p->drawCompleteBonus(other, Rect{0, 0, 100, 50});
    EXPECT_TRUE(other.ops().empty());

    RecordingContext ctx;
    p->drawCompleteBonus(ctx, p->rect());
    auto texts = ctx.ops("drawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "15%");
    // The text starts 45 left of the right edge at 200 and, with y at -16, above the top edge.
    EXPECT_EQ(texts[0].values[0], 155);
    EXPECT_EQ(texts[0].values[1], -16);

    p->setIsCompleteBonusFixed(true);
    p->setIsHaveProxy(true);
    RecordingContext marks;
    p->drawCompleteBonus(marks, p->rect());
    // The pin moves 9 left of the text; the proxy mark sits 12 left of that, less 3.
    EXPECT_EQ(marks.ops("moveTo")[0].values, (std::vector<double>{146, -12}));
    // The mark's left edge is 146 - 3 - 12 = 131, and half of its 12 gives an arc centre at 137.
    EXPECT_EQ(marks.ops("addArc")[0].values[0], 146 - 3 - 12 + 6);
}

TEST(ProcessShape, ContentRectsAndTypeChange) {
    // All three types start from the same 200 by 100 rectangle. The common process keeps 10 less
    // each way than the data process, and the logistics process 45 less in width and 30 less in
    // height.
    expectNear(process(ObjectTypeCommonProcess)->contentRect(), Rect{6, 4.2, 178, 78});
    expectNear(process(ObjectTypeDataProcess)->contentRect(), Rect{6, 4.2, 188, 88});
    expectNear(process(ObjectTypeLogisticsProcess)->contentRect(), Rect{6, 4.2, 143, 58});

    auto p = process(ObjectTypeDataProcess);
    // Cleared first, so the flag checked at the end can only come from the type change.
    p->setIsNeedSave(false);
    p->setKivType(103);
    EXPECT_EQ(p->kivType(), ObjectTypeDataProcess);
    EXPECT_EQ(p->gH(), 0);
    EXPECT_TRUE(p->isNeedSave());
}

TEST(ProcessShape, DrillDownSquareAndTimingTaps) {
    auto common = process(ObjectTypeCommonProcess, {0, 0, 200, 100});
    auto logistics = process(ObjectTypeLogisticsProcess, {0, 0, 200, 100});
    // The point lies inside the square tested below, but without a drill-down there is nothing to
    // press.
    EXPECT_FALSE(common->isDrillDownPress({165, 5}));
    common->setDrillDownID(7);
    logistics->setDrillDownID(7);
    // The left edge belongs to the square: 160 hits and 159 misses. On a logistics process of the
    // same size the square begins at 125.
    EXPECT_TRUE(common->isDrillDownPress({160, 5}));
    EXPECT_FALSE(common->isDrillDownPress({159, 5}));
    EXPECT_TRUE(logistics->isDrillDownPress({125, 5}));
    EXPECT_FALSE(logistics->isDrillDownPress({124, 5}));

    // The end dots of the timing bar set the progress; a drill-down turns taps off.
    EXPECT_FALSE(logistics->setProgressByPoint({0, 0}));
    auto p = process(ObjectTypeCommonProcess);
    auto t = timed(*p, 0.5);
    // The bar is asked from the process, so the tap points follow its geometry and are not fixed
    // numbers.
    const Rect bar = p->timingRectFor(p->rect());
    // The start dot reaches past the bar's left end, so a tap 6 points outside it still counts.
    EXPECT_TRUE(p->setProgressByPoint({bar.x - 6, bar.y + 10}));
    EXPECT_EQ(t->progress(), 0);
    EXPECT_TRUE(p->setProgressByPoint({bar.x + bar.width, bar.y + 10}));
    EXPECT_EQ(t->progress(), 1);
    // Only the ends react; a tap halfway along the bar is not taken as a progress of 0.5.
    EXPECT_FALSE(p->setProgressByPoint({bar.x + bar.width / 2, bar.y + 10}));
}

TEST(ProcessShape, PreviewRoundsRadiusAndDepth) {
    auto p = process(ObjectTypeCommonProcess, {100, 50, 200, 100});
    RecordingContext ctx;
    p->drawPreview(ctx, {0, 0}, 0.1, {0, 0});
    // Radius 1.7 rounds to 2, depth 1.7 rounds to 2 and is raised to 3: the front face.
    auto faces = ctx.ops("addRoundedRect");
    ASSERT_EQ(faces.size(), 1u);
    // At scale 0.1 the rectangle becomes 10, 5, 20, 10. The depth of 3 comes off both sides,
    // leaving 17 by 7, and the last value is the radius.
    EXPECT_EQ(faces[0].values, (std::vector<double>{10, 5, 17, 7, 2}));
}

TEST(ResourceShape, PackSlatsFollowTheFaces) {
    auto pack = makeRecord<kivResource>("", Rect{0, 0, 150, 84});
    pack->setKivType(ObjectTypeResourcePack);
    RecordingContext ctx;
    pack->draw(ctx);
    // The 1-point inner path: face edge, depth edge, three bottom slats, no right-face
    // slats (59 < 60), two layer lines.
    size_t start = 0;
    // The search needs the value as well as the name, because other widths are set before this
    // one; find() compares names only.
    for (size_t i = 0; i < ctx.ops().size(); ++i)
        if (ctx.ops()[i].name == "setLineWidth" && ctx.ops()[i].values[0] == 1) {
            start = i;
            break;
        }
    const size_t end = find(ctx, "stroke", start);
    const auto moves = std::count_if(ctx.ops().begin() + static_cast<long>(start), ctx.ops().begin() + static_cast<long>(end),
                                     [](const auto& op) { return op.name == "moveTo"; });
    // The sum is 1 face edge + 1 depth edge + 3 bottom slats + 2 layer lines = 7. A taller pack
    // that reaches 60 would add right-face slats and change it.
    EXPECT_EQ(moves, 7);
}

TEST(ResourceShape, ProgressBoxTogglesAndDataResourceHasNoDepth) {
    auto data = makeRecord<kivResource>("", Rect{0, 0, 200, 100});
    data->setKivType(ObjectTypeDataResource);
    expectNear(data->contentRect(), Rect{6, 4.2, 188, 88});
    // The bar is the bottom 24 points of the content rectangle, so y is 4.2 + 88 - 24 = 68.2.
    expectNear(data->timingRectFor(data->rect()), Rect{6, 4.2 + 88 - 24, 188, 24});
    const Rect box = data->timingForcedRect();
    // The box starts 1 above the timing bar, at 67.2, and at x = 167, which takes it 5 past the
    // content's right edge at 194.
    expectNear(box, Rect{6 + 188 - 27, 4.2 + 64 - 1, 32, 32});

    auto t = timed(*data, 0.4f);
    // Two taps on the same spot: a progress of 0.4 first drops to 0, and the next tap takes 0 to
    // 1.
    EXPECT_TRUE(data->setProgressByPoint({box.x + 1, box.y + 1}));
    EXPECT_EQ(t->progress(), 0);
    EXPECT_TRUE(data->setProgressByPoint({box.x + 1, box.y + 1}));
    EXPECT_EQ(t->progress(), 1);
    EXPECT_FALSE(data->setProgressByPoint({0, 0}));

    data->setKivType(205);
    EXPECT_EQ(data->kivType(), ObjectTypeDataResource);
}

}  // namespace
