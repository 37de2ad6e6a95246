#pragma once
// The drawing of one queue row: the names of the diagrams above the task (its own diagram in
// bold, then each diagram up to the first that lies directly in a folder), the task drawn as
// the canvas draws it, red stripes for a micro task, and a tint while the row is selected.
// `objectRect` is where the last pass drew the task; the cell hit-tests against it.
#include <memory>

#include "platform/ui/views/View.h"

class kivObject;

class kivQueueItemObjectLayer : public platform::ui::View {
public:
    explicit kivQueueItemObjectLayer(const platform::Rect& frame);

    const std::shared_ptr<kivObject>& object() const { return object_; }
    void setObject(const std::shared_ptr<kivObject>& obj);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    const platform::Rect& objectRect() const { return objectRect_; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    std::shared_ptr<kivObject> object_;
    bool selected_ = false;
    platform::Rect objectRect_;
};
