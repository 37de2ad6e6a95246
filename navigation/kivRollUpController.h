#pragma once
// The chain of diagrams from the one on screen up to the root, to jump to any level above in
// one step: row 0 is the diagram on screen (checkmark), each next row the diagram holding the
// previous one's parent object. The chain is taken once, when the list is made. The list
// stands alone in a popover on the tablet and inside kivRollUpNavController on the phone.
#include <memory>
#include <vector>

#include "navigation/kivRollUpDelegate.h"
#include "platform/ui/tables/TableViewController.h"

class kivRollUpController : public platform::ui::TableViewController {
public:
    static constexpr double kRowHeight = 45;
    static constexpr double kFontSize = 19;
    static constexpr double kMaxSide = 700;

    // The list for the delegate's open diagram; nothing without a delegate.
    static std::shared_ptr<kivRollUpController> initWithDelegateRoolUp(const std::shared_ptr<kivRollUpDelegate>& delegate);

    std::shared_ptr<kivRollUpDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::vector<std::shared_ptr<kivDiagramm>>& hierarhyList() const { return hierarhyList_; }

    void loadView() override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                             const platform::ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    void buildChain();

    std::weak_ptr<kivRollUpDelegate> kivDelegate_;
    std::vector<std::shared_ptr<kivDiagramm>> hierarhyList_;
};
