/*
 * Shows one working interval of a day on two pickers and writes each selection straight back into
 * that day. Data goes round in a loop: setupPickersAnimated turns the stored seconds and
 * percentage into wheel rows, didSelectRow turns rows back into values, and after a time change
 * the wheels are set again from the corrected result. The picker methods tell the two pickers
 * apart by comparing addresses with timePicker_.
 */
#include "management/kivWorkingTimeController.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::ui::Device;
using platform::ui::Label;
using platform::ui::Orientation;
using platform::ui::PickerView;

namespace working_time_controller {
// Time wheels: start hour, start minute, separator, end hour, end minute.
constexpr long kStartHour = 0, kStartMinute = 1, kSeparator = 2, kEndHour = 3, kEndMinute = 4;
// Row r stands for (r + 1) * 5 percent, so row 0 is 5 % and row 39 is 200 %. Titles, selection and
// setup all rely on this mapping.
constexpr long kPerfRows = 40;  // 5 % to 200 % in steps of 5
const platform::gfx::Color kTint = platform::gfx::Color::rgba(0, 0.478, 1.0);
constexpr const char* kTitle = "Working time interval";
constexpr const char* kTimeCaption = "Time interval";
constexpr const char* kPerformanceCaption = "Performance";
}  // namespace working_time_controller
namespace wtc = working_time_controller;

// The index is stored unchecked; interval() tests it at each use.
std::shared_ptr<kivWorkingTimeController> kivWorkingTimeController::initWithDay(
    std::shared_ptr<kivCalendarDay> day, int64_t index, std::weak_ptr<kivWorkingTimeDelegate> delegate) {
    auto c = std::make_shared<kivWorkingTimeController>();
    c->day_ = std::move(day);
    c->index_ = index;
    c->kivDelegate_ = std::move(delegate);
    c->setTitle(platform::localized(wtc::kTitle));
    c->setPreferredContentSize({460, 250});
    return c;
}

// Looks the interval up anew on each call and returns null without a day or with an index out of
// range. The pointer leads into the day's own data, so writing through it edits the day.
kivWorkingInterval* kivWorkingTimeController::interval() {
    if (!day_ || index_ < 0 || index_ >= day_->timesCount()) return nullptr;
    return &day_->times()[static_cast<size_t>(index_)];
}

void kivWorkingTimeController::loadView() {
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Device::isTablet() ? platform::gfx::Color::white(1, 0.5) : platform::gfx::Color::white(1));
    // Needs the controller to be owned by a shared_ptr, as initWithDay arranges. The pickers get
    // weak pointers because the controller owns them, and strong ones would form a cycle.
    auto self = std::static_pointer_cast<kivWorkingTimeController>(shared_from_this());
    auto makePicker = [&] {
        auto p = std::make_shared<PickerView>();
        p->setShowsSelectionIndicator(true);
        p->setDataSource(std::weak_ptr<platform::ui::PickerViewDataSource>(self));
        p->setDelegate(std::weak_ptr<platform::ui::PickerViewDelegate>(self));
        root->addSubview(p);
        return p;
    };
    timePicker_ = makePicker();
    perfPicker_ = makePicker();
    // Reloading waits until timePicker_ is assigned: before that, numberOfComponents would take
    // the time picker for the performance one and answer 1 instead of 5.
    timePicker_->reloadAllComponents();
    perfPicker_->reloadAllComponents();
    auto makeLabel = [&](const char* key) {
        auto l = std::make_shared<Label>();
        l->setText(platform::localized(key));
        l->setFont(platform::gfx::Font::systemFont(18));
        l->setTextColor(wtc::kTint);
        l->setBackgroundColor(platform::gfx::Color::clear());
        root->addSubview(l);
        return l;
    };
    timeLabel_ = makeLabel(wtc::kTimeCaption);
    perfLabel_ = makeLabel(wtc::kPerformanceCaption);
}

void kivWorkingTimeController::viewDidLoad() { setupPickersAnimated(true); }

void kivWorkingTimeController::viewDidLayoutSubviews() { layout(); }

void kivWorkingTimeController::layout() {
    // Without pickers there is nothing to place yet.
    if (!timePicker_) return;
    const double top = topLayoutGuideLength();
    const double w = view()->bounds().width;
    const Orientation o = Device::orientation();
    // Any orientation other than the two portrait ones, even on a phone, gets the side-by-side
    // arrangement.
    const bool portraitPhone =
        !Device::isTablet() && (o == Orientation::Portrait || o == Orientation::PortraitUpsideDown);
    if (portraitPhone) {
        timeLabel_->setFrame(Rect{0, top + 8, w, 30});
        timePicker_->setFrame(Rect{0, top + 38, w, 180});
        perfLabel_->setFrame(Rect{0, top + 225, w, 30});
        perfPicker_->setFrame(Rect{0, top + 256, w, 180});
        timeLabel_->setTextAlignment(platform::gfx::TextAlignment::Center);
        perfLabel_->setTextAlignment(platform::gfx::TextAlignment::Center);
    } else {
        // At a width of 460 the time picker takes 300 and the performance picker the last 160.
        // Below 160 the maximum keeps the width and offset from going negative.
        timePicker_->setFrame(Rect{0, top + 40, std::max(0.0, w - 160), 216});
        perfPicker_->setFrame(Rect{std::max(0.0, w - 160), top + 40, 160, 216});
        // Both captions share one frame; they stay apart by being aligned to opposite edges.
        timeLabel_->setFrame(Rect{15, top + 10, std::max(0.0, w - 30), 30});
        perfLabel_->setFrame(Rect{15, top + 10, std::max(0.0, w - 30), 30});
        timeLabel_->setTextAlignment(platform::gfx::TextAlignment::Left);
        perfLabel_->setTextAlignment(platform::gfx::TextAlignment::Right);
    }
}

// Performance is turned into a row by truncation: 87 / 5 gives 17, less 1 is row 16, shown as 85
// %. Values under 5 would give row -1 and are held at row 0.
void kivWorkingTimeController::setupPickersAnimated(bool animated) {
    const kivWorkingInterval* t = interval();
    if (!t || !timePicker_) return;
    timePicker_->selectRow(kivCalendarDay::workingTimeHours(t->from), wtc::kStartHour, animated);
    timePicker_->selectRow(kivCalendarDay::workingTimeMinutes(t->from), wtc::kStartMinute, animated);
    timePicker_->selectRow(kivCalendarDay::workingTimeHours(t->to), wtc::kEndHour, animated);
    timePicker_->selectRow(kivCalendarDay::workingTimeMinutes(t->to), wtc::kEndMinute, animated);
    // A performance between multiples of 5 shows the one below it.
    perfPicker_->selectRow(std::max<long>(0, static_cast<long>(t->performance / 5) - 1), 0, animated);
}

long kivWorkingTimeController::numberOfComponents(PickerView& picker) {
    return &picker == timePicker_.get() ? 5 : 1;
}

long kivWorkingTimeController::numberOfRows(PickerView& picker, long component) {
    if (&picker != timePicker_.get()) return wtc::kPerfRows;
    switch (component) {
        case wtc::kStartHour: return 24;
        // One hour row more than the start wheel, so that an interval can end at 24:00.
        case wtc::kEndHour: return 25;
        case wtc::kSeparator: return 1;
        default: return 60;
    }
}

std::optional<std::string> kivWorkingTimeController::titleForRow(PickerView& picker, long row, long component) {
    char buf[16];
    if (&picker != timePicker_.get()) {
        std::snprintf(buf, sizeof buf, "%li%%", (row + 1) * 5);
    } else if (component == wtc::kSeparator) {
        return std::string("\u2014");
    } else if (component == wtc::kStartHour || component == wtc::kEndHour) {
        // Hours are padded with a space and minutes with a zero, so five past seven reads " 7" and
        // "05".
        std::snprintf(buf, sizeof buf, "%2li", row);
    } else {
        std::snprintf(buf, sizeof buf, "%02li", row);
    }
    return std::string(buf);
}

double kivWorkingTimeController::widthForComponent(PickerView& picker, long component) {
    if (&picker != timePicker_.get()) return 90;
    return component == wtc::kSeparator ? 30 : 50;
}

double kivWorkingTimeController::rowHeightForComponent(PickerView&, long) { return 40; }

void kivWorkingTimeController::didSelectRow(PickerView& picker, long row, long component) {
    kivWorkingInterval* t = interval();
    if (t && &picker == timePicker_.get()) {
        if (component == wtc::kStartHour || component == wtc::kStartMinute) {
            // The callback reports one wheel only, so both are read to form the time: 8 and 30
            // give 8 * 3600 + 30 * 60 = 30600 seconds.
            int64_t start = timePicker_->selectedRow(wtc::kStartHour) * 3600 +
                            timePicker_->selectedRow(wtc::kStartMinute) * 60;
            // A start cannot reach back into the previous interval.
            if (index_ > 0) start = std::max(start, day_->times()[static_cast<size_t>(index_ - 1)].to);
            t->from = start;
        } else if (component == wtc::kEndHour || component == wtc::kEndMinute) {
            // 24:00 is the latest end.
            if (timePicker_->selectedRow(wtc::kEndHour) == 24 && timePicker_->selectedRow(wtc::kEndMinute) != 0)
                timePicker_->selectRow(0, wtc::kEndMinute, true);
            // Read after the minute wheel was reset, so a choice of 24:15 counts as 24:00, or
            // 86400 seconds.
            int64_t end = timePicker_->selectedRow(wtc::kEndHour) * 3600 +
                          timePicker_->selectedRow(wtc::kEndMinute) * 60;
            // An end before the start collapses the interval to zero length: with a start of 9:00,
            // choosing 8:00 stores 9:00.
            if (t->from > end) end = t->from;
            t->to = std::min<int64_t>(end, kivCalendarDay::kDayLength);
        }
        // The separator has a single row and changes no time. For the other wheels the stored
        // values may differ from the chosen rows after clamping and normalising, so the wheels are
        // moved to match them.
        if (component != wtc::kSeparator) {
            day_->normalize(false);
            setupPickersAnimated(true);
        }
    } else if (t) {
        // Row 19 stores 100. The times are untouched, so the day needs no normalising here.
        t->performance = static_cast<float>((row + 1) * 5);
    }
    if (auto d = kivDelegate_.lock()) d->updateTimeIn(*day_, index_);
}
