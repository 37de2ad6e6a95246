/*
 * Paints a strip whose full width stands for one day, in three layers: a night tint, the band of
 * the stored interval and the hour ticks. setWorkingTime only stores the interval and asks for a
 * redraw; drawRect works out every position from that interval and the current bounds, so no
 * geometry is kept between draws.
 */
#include "management/kivCalendarTimesView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Gradient.h"

using platform::gfx::Color;
using platform::gfx::Gradient;

kivCalendarTimesView::kivCalendarTimesView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    // Positions scale with the width, so a resize has to draw again; stretching the old picture
    // would distort the ticks.
    setContentMode(platform::ui::ContentMode::Redraw);
    setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
}

void kivCalendarTimesView::setWorkingTime(const kivWorkingInterval& interval) {
    workingTime_ = interval;
    setNeedsDisplay();
}

void kivCalendarTimesView::drawRect(platform::gfx::Context& ctx, const platform::Rect&) {
    const double w = bounds().width;
    const double h = bounds().height;
    const double day = static_cast<double>(kivCalendarDay::kDayLength);

    // A faint blue at night that fades out over the working part of the day.
    const Color night = Color::rgba(0, 0, 0.7, 0.07);
    const Color none = Color::rgba(0, 0, 0.7, 0);
    ctx.drawLinearGradient(Gradient{{{0.0, night}, {0.4, none}, {0.8, none}, {1.0, night}}}, {0, 0}, {w, 0});

    // The band: darker at its edges, and the darker the higher the performance.
    const double p = workingTime_.performance / 100.0;
    // A start at a quarter of kDayLength on a strip 480 wide falls at x = 120.
    const double x0 = w * static_cast<double>(workingTime_.from) / day;
    const double x1 = w * static_cast<double>(workingTime_.to) / day;
    // An empty or reversed interval, or a performance of zero, gets no band. At a performance of
    // 50 the edges have an alpha of 0.06 and the middle 0.025.
    if (x1 > x0 && p > 0) {
        ctx.drawLinearGradient(Gradient{{{0.0, Color::rgba(0, 0, 0, 0.12 * p)},
                                         {0.5, Color::rgba(0, 0, 0, 0.05 * p)},
                                         {1.0, Color::rgba(0, 0, 0, 0.12 * p)}}},
                               {x0, 0}, {x1, 0});
    }

    // Hour ticks from both edges, longer every six hours.
    ctx.beginPath();
    ctx.setLineWidth(0.5);
    ctx.setStrokeColor(Color::rgba(0, 0, 0, 0.3));
    for (int i = 0; i <= 24; ++i) {
        const double x = w * i / 24.0;
        const double len = i % 6 == 0 ? 8 : 5;
        ctx.moveTo(x, 0);
        ctx.lineTo(x, len);
        ctx.moveTo(x, h);
        ctx.lineTo(x, h - len);
    }
    ctx.stroke();
}
