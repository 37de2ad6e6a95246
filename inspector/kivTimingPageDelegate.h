#pragma once
// The Schedule page (tab 1): when and how the object runs. Five sections: 0 real timings,
// 1 planned timings (one row per record, one "No timing" row when there is none), 2 fix
// start, flow mode and (resources and documents) the milestone, 3 the working calendar and,
// when the own and the actual calendar differ, "Inspect actual calendar", 4 posting to the
// calendar or reminders and the event row.
//
// Snapshots: the timing lists and the cycle display modes are read from the object only when
// the table asks for the row count of section 0 or 1; cells, heights and taps use the lists
// of that count, so a row always shows the record the table counted.
//
// Without a calendar store (no calendar watch) there is no posting choice: section 4 holds
// the event row alone, which opens the calendar-event conditions card.
//
// A read-only card (an object in a locked diagram) changes nothing: no switch, flow mode,
// calendar or posting change is taken, the event view opens without editing and its
// callback stores nothing. Timing rows and the event row still open their cards.
#include <cstdint>
#include <memory>

#include "core/kivObject.h"
#include "inspector/kivInspectorPageDelegate.h"
#include "management/kivCalendarSelectionDelegate.h"
#include "platform/services/calendar/EventViewController.h"

class kivTiming;

class kivTimingPageDelegate : public kivInspectorPageDelegate,
                              public kivCalendarSelectionDelegate,
                              public platform::services::EventViewDelegate,
                              public std::enable_shared_from_this<kivTimingPageDelegate> {
public:
    static constexpr long kRealSection = 0, kPlanSection = 1, kOptionsSection = 2, kCalendarSection = 3,
                          kPostSection = 4;
    static constexpr double kRowHeight = 44;
    static constexpr double kFirstHeaderHeight = 37;
    // Display mode bit of the timing cell: the context line is always shown.
    static constexpr int64_t kContextLineMode = 2;

    explicit kivTimingPageDelegate(std::weak_ptr<PageInspector> inspector);

    // ---- snapshots ----
    const TimingList& realTimings() const { return realTimings_; }
    const TimingList& planTimings() const { return planTimings_; }
    int64_t realCellMode() const { return realCellMode_; }
    int64_t planCellMode() const { return planCellMode_; }
    // The display mode of both timing sections.
    int64_t cellMode() const { return realCellMode_ | planCellMode_; }
    // The record of a timing row; none past the snapshot's end or outside sections 0 and 1.
    std::shared_ptr<kivTiming> timingForRowAtIndexPath(const platform::ui::IndexPath& indexPath) const;
    // The row of the event row in section 4 (1, or 0 without a calendar store).
    static long eventRow();

    // ---- model ----
    InspectorPageModel model() override;

    // ---- actions ----
    void startFixerChanged(bool on);
    void calendarPostTypeChanged(long type);
    void openCalendars();
    void openActualCalendar();
    void openTimingCard(const std::shared_ptr<kivTiming>& timing);
    void openEvent();
    void removeOwnCalendar();
    void selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) override;
    void eventViewControllerDidComplete(platform::services::EventViewController& controller,
                                        platform::services::EventViewAction action) override;

    // ---- edit contract: the calendar row switches between its editing and viewing forms ----
    void startEdit() override;
    void saveEdited() override;
    void cancelEdited() override;

    // ---- table ----
    // Sections 0 and 1 take their snapshot here.
    long numberOfRows(platform::ui::TableView& tableView, long section) override;

private:
    InspectorSection timingSection(int32_t mode);
    InspectorSection optionsSection(const std::shared_ptr<kivObject>& obj);
    InspectorSection calendarSection(const std::shared_ptr<kivObject>& obj);
    InspectorSection postSection(const std::shared_ptr<kivObject>& obj);
    void refreshSnapshot(int32_t mode);
    void push(std::shared_ptr<platform::ui::ViewController> controller);

    TimingList realTimings_, planTimings_;
    int64_t realCellMode_ = 0, planCellMode_ = 0;
};
