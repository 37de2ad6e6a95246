// Colour schemes: the look-up order across schemes and styles, the special background
// pattern, shadows per scheme and the colours of an object.
#include <gtest/gtest.h>

#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivStyle.h"
#include "objects/kivStylesManager.h"
#include "platform/graphics/RecordingContext.h"

namespace {

using Rgba = ColorBuffer;

// The style starts from the scheme's table and gets only the listed overrides, so an id left out
// has no colour of its own in it. It has no effect until the caller hands it to kivStyle::use.
std::shared_ptr<kivStyle> styleOver(int32_t scheme, std::initializer_list<std::pair<int32_t, Rgba>> overrides) {
    auto s = kivStyle::initWithScheme(scheme);
    for (const auto& [id, c] : overrides) s->useColor(kivColor::colorWithRed(c[0], c[1], c[2], c[3]), id);
    return s;
}

// The preset is a by-value copy that setColor may overwrite. Its half-transparent grey equals none
// of the table colours expected below, so getting it back means that the look-up wrote nothing.
Rgba lookUp(int32_t id, Rgba preset = {0.5, 0.5, 0.5, 0.5}) {
    kivObject::setColor(id, preset);
    return preset;
}

Rgba rgbaOf(const platform::gfx::Color& c) { return {c.r, c.g, c.b, c.a}; }

TEST(ColorScheme, LookUpOrderAcrossSchemesAndStyles) {
    const Rgba override{0.25, 0.5, 0.75, 1};
    struct Case {
        int32_t scheme;
        bool withStyle;  // a style on `scheme` overriding ctActive and ctBackground
        int32_t id;
        Rgba expected;
    };
    const Case cases[] = {
        {0, false, ctBase, {0, 0, 0, 1}},
        {1, false, ctBase, {1, 1, 1, 1}},
        {2, false, ctBase, {0.17, 0.34, 0.54, 1}},
        {3, false, ctCommentFill, {0.4, 0.4, 0.8, 0.5}},
        {4, false, ctBase, {0.77, 0.77, 0.82, 1}},
        {4, false, 7, {0.1, 0.1, 0.12, 1}},     // scheme 4's fallback is its text colour
        {2, false, 7, {0.17, 0.34, 0.54, 1}},   // elsewhere the fallback is ctBase
        {1, false, -3, {1, 1, 1, 1}},           // negative ids fall back too
        {3, false, ctGanttToday, {1, 0.8, 0, 1}},
        {1, false, ctBackground, {0, 0, 0, 1}}, // the table's value, not a pattern
        {5, false, ctBase, {0.5, 0.5, 0.5, 0.5}},  // no table: the preset stays
        {3, true, ctActive, override},
        {3, true, ctDone, {0.5, 1, 0.2, 1}},    // not overridden: the base scheme's table
        {3, true, ctBackground, override},
        {0, true, ctShadow, {0, 0, 0, 0.4}},
    };
    for (const Case& c : cases) {
        // setDiagramStyle also drops the style the previous case used, so it has to run before
        // kivStyle::use. In the other order the new style would be lost and the overrides would
        // not be seen.
        kivObject::setDiagramStyle(c.scheme);
        if (c.withStyle) kivStyle::use(styleOver(c.scheme, {{ctActive, override}, {ctBackground, override}}));
        EXPECT_EQ(lookUp(c.id), c.expected) << "scheme " << c.scheme << " id " << c.id << " style " << c.withStyle;
        // The platform colour agrees wherever no pattern applies.
        auto paint = kivObject::getColor(c.id);
        // Scheme 5 is left out because the two look-ups differ there: setColor keeps the preset,
        // while getColor answers with opaque black. A pattern has no single colour to compare, so
        // it is left out too.
        if (!paint.isPattern() && c.scheme != 5) {
            EXPECT_EQ(rgbaOf(paint.color), c.expected) << c.id;
        }
    }
}

TEST(ColorScheme, StyleColoursAreReadInTheCurrentSchemeTable) {
    // A style always wins over the scheme that was current before it was used.
    kivObject::setDiagramStyle(0);
    // With no overrides the style changes just the scheme, from 0 to 4. ctBase then reads 0.77,
    // 0.77, 0.82 from table 4 and not the black of scheme 0.
    kivStyle::use(styleOver(4, {}));
    EXPECT_EQ(kivObject::diagramStyle(), 4);
    EXPECT_EQ(lookUp(ctBase), (Rgba{0.77, 0.77, 0.82, 1}));
    // selectDiagramStyle keeps the style; setDiagramStyle drops it.
    kivObject::selectDiagramStyle(1);
    EXPECT_NE(kivStyle::used(), nullptr);
    kivObject::setDiagramStyle(2);
    EXPECT_EQ(kivStyle::used(), nullptr);
    EXPECT_EQ(lookUp(ctBase), (Rgba{0.17, 0.34, 0.54, 1}));
}

TEST(ColorScheme, BackgroundPatternFollowsTheCurrentScheme) {
    for (int32_t scheme : {0, 1, 2, 3, 4}) {
        kivObject::setDiagramStyle(scheme);
        // Schemes 0, 2 and 3 paint the background with a pattern; 1 and 4 use a plain colour.
        const bool paper = scheme != 1 && scheme != 4;
        EXPECT_EQ(kivObject::getColor(ctBackground).isPattern(), paper) << scheme;
        // The buffer look-up always gives the table value.
        Rgba table{0, 0, 0, 0};
        // The scheme is named here, while lookUp relies on the current one, and both must read the
        // same table. If neither wrote anything the check would still fail, since the buffer
        // starts at zeros and lookUp at 0.5.
        kivObject::setColor(ctBackground, table, scheme);
        EXPECT_EQ(lookUp(ctBackground), table) << scheme;
    }
    kivObject::setDiagramStyle(0);
    // The current scheme decides on the pattern, not the scheme passed in. With 0 current, asking
    // for scheme 1 still gives the pattern; with 4 current, asking for scheme 0 gives plain black.
    EXPECT_TRUE(kivObject::getColor(ctBackground, 1).isPattern());
    kivObject::setDiagramStyle(4);
    EXPECT_EQ(rgbaOf(kivObject::getColor(ctBackground, 0).color), (Rgba{0, 0, 0, 1}));
    EXPECT_EQ(rgbaOf(kivObject::getColor(ctBase, 5).color), (Rgba{0, 0, 0, 1}));

    // Filling with it sets a pattern; stroking takes a plain colour.
    kivObject::setDiagramStyle(2);
    platform::gfx::RecordingContext ctx;
    kivObject::setFillColor(ctBackground, ctx);
    kivObject::setStrokeColor(ctBackground, ctx);
    // The stroke colour is read from a recorded stroke operation, so one has to be issued before
    // the check.
    ctx.stroke();
    ASSERT_EQ(ctx.ops("setFillPattern").size(), 1u);
    EXPECT_EQ(ctx.ops("stroke")[0].strokeColor.a, 1.0);
}

TEST(ColorScheme, NamesAndClasses) {
    // A hex escape takes in every hex digit that follows it. The "y" ends \xA1 here; a name going
    // on with a letter from a to f would need the literal split.
    EXPECT_EQ(kivObject::colorSchemeName(1), "\xD0\xA1yberpunk");  // U+0421, not a Latin C
    EXPECT_EQ(kivObject::colorSchemeName(4), "Snowfield");
    // Ids on either side of the known range, 5 and -1, share one name.
    EXPECT_EQ(kivObject::colorSchemeName(5), "Improvised");
    EXPECT_EQ(kivObject::colorSchemeName(-1), "Improvised");
    EXPECT_EQ(kivObject::colorID(ctGanttRowSelect), "ctGanttRowSelect");
    EXPECT_EQ(kivObject::colorID(5), "ctNone");
    for (int32_t id : {0, 1, 2, 37, 56, 80, -1}) EXPECT_TRUE(kivObject::isOpaqueColor(id)) << id;
    for (int32_t id : {3, 20, 22, 36, 38, 52, 55}) EXPECT_FALSE(kivObject::isOpaqueColor(id)) << id;
}

TEST(ColorScheme, PerSchemeSettings) {
    struct Case {
        int32_t scheme;
        double groupAlpha;
        bool toned;
        double offset, objectBlur, linkBlur;
    };
    // The values stand in the order of the fields: scheme 3 has group alpha 1, an untoned shadow,
    // offset 0, object blur 10 and link blur 5. Scheme 9 gets the same settings as scheme 0.
    for (const Case& c : {Case{0, 1, true, 5, 10, 10}, Case{1, 1, false, 0, 30, 10}, Case{2, 1, true, 5, 10, 10},
                          Case{3, 1, false, 0, 10, 5}, Case{4, 0.5, true, 5, 10, 10}, Case{9, 1, true, 5, 10, 10}}) {
        EXPECT_EQ(kivObject::groupAlphaFor(c.scheme), c.groupAlpha) << c.scheme;
        EXPECT_EQ(kivObject::isTonedShadowFor(c.scheme), c.toned) << c.scheme;
        EXPECT_EQ(kivObject::shadowOffset(c.scheme).width, c.offset) << c.scheme;
        EXPECT_EQ(kivObject::shadowOffset(c.scheme).height, c.offset) << c.scheme;
        EXPECT_EQ(kivObject::shadowForObjectBlur(c.scheme), c.objectBlur) << c.scheme;
        EXPECT_EQ(kivObject::shadowForLinkBlur(c.scheme), c.linkBlur) << c.scheme;
    }
    kivObject::setDiagramStyle(4);
    EXPECT_EQ(kivObject::schemeGroupAlpha(), 0.5);
    auto style = styleOver(4, {});
    style->setGroupAlpha(0.8);
    kivStyle::use(style);
    // The group alpha set on the style replaces the 0.5 of scheme 4 while the style is in use.
    EXPECT_EQ(kivObject::schemeGroupAlpha(), 0.8);
}

// Only the last shadow set counts. With none recorded the result is empty, so the comparison fails
// cleanly where back() on an empty vector would be undefined behaviour.
std::vector<double> shadowOf(const platform::gfx::RecordingContext& ctx) {
    auto ops = ctx.ops("setShadow");
    return ops.empty() ? std::vector<double>{} : ops.back().values;
}

TEST(ColorScheme, ShadowsPerScheme) {
    // The switch is static and belongs to no scheme, so it must be on before the first case. The
    // end of the test turns it off to check that nothing is recorded then.
    kivObject::setShadow(true);
    struct Case {
        int32_t scheme;
        bool link;
        int32_t id;
        std::vector<double> expected;  // offset w, h, blur, r, g, b, a
    };
    const Case cases[] = {
        {1, false, ctActive, {0, 0, 30, 1, 1, 0, 1}},  // glow in the shape's colour
        {0, false, ctActive, {5, 5, 10, 0, 0, 0, 0.4}},
        {3, false, ctCriticalPath, {0, 0, 10, 0, 0, 0.3, 1}},  // ctShadow's alpha, not the shape's
        {3, true, ctCriticalPath, {0, 0, 5, 0, 0, 0.3, 0.4}},  // a link keeps its own alpha
        {4, true, ctActive, {5, 5, 10, 0, 0, 0, 0.1}},
    };
    // Offset and blur are the per-scheme settings: a link in scheme 4 gets 5, 5 and 10. A toned
    // scheme takes the shadow's own colour, black here; an untoned one takes the colour of the id
    // passed in.
    for (const Case& c : cases) {
        kivObject::setDiagramStyle(c.scheme);
        platform::gfx::RecordingContext ctx;
        if (c.link) {
            kivObject::setShadowToLink(ctx, c.id);
        } else {
            kivObject::setShadowToObject(ctx, c.id);
        }
        EXPECT_EQ(shadowOf(ctx), c.expected) << c.scheme << " " << c.id;
    }

    // A style sets its own shadows.
    auto style = styleOver(0, {{ctShadow, {0.2, 0.2, 0.2, 0.6}}});
    style->setShadowOffset({2, 3});
    style->setShadowBlur(7);
    // An untoned shadow takes red, green and blue from the shape, here 0.1, 0.5, 0.1 of ctDone. Of
    // the ctShadow override only the alpha 0.6 shows; its 0.2 greys must not appear.
    style->setIsTonedShadow(false);
    kivStyle::use(style);
    platform::gfx::RecordingContext styled;
    kivObject::setShadowToObject(styled, ctDone);
    EXPECT_EQ(shadowOf(styled), (std::vector<double>{2, 3, 7, 0.1, 0.5, 0.1, 0.6}));

    kivObject::setShadow(false);
    platform::gfx::RecordingContext off;
    kivObject::setShadowToObject(off, ctActive);
    kivObject::setShadowToLink(off, ctActive);
    EXPECT_TRUE(off.ops().empty());
}

TEST(ColorScheme, ObjectColour) {
    auto o = kivObject::create();
    o->setColorRed(0.2);
    o->setColorGreen(0.4);
    o->setColorBlue(0.6);
    // Alpha 0 means the object has no colour of its own, whatever the other components hold.
    // color() and colorsArray() are then empty, yet setToObjectColor still copies all four stored
    // values.
    o->setColorAlpha(0);
    EXPECT_FALSE(o->color());
    EXPECT_FALSE(o->colorsArray());
    Rgba buffer{};
    o->setToObjectColor(buffer);
    EXPECT_EQ(buffer, (Rgba{0.2, 0.4, 0.6, 0}));
    o->setColorAlpha(0.3);
    auto colors = o->colorsArray();
    ASSERT_TRUE(colors);
    ASSERT_EQ(colors->size(), 1u);
    EXPECT_EQ((*colors)[0], (platform::gfx::Color{0.2, 0.4, 0.6, 0.3}));
}

}  // namespace
