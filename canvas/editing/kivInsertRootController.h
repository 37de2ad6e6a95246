#pragma once
// The add-from-text sheet: the text to turn into objects, the layout it is read in, the count
// of objects it gives, and "Insert". The count follows typing 0.7 seconds after the last
// keystroke (one pending refresh, moved on by each keystroke) and a layout change at once.
//
// Table: section 0 the text (its cell made once and kept, so a reload keeps what was typed);
// section 1 the count row and the layout chooser with its description.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextView.h"

class kivInsertDelegate;
namespace platform {
class Timer;
}
namespace platform::ui {
class Label;
class SegmentedControl;
}  // namespace platform::ui

class kivInsertRootController : public platform::ui::TableViewController, public platform::ui::TextViewDelegate {
public:
    static constexpr platform::Size kContentSize{500, 500};
    static constexpr double kCountDelay = 0.7;
    static constexpr double kTextRowHeightTablet = 285;
    static constexpr double kTextRowHeightPhone = 265;
    static constexpr double kCountRowHeight = 35;
    static constexpr double kLayoutRowHeight = 100;
    static constexpr int kTextViewTag = 56;
    static constexpr int kLayoutControlTag = 57;
    static constexpr int kDescriptionTag = 58;

    // initWithDelegateIns:text: (the delegate is not owned).
    kivInsertRootController(std::weak_ptr<kivInsertDelegate> delegate, std::string text);
    ~kivInsertRootController() override;

    std::string text() const;
    int64_t obectCount() const;
    // Hands the set the text gives to the delegate (when it gives one), then closes.
    void insertSet();
    void updateDelayFire();
    void textLayoutChanged(platform::ui::SegmentedControl& control);
    std::string layoutDesc() const;

    int32_t textLayout() const { return textLayout_; }
    const std::shared_ptr<platform::Timer>& updateDelay() const { return updateDelay_; }
    platform::ui::TextView* textView() const { return textView_.get(); }
    platform::ui::Label* descLabel() const { return descLabel_.get(); }

    void textViewDidChange(platform::ui::TextView& textView) override;

    long numberOfSections(platform::ui::TableView& tableView) override { return 2; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override {
        return std::nullopt;
    }

private:
    void reloadCount();

    std::weak_ptr<kivInsertDelegate> kivDelegate_;
    int32_t textLayout_ = 0;
    std::string initialText_;
    std::shared_ptr<platform::ui::TableViewCell> textCell_;
    std::shared_ptr<platform::ui::TextView> textView_;
    std::shared_ptr<platform::ui::Label> descLabel_;
    std::shared_ptr<platform::Timer> updateDelay_;
};
