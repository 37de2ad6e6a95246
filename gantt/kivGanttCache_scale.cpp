// The Gantt chart's time scale: fitting unit, unit width, start and end to the rows' timing
// range; dates to x; the date texts beside bars; the scale band and the grid behind the bars.
//
// Fitting: the unit is the first of minute, hour, day, week, month, quarter whose count over
// the span is below (scaleWidth − 100) ÷ 50 (single precision), else year; one unit is
// floor((scaleWidth − 100) ÷ count) points. The start is rounded back to a unit boundary and
// moved one column further back when that leaves under 50 points before the first timing;
// the end is rounded forward by one column, and one more when that leaves under 40 points.
// All boundaries and steps are calendar arithmetic in `gregorian`.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/kivObject.h"
#include "gantt/kivGanttCache.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"

using platform::CalendarUnit;
using platform::DateStyle;
using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Font;

namespace {

// Nominal day in seconds, the unit of the times here. It serves estimates and fallbacks only,
// since real column boundaries come from the calendar and a day there can last 23 or 25 hours.
constexpr double kScaleDay = 86400;
// A scale never draws more columns than this (a guard; a fitted scale has a few dozen).
constexpr int kScaleMaxColumns = 20000;

// Gates the column loops of drawScale and drawGraphScale. An unknown unit draws no columns,
// although unitLength, roundDownToUnit and stepColumns treat it as a day.
bool isKnownScaleUnit(int32_t unit) {
    switch (unit) {
        case GanttScaleMinute: case GanttScaleHour: case GanttScaleDay: case GanttScaleWeek:
        case GanttScaleMonth: case GanttScaleQuarter: case GanttScaleYear: return true;
        default: return false;
    }
}

// Style colour 3 at half its alpha: the weekend shading.
void setScaleWeekendFill(Context& ctx) {
    // This replaces the context's fill colour, which scaleLabel reads for its text, so drawScale
    // sets the text colour again after each shading.
    ColorBuffer c{};
    kivObject::setColor(ctGrid, c);
    ctx.setFillColor(Color{c[0], c[1], c[2], c[3] / 2});
}

// Strokes at once, in a path of its own, so the today line can have a colour and dash that differ
// from the column lines.
void scaleLine(Context& ctx, double x0, double y0, double x1, double y1) {
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
}

// Lines (x0, y0, x1, y1) stroked as one path.
void scaleLines(Context& ctx, const std::vector<std::array<double, 4>>& lines) {
    // No lines means no stroke. Otherwise each moveTo starts a separate segment, so neighbouring
    // lines are not joined.
    if (lines.empty()) return;
    ctx.beginPath();
    for (const auto& [x0, y0, x1, y1] : lines) {
        ctx.moveTo(x0, y0);
        ctx.lineTo(x1, y1);
    }
    ctx.stroke();
}

// A label clipped at its rectangle, centred (or left-aligned).
void scaleLabel(Context& ctx, const std::string& text, const Rect& r, double size,
                platform::gfx::TextAlignment alignment = platform::gfx::TextAlignment::Center) {
    // A column of 4 points or less leaves no width once the callers take off their margins, and
    // its label is dropped. The clip is undone by the restore, or it would also cut off later
    // columns.
    if (text.empty() || r.width <= 0) return;
    ctx.save();
    ctx.clipToRect(r);
    ctx.drawText(text, r, Font::systemFont(size), ctx.fillColor(), alignment, platform::gfx::LineBreakMode::Clip);
    ctx.restore();
}

// Plain digits without grouping, so a year reads 2024 and not 2,024.
std::string scaleNumber(long v) { return std::to_string(v); }

// Uses a formatter of its own, so the styles dateToString sets on dateFormatter_ are not
// disturbed.
std::string scaleFormat(double t, DateStyle date, DateStyle time) {
    return platform::DateFormatter(date, time).format(t);
}

std::string scaleTemplate(double t, const char* skeleton) {
    platform::DateFormatter f;
    f.setPatternFromTemplate(skeleton);
    return f.format(t);
}

// Maps a month to its quarter by integer division: month 8 gives (8 - 1) / 3 = 2, hence III. The
// clamp keeps a month outside 1 to 12 inside the table.
const char* scaleRoman(long month) {
    static const char* const quarters[] = {"I", "II", "III", "IV"};
    return quarters[std::clamp((month - 1) / 3, 0L, 3L)];
}

// Fills the weekend part of a week column (P to X) between y and y + h.
void scaleWeekWeekend(Context& ctx, int firstWeekday, double p, double x, double y, double h) {
    const double w = x - p;
    // With Monday first (firstWeekday 2), Saturday and Sunday are the last two sevenths of the
    // column. For p = 0 and x = 70 the shading starts at 5 * 70 / 7 = 50 and is 20 wide.
    if (firstWeekday != 1) {
        const double from = p + (7 - firstWeekday) * w / 7;
        ctx.fillRect(Rect{from, y, x - from, h});
    } else {
        // With Sunday first the weekend splits into both ends of the column. For p = 0 and x = 70
        // Sunday covers 0.5 to 10 and Saturday 60 to 69.5; the half points keep the shading off
        // the column lines.
        ctx.fillRect(Rect{p + 0.5, y, w / 7 - 0.5, h});
        const double from = p + 6 * w / 7;
        ctx.fillRect(Rect{from, y, x - 0.5 - from, h});
    }
}

}  // namespace

// ---- fitting ----

double kivGanttCache::unitLength() const {
    // Nominal lengths, good enough to turn a time gap into points in setupScale and to stand in
    // when the calendar gives stepColumns no date. They must not be used to place boundaries, as
    // months and years vary. A year counts as one year here, whatever dateUnitsInUnit_ holds.
    switch (scaleUnits_) {
        case GanttScaleMinute: return 60;
        case GanttScaleHour: return 3600;
        case GanttScaleWeek: return 7 * kScaleDay;
        case GanttScaleMonth: return 30 * kScaleDay;
        case GanttScaleQuarter: return 90 * kScaleDay;
        case GanttScaleYear: return 365 * kScaleDay;
        default: return kScaleDay;
    }
}

// Gives the start of the calendar unit containing t, or t itself when the calendar has no answer.
// Years round to a single year even when a column covers several.
double kivGanttCache::roundDownToUnit(double t) const {
    std::optional<platform::DateInterval> in;
    switch (scaleUnits_) {
        case GanttScaleMinute: in = gregorian_.dateInterval(CalendarUnit::Minute, t); break;
        case GanttScaleHour: in = gregorian_.dateInterval(CalendarUnit::Hour, t); break;
        case GanttScaleWeek: in = gregorian_.dateInterval(CalendarUnit::WeekOfYear, t); break;
        case GanttScaleMonth: in = gregorian_.dateInterval(CalendarUnit::Month, t); break;
        case GanttScaleYear: in = gregorian_.dateInterval(CalendarUnit::Year, t); break;
        case GanttScaleQuarter: {
            auto c = gregorian_.components(CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month, t);
            platform::DateComponents q;
            q.era = c.era;
            q.year = c.year;
            // Integer division finds the first month of the quarter: November gives (11 - 1) / 3 *
            // 3 + 1 = 10, so October.
            q.month = (c.month.value_or(1) - 1) / 3 * 3 + 1;
            q.day = 1;
            if (auto d = gregorian_.date(q)) return *d;
            return t;
        }
        default: return gregorian_.startOfDay(t);
    }
    return in ? in->start : t;
}

// Moves t by n columns, backwards for a negative n. Setup, band and grid all step through here,
// which is what keeps their boundaries on the same dates. For years it depends on
// dateUnitsInUnit_, so that must be set first.
double kivGanttCache::stepColumns(double t, int64_t n) const {
    std::optional<double> out;
    const long v = static_cast<long>(n);
    switch (scaleUnits_) {
        case GanttScaleMinute: out = gregorian_.dateByAdding(CalendarUnit::Minute, v, t); break;
        case GanttScaleHour: out = gregorian_.dateByAdding(CalendarUnit::Hour, v, t); break;
        case GanttScaleWeek: out = gregorian_.dateByAdding(CalendarUnit::WeekOfYear, v, t); break;
        case GanttScaleMonth: out = gregorian_.dateByAdding(CalendarUnit::Month, v, t); break;
        case GanttScaleQuarter: out = gregorian_.dateByAdding(CalendarUnit::Month, 3 * v, t); break;
        case GanttScaleYear:
            out = gregorian_.dateByAdding(CalendarUnit::Year, v * static_cast<long>(dateUnitsInUnit_), t);
            break;
        default: out = gregorian_.dateByAdding(CalendarUnit::Day, v, t); break;
    }
    // Without a calendar result the step falls back to the nominal length, so the caller still
    // gets a time.
    return out ? *out : t + static_cast<double>(n) * unitLength();
}

// The step of one column as components rather than as a date. It has to agree with stepColumns for
// n = 1, including three months for a quarter and dateUnitsInUnit_ years for a year, so change the
// two together.
platform::DateComponents kivGanttCache::addComponents() const {
    platform::DateComponents c;
    switch (scaleUnits_) {
        case GanttScaleMinute: c.minute = 1; break;
        case GanttScaleHour: c.hour = 1; break;
        case GanttScaleMonth: c.month = 1; break;
        case GanttScaleYear: c.year = static_cast<long>(dateUnitsInUnit_); break;
        case GanttScaleWeek: c.weekOfYear = 1; break;
        case GanttScaleQuarter: c.month = 3; break;
        default: c.day = 1; break;
    }
    return c;
}

void kivGanttCache::setupScale() {
    startOfScale_ = startOfTiming_;
    endOfScale_ = endOfTiming_;
    // Rows without any timing still get a scale: a missing start becomes now, and a missing end
    // becomes the start.
    if (startOfScale_ == GanttUnsetTime) startOfScale_ = platform::Clock::now();
    if (endOfScale_ == GanttUnsetTime) endOfScale_ = startOfScale_;
    // Guarantees a positive span, also when the end lies before the start. datePosition divides by
    // the span and would otherwise put everything at 0.
    if (endOfScale_ - startOfScale_ < 30) endOfScale_ = startOfScale_ + 30;
    // Reset on each run, since an earlier fit may have left several years per column.
    dateUnitsInUnit_ = 1;

    const double minutes = (endOfScale_ - startOfScale_) / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    const double weeks = days / 7;
    const double months = days / 30;
    const double quarters = months / 3;
    const double years = months / 12;
    // For scaleWidth_ = 800 the threshold is 14. A span of 10 days is 14400 minutes or 240 hours,
    // both too many, but 10 days is below 14, so the unit is the day. At a width of 100 or less
    // the threshold is not positive and the year remains.
    const float threshold = static_cast<float>((scaleWidth_ - 100) / 50);
    const std::pair<int32_t, double> counts[] = {{GanttScaleMinute, minutes}, {GanttScaleHour, hours},
                                                 {GanttScaleDay, days},       {GanttScaleWeek, weeks},
                                                 {GanttScaleMonth, months},   {GanttScaleQuarter, quarters}};
    scaleUnits_ = GanttScaleYear;
    double count = years;
    // The order from finest to coarsest matters, because the first match wins.
    for (const auto& [unit, n] : counts) {
        if (n < threshold) {
            scaleUnits_ = unit;
            count = n;
            break;
        }
    }
    // A span shorter than one unit counts as one, which keeps the division from giving a column
    // wider than the usable width. Ten days at width 800 give floor(700 / 10) = 70 points.
    const double c = std::max(1.0, static_cast<double>(static_cast<float>(count)));
    scaleUnitWidth_ = std::floor((scaleWidth_ - 100) / c);
    // Years too narrow for a label are grouped. At 20 points a year, 50 / 20 + 1 = 3.5 is cut to
    // 3, so a column covers three years and about 60 points. The test above zero protects the
    // division when the width is too small.
    if (scaleUnits_ == GanttScaleYear && scaleUnitWidth_ < 40 && scaleUnitWidth_ > 0)
        dateUnitsInUnit_ = static_cast<int64_t>(50 / scaleUnitWidth_ + 1);

    // From here on the unit, its width and dateUnitsInUnit_ must be final, because the helpers
    // below read them.
    const double length = unitLength();
    double start = roundDownToUnit(startOfScale_);
    // With 70-point days a timing starting at 10:00 has 10 / 24 * 70 = 29 points before it, so the
    // scale begins a day earlier and leaves 99.
    if ((startOfScale_ - start) / length * scaleUnitWidth_ < 50) start = stepColumns(start, -1);
    double end = stepColumns(roundDownToUnit(endOfScale_), 1);
    // With the same days an end at 18:00 leaves 6 / 24 * 70 = 17.5 points, so one more day is
    // added. scaleUnitWidth_ is not recomputed for the added columns; it stays an estimate, and
    // drawn widths come from datePosition.
    if ((end - endOfScale_) / length * scaleUnitWidth_ < 40) end = stepColumns(end, 1);
    startOfScale_ = start;
    endOfScale_ = end;
}

// Linear in seconds from the scale's start at 0 to its end at scaleWidth_ - 12, so a 31-day month
// is drawn wider than a 30-day one. With a width of 812 and a span of 10 days, a date 2.5 days in
// lies at 200. Dates outside the span are not clamped and give negative or larger values.
double kivGanttCache::datePosition(double date) const {
    const double span = endOfScale_ - startOfScale_;
    if (!(span > 0)) return 0;
    return static_cast<float>((date - startOfScale_) / span * (scaleWidth_ - 12));
}

// ---- date texts ----

std::string kivGanttCache::dateToString(double date) {
    DateStyle dateStyle = DateStyle::Short, timeStyle = DateStyle::None;
    switch (scaleUnits_) {
        case GanttScaleMinute:
            dateStyle = DateStyle::None;
            timeStyle = DateStyle::Medium;
            break;
        case GanttScaleHour:
            dateStyle = DateStyle::None;
            timeStyle = scaleUnitWidth_ > 90 ? DateStyle::Medium : DateStyle::Short;
            break;
        case GanttScaleDay: timeStyle = scaleUnitWidth_ > 90 ? DateStyle::Short : DateStyle::None; break;
        default: break;
    }
    // Both styles are set on every call because the formatter is shared and still holds those of
    // the previous one.
    dateFormatter_.setDateStyle(dateStyle);
    dateFormatter_.setTimeStyle(timeStyle);
    return dateFormatter_.format(date);
}

std::optional<std::string> kivGanttCache::dateString(const OptDate& date) {
    // The insert both tests and records: the first request for a date yields its text, and a
    // repeat of exactly the same value yields none while it stays in skipDates_. Asking is
    // therefore not free of effects.
    if (!date || !skipDates_.insert(*date).second) return std::nullopt;
    return dateToString(*date);
}

// ---- the scale band ----

void kivGanttCache::drawScale(Context& ctx) {
    const double l = scaleWidth_ - 12;
    ctx.save();
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {});
    if (isKnownScaleUnit(scaleUnits_) && l > 0) {
        kivObject::setStrokeColor(ctGrid, ctx);
        kivObject::setFillColor(ctBaseText, ctx);
        const int firstWeekday = gregorian_.firstWeekday();
        const auto units = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour |
                           CalendarUnit::Minute | CalendarUnit::Weekday | CalendarUnit::WeekOfYear;
        // The column lines are stroked after the columns, the dividers in one path and the lines
        // between the two rows of labels in another: they touch no label, lie over the shading
        // as drawn one by one they would, and no two lines of one path touch.
        std::vector<std::array<double, 4>> dividers, middles;
        // p and x are the left and right edges of the current column. Each column starts at the
        // previous one's end, so no gap or overlap can build up.
        double columnStart = startOfScale_, p = 0;
        for (int i = 0; i < kScaleMaxColumns; ++i) {
            const bool first = i == 0;
            const double columnEnd = stepColumns(columnStart, 1);
            // A step that does not advance would repeat the same column up to the guard's limit.
            if (!(columnEnd > columnStart)) break;
            const double x = datePosition(columnEnd);
            const auto c = gregorian_.components(units, columnStart);
            const long weekday = c.weekday.value_or(0);
            // Gregorian weekdays count from Sunday as 1, so 7 and 1 are Saturday and Sunday.
            if (scaleUnits_ == GanttScaleDay && (weekday == 7 || weekday == 1)) {
                setScaleWeekendFill(ctx);
                ctx.fillRect(Rect{p + 0.5, 13, x - p - 1, 28});
                kivObject::setFillColor(ctBaseText, ctx);
            } else if (scaleUnits_ == GanttScaleWeek) {
                setScaleWeekendFill(ctx);
                scaleWeekWeekend(ctx, firstWeekday, p, x, 13, 28);
                kivObject::setFillColor(ctBaseText, ctx);
            }
            dividers.push_back({x, 12, x, 42});

            std::string single, upper, lower;
            bool twoLines = false;
            switch (scaleUnits_) {
                case GanttScaleMinute:
                    single = upper = scaleNumber(c.minute.value_or(0));
                    // The first column takes two lines even in mid-hour, so the band states its
                    // hour at the left edge; after that only minute 0 does. Hour, day, month and
                    // quarter follow the same pattern with their next larger unit.
                    twoLines = first || c.minute.value_or(0) == 0;
                    if (twoLines) lower = scaleFormat(columnStart, DateStyle::None, DateStyle::Short);
                    break;
                case GanttScaleHour:
                    single = upper = scaleTemplate(columnStart, "H");
                    twoLines = first || c.hour.value_or(0) == 0;
                    if (twoLines) lower = scaleFormat(columnStart, DateStyle::Short, DateStyle::None);
                    break;
                case GanttScaleDay:
                    single = upper = scaleNumber(c.day.value_or(0));
                    twoLines = first || c.day.value_or(0) == 1;
                    if (twoLines) lower = scaleTemplate(columnStart, "Myyyy");
                    break;
                case GanttScaleMonth:
                    single = upper = scaleNumber(c.month.value_or(0));
                    twoLines = first || c.month.value_or(0) == 1;
                    lower = scaleNumber(c.year.value_or(0));
                    break;
                case GanttScaleQuarter:
                    single = upper = scaleRoman(c.month.value_or(1));
                    // Columns start on a quarter's first month (1, 4, 7 or 10), so a month of at
                    // most 2 means the first quarter, where the year is written.
                    twoLines = first || c.month.value_or(0) <= 2;
                    lower = scaleNumber(c.year.value_or(0));
                    break;
                case GanttScaleWeek:
                    upper = scaleNumber(c.weekOfYear.value_or(0));
                    twoLines = true;
                    lower = scaleFormat(columnStart, DateStyle::Short, DateStyle::None);
                    break;
                // A year column has one line. When it covers several years, the label is the first
                // of them.
                default: single = scaleNumber(c.year.value_or(0)); break;
            }
            if (twoLines) {
                middles.push_back({p + 0.5, 27, x - 0.5, 27});
                scaleLabel(ctx, upper, Rect{p + 2, 13, x - p - 4, 13}, 10);
                if (scaleUnits_ == GanttScaleWeek) {
                    scaleLabel(ctx, lower, Rect{p + 3, 28, x - p - 6, 13}, 10, platform::gfx::TextAlignment::Left);
                } else {
                    scaleLabel(ctx, lower, Rect{p + 2, 28, x - p - 4, 13}, 10);
                }
            } else {
                scaleLabel(ctx, single, Rect{p + 2, 19, x - p - 4, 28}, 12);
            }
            // Tested after drawing, so the column that reaches the right edge is still drawn.
            // Grouped years may carry it past l.
            if (x >= l) break;
            p = x;
            columnStart = columnEnd;
        }
        scaleLines(ctx, dividers);
        scaleLines(ctx, middles);
    }
    // Drawn outside the unit test, so the band has its frame even without columns, and last, so it
    // lies over the dividers. The left side stays open. The 1.5-point stroke centred on 41.25 ends
    // at 42, as the dividers do.
    kivObject::setStrokeColor(ctFrame, ctx);
    ctx.setLineWidth(1.5);
    ctx.beginPath();
    ctx.moveTo(0, 12);
    ctx.lineTo(l, 12);
    ctx.lineTo(l, 41.25);
    ctx.lineTo(0, 41.25);
    ctx.stroke();
    ctx.restore();
}

// ---- the grid behind the bars ----

void kivGanttCache::drawGraphScale(Context& ctx, int64_t, double height) {
    const double l = scaleWidth_ - 12;
    if (!(l > 0) || !isKnownScaleUnit(scaleUnits_)) return;
    ctx.save();
    // Only day and week columns can show weekends. The shading comes first so the grid lines are
    // drawn over it, and with no text here the fill colour is set just once.
    if (scaleUnits_ == GanttScaleDay || scaleUnits_ == GanttScaleWeek) {
        setScaleWeekendFill(ctx);
        const int firstWeekday = gregorian_.firstWeekday();
        double columnStart = startOfScale_, p = 0;
        for (int i = 0; i < kScaleMaxColumns; ++i) {
            const double columnEnd = stepColumns(columnStart, 1);
            if (!(columnEnd > columnStart)) break;
            const double x = datePosition(columnEnd);
            if (scaleUnits_ == GanttScaleDay) {
                const long weekday = gregorian_.component(CalendarUnit::Weekday, columnStart);
                if (weekday == 7 || weekday == 1) ctx.fillRect(Rect{p + 0.5, 0, x - p - 1, height});
                if (x >= l) break;
            } else {
                scaleWeekWeekend(ctx, firstWeekday, p, x, 0, height);
                if (x >= l || x < 0) break;
            }
            p = x;
            columnStart = columnEnd;
        }
    }
    kivObject::setStrokeColor(ctGrid, ctx);
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {});
    // The column lines in one path: they never touch, so one stroke looks the same.
    std::vector<std::array<double, 4>> columns;
    // Steps from the same start with the same functions as drawScale, so the grid lines continue
    // the band's dividers. The left edge at 0 gets no line.
    double boundary = startOfScale_;
    for (int i = 0; i < kScaleMaxColumns; ++i) {
        const double next = stepColumns(boundary, 1);
        if (!(next > boundary)) break;
        const double x = datePosition(next);
        columns.push_back({x, 0, x, height});
        if (x >= l) break;
        boundary = next;
    }
    scaleLines(ctx, columns);
    const double today = datePosition(platform::Clock::now());
    // datePosition does not clamp, so this test also drops the line when today lies outside the
    // scale. With l = 800 it is drawn between 10 and 790 only.
    if (today > 10 && today < l - 10) {
        kivObject::setStrokeColor(ctGanttToday, ctx);
        ctx.setLineDash(0, {3, 3});
        scaleLine(ctx, today, 0, today, height);
        ctx.setLineDash(0, {});
    }
    ctx.restore();
}
