#pragma once
// The outline list screen. Modes: 0 the running objects, 1 the whole store, 2 the open
// diagram's subtree (those three browse), 3 a diagram to copy as a drill-down, 4 a diagram to
// move a folder into, 5 an object to stand behind a proxy, 6 the objects assigned to one
// work resource. It holds the rows of its mode, the shared time range, the brief filter,
// the search and the collapse state, and the choices handed to the delegate.
//
// The table has four sections: 0 the search bar (the "new" or root-diagram row in modes 3 and
// 4), 1 the time scale, 2 the visible rows, 3 a footer strip.
//
// Invariant: a row is visible when its bits 1 (filtered) and 2 (hidden) are clear, or its
// bit 16 (found) is set; `visibleItems` are exactly those, in `list` order, and every change
// of the bits refreshes them before the table is asked again. The rows are a snapshot taken
// when the mode is set. At most one search timer waits; typing moves it.
#include <cstdint>
#include <memory>
#include <string>

#include "navigation/kivListDelegate.h"
#include "navigation/kivListItemLayer.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/tables/TableViewController.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class SegmentedControl;
}

class kivListController : public platform::ui::TableViewController,
                          public kivListItemLayerParent,
                          public platform::ui::SearchBarDelegate {
public:
    static constexpr int32_t kModeBrief = 0;
    static constexpr int32_t kModeAll = 1;
    static constexpr int32_t kModeDiagramm = 2;
    static constexpr int32_t kModeDrillDown = 3;
    static constexpr int32_t kModeMoveFolder = 4;
    static constexpr int32_t kModeProxyMaster = 5;
    static constexpr int32_t kModeAssignments = 6;

    // Tags of the views inside the cells, so a reused cell finds its view.
    static constexpr int kContentTag = 76;
    static constexpr int kSearchBarTag = 77;

    // initWithDelegate:mode:
    kivListController(std::weak_ptr<kivListDelegate> delegate, int32_t mode);
    ~kivListController() override;

    std::shared_ptr<kivListDelegate> listDelegate() const { return delegate_.lock(); }

    int32_t mode() const { return mode_; }
    void setMode(int32_t mode);
    // The segments: 0 brief, 1 diagram, 2 all; in the assignments mode, 0 brief, 1 all.
    void listModeChange(int segment);
    int selectedSegment() const;

    const kivListItem::List& list() const { return list_; }
    double startOfRange() const { return startOfRange_; }
    double endOfRange() const { return endOfRange_; }
    bool isBriefFilter() const { return isBriefFilter_; }

    const std::string& searchText() const { return searchText_; }
    // Typing: the search runs 1.5 s after the last change (the searchDelay timer), or at
    // once on the search key (searchNow).
    void setSearchText(std::string text);
    static constexpr double kSearchDelay = 1.5;
    std::optional<double> searchDeadline() const;
    void searchNow();
    const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return searchBar_; }
    // The mode switch in the navigation bar (nothing in modes 3 to 5).
    const std::shared_ptr<platform::ui::SegmentedControl>& modeControl() const { return modeControl_; }

    void filter();
    void switchItem(const kivListItem::Item& item) override;
    void expandAll();
    void collapseAll();

    const kivListItem::List& visibleItems() const { return visible_; }
    int64_t itemsCount() const;
    kivListItem::Item itemForRow(int64_t row) const;
    // Section 2 row tapped; the section 0 row of modes 3 and 4 hands over an empty row.
    void selectRow(int64_t row);
    void selectFirstRow();
    // Marks the row that opens the delegate's open diagram.
    void markOpenDiagramm(kivListItem& item) const;

    // ---- the table (navigation/kivListController_table.cpp) ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The browsing modes open with the search row scrolled out of sight above the scale row,
    // once the table has its size and insets.
    void viewDidLayoutSubviews() override;
    long numberOfSections(platform::ui::TableView& tableView) override { return 4; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& path) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& path) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& path) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& path) override { return false; }
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& path) override {
        return platform::ui::CellEditingStyle::None;
    }
    // ---- the search bar ----
    void textDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
    void searchButtonClicked(platform::ui::SearchBar& bar) override;

private:
    void setUpNavigationBar();
    void refreshVisible();
    // The whole table, or the rows' section alone, when the view is loaded.
    void reloadTable();
    void reloadRows();
    std::shared_ptr<platform::ui::TableViewCell> searchCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> itemCell(platform::ui::TableView& tableView, long row);

    std::weak_ptr<kivListDelegate> delegate_;
    int32_t mode_ = 0;
    kivListItem::List list_;
    double startOfRange_ = 0, endOfRange_ = 10;
    bool isBriefFilter_ = false;
    std::string searchText_;
    kivListItem::List visible_;
    std::shared_ptr<platform::ui::SearchBar> searchBar_;
    std::shared_ptr<platform::Timer> searchDelay_;
    std::shared_ptr<platform::ui::SegmentedControl> modeControl_;
    bool startsPastSearch_ = false;
};
