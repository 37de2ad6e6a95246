#pragma once
// The Gantt screen: one diagram as a Gantt chart in four panes (header box, scale band, names
// column, graph) under a toolbar. The screen owns its cache and panes; the panes refer back
// to it without owning it, and it clears those references before it goes away.
//
// Pane geometry (root-view points): L the left safe-area inset, T the toolbar's bottom, B the
// header box's bottom, V = min(ganttHeight + 12, H − B):
//   header (L, T, namesWidth, 42)        scale (L + namesWidth, T, fieldWidth, 42)
//   names  (L, B, namesWidth, V)         graph (L + namesWidth, B, fieldWidth, V)
// The cache's page is (W − L, 0): one unpaginated page.
//
// The class-wide timing mode found at creation is put back whenever the screen is left.
#include <memory>
#include <vector>

#include "canvas/screens/kivRootViewController.h"
#include "execution/kivCompleteView.h"
#include "gantt/kivGanttPanes.h"
#include "navigation/kivListOrderDelegate.h"

class kivGanttCache;
class kivGanttCacheItem;
class kivGanttTipView;
class kivListOrderView;

namespace platform::ui {
class Toolbar;
class View;
}  // namespace platform::ui

class kivGanttViewController : public kivRootViewController,
                               public kivGanttGraphDelegate,
                               public kivCompleteViewDelegate,
                               public kivListOrderDelegate {
public:
    static constexpr int kRootViewTag = 81;
    static constexpr int kToolbarTag = 79;
    // The header box and scale band: the header height plus 12.
    static constexpr double kHeaderPaneHeight = 42;

    kivGanttViewController();
    ~kivGanttViewController() override;

    int64_t rootViewType() const override;
    bool canBeShown() const override { return true; }
    void loadView() override;
    void viewDidLayoutSubviews() override;
    void willAnimateRotationToInterfaceOrientation(platform::ui::Orientation to, double duration) override;
    void viewDidUnload();

    // ---- panes and layout ----
    void layoutGanttViews();
    void setScrollOffset(platform::Point offset, platform::ui::View* skip);
    double headerOffset() const override;
    double diagramHeight() const;

    // ---- refresh and navigation ----
    void updateDiagrammView(bool reload) override;
    void update() { updateDiagrammView(true); }
    void showThisDiagramm(const std::shared_ptr<kivDiagramm>& d) override;
    void showDiagramm(uint64_t diagrammID) override;
    void rollUp() override;
    void selectedItem(const std::shared_ptr<kivObject>& obj) override;
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override;
    void focusToObject(const std::shared_ptr<kivObject>& obj) override;
    void updateDiagrammProgress();
    void diagramStyleHasChanged() override;
    void analyseAsProjectNext() override;
    void makePDF() override;
    void setRootViewTo(int64_t type) override;
    bool isTimingModeMatter() override { return false; }
    bool isIncludeDrillDowns() override { return false; }

    // ---- tip, card and list order (seams where those panels are not built) ----
    void showTipForItem(const std::shared_ptr<kivGanttCacheItem>& item);
    void dismissTip();
    void openTimingForItem(const std::shared_ptr<kivGanttCacheItem>& item, int32_t mode,
                           const platform::Rect& rect) override;
    void openListOrderForItem(const std::shared_ptr<kivGanttCacheItem>& item);
    void dismissListOrder() override;
    void updateListOrder() override;
    // The focus row's object: the one whose list number the pickers set.
    std::shared_ptr<kivObject> object() override;
    // The list-number picker over the focus row: a popover on the tablet, an overlay elsewhere.
    void showListOrderPicker(const std::shared_ptr<kivGanttCacheItem>& item);

    // ---- toolbar (gantt/kivGanttViewController_toolbar.cpp) ----
    void setupToolbar();
    void updateToollbarTiming();
    void planTimingSwitch();
    void realTimingSwitch();
    void addNewObject();
    // The object card for a new object (stage 0) or a row's object.
    void openObjectStage(int64_t stage, const platform::Rect& rect, platform::ui::View* view);
    void openFlowChart();
    void resetListOrders();
    // The renumbering question's answer: 0 only this diagram, 1 include nested, else nothing.
    void resetListOrdersAnswer(long buttonIndex);
    std::shared_ptr<platform::ui::BarButtonItem> itemForPopover() override;
    std::shared_ptr<platform::ui::BarButtonItem> itemForRollUpPopover() override;
    double toolbarHeight() const override;
    platform::ui::Toolbar* toolbar() const;

    // ---- the graph pane's delegate ----
    kivGanttCache* ganttCachePtr() override { return ganttCache_.get(); }

    // ---- properties ----
    const std::shared_ptr<kivGanttCache>& ganttCache() const override { return ganttCache_; }
    const std::shared_ptr<kivLinkedScrollView>& namesScrollView() const { return namesScrollView_; }
    const std::shared_ptr<kivLinkedScrollView>& graphScrollView() const { return graphScrollView_; }
    const std::shared_ptr<kivLinkedScrollView>& scaleScrollView() const { return scaleScrollView_; }
    const std::shared_ptr<kivGanttNamesView>& namesView() const { return namesView_; }
    const std::shared_ptr<kivGanttGraphView>& graphView() const { return graphView_; }
    const std::shared_ptr<kivGanttHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<kivGanttScaleView>& scaleView() const { return scaleView_; }
    const std::shared_ptr<kivGanttCacheItem>& focusItem() const override { return focusItem_; }
    // The phone's list-number overlay while it is open.
    const std::shared_ptr<kivListOrderView>& listOrderView() const { return listOrderView_; }
    void setFocusItem(const std::shared_ptr<kivGanttCacheItem>& i) { focusItem_ = i; }
    int32_t savedTimingMode() const { return savedTimingMode_; }
    const std::shared_ptr<kivGanttTipView>& tipView() const { return tipView_; }

protected:
    friend class kivRootViewController;
    void setUpWithDiagramm(const std::shared_ptr<kivDiagramm>& diagramm);

private:
    double leftInset() const;
    // Gives the cache the page (W − L, 0) and the orientation.
    void fitCacheToView();
    void redrawPanes();
    void makeToolbarItems();
    void clearPaneControllers();

    std::shared_ptr<kivGanttCache> ganttCache_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::vector<std::shared_ptr<platform::ui::BarButtonItem>> items_;
    std::shared_ptr<kivLinkedScrollView> namesScrollView_, graphScrollView_, scaleScrollView_;
    std::shared_ptr<kivGanttNamesView> namesView_;
    std::shared_ptr<kivGanttGraphView> graphView_;
    std::shared_ptr<kivGanttHeaderView> headerView_;
    std::shared_ptr<kivGanttScaleView> scaleView_;
    std::shared_ptr<kivGanttCacheItem> focusItem_;
    std::shared_ptr<kivListOrderView> listOrderView_;
    std::shared_ptr<kivGanttTipView> tipView_;
    int32_t savedTimingMode_ = 0;
};
