#pragma once
// The owner of the timing control (the diagram canvas): it gives the object whose current run
// the control shows and hears what the control did. Hosts and the control keep it as a
// non-owning reference and ask for the object afresh on every use.
#include <memory>

class kivObject;

class kivTimingDelegate {
public:
    virtual ~kivTimingDelegate() = default;
    // The object being run, or none.
    virtual std::shared_ptr<kivObject> object() = 0;
    // The run step is finished here: the owner takes the control away and ends the edit.
    virtual void dismissTiming() = 0;
    // The object's timing changed: the owner redraws.
    virtual void updateTiming() = 0;
    // The owner opens the object's card at its timing card.
    virtual void showTimingDetail() = 0;
};
