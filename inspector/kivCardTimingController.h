#pragma once
// The timing card: edits one timing record (real or planned) of the card's object - its start
// and end, its progress or decision, the confirmation of a resource or trigger, and whether the
// run failed - and shows its execution context and, below, the timing of the other mode in the
// same context (the pair timing).
//
// Rules:
// - Every edit goes straight into the run engine with the card's own timing's mode and context
//   (never the class-wide mode), then tells the host objectChanged, then shows what the timing
//   holds afterwards: the engine snaps, clamps or overrides, the card never refuses a value.
// - The card edits the same record for its whole life; it keeps the timing, never the host.
//   The object is the host's, asked each time, except for the start row's first state and the
//   pair timing, which ask the timing's own object.
// - Sections by kind: 0 context (only when the timing has one), 1 state / decision /
//   confirmation / progress, 2 dates, 3 execution failed, 4 pair timing (only when there is
//   one). Table section s is kind s + 1 without a context and kind s with one.
// - Date rows have a state: 0 locked, 1 closed, 2 open (picker shown). setupDateModes moves the
//   focus after a change that reaches or leaves completion; a tap toggles 1 and 2.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivObject;
class kivTiming;
namespace platform::ui {
class DatePicker;
class SegmentedControl;
class TableViewCell;
}  // namespace platform::ui

class kivCardTimingController : public platform::ui::TableViewController {
public:
    // Kinds of section.
    enum SectionKind : long { kContext = 0, kState = 1, kDates = 2, kFailed = 3, kPair = 4 };
    // Row states of the date rows.
    enum DateRowState : int64_t { kLocked = 0, kClosed = 1, kOpen = 2 };
    // What an open picker sets.
    enum EditMode : int64_t { kTimeOnly = 0, kDateOnly = 1, kDateAndTime = 2 };
    // View tags in the cells.
    static constexpr int kSliderTag = 1, kSwitchTag = 4, kIconTag = 7, kTitleTag = 8, kValueTag = 11, kLockTag = 12,
                         kVerticalModeTag = 46, kHorizontalModeTag = 47, kPickerTag = 49;

    // initWithDelegate: (the class-wide timing mode)
    explicit kivCardTimingController(std::weak_ptr<kivCardDelegate> host);
    // The mode that stands for the class-wide timing mode.
    static constexpr int32_t kCurrentMode = -1;
    // initWithDelegate:mode: (kivTiming::kReal, kivTiming::kPlan or kCurrentMode): the host's
    // `timing` when it answers one, else the object's real or planned timing.
    kivCardTimingController(std::weak_ptr<kivCardDelegate> host, int32_t mode);
    // initWithDelegate:timing:
    kivCardTimingController(std::weak_ptr<kivCardDelegate> host, std::shared_ptr<kivTiming> timing);

    // A close button (host dismissCard) on the right of the bar, for a card opened at its stage.
    void addDismissButton();

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> d) { kivDelegate_ = std::move(d); }
    const std::shared_ptr<kivTiming>& timing() const { return timing_; }
    void setTiming(std::shared_ptr<kivTiming> t) { timing_ = std::move(t); }
    int32_t timingMode() const { return timingMode_; }
    int64_t startDateMode() const { return startDateMode_; }
    int64_t endDateMode() const { return endDateMode_; }
    int64_t startDateEditMode() const { return startDateEditMode_; }
    int64_t endDateEditMode() const { return endDateEditMode_; }

    // ---- helpers ----
    void setupDateModes();
    void setPickerFocus();
    long sectionTypeFor(long section) const;
    long sectionFor(long kind) const;
    std::shared_ptr<kivTiming> pairTiming() const;

    // ---- control actions ----
    void startDateChanged(platform::ui::DatePicker& picker);
    void endDateChanged(platform::ui::DatePicker& picker);
    void startDateModeAction(platform::ui::SegmentedControl& control);
    void endDateModeAction(platform::ui::SegmentedControl& control);
    void dateModeAction(platform::ui::SegmentedControl& control, bool start);
    void progressChanged(float value);
    void confirmChanged(bool on);
    void failedChanged(bool on);

    // ---- table ----
    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void willAnimateRotationToInterfaceOrientation(platform::ui::Orientation to, double duration) override;

private:
    std::shared_ptr<kivObject> object() const;
    int32_t state() const;
    bool hasContext() const;
    // The date rows and the pair row show the phone's upright layout.
    static bool isPhonePortrait();
    std::shared_ptr<platform::ui::TableViewCell> reusable(platform::ui::TableView& tableView, const char* identifier);
    void fillContext(platform::ui::TableViewCell& cell);
    void fillSwitch(platform::ui::TableViewCell& cell, const std::string& text, bool on, bool enabled,
                    void (kivCardTimingController::*action)(bool));
    void fillProgress(platform::ui::TableViewCell& cell);
    void fillDate(platform::ui::TableViewCell& cell, long row);
    void decide(long row);
    // The cell of a date row when it is on screen.
    platform::ui::TableViewCell* visibleDateCell(long row);
    void reloadPair();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivTiming> timing_;
    int32_t timingMode_ = 0;
    int64_t startDateMode_ = kLocked, endDateMode_ = kLocked;
    int64_t startDateEditMode_ = kDateAndTime, endDateEditMode_ = kDateAndTime;
};
