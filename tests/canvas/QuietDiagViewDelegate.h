#pragma once
// A canvas's screen that does nothing: tests and benchmarks derive from it and override only
// what they watch (the canvas calls every operation of its delegate).
#include <cstdint>
#include <memory>

#include "canvas/view/kivDiagViewDelegate.h"

namespace canvastest {

class QuietDiagViewDelegate : public kivDiagViewDelegate {
public:
    void willStartEditObject() override {}
    void objectEditingDone() override {}
    void editModeChanged() override {}
    platform::ui::ViewController* viewController() override { return nullptr; }
    void showTimingViewFor(const std::shared_ptr<kivObject>&) override {}
    void focusToRect(const platform::Rect&) override {}
    void drillDownTo(const std::shared_ptr<kivDiagramm>&, const platform::Rect&) override {}
    void rollUpTo(const std::shared_ptr<kivDiagramm>&, const platform::Rect&) override {}
    void fitToDiagramm() override {}
    void updateDiagrammProgress() override {}
    void showDiagrammFor(const std::shared_ptr<kivObject>&) override {}
    void showDiagramm(uint64_t) override {}
    void showCorner() override {}
    void showTOCBuffWarnViewFor(const HintedElement&, int64_t) override {}
    void setUndoState(bool) override {}
    void showImage(const std::shared_ptr<platform::Image>&, const platform::Rect&) override {}
    bool isScrollEnabled() override { return true; }
    void analyseAsProject() override {}
};

}  // namespace canvastest
