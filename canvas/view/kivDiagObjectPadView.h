#pragma once
// The object pad: a strip of object samples along the bottom (portrait) or the left
// (landscape) of the diagram screen, from which new objects are dragged onto the canvas.
#include "platform/ui/views/View.h"

class kivDiagViewController;

class kivDiagObjectPadView : public platform::ui::View {
public:
    // Thickness of the pad.
    static double padViewHeight() { return 150.0; }

    // `vertical`: the pad runs down the left edge.
    kivDiagObjectPadView(const platform::Rect& frame, bool vertical, kivDiagViewController* controller);

    bool isVertical() const { return isVertical_; }
    void setIsVertical(bool vertical);
    void diagramStyleHasChanged();
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    bool isVertical_ = false;
    kivDiagViewController* controller_ = nullptr;  // unowned: the screen owns the pad
};
