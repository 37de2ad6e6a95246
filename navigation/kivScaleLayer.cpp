/*
 * Paints a time axis in layers: a vertical gradient, alternating calendar bands with their labels,
 * and a line at the current time. unitFor picks the band unit from the span and the width;
 * drawRect then steps through the Gregorian calendar from the unit that contains the start. The
 * band edges and the now line go through one mapping, so they agree with each other. A new start
 * or end only requests a redraw, and without a range of positive length the gradient is all that
 * appears.
 */
#include "navigation/kivScaleLayer.h"

#include <algorithm>
#include <cstdio>

#include "navigation/kivListItemLayer.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Text.h"

using platform::gfx::Color;

namespace {
// The longer label of the second band names the day with its month, or the month with its
// year, as the locale writes them ("12/17" in English (US), "17.12." in German).
constexpr const char* kDayAndMonth = "Md";
constexpr const char* kMonthAndYear = "MMMy";

// The Gregorian setting keeps these labels in step with the bands, which drawRect also cuts with a
// Gregorian calendar, whatever calendar the user's locale prefers.
std::string localeDate(const char* skeleton, double instant) {
    platform::DateFormatter formatter;
    formatter.setGregorian(true);
    formatter.setPatternFromTemplate(skeleton);
    return formatter.format(instant);
}
}  // namespace

void kivScaleLayer::setStart(OptDate d) {
    start_ = d;
    setNeedsDisplay();
}

void kivScaleLayer::setEnd(OptDate d) {
    end_ = d;
    setNeedsDisplay();
}

// `k` is how many bands of 25 points fit the width, and months must have twice that room. At a
// width of 320, k is 12.8: 10 hours give hours, 5 days give days, 60 days make 2 months (below
// 6.4) and give months, and 300 days make 10 months and so give years. The 30-day month and
// 12-month year are rough figures that serve to choose the unit, not to place the bands.
kivScaleLayer::Unit kivScaleLayer::unitFor(double seconds, double width) {
    const double k = width / 25, hours = seconds / 3600, days = hours / 24, months = days / 30,
                 years = months / 12;
    if (hours < k) return Unit::Hour;
    if (days < k) return Unit::Day;
    if (months < k / 2) return Unit::Month;
    if (years < k) return Unit::Year;
    return Unit::None;
}

void kivScaleLayer::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    const double w = bounds().size().width, h = bounds().size().height;
    const Color edge = Color::rgba(0, 0, 0.2, 0.4);
    ctx.drawLinearGradient(platform::gfx::Gradient{{{0, edge}, {0.3, Color::white(1)}, {1, edge}}}, {0, 0}, {0, h});
    // Both dates are dereferenced next, and the span must be above zero because `count`, derived
    // from it, is a divisor further down.
    if (!start_ || !end_ || *end_ <= *start_) return;
    const double s = *start_, e = *end_, r = e - s;
    auto x = [&](double t) { return kivListItemLayer::xForTime(t, s, e, w); };

    const Unit unit = unitFor(r, w);
    using CU = platform::CalendarUnit;
    CU cu = CU::Hour;
    double count = 0, limit = 0;
    const double hours = r / 3600, days = hours / 24, months = days / 30, years = months / 12;
    switch (unit) {
    // The limit goes beyond the count because the first band starts before the range when the
    // range begins inside a unit. From 10:45 to 14:15 is 3.5 hours but touches five bands, 10 to
    // 14; a limit of 5.5 lets the loop run from 0 to 5.
    case Unit::Hour: cu = CU::Hour; count = hours; limit = hours + 2; break;
    case Unit::Day: cu = CU::Day; count = days; limit = days + 2; break;
    case Unit::Month: cu = CU::Month; count = months; limit = months + 1; break;
    case Unit::Year: cu = CU::Year; count = years; limit = years; break;
    case Unit::None: break;
    }
    if (unit != Unit::None) {
        const platform::Calendar cal = platform::Calendar::gregorian();
        const auto first = cal.dateInterval(cu, s);
        // Normally the beginning of the unit around the start, so a range from 10:40 gets its
        // first hour band from 10:00. If the calendar gives no interval, the bands count from the
        // start itself.
        double bandStart = first ? first->start : s;
        const platform::gfx::Font font = platform::gfx::Font::systemFont(11);
        const auto monthNames = cal.monthSymbols(platform::SymbolWidth::Short);
        for (int i = 0; i <= limit; ++i) {
            // Stepping by calendar unit rather than by a fixed number of seconds gives each month
            // its real length and keeps days right across a clock change.
            const auto next = cal.dateByAdding(cu, 1, bandStart);
            if (!next) break;
            const double bx = x(bandStart), bw = x(*next) - bx;
            const bool odd = (i % 2) == 1;
            if (odd) {
                ctx.setFillColor(Color::rgba(0, 0, 0, 0.7));
                ctx.beginPath();
                ctx.addRect({bx, 0, bw, h});
                ctx.fill();
            }
            const long hourOf = cal.component(CU::Hour, bandStart), dayOf = cal.component(CU::Day, bandStart),
                       monthOf = cal.component(CU::Month, bandStart), yearOf = cal.component(CU::Year, bandStart);
            char buf[64];
            std::string label;
            switch (unit) {
            case Unit::Hour:
                // The second band carries the longer label because the first may be partly cut off
                // on the left. `w / count` is the average band width: 10 hours over 320 points
                // give 32 each, enough for "11:00", while below 30 points the bare number stays.
                std::snprintf(buf, sizeof buf, (i == 1 && w / count >= 30) ? "%li:00" : "%li", hourOf);
                label = buf;
                break;
            case Unit::Day:
                if (i == 1 && w / count >= 30) {
                    label = localeDate(kDayAndMonth, bandStart);
                } else {
                    std::snprintf(buf, sizeof buf, "%li", dayOf);
                    label = buf;
                }
                break;
            case Unit::Month: {
                // Months count from 1 and the names from 0. A month of 0 would wrap to a huge
                // index and end as an empty label.
                const size_t m = static_cast<size_t>(monthOf - 1);
                label = m < monthNames.size() ? monthNames[m] : std::string();
                if (i == 1 && w / count >= 50) label = localeDate(kMonthAndYear, bandStart);
                break;
            }
            case Unit::Year: label = std::to_string(yearOf); break;
            case Unit::None: break;
            }
            // The first band begins left of the view: its label goes in the part that shows.
            const double lx = std::max(bx, 0.0), lw = bx + bw - lx - 4;
            // A longer label that would wrap in its band gives way to the band's short one.
            if (i == 1 && unit == Unit::Day && platform::gfx::measureText(label, font).width > lw)
                label = std::to_string(dayOf);
            // The text starts 2 points inside the visible part and ends 2 points before the band
            // does: a band from -10 to 22 has lx 0 and lw 18, so its text runs from 2 to 20. Odd
            // bands are dark and need white text.
            ctx.drawText(label, {lx + 2, 0, lw, h}, font, odd ? Color::white(1) : Color::black());
            bandStart = *next;
        }
    }
    // Drawn after the bands so that they do not cover it, and also when no unit fits and there are
    // no bands.
    const double nowX = x(platform::Clock::now());
    ctx.setLineWidth(1);
    ctx.setStrokeColor(Color::rgba(0.5, 0.5, 0.5, 0.9));
    ctx.beginPath();
    ctx.moveTo(nowX, 0);
    ctx.lineTo(nowX, h);
    ctx.stroke();
}
