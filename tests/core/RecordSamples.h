/*
 * Fills a kivObject with sample values and later checks two objects against each other, so that a
 * test can send one through a row or an archive and compare what comes back. fillRecord is called
 * first and takes its picture from sampleImage; expectSameRow then reads both objects through
 * their getters. A field added to the row needs a value in fillRecord and a line in expectSameRow,
 * or its loss goes unnoticed.
 */
#pragma once
// Objects with every stored field set to a distinctive value, and a field-by-field comparison.
#include <gtest/gtest.h>

#include <cairo.h>

#include <iterator>
#include <vector>

#include "core/kivObject.h"
#include "platform/foundation/files/Image.h"

namespace coretest {

// The factory's type codes: every code that makes an object.
inline const std::vector<int32_t> kObjectTypes(std::begin(ObjectTypesWithClass), std::end(ObjectTypesWithClass));

// A 2 × 2 opaque red picture, or null when no image can be made from the surface. The drawing
// context is destroyed before the pixels are read, and the surface only after the image has been
// taken from it.
inline std::shared_ptr<platform::Image> sampleImage() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto img = platform::Image::fromCairoSurface(s);
    cairo_surface_destroy(s);
    return img ? std::make_shared<platform::Image>(*img) : nullptr;
}

// Sets every field the row and the archive carry; `n` varies the values.
inline void fillRecord(kivObject& o, int n) {
    // Only the two GUIDs, the name, the description, the bonus and the list order depend on n;
    // records filled with different n agree in the other fields set here.
    o.setKivGUID("GUID-" + std::to_string(n));
    o.setKivRefGUID("REF-" + std::to_string(n));
    o.setName("Name " + std::to_string(n));
    // Cyrillic text, so the value also passes through the UTF-8 handling and not just plain ASCII.
    o.setDescription("Описание " + std::to_string(n));
    o.setDiagrammID(7);
    // The mask clears bit 1: 0x1FFCF becomes 0x1FFCD.
    o.setFlags(0x1FFCF & ~0x2ULL);  // calendar posting left off
    o.setCompleteBonusDirect(25 + n);
    o.setAltCount(3);
    o.setStringA("a");
    // The apostrophe would end an SQL literal early if the text were pasted into a statement
    // unescaped.
    o.setStringB("b'quote");
    // An absent string must come back absent, not as an empty one.
    o.setStringC(std::nullopt);
    o.setStringD("d");
    // The fraction needs a double: near 1.7 billion neighbouring floats are 128 apart, while a
    // double holds .25 exactly.
    o.setObjectDate(1700000100.25);
    o.setObjectPeriodType(3);
    o.setObjectPeriodLenght(1.1f);
    o.setDrillDownID(0);
    o.setRect(platform::Rect{12.5, 22, 150, 120.75});
    o.setGR(0.1f);
    o.setGH(2.3f);
    o.setCalendarEventID("EV-1");
    o.setTimeUnitType(3);
    o.setExpectedTimeDirect(3600.5);
    o.setOptimisticTimeDirect(1800);
    o.setPessimisticTimeDirect(7200);
    o.setMostLikelyTimeDirect(3000);
    o.setLateStartTimeDirect(60);
    o.setCalendarID(5);
    o.setLinkTitleDirect("Title");
    o.setLinkRefDirect("https://example.com/?a=1&b='2'");
    o.setNumberParm1(1.5);
    o.setNumberParm2(-2.25);
    o.setColorRed(0.1);
    o.setColorGreen(0.2);
    o.setColorBlue(0.3);
    o.setColorAlpha(0.4);
    o.setListOrderDirect(9 + n);
    o.setNameFontFace("DejaVu Sans");
    o.setNameFontSize(14);
    o.setDescriptionFontFace(std::nullopt);
    o.setDescriptionFontSize(11);
    o.setDescriptionLabelFontFace("Label");
    o.setDescriptionLabelFontSize(9);
    o.setImage(sampleImage());
    o.setQueuePriority(-4);
    o.setObjectTimestamp(1700000200.5);
    o.setLayers(kivObject::layerBit(2) | kivObject::layerBit(31));
    o.setFlowMode(1);
}

// The fields the row carries (drawing state and archive-only fields excluded).
inline void expectSameRow(kivObject& a, kivObject& b) {
    // Comparisons are exact, floating-point fields included, so a value rounded on its way counts
    // as a difference. The diagram id, the drill-down id, gR and gH are set by fillRecord but not
    // compared here.
    EXPECT_EQ(a.codingClassName(), b.codingClassName());
    EXPECT_EQ(a.kivType(), b.kivType());
    EXPECT_EQ(a.kivGUID(), b.kivGUID());
    EXPECT_EQ(a.kivRefGUID(), b.kivRefGUID());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.description(), b.description());
    EXPECT_EQ(a.flags(), b.flags());
    EXPECT_EQ(a.completeBonus(), b.completeBonus());
    EXPECT_EQ(a.altCount(), b.altCount());
    EXPECT_EQ(a.stringA(), b.stringA());
    EXPECT_EQ(a.stringB(), b.stringB());
    EXPECT_EQ(a.stringC(), b.stringC());
    EXPECT_EQ(a.stringD(), b.stringD());
    EXPECT_EQ(a.objectDate(), b.objectDate());
    EXPECT_EQ(a.objectPeriodType(), b.objectPeriodType());
    EXPECT_EQ(a.objectPeriodLenght(), b.objectPeriodLenght());
    EXPECT_EQ(a.rect(), b.rect());
    EXPECT_EQ(a.calendarEventID(), b.calendarEventID());
    EXPECT_EQ(a.timeUnitType(), b.timeUnitType());
    EXPECT_EQ(a.expectedTime(), b.expectedTime());
    EXPECT_EQ(a.optimisticTime(), b.optimisticTime());
    EXPECT_EQ(a.pessimisticTime(), b.pessimisticTime());
    EXPECT_EQ(a.mostLikelyTime(), b.mostLikelyTime());
    EXPECT_EQ(a.lateStartTime(), b.lateStartTime());
    EXPECT_EQ(a.calendarID(), b.calendarID());
    EXPECT_EQ(a.linkTitle(), b.linkTitle());
    EXPECT_EQ(a.linkRef(), b.linkRef());
    EXPECT_EQ(a.numberParm1(), b.numberParm1());
    EXPECT_EQ(a.numberParm2(), b.numberParm2());
    EXPECT_EQ(a.colorRed(), b.colorRed());
    EXPECT_EQ(a.colorGreen(), b.colorGreen());
    EXPECT_EQ(a.colorBlue(), b.colorBlue());
    EXPECT_EQ(a.colorAlpha(), b.colorAlpha());
    EXPECT_EQ(a.listOrder(), b.listOrder());
    EXPECT_EQ(a.nameFontFace(), b.nameFontFace());
    EXPECT_EQ(a.nameFontSize(), b.nameFontSize());
    EXPECT_EQ(a.descriptionFontFace(), b.descriptionFontFace());
    EXPECT_EQ(a.descriptionFontSize(), b.descriptionFontSize());
    EXPECT_EQ(a.descriptionLabelFontFace(), b.descriptionLabelFontFace());
    EXPECT_EQ(a.descriptionLabelFontSize(), b.descriptionLabelFontSize());
    // Asserted because the pixels are read next: with only one image present the function returns
    // here, and the fields below stay unchecked.
    ASSERT_EQ(a.image() != nullptr, b.image() != nullptr);
    if (a.image()) {
        // One pixel is enough for sampleImage, which paints all four alike.
        EXPECT_EQ(a.image()->pixel(0, 0), b.image()->pixel(0, 0));
    }
    EXPECT_EQ(a.queuePriority(), b.queuePriority());
    EXPECT_EQ(a.objectTimestamp(), b.objectTimestamp());
    EXPECT_EQ(a.layers(), b.layers());
    EXPECT_EQ(a.flowMode(), b.flowMode());
}

}  // namespace coretest
