// The week-strip icon of a calendar: seven day columns, working intervals filled in.
#include <cmath>

#include "platform/graphics/ImageContext.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
constexpr double kIconSide = 31;
// Icons are drawn for a high-density screen; smaller screens scale them down.
constexpr double kIconScale = 2;
}  // namespace

// Drawn on the first call and then kept in icon_, so a changed week shows only after icon_ has
// been cleared. The reference points into the calendar.
const platform::Image& kivCalendar::icon() {
    if (icon_) return *icon_;
    platform::gfx::ImageContext ctx(platform::Size{kIconSide, kIconSide}, kIconScale, false);
    ctx.save();
    ctx.beginPath();
    ctx.moveTo(4, 0);
    // Four corner arcs of radius 4 outline a rounded square; clipping to it rounds off everything
    // drawn later.
    ctx.addArc(27, 4, 4, -M_PI / 2, 0, 0);
    ctx.addArc(27, 27, 4, 0, M_PI / 2, 0);
    ctx.addArc(4, 27, 4, M_PI / 2, M_PI, 0);
    ctx.addArc(4, 4, 4, M_PI, 3 * M_PI / 2, 0);
    ctx.closePath();
    ctx.clip();
    platform::gfx::Gradient gradient{{{0, platform::gfx::Color::rgba(0.8, 0.8, 0.8, 1)},
                                      {0.26, platform::gfx::Color::rgba(1, 1, 1, 1)},
                                      {1.0, platform::gfx::Color::rgba(0.6, 0.6, 0.6, 1)}}};
    // The gradient ends at 40, below the 31-point side, so the bottom edge shows a grey of about
    // 0.72, not the final 0.6.
    ctx.drawLinearGradient(gradient, platform::Point{0, 0}, platform::Point{0, 40});
    ctx.setFillColor(platform::gfx::Color::rgba(0, 0, 0, 0.15));
    for (int i = 0; i < 7; ++i) ctx.fillRect(platform::Rect{2.0 + 4 * i, 2, 3, 27});
    int first = baseCalendar().firstWeekday();
    for (int i = 0; i < 7; ++i) {
        // firstWeekday counts from 1 and weekDays_ from 0. With a first weekday of 2, column 0
        // shows index 1 and column 6 wraps round to index 0.
        const auto& day = weekDays_[static_cast<size_t>((first + i - 1) % 7)];
        for (const auto& t : day->times()) {
            // Performance sets the opacity: 100 gives 0.4, 50 gives 0.2.
            ctx.setFillColor(platform::gfx::Color::rgba(0, 0, 0.4, t.performance * 0.4 / 100));
            ctx.fillRect(platform::Rect{2.0 + 4 * i, static_cast<double>(t.from) * 27 / 86400, 3,
                                        static_cast<double>(t.to - t.from) * 27 / 86400});
        }
    }
    ctx.restore();
    icon_ = ctx.image();
    return *icon_;
}
