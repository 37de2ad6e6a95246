#pragma once
// The older timing page: the current run of the host's object (the object's timing in the
// class-wide mode and its current context), changed only through the object's plain setters.
// One table of three sections - 0 progress, decision or confirmation; 1 the Start and End
// rows; 2 a summary of the pair timing (the object's stored record of the other mode) - and
// one date picker under it that edits the selected date row. Only the single-table card opens
// it, and only on a platform generation we never run on; it is reached by code.
//
// trackDate says what the picker edits: 0 nothing, 1 the start, 2 the end. It is 0 only while
// the page itself sets the picker, so those values are never written back. Every appearance
// and every completion or reopening chooses the focus again: the end of a run that has one
// (a trigger only when manual), else the start when it may change; otherwise the picker hides.
// Section 0 is never reloaded: its controls keep what the user set; a decision pick moves the
// check marks by hand. Nothing is cached: object and timing are read anew on every use.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/tables/TableView.h"

class kivCardDelegate;
class kivObject;
class kivTiming;
namespace platform::ui {
class DatePicker;
class SegmentedControl;
class Slider;
class Switch;
}  // namespace platform::ui

class kivCardTiming6Controller : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
public:
    // View tags.
    static constexpr int kSliderTag = 1, kSwitchTag = 4, kModeTag = 46;
    static constexpr int kPairStartTag = 5, kPairEndTag = 6, kPairEndCaptionTag = 7, kPairTitleTag = 8,
                         kPairThirdCaptionTag = 9, kPairThirdTag = 10;
    static constexpr double kRowHeight = 45, kPairRowHeight = 77;
    // trackDate values.
    static constexpr int64_t kTrackNone = 0, kTrackStart = 1, kTrackEnd = 2;

    // initWithDelegate:
    explicit kivCardTiming6Controller(std::weak_ptr<kivCardDelegate> host);
    ~kivCardTiming6Controller() override;

    // The caption and value that sum up a run of the object: "Decision" and the chosen
    // option (or "[No decision]"), "Status" and "Confirmed"/"Unconfirmed" for resources and
    // triggers, otherwise "Progress" and the rounded percent. Complete means exactly 1.0.
    static std::pair<std::string, std::string> timingSummary(kivObject& obj, const kivTiming& timing);

    void addDismissButton();
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }
    int64_t trackDate() const { return trackDate_; }
    platform::ui::TableView* topView() const { return topView_.get(); }
    platform::ui::DatePicker* datePicker() const { return datePicker_.get(); }
    platform::ui::SegmentedControl* modeControl() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(platform::ui::Orientation to, double duration) override;
    // Lays the page out again for its new size (under a navigation bar that may have changed).
    void viewDidLayoutSubviews() override;
    void layout(platform::ui::Orientation orientation);
    void setPickerFocus();

    // Actions.
    void dateModeAction(long segment);
    void dateChanged();
    void progressChanged(float value);
    void confirmChanged(bool on);

    // The table.
    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return false; }

private:
    std::shared_ptr<kivObject> object() const;
    std::shared_ptr<kivTiming> pairTiming() const;
    bool isPickerNeeded();
    void focusRow(long row, bool animated);
    void pickDecision(long row);
    std::shared_ptr<platform::ui::TableViewCell> decisionCell(platform::ui::TableView& t, long row);
    std::shared_ptr<platform::ui::TableViewCell> confirmCell(platform::ui::TableView& t);
    std::shared_ptr<platform::ui::TableViewCell> progressCell(platform::ui::TableView& t);
    std::shared_ptr<platform::ui::TableViewCell> dateCell(platform::ui::TableView& t, long row);
    std::shared_ptr<platform::ui::TableViewCell> pairCell(platform::ui::TableView& t);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::TableView> topView_;
    std::shared_ptr<platform::ui::DatePicker> datePicker_;
    int64_t trackDate_ = kTrackNone;
};
