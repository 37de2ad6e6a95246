#pragma once
// What the canvas asks of the screen that shows it (the diagram screen is the only one).
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/files/Image.h"
#include "platform/foundation/geometry/Geometry.h"
#include "scheduling/screens/TOCHintHost.h"

class kivDiagramm;
class kivObject;

namespace platform::ui {
class ViewController;
}

class kivDiagViewDelegate {
public:
    virtual ~kivDiagViewDelegate() = default;
    // The finger starts editing: the screen stops scrolling.
    virtual void willStartEditObject() = 0;
    // The edit ended: the screen scrolls again unless the user locked it.
    virtual void objectEditingDone() = 0;
    virtual void editModeChanged() = 0;
    virtual platform::ui::ViewController* viewController() = 0;
    // The phone's timing panel for the canvas's edited object (the panel asks the canvas).
    virtual void showTimingViewFor(const std::shared_ptr<kivObject>& obj) = 0;
    virtual void focusToRect(const platform::Rect& rect) = 0;
    virtual void drillDownTo(const std::shared_ptr<kivDiagramm>& diagramm, const platform::Rect& from) = 0;
    virtual void rollUpTo(const std::shared_ptr<kivDiagramm>& diagramm, const platform::Rect& to) = 0;
    virtual void fitToDiagramm() = 0;
    virtual void updateDiagrammProgress() = 0;
    virtual void showDiagrammFor(const std::shared_ptr<kivObject>& obj) = 0;
    virtual void showDiagramm(uint64_t diagrammID) = 0;
    virtual void showCorner() = 0;
    // The phone's buffer hint for the object or link, in hint mode `mode`.
    virtual void showTOCBuffWarnViewFor(const HintedElement& item, int64_t mode) = 0;
    virtual void setUndoState(bool active) = 0;
    virtual void showImage(const std::shared_ptr<platform::Image>& image, const platform::Rect& atRect) = 0;
    virtual bool isScrollEnabled() = 0;
    virtual void analyseAsProject() = 0;
};
