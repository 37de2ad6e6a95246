#pragma once
// Draws the frames, handles and rubber bands of the edit, and marks a refused place, a drop
// target and the focus.
#include "canvas/layers/CanvasLayer.h"

class kivDiagEditFrameLayer : public CanvasLayer<kivDiagEditFrameLayer> {
public:
    using CanvasLayer::CanvasLayer;

    // The edited rectangle is refused here, the object would drop into another, the focus mark.
    bool isWrong() const { return isWrong_; }
    // Both redraw the layer when the value changes.
    void setIsWrong(bool v);
    bool isDrop() const { return isDrop_; }
    void setIsDrop(bool v);
    bool isFocus() const { return isFocus_; }
    // Stores only: the caller redraws.
    void setIsFocus(bool v) { isFocus_ = v; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    // The arrowhead of a link from the edited object to `p` (diagram coordinates), in the
    // context's fill colour; a dot when `p` lies on the object, nothing at its centre.
    void drawArrowHeadInPoint(const platform::Point& p, platform::gfx::Context& ctx);

private:
    // One drawing per situation, chosen by drawRect in this order.
    void drawListOrder(platform::gfx::Context& ctx);
    void drawQuickLink(platform::gfx::Context& ctx);
    void drawEditRect(platform::gfx::Context& ctx);
    // The set's frame, its members' outlines and its links' bends, those that meet `dirty`.
    void drawEditedSet(platform::gfx::Context& ctx, const platform::Rect& dirty);
    void drawEditedLink(platform::gfx::Context& ctx);
    // With the drop state, around the object the drag would go into (the canvas's pointed
    // object): a drop blue fill and a solid handle blue ring, in the frame mapping.
    void drawDropTarget(platform::gfx::Context& ctx);

    bool isWrong_ = false, isDrop_ = false, isFocus_ = false;
};
