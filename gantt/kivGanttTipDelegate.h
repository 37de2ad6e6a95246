#pragma once
// What the Gantt tip overlay and its panel ask of the screen that shows them. Neither keeps
// the object: every frame and drawing pass reads the focus row again through this.
#include <memory>

class kivGanttCache;
class kivGanttCacheItem;

class kivGanttTipDelegate {
public:
    virtual ~kivGanttTipDelegate() = default;

    // The row whose tip is shown, or none.
    virtual const std::shared_ptr<kivGanttCacheItem>& focusItem() const = 0;
    virtual const std::shared_ptr<kivGanttCache>& ganttCache() const = 0;
    // Root-view y of row y 0 in the names pane.
    virtual double headerOffset() const = 0;
    // Height of the screen's root view.
    virtual double diagramHeight() const = 0;
    virtual void dismissTip() = 0;
    // Asks to delete the focus row's object.
    virtual void deleteObject() = 0;
    // Leaves for the diagram screen on the object.
    virtual void openFlowChart() = 0;
    // Shows the object's drill-down diagram.
    virtual void drillDown() = 0;
    // Opens the object's card.
    virtual void openObject() = 0;
};
