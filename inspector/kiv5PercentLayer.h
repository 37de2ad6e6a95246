#pragma once
// The complete-percent drawing: a cube standing on a vertex, built of 20 slabs of 5 % each,
// five levels of four (back, left, right, front). Slabs fill up to `percent`; the last, partly
// filled band is faded by how much of it is reached. The cube's edges are dashed; its hidden
// edges are drawn first, under the slabs.
#include <cstdint>

#include "platform/ui/views/View.h"

class kiv5PercentLayer : public platform::ui::View {
public:
    explicit kiv5PercentLayer(const platform::Rect& frame = {});

    int64_t percent() const { return percent_; }
    void setPercent(int64_t percent);

    void layoutSubviews() override;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    // One slab whose front-bottom vertex is `point`, `height` wide (the cube's edge).
    void draw5Percents(platform::gfx::Context& ctx, platform::Point point, float height);

private:
    int64_t percent_ = 0;
};
