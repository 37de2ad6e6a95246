/*
 * Draws the consumption of time buffers as lines over four tinted zones, with grids, labels and
 * markers. Buffers are collected first; each draw then recomputes the common date and value range
 * through isHaveDataToDraw and paints nothing unless both a start and an end were found. That
 * range feeds a Frame, which turns values and dates into positions for the later steps. The steps
 * run from back to front, so lines and markers lie over the zones and grids.
 */
#include "scheduling/analysis/kivFeverChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "objects/ColorIdentifiers.h"
#include "objects/PathPainting.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "scheduling/analysis/kivFeverChartData.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/kivTimeBuffer.h"

using platform::Point;
using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Font;

namespace {

constexpr double kDay = 86400;
constexpr int kMaxTimeLines = 40;
constexpr double kMinGridSpacing = 20;
constexpr double kMinUnitSpacing = 10;

const Color kGridColor{0, 0, 0, 0.1};
const Color kCriticalLine{1, 0, 0, 1};
const Color kLineColors[] = {{0.4, 0.4, 1.0, 1}, {0.2, 0.6, 0.2, 1}, {0.6, 0.6, 0.1, 1}, {0.1, 0.6, 0.8, 1}};

// The chart area and its mappings of values and dates.
struct Frame {
    double left, top, right, bottom;
    float minValue, maxValue;
    double start, span;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    // Positions grow downwards: minValue falls on bottom, maxValue on top. With bottom 200, height
    // 120 and a range of -0.2 to 1.0, the value 0.5 lands at 200 - 100 * 0.7 = 130.
    double y(double v) const { return bottom - (height() / (maxValue - minValue)) * (v - minValue); }
    double x(double t) const { return left + width() * (t - start) / span; }
};

void fillPolygon(Context& ctx, std::initializer_list<Point> points, const Color& color) {
    ctx.setFillColor(color);
    ::fillPolygon(ctx, points);
}

// Callers rule out TimeUnitNone first, since a unit not listed here becomes a year.
platform::CalendarUnit calendarUnitOf(int32_t unit) {
    switch (unit) {
        case TimeUnitDay: return platform::CalendarUnit::Day;
        case TimeUnitWeek: return platform::CalendarUnit::WeekOfYear;
        case TimeUnitMonth: return platform::CalendarUnit::Month;
        default: return platform::CalendarUnit::Year;
    }
}

// Fills with the colour the caller has set. Shapes 1 to 4 are a diamond, a square, a circle and a
// hexagon; other numbers, 0 included, paint nothing.
void drawMarker(Context& ctx, int64_t shape, double x, double y, double size) {
    ctx.beginPath();
    switch (shape) {
        case 1: {
            const double d = 0.7 * size;
            ctx.moveTo(x, y - d);
            ctx.lineTo(x + d, y);
            ctx.lineTo(x, y + d);
            ctx.lineTo(x - d, y);
            ctx.closePath();
            break;
        }
        case 2: ctx.addRect(Rect{x - size / 2, y - size / 2, size, size}); break;
        case 3: ctx.addEllipse(Rect{x - size / 2, y - size / 2, size, size}); break;
        case 4: {
            const double u = size / 12;
            ctx.moveTo(x + 3.5 * u, y - 6 * u);
            ctx.lineTo(x + 7 * u, y);
            ctx.lineTo(x + 3.5 * u, y + 6 * u);
            ctx.lineTo(x - 3.5 * u, y + 6 * u);
            ctx.lineTo(x - 7 * u, y);
            ctx.lineTo(x - 3.5 * u, y - 6 * u);
            ctx.closePath();
            break;
        }
        default: return;
    }
    ctx.fill();
}

}  // namespace

kivFeverChart::kivFeverChart() { buffers_.reserve(5); }

void kivFeverChart::addBuffer(const std::shared_ptr<kivTimeBuffer>& buffer, int64_t port) {
    if (!buffer) return;
    buffers_.push_back(buffer);
    // Port 0 means no port, so the map comes into being only with the first real one.
    if (port != 0) {
        if (!ports_) ports_.emplace();
        (*ports_)[buffer->kivID()] = port;
    }
}

void kivFeverChart::clear() {
    start_.reset();
    end_.reset();
    maxValue_ = 1.0f;
    buffers_.clear();
    ports_.reset();
}

void kivFeverChart::validate() {
    start_.reset();
    end_.reset();
    maxValue_ = 1.0f;
    minValue_ = -0.2f;
    for (const auto& buffer : buffers_) {
        auto data = buffer->feverChartData();
        // A single point makes no line, so such a series must not stretch the range either.
        if (!data || data->count() < 2) continue;
        const auto& items = *data->items();
        // Reading only the two end points relies on the series being in time order.
        const OptDate& first = items.front()->date();
        const OptDate& last = items.back()->date();
        if (first && (!start_ || *first < *start_)) start_ = first;
        if (last && (!end_ || *last > *end_)) end_ = last;
        maxValue_ = std::max(maxValue_, static_cast<float>(data->maxValue()));
        minValue_ = std::min(minValue_, static_cast<float>(data->minValue()));
    }
    // Rounds outwards to multiples of 0.2: 1.3 becomes 1.4 and -0.25 becomes -0.4. Starting from
    // 1.0 and -0.2 keeps the corner values of the zones inside the chart.
    maxValue_ = std::ceil(maxValue_ / 0.2f) * 0.2f;
    minValue_ = std::floor(minValue_ / 0.2f) * 0.2f;
}

bool kivFeverChart::isHaveDataToDraw() {
    validate();
    return start_ && end_;
}

// Picks the finest unit whose lines lie at least 10 points apart. With 300 points for 60 days, a
// day gets only 5 points but a week gets 35, so the week is chosen.
int32_t kivFeverChart::timeGridUnit(double width, double seconds) {
    const double perDay = width / (seconds / kDay);
    if (perDay >= kMinUnitSpacing) return TimeUnitDay;
    if (7 * perDay >= kMinUnitSpacing) return TimeUnitWeek;
    if (30 * perDay >= kMinUnitSpacing) return TimeUnitMonth;
    if (367 * perDay >= kMinUnitSpacing) return TimeUnitYear;
    return TimeUnitNone;
}

// At 60 points per unit, a step of 0.25 would give 15 points, under the minimum of 20, so 0.5 with
// its 30 points is chosen. The fallback of 1.0 is not checked against the minimum.
double kivFeverChart::valueGridStep(double pointsPerUnit) {
    if (0.25 * pointsPerUnit >= kMinGridSpacing) return 0.25;
    if (0.5 * pointsPerUnit >= kMinGridSpacing) return 0.5;
    return 1.0;
}

void kivFeverChart::draw(Context& ctx, const Rect& r) {
    // Leaving before the save keeps save and restore paired; past this line both dates are set.
    if (!isHaveDataToDraw()) return;
    Rect area{r.x + 10, r.y + 10, r.width - 20, r.height - 20 - 15};
    const Color textColor = onCanva_ ? kivObject::getColor(ctBaseText).color : Color{0, 0, 0, 1};
    ctx.save();
    if (onCanva_) {
        const std::string title =
            platform::localized(buffers_.size() < 2 ? FeverChartTitleKey : FeverChartsTitleKey);
        ctx.drawText(title, Rect{area.x, area.y - 5, area.width, area.height}, Font::boldSystemFont(13), textColor);
        area.y += 17;
        area.height -= 17;
    }
    // The span is at least one second, which avoids a division by zero when all points share one
    // date.
    Frame f{area.x, area.y, area.x + area.width, area.y + area.height, minValue_, maxValue_, *start_,
            std::max(*end_ - *start_, 1.0)};
    const double left = f.left, right = f.right, top = f.top, bottom = f.bottom;

    // 1. Zones.
    ctx.save();
    // The clip covers the zones only, because the date labels and ticks lie outside the area.
    ctx.clipToRect(area);
    // Neighbouring zones share an edge, so their tints do not overlap. The edges rise to the
    // right: 40 % consumption lies in the red zone at the start date but in the green one at the
    // end date.
    fillPolygon(ctx, {{left, f.y(0.2)}, {right, f.y(1.0)}, {right, top}, {left, top}}, {1, 0, 0, 0.2});
    fillPolygon(ctx, {{left, f.y(0.1)}, {right, f.y(0.5)}, {right, f.y(1.0)}, {left, f.y(0.2)}}, {0, 0, 1, 0.1});
    fillPolygon(ctx, {{left, f.y(-0.1)}, {right, f.y(0.5)}, {left, f.y(0.1)}}, {1, 1, 0, 0.2});
    fillPolygon(ctx, {{left, bottom}, {right, bottom}, {right, f.y(0.5)}, {left, f.y(-0.1)}}, {0, 1, 0, 0.3});
    ctx.restore();

    // 2. Value grid.
    ctx.setLineWidth(1);
    ctx.setStrokeColor(kGridColor);
    const double step = valueGridStep(f.height() / (maxValue_ - minValue_));
    std::vector<double> gridValues;
    if (maxValue_ >= 0) {
        // Lines start at 0, so the part below zero has none; the tolerance keeps a line that falls
        // on the upper bound itself.
        for (int i = 0; i * step <= maxValue_ + 1e-9; ++i) gridValues.push_back(i * step);
        ctx.beginPath();
        for (double v : gridValues) {
            ctx.moveTo(left, f.y(v));
            ctx.lineTo(right, f.y(v));
        }
        ctx.stroke();
    }

    // 3. Time grid.
    const int32_t unit = timeGridUnit(f.width(), f.span);
    if (unit != TimeUnitNone) {
        const platform::Calendar calendar = kivCalendar::baseCalendar();
        const auto calendarUnit = calendarUnitOf(unit);
        std::optional<double> line;
        // Starts with the next whole unit, since the one holding the start date begins at or
        // before it and could fall left of the chart.
        if (auto span = calendar.dateInterval(calendarUnit, *start_)) line = calendar.dateByAdding(calendarUnit, 1, span->start);
        ctx.beginPath();
        for (int n = 0; line && *line < *end_ && n < kMaxTimeLines; ++n) {
            ctx.moveTo(f.x(*line), top);
            ctx.lineTo(f.x(*line), bottom);
            line = calendar.dateByAdding(calendarUnit, 1, *line);
        }
        ctx.stroke();
    }

    // 4. Value labels.
    const Font labelFont = Font::systemFont(10);
    for (double v : gridValues) {
        char text[32];
        std::snprintf(text, sizeof text, "%i %%", static_cast<int>(v * 100));
        ctx.drawText(text, Rect{left + 4, f.y(v) + 2, 100, 25}, labelFont, textColor);
    }

    // 5. Date labels.
    const double labelY = bottom + 3;
    const double width = f.width();
    platform::DateFormatter formatter(platform::DateStyle::Short, platform::DateStyle::None);
    const std::string startText = formatter.format(*start_);
    const std::string endText = formatter.format(*end_);
    const double startWidth = platform::gfx::measureText(startText, labelFont).width;
    const double endWidth = platform::gfx::measureText(endText, labelFont).width;
    ctx.drawText(startText, Rect{left + 8, labelY, width - 16, 20}, labelFont, textColor);
    // The 26 is a margin of 8 at each side plus a gap of 10 between the two texts.
    const bool endShown = startWidth + endWidth < width - 26;
    const double endX = right - 8 - endWidth;
    if (endShown) ctx.drawText(endText, Rect{endX, labelY, endWidth + 1, 20}, labelFont, textColor);
    if (unit != TimeUnitNone) {
        const std::string unitText = "<" + kivObject::periodTypeString(unit, true) + ">";
        const double unitWidth = platform::gfx::measureText(unitText, labelFont).width;
        // The 36 counts a second gap of 10. This makes sure that both clamps below can hold at
        // once and that the end label is shown too.
        if (startWidth + endWidth + unitWidth < width - 36) {
            double x = left + (width - unitWidth) / 2;
            x = std::min(x, endX - kMinUnitSpacing - unitWidth);
            x = std::max(x, left + 8 + startWidth + kMinUnitSpacing);
            ctx.drawText(unitText, Rect{x, labelY, unitWidth + 1, 20}, labelFont, textColor);
        }
    }

    // 6. Axis ticks.
    ctx.setFillColor(textColor);
    fillPolygon(ctx, {{left, bottom}, {left - 3, bottom + 6}, {left + 3, bottom + 6}}, textColor);
    if (endShown) fillPolygon(ctx, {{right, bottom}, {right - 3, bottom + 6}, {right + 3, bottom + 6}}, textColor);

    // 7, 8. One line per buffer, with its markers.
    int rank = 0;
    for (const auto& buffer : buffers_) {
        auto data = buffer->feverChartData();
        if (!data || data->count() < 2) continue;
        const bool critical = buffer->isTOCCriticalPath();
        // Only non-critical series use up a colour; the fourth and later ones share the last.
        const Color color = critical ? kCriticalLine : kLineColors[std::min(rank, 3)];
        if (!critical) ++rank;
        const double markerSize = critical ? 8 : 6;
        std::vector<Point> points;
        for (const auto& item : *data->items()) {
            // Undated points are left out, which is why the number of points is checked again
            // below.
            if (item->date()) points.push_back({f.x(*item->date()), f.y(item->value())});
        }
        if (points.size() < 2) continue;
        ctx.setStrokeColor(color);
        ctx.setLineWidth(critical ? 2 : 1);
        ctx.beginPath();
        ctx.moveTo(points.front().x, points.front().y);
        for (size_t i = 1; i < points.size(); ++i) ctx.lineTo(points[i].x, points[i].y);
        ctx.stroke();
        ctx.setFillColor(color);
        // Off the canvas each point is a small circle, 4.8 points wide or 6.4 on the critical
        // path. On the canvas the buffer's port selects the shape, and a buffer without a port
        // gets 0, a line without markers.
        int64_t shape = 3;
        double size = 0.8 * markerSize;
        if (onCanva_) {
            shape = 0;
            if (ports_) {
                if (auto it = ports_->find(buffer->kivID()); it != ports_->end()) shape = it->second;
            }
            size = markerSize;
        }
        for (const auto& p : points) drawMarker(ctx, shape, p.x, p.y, size);
    }
    ctx.restore();
}
