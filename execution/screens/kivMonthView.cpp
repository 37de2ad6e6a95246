/*
 * Shows one month as a grid of six weeks, with marks for each day's done, running and planned
 * tasks, and reports the selected day to the parent. setDate is the centre: it works out the grid,
 * loads the period collection, fills the 42 cells and hands the selected cell to the parent;
 * swipes, header taps and taps on days of a neighbouring month all lead there. drawRect paints
 * from the stored cells and also sets dayWidth_, which the tap handling and the weekday names
 * depend on. The selected day is kept as a start of day, so it can be compared exactly with the
 * cells' dates.
 */
#include "execution/screens/kivMonthView.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::Calendar;
using platform::CalendarUnit;
using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

namespace kivMonthView_impl {

constexpr double kDay = 86400;
// A cell's text takes 15 points and its marks reach down to 20.5, which leaves 5.5 points before
// the next row.
constexpr double kRowHeight = 26;

// Status of a task for the day's order: 1 running, 2 planned, 3 done, 0 none.
int dayStatus(const std::shared_ptr<kivObject>& o) {
    // A real timing outranks a plan: a task that has both counts as running, or as done once the
    // real timing has an end.
    if (auto real = o->timing(kivTiming::kReal)) return real->end() ? 3 : 1;
    if (o->timing(kivTiming::kPlan)) return 2;
    return 0;
}

// A missing timing and a timing without a start both give nullopt, so the sorting treats them
// alike.
std::optional<double> startOf(const std::shared_ptr<kivObject>& o, int32_t mode) {
    auto t = o->timing(mode);
    return t ? t->start() : std::nullopt;
}

// Tasks without a start first, then by start.
int compareStarts(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

}  // namespace kivMonthView_impl

namespace mvi = kivMonthView_impl;

// Sorts by folder, status, real start, planned start and finally identifier. The keys are gathered
// once beforehand, so the comparisons need not look up folders and timings again. An absent list
// is left alone and not flagged as sorted.
void kivMonthViewDay::sortObjects() {
    if (isSorted_ || !kivObjects_) return;
    struct Key {
        uint64_t folder;
        int status;
        std::optional<double> real;
        std::optional<double> plan;
        uint64_t id;
    };
    std::vector<std::pair<Key, std::shared_ptr<kivObject>>> keyed;
    for (const auto& o : *kivObjects_) {
        auto folder = o->folderDiagramm();
        // Tasks without a folder get 0 and therefore come before those in folders with a higher
        // identifier.
        keyed.push_back({Key{folder ? folder->kivID() : 0, mvi::dayStatus(o), mvi::startOf(o, kivTiming::kReal),
                             mvi::startOf(o, kivTiming::kPlan), o->kivID()},
                         o});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        const Key& a = x.first;
        const Key& b = y.first;
        if (a.folder != b.folder) return a.folder < b.folder;
        if (a.status != b.status) return a.status < b.status;
        if (int c = mvi::compareStarts(a.real, b.real)) return c < 0;
        // Plans decide only between two tasks that both lack a real start. If just one lacks it,
        // the comparison above has already settled the order; equal real starts go on to the
        // identifier.
        if (!a.real && !b.real)
            if (int c = mvi::compareStarts(a.plan, b.plan)) return c < 0;
        return a.id < b.id;
    });
    kivPeriodCollection::ObjectList sorted;
    for (auto& [k, o] : keyed) sorted.push_back(o);
    kivObjects_ = std::move(sorted);
    isSorted_ = true;
}

// Returns the starts of 42 consecutive days, beginning with the calendar's first weekday on or
// before the 1st. If any date cannot be formed the result is empty, never partial.
std::vector<double> kivMonthView::gridDates(const Calendar& cal, long year, long month) {
    platform::DateComponents first;
    first.year = year;
    first.month = month;
    first.day = 1;
    first.hour = 0;
    auto firstDay = cal.date(first);
    if (!firstDay) return {};
    const long weekday = cal.component(CalendarUnit::Weekday, *firstDay);
    // Number of days shown from the month before. With weeks starting on weekday 2 and the 1st
    // falling on weekday 1, it is (1 - 2 + 7) % 7 = 6; adding 7 keeps the remainder from going
    // negative.
    const long back = (weekday - cal.firstWeekday() + 7) % 7;
    std::vector<double> out;
    // At most 6 leading days and 31 days of the month make 37, so 42 cells hold any month.
    for (long i = 0; i < 42; ++i) {
        // Steps by calendar days rather than by 86400 seconds, since a day with a clock change is
        // shorter or longer.
        auto d = cal.dateByAdding(CalendarUnit::Day, i - back, *firstDay);
        if (!d) return {};
        out.push_back(cal.startOfDay(*d));
    }
    return out;
}

std::vector<kivMonthView::Mark> kivMonthView::marksFor(int64_t done, int64_t running, int64_t planned,
                                                       double dayWidth) {
    // Each mark takes 7 points and 4 are held back: a 45-point cell has room for floor(41 / 7) =
    // 5. In a very narrow cell m is zero or negative and the loop does not run.
    const int64_t m = static_cast<int64_t>(std::floor((dayWidth - 4) / 7));
    int64_t r = 0, p = 0, d = 0;
    // Hands out places in rounds, running first, then planned, then done, so a large count cannot
    // crowd out the others. With 5 places for 10 done, 1 running and 2 planned, the first round
    // gives one to each and the second one to planned and one to done: 2 done, 1 running, 2
    // planned.
    while (r + p + d < m) {
        const int64_t before = r + p + d;
        if (r < running && r + p + d < m) ++r;
        if (p < planned && r + p + d < m) ++p;
        if (d < done && r + p + d < m) ++d;
        // A round that adds nothing means every task already has its mark; without this exit the
        // loop would not end while places remain.
        if (r + p + d == before) break;
    }
    std::vector<Mark> out(d, MarkDone);
    out.insert(out.end(), r, MarkRunning);
    out.insert(out.end(), p, MarkPlanned);
    return out;
}

kivMonthView::kivMonthView(const Rect& frame, const std::shared_ptr<kivMonthViewParent>& parent)
    : View(frame), parent_(parent), periodCollection_(std::make_unique<kivPeriodCollection>()) {
    using namespace platform::ui;
    firstWeekday_ = kivCalendar::baseCalendar().firstWeekday();
    setContentMode(ContentMode::Redraw);
    monthLabel_ = std::make_shared<Label>(Rect{15, 8, frame.width - 150, 27});
    monthLabel_->setAutoresizingMask(FlexibleWidth);
    monthLabel_->setTextColor(Color::white(1));
    monthLabel_->setBackgroundColor(Color::clear());
    monthLabel_->setFont(Font::systemFont(21));
    addSubview(monthLabel_);
    // The last row's marks end at kTop + 172.5, so the label starts just below the grid.
    dayLabel_ = std::make_shared<Label>(Rect{44, kTop + 180, frame.width - 55, 30});
    dayLabel_->setAutoresizingMask(FlexibleWidth);
    dayLabel_->setTextColor(Color::white(1));
    dayLabel_->setBackgroundColor(Color::clear());
    dayLabel_->setFont(Font::systemFont(17));
    addSubview(dayLabel_);
    // Must precede setDate, which fills existing cells but does not create them. The labels must
    // exist by then too, as setDate writes their texts. A living parent gets its first setDay
    // here, while this view is still being constructed.
    days_.resize(42);
    setDate(platform::Clock::now());

    auto right = std::make_shared<SwipeGestureRecognizer>();
    right->setDirection(SwipeRight);
    right->addAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) previousMonth();
    }, this);
    addGestureRecognizer(right);
    auto left = std::make_shared<SwipeGestureRecognizer>();
    left->setDirection(SwipeLeft);
    left->addAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) nextMonth();
    }, this);
    addGestureRecognizer(left);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) handleTap(g.locationInView(this));
    }, this);
    addGestureRecognizer(tap);
}

void kivMonthView::setDate(std::optional<double> date) {
    // Callers pass on the result of calendar arithmetic directly, so a failed month step leaves
    // the view as it was.
    if (!date) return;
    const Calendar cal = kivCalendar::baseCalendar();
    const auto c = cal.components(CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day, *date);
    year_ = c.year.value_or(year_);
    month_ = c.month.value_or(month_);
    date_ = cal.startOfDay(*date);
    const auto cells = gridDates(cal, year_, month_);
    if (cells.size() == 42) {
        startDate_ = cells.front();
        // The end is exclusive: the start of the day after the last cell. The fixed day length
        // serves only when the calendar gives no date.
        endDate_ = cal.startOfDay(cal.dateByAdding(CalendarUnit::Day, 1, cells.back()).value_or(cells.back() + mvi::kDay));
    }
    setMonthLabelText();
    // The collection gets the whole grid's range first; the loop then asks it for one day at a
    // time.
    periodCollection_->setPeriodFrom(startDate_, endDate_);
    for (std::size_t i = 0; i < days_.size() && i < cells.size(); ++i) {
        kivMonthViewDay& day = days_[i];
        const double d = cells[i];
        const auto dc = cal.components(CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Weekday, d);
        day.date = d;
        day.isWeekend = dc.weekday == 1 || dc.weekday == 7;
        day.isOuterPeriod = dc.month != month_;
        day.text.assign(1, ' ').append(std::to_string(dc.day.value_or(0)));  // not " " + ...: GCC 12 warns falsely at -O2
        // A cell ends exactly where the next begins, so days of 23 or 25 hours neither overlap nor
        // leave a gap.
        const double next = i + 1 < cells.size() ? cells[i + 1] : endDate_;
        std::array<int64_t, 3> counts{};
        day.setKivObjects(periodCollection_->objectsFrom(d, next, &counts));
        day.completeCount = counts[0];
        day.runCount = counts[1];
        day.plannedCount = counts[2];
    }
    for (auto& day : days_) {
        // Exact comparison of doubles works because both values come from the calendar's
        // startOfDay.
        if (day.date == date_) {
            if (auto p = parent_.lock()) p->setDay(day);
            break;
        }
    }
    setNeedsDisplay();
}

void kivMonthView::previousMonth() {
    setDate(kivCalendar::baseCalendar().dateByAdding(CalendarUnit::Month, -1, date_));
}

void kivMonthView::nextMonth() { setDate(kivCalendar::baseCalendar().dateByAdding(CalendarUnit::Month, 1, date_)); }

void kivMonthView::selectDay(std::size_t cell) {
    if (cell >= days_.size()) return;
    kivMonthViewDay& day = days_[cell];
    // A day of a neighbouring month needs a new grid, so setDate takes over and informs the parent
    // itself. Within the month the cells stay valid and only the selection moves.
    if (day.isOuterPeriod) {
        setDate(day.date);
        return;
    }
    date_ = day.date;
    setMonthLabelText();
    setNeedsDisplay();
    if (auto p = parent_.lock()) p->setDay(day);
}

bool kivMonthView::selectedIsToday() const {
    // date_ is a midnight, so at 15:00 today gives -54000, which is in range, while yesterday
    // gives -140400 and tomorrow 32400, which are not.
    const double i = date_ - platform::Clock::now();
    return -mvi::kDay < i && i <= 0;
}

void kivMonthView::handleTap(platform::Point p) {
    const double w = bounds().width;
    // dayWidth_ comes from drawRect; testing it prevents a division by zero in the column below.
    if (Rect{kPaddingLeft, kTop + 22, w, 182}.contains(p) && dayWidth_ > 0) {
        const long row = static_cast<long>((p.y - kTop - 22) / mvi::kRowHeight);
        const long column = static_cast<long>((p.x - kPaddingLeft) / dayWidth_);
        // The touch area is larger than the grid, so row 6 or column 7 can come out and must be
        // dropped. With a width of 320 the columns are 44 points wide and end 308 points in, but
        // the area goes on to 320.
        if (row <= 5 && column <= 6) selectDay(static_cast<std::size_t>(7 * row + column));
        return;
    }
    // Same limit as in drawRect, which draws no arrows in a narrower view; there the month is
    // changed by swiping.
    if (w < 250) return;
    if (Rect{w - 150, 5, 55, 30}.contains(p)) previousMonth();
    else if (Rect{w - 95, 5, 40, 30}.contains(p)) {
        if (!selectedIsToday()) setDate(platform::Clock::now());
    } else if (Rect{w - 55, 5, 55, 30}.contains(p)) nextMonth();
}

void kivMonthView::resetFrame() {
    const double w = bounds().width;
    // The wide form leaves the right side free for the arrows and the today dot. Below 250 points
    // these are absent, so the label may use the full width.
    monthLabel_->setFrame(w < 250 ? Rect{15, 8, w - 30, 27} : Rect{15, 8, w - 150, 27});
    setNeedsDisplay();
}

void kivMonthView::layoutSubviews() {
    View::layoutSubviews();
    resetFrame();
}

void kivMonthView::setMonthLabelText() {
    // The texts are chosen by the space left beside the header buttons. For a view of 320 points
    // this is 170: a short month name, the full year and a medium date style.
    const double w = bounds().width - 150;
    const Calendar cal = kivCalendar::baseCalendar();
    const auto names = cal.monthSymbols(w >= 220 ? platform::SymbolWidth::Full : platform::SymbolWidth::Short,
                                        platform::SymbolContext::Standalone);
    // Months count from 1 and the names from 0; a month outside the list gives an empty name.
    const std::string name = month_ >= 1 && month_ <= static_cast<long>(names.size()) ? names[month_ - 1] : "";
    monthLabel_->setText(name + " " + std::to_string(w >= 170 ? year_ : year_ % 100));
    platform::DateFormatter f(w < 150   ? platform::DateStyle::Short
                              : w < 180 ? platform::DateStyle::Medium
                              : w < 240 ? platform::DateStyle::Long
                                        : platform::DateStyle::Full,
                              platform::DateStyle::None);
    const double i = date_ - platform::Clock::now();
    if (-mvi::kDay < i && i < 0) dayLabel_->setText("Today");
    else if (-2 * mvi::kDay < i && i < 0) dayLabel_->setText("Yesterday");
    else if (0 < i && i < mvi::kDay) dayLabel_->setText("Tomorrow");
    else dayLabel_->setText(f.format(date_));
}

int kivMonthView::weekDayIndForSection(int column) const {
    // Turns a column into a zero-based index into the weekday names, while firstWeekday_ counts
    // from 1. With firstWeekday_ 2, column 0 gives 1, and column 6 gives 7, which wraps to 0.
    int ind = firstWeekday_ + column - 1;
    if (firstWeekday_ + column >= 8) ind -= 7;
    return ind;
}

std::string kivMonthView::weekDayNameForSection(int column) const {
    const auto names = kivCalendar::baseCalendar().weekdaySymbols(
        dayWidth_ > 30 ? platform::SymbolWidth::Short : platform::SymbolWidth::VeryShort);
    const int ind = weekDayIndForSection(column);
    return ind >= 0 && ind < static_cast<int>(names.size()) ? names[ind] : "";
}

void kivMonthView::drawRect(platform::gfx::Context& ctx, const Rect&) {
    const double w = bounds().width;
    // Refreshed with each drawing because the texts depend on the current width and time as well
    // as on the date.
    setMonthLabelText();
    ctx.setFillColor(Color::black());
    ctx.fillRect(bounds());
    if (w >= 250) {
        ctx.save();
        ctx.setStrokeColor(Color::white(1));
        ctx.setLineWidth(2);
        ctx.beginPath();
        ctx.moveTo(w - 107, 12);
        ctx.lineTo(w - 115, 20);
        ctx.lineTo(w - 107, 28);
        ctx.moveTo(w - 23, 12);
        ctx.lineTo(w - 15, 20);
        ctx.lineTo(w - 23, 28);
        ctx.stroke();
        ctx.restore();
        // The dot that leads back to today appears only while another day is selected, matching
        // the test in handleTap.
        if (!selectedIsToday()) {
            ctx.setFillColor(Color::rgba(1, 0, 0));
            ctx.fillEllipse({w - 78, 7, 26, 26});
        }
    }
    // Rounds down to half points so that seven columns fit: a width of 323 gives 44.5. It must be
    // set before the weekday names are drawn, since their length depends on it.
    dayWidth_ = std::floor((w - 10) / 7 * 2) / 2;
    const Font small = Font::systemFont(11);
    for (int c = 0; c < 7; ++c)
        ctx.drawText(weekDayNameForSection(c), {kPaddingLeft + c * dayWidth_, kTop, dayWidth_, 15}, small,
                     Color::white(1, 0.4), platform::gfx::TextAlignment::Center);
    const double now = platform::Clock::now();
    bool ringed = false;
    for (int r = 0; r < 6; ++r) {
        const double y = kTop + 22 + mvi::kRowHeight * r;
        for (int c = 0; c < 7; ++c) {
            const double x = kPaddingLeft + c * dayWidth_;
            const kivMonthViewDay& day = days_[7 * r + c];
            // The selection is tested before today, so a selected today gets the blue disc and not
            // the red one.
            if (!ringed && day.date == date_) {
                ctx.setFillColor(Color::rgba(0, 0, 0.7));
                ctx.fillEllipse({x + dayWidth_ / 2 - 11, y - 5, 24, 24});
                ringed = true;
            } else if (!ringed && day.date <= now && now - day.date < mvi::kDay) {
                ctx.setFillColor(Color::rgba(0.5, 0, 0));
                ctx.fillEllipse({x + dayWidth_ / 2 - 11, y - 5, 24, 24});
            }
            const Color text = day.isOuterPeriod ? Color::white(1, 0.2)
                               : day.isWeekend   ? Color::rgba(0.5, 0.5, 1)
                                                 : Color::white(1);
            ctx.drawText(day.text, {x, y, dayWidth_, 15}, small, text, platform::gfx::TextAlignment::Center);
            const auto marks = marksFor(day.completeCount, day.runCount, day.plannedCount, dayWidth_);
            const double alpha = day.isOuterPeriod ? 0.4 : 1;
            // Centres the row of marks under the disc, whose middle is one point right of the
            // cell's. In a 44-point cell three marks start at 22 + 2 - 10.5 = 13.5 and end at
            // 32.5, around the disc's middle at 23.
            double xm = x + dayWidth_ / 2 + 2 - 3.5 * static_cast<double>(marks.size());
            for (Mark m : marks) {
                if (m == MarkRunning) {
                    ctx.setFillColor(Color::rgba(1, 0.3, 0.2, alpha));
                    ctx.beginPath();
                    ctx.moveTo(xm, y + 14.5);
                    ctx.lineTo(xm + 5, y + 17.5);
                    ctx.lineTo(xm, y + 20.5);
                    ctx.closePath();
                    ctx.fill();
                } else {
                    ctx.setFillColor(m == MarkDone ? Color::rgba(0, 0.2, 0, alpha) : Color::rgba(0.4, 0, 0.2, alpha));
                    ctx.fillEllipse({xm, y + 15, 5, 5});
                }
                xm += 7;
            }
        }
    }
    ctx.setFillColor(Color::rgba(0.1, 0.1, 1));
    // Sits to the left of dayLabel_, level with its text; the line below closes off the view's
    // header and grid just under that label.
    ctx.fillEllipse({18, kTop + 191, 10, 10});
    ctx.setFillColor(Color::white(0.4));
    ctx.fillRect({0, kTop + 213, w, 1});
}
