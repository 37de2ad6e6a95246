#pragma once
// Draws the alignment guides of the object being moved or sized: a dash-dot line at another
// object's edge when a dragged edge comes within kGuideDistance of it. A visual aid only:
// nothing snaps to it and nothing else reads it. A guide value of 0 means no guide in that
// slot; each setter recomputes the slots its kind of drag uses and clears the others, so no
// stale guide stays when the kind of drag changes.
#include <array>

#include "canvas/layers/CanvasLayer.h"

class kivDiagEditGuidesLayer : public CanvasLayer<kivDiagEditGuidesLayer> {
public:
    static constexpr float kGuideDistance = 7;
    static constexpr double kGuideFade = 0.2;

    // Hidden (alpha 0), clear and untouchable until a guide shows.
    explicit kivDiagEditGuidesLayer(const platform::Rect& frame);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    // One vertical (setX) or horizontal (setY) guide for a dragged edge: the first matching
    // edge in the diagram's order.
    void setX(double x);
    void setY(double y);
    // Guides through a dragged corner (slot 0) or a dragged rectangle's top-left (slot 0) and
    // bottom-right (slot 1) corners: the last matching edge in the diagram's order.
    void setPoint(const platform::Point& p);
    void setRect(const platform::Rect& r);
    void setPointIndex(const platform::Point& p, int index);
    // Fade the guides in or out; nothing when already there.
    void guidesOn();
    void guidesOff();

    const std::array<float, 2>& xGuides() const { return xGuides_; }
    const std::array<float, 2>& yGuides() const { return yGuides_; }

private:
    std::array<float, 2> xGuides_{0, 0}, yGuides_{0, 0};
};
