#pragma once
// The decision options card: how many options (2 to 4) a decision point offers, and the text
// of each, A to D. Section 0 holds the count control, sections 1 to the count one editor each.
//
// Rules:
// - Every change goes into the object at once. A count change runs the object's setAltCount
//   (which gives the links of a removed option the option now under their start), marks the
//   object for saving, drops a pending text update and tells the host at once. Typing writes
//   the option text and marks the object; the host hears once, 0.7 s after the last
//   keystroke, or at once when the page goes away.
// - Texts beyond the count stay in the object and show again when the count grows.
// - An editor edits exactly the option its row shows at that moment: a refill hands the
//   reused text view to the row's option and takes it from any other.
// - Without an object the page shows two empty rows, no selected count, and writes nothing.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextView.h"

class kivCardDelegate;
namespace platform {
class Timer;
}

class kivCardDecisionStepController : public platform::ui::TableViewController, public platform::ui::TextViewDelegate {
public:
    static constexpr double kUpdateDelay = 0.7;
    static constexpr int kCaptionTag = 6, kSegmentsTag = 5, kEditorTag = 3;

    // initWithDelegate:
    explicit kivCardDecisionStepController(std::weak_ptr<kivCardDelegate> host);
    ~kivCardDecisionStepController() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> d) { kivDelegate_ = std::move(d); }
    int64_t altCount() const { return altCount_; }
    // The editor of option 0 (A) to 3 (D), when its row was filled.
    platform::ui::TextView* editor(int option) const;
    const std::shared_ptr<platform::Timer>& updateDelay() const { return updateDelay_; }

    void selectionChanged(long segment);
    void textViewDidChange(platform::ui::TextView& view) override;
    void updateEditedObject();
    void updateDelayFire();
    // Not sent by any screen: the page's own save and cancel.
    void saveEdited();
    void cancelEdited();

    long numberOfSections(platform::ui::TableView& tableView) override { return altCount_ + 1; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 1; }
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {}
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> countCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> optionCell(platform::ui::TableView& tableView, int option);
    void dropTimer();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    int64_t altCount_ = 2;
    std::array<std::shared_ptr<platform::ui::TextView>, 4> editors_;
    std::shared_ptr<platform::Timer> updateDelay_;
};
