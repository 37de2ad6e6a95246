/*
 * Lays out one timing record as a stack of rows in a reusable table cell. Setting a timing runs
 * the whole layout, which walks a running y down the cell, makes child views as it first touches
 * them and hides those the record does not need. The texts of the state row come from a static
 * function that reads only the timing and its object. The height is computed separately, without a
 * cell, so its conditions and row steps have to match the layout's.
 */
#include "inspector/kivTimingCell.h"

#include <cstdio>

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

using platform::Rect;
using platform::ui::Label;

namespace timing_cell {
// Rows are 17 high and start 20 apart, which leaves a gap of 3 between them.
constexpr double kRowStep = 20;
constexpr double kRowHeight = 17;
constexpr double kFontSize = 14;
}  // namespace timing_cell

kivTimingCell::kivTimingCell() : TableViewCell(platform::ui::CellStyle::Default, TimingCellIdentifier) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
}

std::shared_ptr<kivTimingCell> kivTimingCell::cellForTable(platform::ui::TableView& table) {
    // The cast gives null both when the table has no cell to reuse and when the cell is of another
    // class; either way a new one is made.
    if (auto cell = std::dynamic_pointer_cast<kivTimingCell>(table.dequeueReusableCell(TimingCellIdentifier)))
        return cell;
    return std::make_shared<kivTimingCell>();
}

// Must agree with setupViews. With a title, the state row is at 25 and the start row at 45, ending
// at 62; 6 below that gives 68. Without the title everything moves up by 20, hence 48. Title,
// context and end together give 108.
double kivTimingCell::heightFor(const std::shared_ptr<kivTiming>& timing, int64_t mode) {
    if (!timing) return 40;
    double h = (mode & kModeTitle) ? 68 : 48;
    if ((mode & kModeContext) || timing->context()) h += timing_cell::kRowStep;
    if (timing->end()) h += timing_cell::kRowStep;
    return h;
}

const platform::gfx::Font& kivTimingCell::font() {
    static const auto f = platform::gfx::Font::systemFont(timing_cell::kFontSize);
    return f;
}

const platform::gfx::Font& kivTimingCell::boldFont() {
    static const auto f = platform::gfx::Font::boldSystemFont(timing_cell::kFontSize);
    return f;
}

// The timing must not be null; setupViews returns before calling this when there is none. The
// order of the checks matters: failed and stopped win over any decision, confirmation or
// percentage.
std::pair<std::string, std::string> kivTimingCell::stateTexts(const std::shared_ptr<kivTiming>& t) {
    const kivTiming& timing = *t;
    auto L = [](const char* key) { return platform::localized(key); };
    auto shared = timing.object();
    const int32_t state = kivObject::timingState(t);
    if (state == TimingStateFailed) return {L("Status"), L(timing.isFailed() ? "Timing failed" : "Timing instantly failed")};
    if (state == TimingStateStopped) return {L("Status"), L("Timing stopped")};
    const bool done = timing.progress() == 1.0f;
    // The object may be absent; the type then defaults to ObjectTypeObject, and the later branches
    // test the pointer before relying on it.
    const int32_t type = shared ? shared->kivType() : ObjectTypeObject;
    if (type == ObjectTypeDecisionPoint) {
        auto* decision = dynamic_cast<kivDecisionStep*>(shared.get());
        // The out port of a finished timing selects the alternative's text. Until progress is
        // exactly 1, the row says that no decision was made.
        if (done && decision) return {L("Decision"), decision->altText(static_cast<uint64_t>(timing.outPort()))};
        return {L("Decision"), L("[No decision]")};
    }
    const int32_t section = kivObject::kivTypeSection(type);
    if (shared && (section == ObjectSectionResource || section == ObjectSectionTrigger))
        return {L("Status"), L(done ? "Confirmed" : "Unconfirmed")};
    char buf[32];
    // Rounded to a whole percent, so a progress of 0.426 reads "43%".
    std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(timing.progress()) * 100.0);
    return {L("Progress"), buf};
}

// ---- children ----

Label& kivTimingCell::made(std::shared_ptr<Label>& slot, bool caption, bool bold, const char* text) {
    // Style, font and text apply only on creation; later calls return the label as it is, so the
    // frame given here is just a starting one.
    if (slot) return *slot;
    slot = std::make_shared<Label>(Rect{10, 5, 90, timing_cell::kRowHeight});
    slot->setBackgroundColor(platform::gfx::Color::clear());
    slot->setFont(bold ? boldFont() : font());
    if (caption) {
        slot->setTextColor(platform::ui::look::tint());
        slot->setTextAlignment(platform::gfx::TextAlignment::Right);
        // Captions keep their width and left position when the cell is resized after layout, while
        // values stretch with it.
        slot->setAutoresizingMask(platform::ui::FlexibleRightMargin);
    } else {
        slot->setTextAlignment(platform::gfx::TextAlignment::Left);
        slot->setAutoresizingMask(platform::ui::FlexibleWidth);
    }
    if (text) slot->setText(platform::localized(text));
    contentView().addSubview(slot);
    return *slot;
}

Label& kivTimingCell::titleLabel() {
    // Tested here as well as in made, so that the frame and tint are set only once.
    if (!titleLabel_) {
        made(titleLabel_, false, true);
        titleLabel_->setFrame(Rect{50, 5, 200, timing_cell::kRowHeight});
        titleLabel_->setTextColor(platform::ui::look::tint());
    }
    return *titleLabel_;
}

kivIconView& kivTimingCell::contextIcon() {
    if (!contextIcon_) {
        contextIcon_ = std::make_shared<kivIconView>(Rect{10, 5, 18, 18});
        contextIcon_->setIconCode(iconContext);
        contextIcon_->setIconColor(platform::ui::look::tint());
        contentView().addSubview(contextIcon_);
    }
    return *contextIcon_;
}

Label& kivTimingCell::context() { return made(context_, false, true); }
Label& kivTimingCell::stateLabel() { return made(stateLabel_, true, false); }
Label& kivTimingCell::state() { return made(state_, false, false); }
Label& kivTimingCell::startLabel() { return made(startLabel_, true, false, "Start"); }
Label& kivTimingCell::start() { return made(start_, false, false); }
Label& kivTimingCell::endLabel() { return made(endLabel_, true, false, "End"); }
Label& kivTimingCell::end() { return made(end_, false, false); }

// ---- layout ----

void kivTimingCell::setTiming(std::shared_ptr<kivTiming> timing) {
    timing_ = std::move(timing);
    setupViews();
}

void kivTimingCell::setupViews() {
    const double w = contentView().bounds().width;
    const double h = timing_cell::kRowHeight;
    // Unhides both labels, since an earlier timing may have hidden them. The value starts at 110
    // and leaves 10 at the right: in a width of 320 it is 200 wide.
    auto row = [&](Label& caption, Label& value, double y, const std::string& text) {
        caption.setHidden(false);
        caption.setFrame(Rect{10, y, 90, h});
        value.setHidden(false);
        value.setFrame(Rect{110, y, w - 120, h});
        value.setText(text);
    };
    Label& title = titleLabel();
    // The title label doubles as the message here, whatever the mode bits say, and is placed to
    // suit the fixed height of 40.
    if (!timing_) {
        title.setHidden(false);
        title.setFrame(Rect{20, 12, w - 20, h});
        title.setText(platform::localized("No timing"));
        contextIcon().setHidden(true);
        for (Label* l : {&context(), &stateLabel(), &state(), &startLabel(), &start(), &endLabel(), &end()})
            l->setHidden(true);
        return;
    }
    double y = 5;
    if (mode_ & kModeTitle) {
        title.setHidden(false);
        title.setFrame(Rect{50, 5, w - 60, h});
        const int32_t m = timing_->mode();
        // Any other mode leaves the text empty, but the title row still takes its space.
        title.setText(m == kivTiming::kReal   ? platform::localized("Real timing")
                      : m == kivTiming::kPlan ? platform::localized("Planned timing")
                                              : std::string());
        y = 25;
    } else {
        title.setHidden(true);
    }
    // The same condition as in heightFor; change both together, or the rows below no longer fit
    // the cell.
    if ((mode_ & kModeContext) || timing_->context()) {
        contextIcon().setHidden(false);
        contextIcon().setFrame(Rect{82, y - 1, 18, 18});
        context().setHidden(false);
        context().setFrame(Rect{110, y, w - 120, h});
        // "Main flow" appears only when the mode bit forces the row for a timing without a
        // context.
        context().setText(timing_->context() ? *timing_->context() : platform::localized("Main flow"));
        y += timing_cell::kRowStep;
    } else {
        contextIcon().setHidden(true);
        context().setHidden(true);
    }
    const auto [caption, value] = stateTexts(timing_);
    // Set on every layout because this caption varies with the timing, unlike "Start" and "End",
    // which are set once.
    stateLabel().setText(caption);
    row(stateLabel(), state(), y, value);
    y += timing_cell::kRowStep;
    row(startLabel(), start(), y, timing_->startDateString().value_or(""));
    // With title and context shown too, this row lands at 85 and ends at 102, within the 108 that
    // heightFor answers.
    if (timing_->end()) {
        y += timing_cell::kRowStep;
        row(endLabel(), end(), y, timing_->endDateString().value_or(""));
    } else {
        endLabel().setHidden(true);
        end().setHidden(true);
    }
}
