#include "inspector/InspectorArtwork.h"

#include <functional>
#include <map>

#include "objects/PathPainting.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/views/GlyphArtwork.h"

using platform::Rect;
using platform::gfx::Context;
using platform::ui::DatePickerMode;

namespace inspector_artwork {

struct Glyph {
    double side;  // a square box of this many points
    std::function<void(Context&)> draw;
};

// The arrow of an input port, with the port's letter under it (none for the default port).
void portArrow(Context& c, const char* letter) {
    c.beginPath();
    addPolyline(c, {{3, 8}, {15, 8}});
    addPolyline(c, {{11, 4}, {15, 8}, {11, 12}});
    c.stroke();
    if (*letter != 0)
        c.drawText(letter, Rect{0, 10, 20, 11}, platform::gfx::Font::boldSystemFont(9), platform::gfx::Color::black(),
                   platform::gfx::TextAlignment::Center);
}

// The date-mode selector's pictures: a clock, a calendar sheet, or both side by side. The
// upright ones sit in the horizontal selector; the others are drawn a quarter turn clockwise,
// because the vertical selector that shows them is turned a quarter back.
void clockFace(Context& c, double x, double y, double r) {
    c.beginPath();
    c.addEllipse(Rect{x - r, y - r, 2 * r, 2 * r});
    addPolyline(c, {{x, y - r * 0.6}, {x, y}, {x + r * 0.5, y + r * 0.3}});
    c.stroke();
}
void calendarSheet(Context& c, double x, double y, double w, double h) {
    c.beginPath();
    c.addRect(Rect{x, y, w, h});
    addPolyline(c, {{x, y + h * 0.3}, {x + w, y + h * 0.3}});
    c.stroke();
    c.fillRect(Rect{x + w * 0.2, y + h * 0.5, w * 0.2, h * 0.2});
}
void dateMode(Context& c, DatePickerMode mode, bool turned) {
    c.save();
    if (turned) {
        c.translate(22, 0);
        c.rotate(3.14159265358979 / 2);
    }
    if (mode == DatePickerMode::Time) clockFace(c, 11, 11, 7);
    else if (mode == DatePickerMode::Date) calendarSheet(c, 4, 4, 14, 14);
    else {
        calendarSheet(c, 1, 5, 10, 12);
        clockFace(c, 16, 11, 5);
    }
    c.restore();
}

void assignmentModeSign(Context& c, const char* sign) {
    c.beginPath();
    c.addRoundedRect(Rect{3, 4, 19, 17}, 3);
    c.stroke();
    c.drawText(sign, Rect{3, 6, 19, 14}, platform::gfx::Font::boldSystemFont(11), platform::gfx::Color::black(),
               platform::gfx::TextAlignment::Center);
}

void timeGraph(Context& c) {
    c.beginPath();
    addPolyline(c, {{6, 96}, {116, 96}});
    c.stroke();
    // A beta-like curve rising fast and falling slowly.
    c.beginPath();
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        // t(1-t)^2 peaks at 4/27 when t is one third.
        const double x = 10 + 100 * t, y = 96 - 70 * (27.0 / 4) * t * (1 - t) * (1 - t);
        if (i == 0)
            c.moveTo(x, y);
        else
            c.lineTo(x, y);
    }
    c.stroke();
    const auto font = platform::gfx::Font::boldSystemFont(10);
    const struct {
        double x;
        const char* letter;
    } marks[]{{12, "O"}, {37, "M"}, {50, "E"}, {108, "P"}};
    for (const auto& m : marks) {
        c.beginPath();
        addPolyline(c, {{m.x, 92}, {m.x, 100}});
        c.stroke();
        c.drawText(m.letter, Rect{m.x - 8, 102, 16, 13}, font, platform::gfx::Color::black(),
                   platform::gfx::TextAlignment::Center);
    }
}

const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> table{
        {"iiGeneral", {25, [](Context& c) {
             c.beginPath();
             c.addRoundedRect(Rect{4, 5, 17, 15}, 3);
             addPolyline(c, {{8, 10}, {17, 10}});
             addPolyline(c, {{8, 15}, {14, 15}});
             c.stroke();
         }}},
        {"iiTiming", {25, [](Context& c) {
             c.beginPath();
             c.addEllipse(Rect{4, 4, 17, 17});
             addPolyline(c, {{12.5, 7}, {12.5, 12.5}, {17, 15}});
             c.stroke();
         }}},
        {"iiProject", {25, [](Context& c) {
             c.beginPath();
             c.addRect(Rect{4, 5, 9, 4});
             c.addRect(Rect{9, 11, 9, 4});
             c.addRect(Rect{14, 17, 7, 4});
             c.stroke();
         }}},
        {"iiLinks", {25, [](Context& c) {
             c.beginPath();
             c.addRect(Rect{3, 4, 7, 6});
             c.addRect(Rect{15, 15, 7, 6});
             addPolyline(c, {{6.5, 10}, {6.5, 18}, {15, 18}});
             addPolyline(c, {{12, 15}, {15, 18}, {12, 21}});
             c.stroke();
         }}},
        {"iiAux", {25, [](Context& c) {
             c.beginPath();
             for (double x : {6.0, 12.5, 19.0}) c.addEllipse(Rect{x - 2, 10.5, 4, 4});
             c.stroke();
         }}},
        // The late-start row: a clock hand stopped against a bar.
        {"cardLateStart", {25, [](Context& c) {
             c.beginPath();
             c.addEllipse(Rect{3, 5, 15, 15});
             addPolyline(c, {{10.5, 8}, {10.5, 12.5}, {14, 14}});
             addPolyline(c, {{21, 4}, {21, 21}});
             c.stroke();
         }}},
        // Add modes of an assignment: add, multiply, multiply and add.
        {"camAddIcon", {10, [](Context& c) {
             c.beginPath();
             addPolyline(c, {{5, 1}, {5, 9}});
             addPolyline(c, {{1, 5}, {9, 5}});
             c.stroke();
         }}},
        {"camMultIcon", {10, [](Context& c) {
             c.beginPath();
             addPolyline(c, {{2, 2}, {8, 8}});
             addPolyline(c, {{8, 2}, {2, 8}});
             c.stroke();
         }}},
        {"camMultAndAddIcon", {10, [](Context& c) {
             c.beginPath();
             addPolyline(c, {{1, 1}, {5, 5}});
             addPolyline(c, {{5, 1}, {1, 5}});
             addPolyline(c, {{7, 4}, {7, 9}});
             addPolyline(c, {{4.5, 6.5}, {9.5, 6.5}});
             c.stroke();
         }}},
        {"appearanceCube", {25, [](Context& c) {
             c.beginPath();
             addPolyline(c, {{12.5, 3}, {21, 7.5}, {21, 17.5}, {12.5, 22}, {4, 17.5}, {4, 7.5}, {12.5, 3}});
             addPolyline(c, {{4, 7.5}, {12.5, 12}, {21, 7.5}});
             addPolyline(c, {{12.5, 12}, {12.5, 22}});
             c.stroke();
         }}},
        {"dveForm", {22, [](Context& c) {
             c.beginPath();
             c.addRect(Rect{3, 4, 16, 14});
             addPolyline(c, {{3, 8}, {19, 8}});
             c.stroke();
         }}},
        {"arrow", {20, [](Context& c) { portArrow(c, ""); }}},
        {"arrowA", {20, [](Context& c) { portArrow(c, "A"); }}},
        {"arrowB", {20, [](Context& c) { portArrow(c, "B"); }}},
        {"arrowC", {20, [](Context& c) { portArrow(c, "C"); }}},
        {"arrowD", {20, [](Context& c) { portArrow(c, "D"); }}},
        {"port", {20, [](Context& c) {
             c.beginPath();
             c.addRect(Rect{3, 5, 8, 10});
             addPolyline(c, {{11, 10}, {18, 10}});
             addPolyline(c, {{15, 7}, {18, 10}, {15, 13}});
             c.stroke();
         }}},
        // The type card: a type the object only reaches by being replaced (two turning
        // arrows), and a type it cannot take (a struck-out circle, in red).
        {"cardTrans", {28, [](Context& c) {
             c.setStrokeColor(platform::gfx::Color::rgba(0, 0.48, 1));
             c.setLineWidth(1.6);
             c.beginPath();
             addPolyline(c, {{5, 11}, {9, 6}, {19, 6}, {22, 10}});
             addPolyline(c, {{18, 10}, {22, 10}, {22, 6}});
             addPolyline(c, {{23, 17}, {19, 22}, {9, 22}, {6, 18}});
             addPolyline(c, {{10, 18}, {6, 18}, {6, 22}});
             c.stroke();
         }}},
        {"cardNo", {28, [](Context& c) {
             c.setStrokeColor(platform::gfx::Color::rgba(1, 0.23, 0.19));
             c.setLineWidth(2);
             c.beginPath();
             c.addEllipse(Rect{5, 5, 18, 18});
             addPolyline(c, {{8, 20}, {20, 8}});
             c.stroke();
         }}},
        // A flag on a pole: a fixed start, a milestone.
        {"cardFixedStart", {25, [](Context& c) {
             c.beginPath();
             addPolyline(c, {{7, 21}, {7, 4}});
             addPolyline(c, {{7, 5}, {19, 8}, {7, 12}});
             c.stroke();
         }}},
        // The modes of an assignment: its calendar added, multiplied and added, multiplied.
        {"camAdd", {25, [](Context& c) { assignmentModeSign(c, "+"); }}},
        {"camMultAndAdd", {25, [](Context& c) { assignmentModeSign(c, "\u00d7+"); }}},
        {"camMult", {25, [](Context& c) { assignmentModeSign(c, "\u00d7"); }}},
        // A skewed bell of durations with the optimistic, most likely, expected and
        // pessimistic marks under it.
        {"timeGraph", {120, [](Context& c) { timeGraph(c); }}},
        // An information sign on a cube's face: a box in perspective with an "i".
        {"infoCubeWhite", {32, [](Context& c) {
             c.beginPath();
             c.addRect(Rect{4, 10, 18, 18});
             addPolyline(c, {{4, 10}, {10, 4}, {28, 4}, {22, 10}});
             addPolyline(c, {{28, 4}, {28, 22}, {22, 28}});
             c.stroke();
             c.drawText("i", Rect{4, 10, 18, 18}, platform::gfx::Font::boldSystemFont(13), platform::gfx::Color::black(),
                        platform::gfx::TextAlignment::Center);
         }}},
        {"dateModeTime", {22, [](Context& c) { dateMode(c, DatePickerMode::Time, true); }}},
        {"dateModeDate", {22, [](Context& c) { dateMode(c, DatePickerMode::Date, true); }}},
        {"dateModeDateTime", {22, [](Context& c) { dateMode(c, DatePickerMode::DateAndTime, true); }}},
        {"dateModeTimeRot", {22, [](Context& c) { dateMode(c, DatePickerMode::Time, false); }}},
        {"dateModeDateRot", {22, [](Context& c) { dateMode(c, DatePickerMode::Date, false); }}},
        {"dateModeDateTimeRot", {22, [](Context& c) { dateMode(c, DatePickerMode::DateAndTime, false); }}},
        // Keeps room at a cell's left for a view laid over it.
        {"space20", {20, [](Context&) {}}},
    };
    return table;
}

}  // namespace inspector_artwork

std::optional<platform::Image> inspectorArtwork(const std::string& name) {
    return platform::ui::bundleImageOrGlyph("inspector", name, [](const std::string& stem) {
        std::optional<platform::ui::GlyphDrawing> glyph;
        const auto& table = inspector_artwork::glyphs();
        if (auto it = table.find(stem); it != table.end()) glyph = platform::ui::GlyphDrawing{it->second.side, it->second.draw};
        return glyph;
    });
}
