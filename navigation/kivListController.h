#pragma once
// The outline list screen. Modes: 0 the running objects, 1 the whole store, 2 the open
// diagram's subtree (those three browse), 3 a diagram to copy as a drill-down, 4 a diagram to
// move a folder into, 5 an object to stand behind a proxy, 6 the objects assigned to one
// work resource. It holds the rows of its mode, the shared time range, the brief filter,
// the search and the collapse state, and the choices handed to the delegate.
//
// Invariant: a row is visible when its bits 1 (filtered) and 2 (hidden) are clear, or its
// bit 16 (found) is set; `visibleItems` are exactly those, in `list` order. The rows are a
// snapshot taken when the mode is set.
#include <cstdint>
#include <memory>
#include <string>

#include "navigation/kivListDelegate.h"
#include "navigation/kivListItemLayer.h"
#include "platform/ui/tables/TableViewController.h"

class kivListController : public platform::ui::TableViewController, public kivListItemLayerParent {
public:
    static constexpr int32_t kModeDrillDown = 3;
    static constexpr int32_t kModeMoveFolder = 4;
    static constexpr int32_t kModeProxyMaster = 5;

    // initWithDelegate:mode:
    kivListController(std::weak_ptr<kivListDelegate> delegate, int32_t mode);

    std::shared_ptr<kivListDelegate> listDelegate() const { return delegate_.lock(); }

    int32_t mode() const { return mode_; }
    void setMode(int32_t mode);
    // The segments: outside mode 6, 0 brief, 1 diagram, 2 all; in mode 6, 0 brief, 1 all.
    void listModeChange(int segment);
    int selectedSegment() const;

    const kivListItem::List& list() const { return list_; }
    double startOfRange() const { return startOfRange_; }
    double endOfRange() const { return endOfRange_; }
    bool isBriefFilter() const { return isBriefFilter_; }

    const std::string& searchText() const { return searchText_; }
    // Typing: the search runs 1.5 s after the last change (searchDeadline), or at once on
    // the search key (searchNow).
    void setSearchText(std::string text);
    static constexpr double kSearchDelay = 1.5;
    std::optional<double> searchDeadline() const { return searchDeadline_; }
    void searchNow();

    void filter();
    void switchItem(const kivListItem::Item& item) override;
    void expandAll();
    void collapseAll();

    kivListItem::List visibleItems() const;
    int64_t itemsCount() const;
    kivListItem::Item itemForRow(int64_t row) const;
    // Section 2 row tapped; the section 0 row of modes 3 and 4 hands over an empty row.
    void selectRow(int64_t row);
    void selectFirstRow();
    // Marks the row that opens the delegate's open diagram.
    void markOpenDiagramm(kivListItem& item) const;

private:
    std::weak_ptr<kivListDelegate> delegate_;
    int32_t mode_ = 0;
    kivListItem::List list_;
    double startOfRange_ = 0, endOfRange_ = 10;
    bool isBriefFilter_ = false;
    std::string searchText_;
    std::optional<double> searchDeadline_;
};
