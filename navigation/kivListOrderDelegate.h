#pragma once
// What the list-order pickers ask of their host (the Gantt screen).
#include <memory>

class kivObject;
class kivGanttCache;
class kivGanttCacheItem;

class kivListOrderDelegate {
public:
    virtual ~kivListOrderDelegate() = default;
    // The object whose number is picked (the focus row's).
    virtual std::shared_ptr<kivObject> object() = 0;
    // The focus row and the row cache: where the overlay's arrow points.
    virtual const std::shared_ptr<kivGanttCacheItem>& focusItem() const = 0;
    virtual const std::shared_ptr<kivGanttCache>& ganttCache() const = 0;
    virtual double headerOffset() const = 0;
    virtual double toolbarHeight() const = 0;
    // After each change of the number.
    virtual void updateListOrder() = 0;
    // A touch on the overlay outside the wheel: the host closes the picker.
    virtual void dismissListOrder() = 0;
};
