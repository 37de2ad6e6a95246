#pragma once
// One diagram layer's settled picture on the canvas: the timing-state regions, the group
// areas, the objects and the links of that layer, in diagram coordinates. What the canvas is
// editing on the active layer is left to the edit layer, so it never shows twice.
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/layers/CanvasLayer.h"

class kivObject;
class kivLink;

class kivDiagObjectLayer : public CanvasLayer<kivDiagObjectLayer> {
public:
    // Clearance the layout keeps around objects, shown as keep-out zones while dragging.
    static constexpr double kKeepOutMargin = 20;
    // Depth of the strips that take a new link's end.
    static constexpr double kLinkStripDepth = 30;
    // How far beyond the dirty area objects and links are still drawn.
    static constexpr double kDirtyMargin = 10;

    using CanvasLayer::CanvasLayer;

    int64_t activeLayer() const { return activeLayer_; }
    // Redraws only when the layer changes.
    void setActiveLayer(int64_t layer);

    // What one pass draws for a dirty rectangle, in drawing order within each list.
    struct Plan {
        platform::Rect clip;                    // the diagram's drawing area
        std::vector<kivObject*> keepOut;        // objects whose keep-out zone is filled
        std::vector<kivObject*> groupAreas;     // groups whose area is drawn, behind everything
        std::vector<kivObject*> objects;        // objects drawn
        std::vector<kivObject*> linkTargets;    // objects whose new-link strips are filled
        std::vector<kivLink*> links;            // links drawn, over the objects
    };
    Plan planFor(const platform::Rect& dirty) const;
    // The strips of an object that take a new link's end (a decision point: the bottom one).
    static std::vector<platform::Rect> linkTargetStrips(kivObject& obj);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    int64_t activeLayer_ = 0;
};
