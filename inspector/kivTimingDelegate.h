#pragma once
// The two sides of the timing control. The owner (`kivTimingDelegate`, the diagram canvas)
// names the object being run and hears about every change; the host (`kivTimingControlDelegate`,
// the tablet popover or the phone's slide-in panel) only takes the control off the screen.
// The control keeps both without owning them.
#include <memory>

class kivObject;

class kivTimingDelegate {
public:
    virtual ~kivTimingDelegate() = default;
    // The object whose current run the control shows and changes; none: an empty strip.
    virtual std::shared_ptr<kivObject> object() = 0;
    // The run step is finished: take the control away and clear the edited object.
    virtual void dismissTiming() = 0;
    // The object's timing changed: redraw.
    virtual void updateTiming() = 0;
    // Open the object card at its timing card.
    virtual void showTimingDetail() = 0;
};

class kivTimingControlDelegate {
public:
    virtual ~kivTimingControlDelegate() = default;
    // Take the control off the screen.
    virtual void close() = 0;
};
