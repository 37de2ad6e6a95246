#pragma once
// What the canvas's layer views read of the canvas that owns them when they draw, and the few
// calls they make back: the diagram, the edit state they paint (the mode, the edited object,
// link or selection, the rectangle, anchor and offsets of a drag, the object pointed at, the
// text being edited), the edit layer, and the fit controls' and the text editor's calls.
// kivDiagView answers with its own members. The layers include this, not the canvas's header,
// which includes theirs, so that the canvas and its layers are no include circle.
#include <cstdint>
#include <memory>

#include "core/Vocabulary.h"
#include "platform/foundation/geometry/Geometry.h"

class kivDiagramm;
class kivDiagEditLayer;
class kivLink;
class kivObject;
class kivObjectSet;
namespace platform::ui {
class TextView;
}

// What the in-place text editor edits (the canvas's `textMode`).
enum CanvasTextMode : int32_t {
    TextModeNone = 0,         // no text is edited
    TextModeName = 1,         // the edited object's name
    TextModeDescription = 2,  // the edited object's description
};

class CanvasLayerHost {
public:
    // Inset of the drawing area from the diagram's border.
    static constexpr double kDrawingInset = 12;

    virtual const std::shared_ptr<kivDiagramm>& diagramm() const = 0;

    // ---- the edit state (kivDiagView.h says what each holds) ----
    virtual int32_t editMode() const = 0;
    virtual const std::shared_ptr<kivObject>& editedObject() const = 0;
    virtual const std::shared_ptr<kivLink>& editedLink() const = 0;
    virtual const std::shared_ptr<kivObjectSet>& editedSet() const = 0;
    virtual int64_t editedLinkPoint() const = 0;
    virtual bool isObjectInEdit(const kivObject* obj) const = 0;
    virtual bool isLinkInEdit(const kivLink* link) const = 0;
    virtual const platform::Rect& editRect() const = 0;
    virtual platform::Point ancorPoint() const = 0;
    virtual platform::Point previousLocation() const = 0;
    virtual platform::Size moveOffset() const = 0;
    virtual bool isDragSignificant() const = 0;
    virtual bool isRectDrag() const = 0;
    virtual bool isOrderDrag() const = 0;
    virtual bool isNewOrder() const = 0;
    virtual int32_t activeMarker() const = 0;
    virtual std::shared_ptr<kivObject> pointedObject() const = 0;
    // Where a quick link's new target would go; the zero rectangle when nowhere.
    virtual platform::Rect rectForQLinkObject() = 0;
    virtual const std::shared_ptr<kivDiagEditLayer>& editLayer() const = 0;

    // ---- the in-place text editor ----
    virtual int32_t textMode() const = 0;
    virtual void setTextMode(int32_t mode) = 0;
    virtual void textViewDidChange(platform::ui::TextView& textView) = 0;
    virtual void textEditingEnded(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& original) = 0;

    // ---- the fit controls ----
    virtual void resetDiagrammFrame() = 0;
    virtual void showCorner() = 0;

protected:
    ~CanvasLayerHost() = default;
};
