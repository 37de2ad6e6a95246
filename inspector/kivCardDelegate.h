#pragma once
// The owner of an object card (the diagram view, the Gantt screen): the card's pages edit its
// object and tell it when the object changed, so it can redraw.
#include <memory>

class kivObject;

class kivCardDelegate {
public:
    virtual ~kivCardDelegate() = default;
    // The object the card edits, or none.
    virtual std::shared_ptr<kivObject> object() = 0;
    virtual void objectChanged() = 0;
};
