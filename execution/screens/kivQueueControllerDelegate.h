#pragma once
// What the task-queue panel asks of the screen that presents it.
#include <memory>

class kivObject;

class kivQueueControllerDelegate {
public:
    virtual ~kivQueueControllerDelegate() = default;
    // Takes the panel off the screen (animated).
    virtual void dismissQueues() = 0;
    // Shows the diagram that holds the object and focuses it; the panel stays open.
    virtual void showDiagrammFor(const std::shared_ptr<kivObject>& obj) = 0;
};
