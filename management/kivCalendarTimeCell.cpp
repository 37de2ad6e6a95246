/*
 * Shows one working interval as a table row: a bar view across the cell with labels for the start,
 * a dash, the end and the performance on top. The constructor builds the subviews once,
 * setInterval refills them for each interval shown, and layoutSubviews refits only the bar, so the
 * labels keep the fixed positions they were given.
 */
#include "management/kivCalendarTimeCell.h"

#include "management/kivCalendarTimesView.h"
#include <algorithm>

#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::gfx::Font;
using platform::gfx::TextAlignment;

kivCalendarTimeCell::kivCalendarTimeCell(std::string reuseIdentifier, double width, double height)
    : TableViewCell(platform::ui::CellStyle::Default, std::move(reuseIdentifier)) {
    setFrame(Rect{0, 0, width, height});
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    timesView_ = std::make_shared<kivCalendarTimesView>(Rect{15, 0, std::max(0.0, width - 30), height});
    contentView().addSubview(timesView_);
    // Called after the bar has been added, so each label lies above it; adding the bar last would
    // paint its gradients and ticks over the text.
    auto label = [&](double x, double w, const Font& font, TextAlignment align) {
        auto l = std::make_shared<platform::ui::Label>(Rect{x, 12, w, 20});
        l->setFont(font);
        l->setTextAlignment(align);
        l->setBackgroundColor(platform::gfx::Color::clear());
        contentView().addSubview(l);
        return l;
    };
    from_ = label(15, 70, Font::boldSystemFont(15), TextAlignment::Right);
    dash_ = label(87, 23, Font::systemFont(15), TextAlignment::Center);
    dash_->setText("\u2014");
    // Wider than 40 so "24:00" fits in this font at 15 points.
    to_ = label(112, 52, Font::boldSystemFont(15), TextAlignment::Right);
    perf_ = label(172, 60, Font::systemFont(15), TextAlignment::Right);
}

void kivCalendarTimeCell::setInterval(const kivWorkingInterval& interval, const std::string& performanceText) {
    timesView_->setWorkingTime(interval);
    from_->setText(kivCalendarDay::workingTimeDesc(interval.from));
    to_->setText(kivCalendarDay::workingTimeDesc(interval.to));
    perf_->setText(performanceText);
}

void kivCalendarTimeCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The bar spans the content as it is now (narrower while editing controls show).
    const Rect content = contentView().bounds();
    // A content width of 320 gives a bar of 290 with 15 free on each side; below 30 the width is
    // held at zero instead of going negative.
    timesView_->setFrame(Rect{15, 0, std::max(0.0, content.width - 30), content.height});
}
