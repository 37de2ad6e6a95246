#pragma once
// The four panes of the Gantt screen and the scroll view that links them. Each pane draws one
// block of the screen's chart (header box, names column, scale band, graph) on the
// unpaginated page 0 through the shared cache; the names and graph panes take touches.
//
// Linked scrolling: every offset a `kivLinkedScrollView` takes through `setContentOffset`
// (code, drags, momentum, the wheel) is reported to its controller; the controller moves the
// other panes with `setContentOffsetBypass`, which never reports, so nothing echoes.
//
// The graph pane's edit frame is hidden (alpha 0) or shown (alpha 1); its two rectangles are
// the plan part (top) and the real part (bottom) in graph coordinates.
#include <memory>

#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"

class kivGanttCache;
class kivGanttCacheItem;
class kivDiagramm;
class kivGanttViewController;

// What the graph pane and its edit frame need of the screen.
class kivGanttGraphDelegate {
public:
    virtual ~kivGanttGraphDelegate() = default;
    virtual kivGanttCache* ganttCachePtr() = 0;
    // mode 0 real, 1 plan; `rect` in the graph pane.
    virtual void openTimingForItem(const std::shared_ptr<kivGanttCacheItem>& item, int32_t mode,
                                   const platform::Rect& rect) = 0;
    virtual void showThisDiagramm(const std::shared_ptr<kivDiagramm>& d) = 0;
    virtual void updateDiagrammView(bool reload) = 0;
};

class kivGanttHeaderView : public platform::ui::View {
public:
    explicit kivGanttHeaderView(std::shared_ptr<kivGanttCache> cache);
    const std::shared_ptr<kivGanttCache>& ganttCache() const { return ganttCache_; }
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivGanttCache> ganttCache_;
};

class kivGanttNamesView : public platform::ui::View {
public:
    explicit kivGanttNamesView(std::shared_ptr<kivGanttCache> cache);
    const std::shared_ptr<kivGanttCache>& ganttCache() const { return ganttCache_; }
    kivGanttViewController* controller() const { return controller_; }
    void setController(kivGanttViewController* c) { controller_ = c; }
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    // The tap zones of a row (a touch's start and moves do nothing).
    void tapAt(const platform::Point& p);
    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event&) override {}
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event&) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    std::shared_ptr<kivGanttCache> ganttCache_;
    kivGanttViewController* controller_ = nullptr;
};

class kivGanttScaleView : public platform::ui::View {
public:
    explicit kivGanttScaleView(std::shared_ptr<kivGanttCache> cache);
    const std::shared_ptr<kivGanttCache>& ganttCache() const { return ganttCache_; }
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivGanttCache> ganttCache_;
};

class kivGanttGraphFrameView : public platform::ui::View {
public:
    explicit kivGanttGraphFrameView(kivGanttGraphDelegate* delegate);
    kivGanttGraphDelegate* kivDelegate() const { return kivDelegate_; }
    void setKivDelegate(kivGanttGraphDelegate* d) { kivDelegate_ = d; }
    const platform::Rect& topRect() const { return topRect_; }
    const platform::Rect& bottomRect() const { return bottomRect_; }
    bool isShown() const { return alpha() != 0; }
    void hideFrame();
    void setPoint(const platform::Point& p) { setPoint(p, false, nullptr); }
    // Places the frame on the row (given, or under p); with `up` and no row, acts on the bar.
    void setPoint(platform::Point p, bool up, const std::shared_ptr<kivGanttCacheItem>& given);
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    kivGanttGraphDelegate* kivDelegate_;
    platform::Rect topRect_, bottomRect_;
};

class kivGanttGraphView : public platform::ui::View {
public:
    // None without a delegate.
    static std::shared_ptr<kivGanttGraphView> initWithDelegate(kivGanttGraphDelegate* delegate);
    explicit kivGanttGraphView(kivGanttGraphDelegate* delegate);
    kivGanttGraphDelegate* kivDelegate() const { return kivDelegate_; }
    void setKivDelegate(kivGanttGraphDelegate* d) {
        kivDelegate_ = d;
        editFrame_->setKivDelegate(d);
    }
    const std::shared_ptr<kivGanttGraphFrameView>& editFrame() const { return editFrame_; }
    void hideFrame() { editFrame_->hideFrame(); }
    void updateFrameFor(const std::shared_ptr<kivGanttCacheItem>& item);
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    kivGanttGraphDelegate* kivDelegate_;
    std::shared_ptr<kivGanttGraphFrameView> editFrame_;
};

class kivLinkedScrollView : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
    kivGanttViewController* controller() const { return controller_; }
    void setController(kivGanttViewController* c) { controller_ = c; }
    // Raised to at least 0, scrolled and reported.
    void setContentOffset(platform::Point offset, bool animated = false) override;
    // Scrolled as given, not reported.
    void setContentOffsetBypass(platform::Point offset);

private:
    kivGanttViewController* controller_ = nullptr;
};
