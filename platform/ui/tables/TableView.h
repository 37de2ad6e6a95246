#pragma once
// A vertical list of rows in sections, plain or grouped, driven only by its data source and
// delegate. The table keeps a model of the sections (header, rows and footer heights, taken
// from the delegate at each reload) and shows cells only for the rows on screen: a row that
// scrolls away hands its cell back to the reuse pool, a row that scrolls in asks the data
// source for one. Scrolling therefore asks for and draws only the rows that came into view.
// The pool holds only cells that are not shown: a cell the data source keeps and hands out
// again leaves the pool when it is shown.
//
// Updates: the data source changes first, then the table hears of it (reloadData, reload,
// insert, delete, move; a reloaded section may come back with another number of rows). Deleted rows are named by their old index paths, inserted rows by
// their new ones; between beginUpdates and endUpdates the changes are applied together. When
// the counts the data source then gives do not match the changes, the table logs it and
// reloads everything instead of showing a wrong list.
//
// Taps: a tap on a row selects it (willSelect may redirect or refuse; the earlier selection
// is deselected first); on a detail button it reports the accessory tap; while editing, on
// the editing control it asks for insert, or shows Delete (a second tap commits). A drag
// scrolls and never selects.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/tables/IndexPath.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/tables/TableViewDataSource.h"
#include "platform/ui/tables/TableViewDelegate.h"
#include "platform/ui/views/ScrollView.h"

namespace platform::ui {

class SwipeGestureRecognizer;

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class RowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6, Automatic = 100 };
enum class SeparatorStyle { None = 0, SingleLine = 1 };

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setTableDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }

    // --- metrics ---
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    const gfx::Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const gfx::Color& color);
    // Views above the first section and below the last (their heights count, widths follow).
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableHeaderView() const { return headerView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return footerView_; }

    // --- the model as the table last read it ---
    long numberOfSections() const { return static_cast<long>(sections_.size()); }
    long numberOfRows(long section) const;
    std::optional<std::string> headerTitle(long section) const;
    std::optional<std::string> footerTitle(long section) const;
    // Rectangles in content coordinates.
    Rect rectForRow(const IndexPath& indexPath) const;
    Rect rectForSection(long section) const;
    Rect rectForHeader(long section) const;
    Rect rectForFooter(long section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    bool isValid(const IndexPath& indexPath) const;

    // --- cells ---
    // The cell shown for a row, if the row is on screen.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // A cell from the pool with this identifier (reset by prepareForReuse), or null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // The same, for a caller that fills parts of its own (views found by tag): only a cell for
    // which `fits` answers true. A pooled cell of the identifier that does not fit is dropped
    // and the mix-up logged - two kinds of cell were given one identifier - so the caller
    // makes a new cell instead of filling parts that are not there.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier,
                                                       const std::function<bool(TableViewCell&)>& fits);
    // The cell the data source gives for any row, configured as the table would show it but
    // not shown; hand it back with recycleCell. For reading rows that are off screen.
    std::shared_ptr<TableViewCell> makeCellForRow(const IndexPath& indexPath);
    void recycleCell(std::shared_ptr<TableViewCell> cell);
    // A header or footer view shown now (a delegate's view or the built-in title view).
    std::shared_ptr<View> headerViewForSection(long section) const;
    std::shared_ptr<View> footerViewForSection(long section) const;

    // --- reloads and updates ---
    void reloadData();
    void reloadSections(const std::vector<long>& sections, RowAnimation animation = RowAnimation::Automatic);
    void reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation = RowAnimation::Automatic);
    void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation = RowAnimation::Automatic);
    void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation = RowAnimation::Automatic);
    void moveRow(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<long>& sections, RowAnimation animation = RowAnimation::Automatic);
    void deleteSections(const std::vector<long>& sections, RowAnimation animation = RowAnimation::Automatic);
    // Changes between these apply together; also re-reads row heights.
    void beginUpdates();
    void endUpdates();

    // --- selection ---
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // From code: no delegate calls, as on the platform.
    void selectRow(const std::optional<IndexPath>& indexPath, bool animated, TableScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);
    // As a user's tap on the row does (willSelect, deselect the old, select, didSelect).
    void tapRow(const IndexPath& indexPath);
    // As a tap on the row's detail button.
    void tapAccessory(const IndexPath& indexPath);

    // --- editing ---
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // The editing style a row shows (none when it cannot be edited).
    CellEditingStyle editingStyleForRow(const IndexPath& indexPath);
    // As the user's commit of the row's editing control (delete after confirming, or insert).
    void commitEditing(const IndexPath& indexPath);
    // As a swipe on the row outside editing mode: shows its Delete button. False when the row
    // cannot be deleted that way.
    bool beginSwipeToDelete(const IndexPath& indexPath);
    // The row whose Delete button shows (swiped, or its minus tapped while editing).
    std::optional<IndexPath> rowShowingDelete() const { return confirming_; }
    void endSwipeToDelete();
    // As the user's drag of a row to `proposed`: the delegate may move the target, the data
    // source moves the row, and the table follows. Returns where it went (nothing if refused).
    std::optional<IndexPath> moveRowByUser(const IndexPath& from, const IndexPath& proposed);

    // --- scrolling ---
    void scrollToRow(const IndexPath& indexPath, TableScrollPosition position, bool animated);
    void scrollToNearestSelectedRow(TableScrollPosition position, bool animated);

    // Counts of data-source cell requests and cells made visible (for the benchmark and tests).
    std::size_t cellRequests() const { return cellRequests_; }

    // --- view ---
    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    bool keyDown(const KeyEvent& event) override;

protected:
    void contentOffsetChanged() override;

private:
    struct Section {
        double top = 0;          // content y of the header
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows' offsets from the first row; one more than rows
        std::optional<std::string> headerTitle, footerTitle;
        double rowsTop() const { return top + headerHeight; }
        double rowsHeight() const { return rowTops.empty() ? 0 : rowTops.back(); }
        double bottom() const { return rowsTop() + rowsHeight() + footerHeight; }
        long rows() const { return rowTops.empty() ? 0 : static_cast<long>(rowTops.size()) - 1; }
    };
    struct PendingUpdates {
        std::vector<IndexPath> inserted, deleted, reloaded;
        std::vector<std::pair<IndexPath, IndexPath>> moved;
        std::vector<long> insertedSections, deletedSections;
        // Sections read again whole: their row counts may change.
        std::vector<long> reloadedSections;
        bool any() const {
            return !inserted.empty() || !deleted.empty() || !reloaded.empty() || !moved.empty() ||
                   !insertedSections.empty() || !deletedSections.empty() || !reloadedSections.empty();
        }
    };

    void rebuildModel();
    void placeSections();
    void updateVisible(bool refreshAll);
    void configureCell(TableViewCell& cell, const IndexPath& ip);
    std::shared_ptr<TableViewCell> requestCell(const IndexPath& ip);
    void enqueue(std::shared_ptr<TableViewCell> cell);
    void updateHeaderFooterViews();
    std::shared_ptr<View> makeTitleView(long section, bool header);
    void applyUpdates(PendingUpdates updates);
    std::optional<IndexPath> mapAfterUpdates(const IndexPath& old, const PendingUpdates& u) const;
    void userSelect(const IndexPath& ip);
    void handleTap(const IndexPath& ip, Point inCell);
    void setDeleteShown(const std::optional<IndexPath>& ip);
    double contentTop() const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::vector<Section> sections_;
    bool modelRead_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::map<long, std::shared_ptr<View>> headerViews_, footerViews_;
    std::shared_ptr<View> headerView_, footerView_;
    std::shared_ptr<SwipeGestureRecognizer> swipe_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> pressed_;
    std::optional<IndexPath> confirming_;
    std::optional<IndexPath> reordering_;
    int updateDepth_ = 0;
    PendingUpdates pending_;
    double rowHeight_;
    gfx::Color separatorColor_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool placing_ = false;
    std::size_t cellRequests_ = 0;
};

}  // namespace platform::ui
