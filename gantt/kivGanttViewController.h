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
#include "execution/screens/kivCompleteView.h"
#include "gantt/kivGanttPanes.h"
#include "gantt/kivGanttTipDelegate.h"
#include "navigation/kivListOrderDelegate.h"

class kivGanttCache;
class kivGanttCacheItem;
class kivGanttCardHost;
class kivGanttTipView;
class kivListOrderView;
class kivLink;
class kivTiming;

namespace platform {
class Timer;
}

namespace platform::ui {
class ActionSheet;
class PopoverController;
class Toolbar;
class View;
}  // namespace platform::ui

class kivGanttViewController : public kivRootViewController,
                               public kivGanttGraphDelegate,
                               public kivGanttTipDelegate,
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
    double diagramHeight() const override;

    // ---- refresh and navigation ----
    void updateDiagrammView(bool reload) override;
    void update() { updateDiagrammView(true); }
    void showThisDiagramm(const std::shared_ptr<kivDiagramm>& d) override;
    void showDiagramm(uint64_t diagrammID) override;
    void rollUp() override;
    void selectedItem(const kivListItem& item) override;
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override;
    void focusToObject(const std::shared_ptr<kivObject>& obj) override;
    void updateDiagrammProgress();
    void diagramStyleHasChanged() override;
    void analyseAsProjectNext() override;
    void makePDF() override;
    void setRootViewTo(int64_t type) override;
    bool isTimingModeMatter() override { return false; }
    bool isIncludeDrillDowns() override { return false; }

    // ---- tip and list order ----
    void showTipForItem(const std::shared_ptr<kivGanttCacheItem>& item);
    void dismissTip() override;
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
    void resetListOrders();
    // The renumbering question's answer: 0 only this diagram, 1 include nested, else nothing.
    void resetListOrdersAnswer(long buttonIndex);
    std::shared_ptr<platform::ui::BarButtonItem> itemForPopover() override;
    std::shared_ptr<platform::ui::BarButtonItem> itemForRollUpPopover() override;
    double toolbarHeight() const override;
    platform::ui::Toolbar* toolbar() const;

    // ---- object card and edits (gantt/kivGanttViewController_card.cpp) ----
    // Card stages: the card's first page, the timing page.
    static constexpr int64_t kCardStageFirst = 0, kCardStageTiming = 1;
    static constexpr double kCardWidth = 400, kCardHeight = 460;
    // Tags of the screen's action sheets.
    static constexpr int kDeleteSheetTag = 6, kRenumberSheetTag = 7;
    // The card of the focus row, anchored at its names rectangle.
    void openObject() override;
    // The timing page of a tapped bar (mode 0 real, 1 plan), anchored at the bar.
    void openTimingForItem(const std::shared_ptr<kivGanttCacheItem>& item, int32_t mode,
                           const platform::Rect& rect) override;
    // The card at a stage: a popover from `rect` in `view` on the tablet (from the new-object
    // button when there is no object), a modal screen elsewhere.
    void openObjectStage(int64_t stage, const platform::Rect& rect, platform::ui::View* view);
    // The user closed the card's popover by tapping outside it.
    void popoverControllerDidDismissPopover(platform::ui::PopoverController& popover);
    void openFlowChart() override;
    void deleteObject() override;
    void drillDown() override;
    void actionSheetClickedButtonAtIndex(const platform::ui::ActionSheet& sheet, int buttonIndex);
    // Answers to the card (kivCardDelegate, through cardHost()).
    std::shared_ptr<kivObject> cardObject() const;
    std::shared_ptr<kivTiming> cardTiming() const;
    std::shared_ptr<kivDiagramm> cardDiagramm() const;
    void dismissCard();
    void needModalCard(bool editing, int32_t stage);
    bool isModalCard() const { return isModalCard_; }
    void selectedObjectType(int32_t type);
    void transformObjectType(int32_t type);
    void objectChanged();
    void objectChangedWithDelay(double seconds);
    void stopObjectChangedTimer();
    void objectChangedTimerFire();
    void drillDownVersion(int64_t version);
    const std::shared_ptr<kivGanttCardHost>& cardHost() const { return cardHost_; }
    const std::shared_ptr<platform::Timer>& objectChangeTimer() const { return objectChangeTimer_; }
    const std::shared_ptr<platform::ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }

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
    // The tip overlay over the root view right of the inset, its panel placed again.
    void fitTipToView();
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
    std::shared_ptr<kivGanttCardHost> cardHost_;
    bool isModalCard_ = false;
    std::shared_ptr<platform::Timer> objectChangeTimer_;
    std::shared_ptr<platform::ui::ActionSheet> deleteSheet_;
};
