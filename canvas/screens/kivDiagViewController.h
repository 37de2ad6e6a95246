#pragma once
// The diagram screen: the canvas of the diagram in a zooming scroll view, the scroll-lock
// control, a toolbar with the commands and the five edit-mode segments, and the object pad.
// It moves between diagrams (by identifier, to an object's diagram, down into a drill-down
// and back up, from the list) and answers the canvas as its delegate.
//
// Between the start of a drill-down or roll-up and resetNewDiagramm the screen's view takes
// no touches and two canvases live in the scroll view: the outgoing one (kOutgoingCanvasTag)
// and the new one (kCanvasTag, already diagView). isFocusRect lives from rollUpTo to the
// next resetNewDiagramm.
#include <memory>

#include "canvas/screens/kivRootViewController.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "execution/screens/kivCompleteView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/ScrollView.h"

class kivDiagView;
class kivDiagScrollControlView;
class kivDiagObjectPadView;

namespace platform::ui {
class Button;
class SegmentedControl;
class Toolbar;
}  // namespace platform::ui

// The scroll view that holds the canvas.
class kivDiagScrollView : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
};

class kivDiagViewController : public kivRootViewController,
                              public platform::ui::ScrollViewDelegate,
                              public kivDiagViewDelegate,
                              public kivCompleteViewDelegate {
public:
    // Tags by which the screen finds its views.
    static constexpr int kRootViewTag = 81;
    static constexpr int kScrollViewTag = 77;
    static constexpr int kCanvasTag = 78;
    static constexpr int kOutgoingCanvasTag = 80;
    static constexpr int kToolbarTag = 79;
    static constexpr int kEditModesItemTag = 88;
    // Segments of the edit-mode control.
    enum Segment : long { SegmentNewObject = 0, SegmentNewLink = 1, SegmentDelete = 2, SegmentEdit = 3, SegmentView = 4 };
    static constexpr double kMaximumZoomScale = 1.5;
    // Drill-down and roll-up cross-fade; the pad slides in and out.
    static constexpr double kDrillDuration = 0.7;
    static constexpr double kPadDuration = 0.3;
    // Scroll targets are grown by this on every side.
    static constexpr double kFocusMargin = 20;

    kivDiagViewController();
    ~kivDiagViewController() override;

    int64_t rootViewType() const override { return RootViewTypeDiagram; }
    bool canBeShown() const override { return true; }
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void willAnimateRotationToInterfaceOrientation(platform::ui::Orientation to, double duration) override;
    void viewDidUnload();

    // ---- toolbar, modes and pad ----
    void setupToolbar();
    void editModeAction(long segment);
    void switchTiming();
    void openGantt();
    void tintToolbar();
    void timingModeHasChanged() override;
    void diagramStyleHasChanged() override;
    void setUndoState(bool active) override;
    void showUndoMenu();
    std::shared_ptr<platform::ui::BarButtonItem> itemForPopover() override;
    std::shared_ptr<platform::ui::BarButtonItem> itemForRollUpPopover() override;
    void layoutPad(platform::ui::Orientation o);
    void setHidePadButtonStyleFor(bool vertical);
    void showPadView();
    void hidePadView();
    void dragNewObjectOn(const platform::Point& p);
    bool dropNewObjectOfType(int32_t type, const platform::Point& p);
    void cancelDragNewObject();
    double topContentInset() const;

    // ---- navigation (kivDiagViewController_navigation.cpp) ----
    void showDiagramm(uint64_t diagrammID) override;
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override;
    void focusToObject(const std::shared_ptr<kivObject>& obj) override;
    void updateDiagrammView(bool full) override;
    void rollUp() override;
    void selectedItem(const kivListItem& item) override;
    void dismissList() override;
    void analyseAsProjectNext() override;
    bool canShowChecklist() const override { return true; }
    void showChecklist() override;
    platform::ui::ViewController* viewController() override { return this; }
    void resetNewDiagramm();
    void drillAnimationDidStop();

    // ---- the canvas's delegate ----
    void willStartEditObject() override;
    void objectEditingDone() override;
    void editModeChanged() override;
    void focusToRect(const platform::Rect& rect) override;
    void drillDownTo(const std::shared_ptr<kivDiagramm>& diagramm, const platform::Rect& from) override;
    void rollUpTo(const std::shared_ptr<kivDiagramm>& diagramm, const platform::Rect& to) override;
    void fitToDiagramm() override;
    void updateDiagrammProgress() override;
    void showCorner() override;
    void showImage(const std::shared_ptr<platform::Image>& image, const platform::Rect& atRect) override;
    void showTimingViewFor(const std::shared_ptr<kivObject>& obj) override;
    void showTOCBuffWarnViewFor(const HintedElement& item, int64_t mode) override;
    bool isScrollEnabled() override;
    void analyseAsProject() override { kivRootViewController::analyseAsProject(); }

    // ---- the scroll view's delegate ----
    platform::ui::View* viewForZooming(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView& scrollView, platform::ui::View* view, double scale) override;

    // ---- properties ----
    const std::shared_ptr<kivDiagView>& diagView() const { return diagView_; }
    const std::shared_ptr<platform::ui::SegmentedControl>& editModes() const { return editModes_; }
    const std::shared_ptr<kivDiagScrollControlView>& scrollControl() const { return scrollControl_; }
    const std::shared_ptr<kivDiagObjectPadView>& padView() const { return padView_; }
    const std::shared_ptr<platform::ui::Button>& hidePadButton() const { return hidePadButton_; }
    bool isPadViewShown() const { return isPadViewShown_; }
    bool isFocusRect() const { return isFocusRect_; }
    const platform::Rect& focusRect() const { return focusRect_; }
    kivDiagScrollView* scrollView() const;
    platform::ui::Toolbar* toolbar() const;
    // The toolbar's items by role, for the layout rules and tests.
    const std::shared_ptr<platform::ui::BarButtonItem>& rollUpItem() const { return rollUpItem_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& undoItem() const { return undoItem_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& ganttItem() const { return ganttItem_; }

private:
    // The toolbar's bottom edge: what the scroll view's content sits under.
    double toolbarBottom() const;
    void applyInsets(bool keepSidesWithoutSafeArea);
    // Scrolls (animated) to the rectangle, in canvas coordinates.
    void scrollTo(const platform::Rect& rect);
    // The first running object's rectangle grown by the margin, else the top-left corner.
    platform::Rect firstRunningTarget() const;
    platform::Rect padOffScreenFrame(bool portrait, double buttonThickness, platform::Rect* button) const;
    void makeItems();
    // For work that runs later (animation ends, deferred calls): the screen may be gone.
    std::weak_ptr<kivDiagViewController> weakSelf();
    // The first half of a switch to `target`: saved, made the screen's diagram and, unless
    // memory is low, given a second canvas (not yet placed). Answers the outgoing canvas, or
    // nothing when the switch was made in place.
    std::shared_ptr<kivDiagView> beginCanvasSwitch(const std::shared_ptr<kivDiagramm>& target);

    std::shared_ptr<kivDiagView> diagView_;
    std::shared_ptr<platform::ui::SegmentedControl> editModes_;
    std::shared_ptr<platform::ui::BarButtonItem> rollUpItem_, listItem_, optionsItem_, timingModeItem_,
        planTimingModeItem_, ganttItem_, queuesItem_, spacerItem_, flexItem_, undoItem_, editModesItem_;
    bool isFocusRect_ = false;
    platform::Rect focusRect_;
    std::shared_ptr<kivDiagScrollControlView> scrollControl_;
    std::shared_ptr<kivDiagObjectPadView> padView_;
    bool isPadViewShown_ = false;
    std::shared_ptr<platform::ui::Button> hidePadButton_;
    std::shared_ptr<kivDiagScrollView> scrollView_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
};
