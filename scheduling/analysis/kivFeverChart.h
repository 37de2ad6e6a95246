#pragma once
// A fever chart: the consumption series of one or more time buffers against coloured zones
// that grade the project's state. `validate` finds the common time and value range from the
// series with at least two points; only those are drawn.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/geometry/Geometry.h"

namespace platform::gfx {
class Context;
}
class kivTimeBuffer;

// Text keys of the chart's title on the canvas.
inline constexpr const char* FeverChartTitleKey = "Fever chart short";
inline constexpr const char* FeverChartsTitleKey = "Fever charts short";

class kivFeverChart {
public:
    kivFeverChart();

    // Appends the buffer; a non-zero port is remembered under the buffer's identifier.
    void addBuffer(const std::shared_ptr<kivTimeBuffer>& buffer, int64_t port);
    // Forgets the range and the buffers (the lower bound keeps its value).
    void clear();
    void validate();
    bool isHaveDataToDraw();
    void draw(platform::gfx::Context& ctx, const platform::Rect& r);

    const std::vector<std::shared_ptr<kivTimeBuffer>>& buffers() const { return buffers_; }
    const std::optional<std::map<uint64_t, int64_t>>& ports() const { return ports_; }
    const OptDate& start() const { return start_; }
    const OptDate& end() const { return end_; }
    float maxValue() const { return maxValue_; }
    float minValue() const { return minValue_; }
    bool onCanva() const { return onCanva_; }
    void setOnCanva(bool v) { onCanva_ = v; }

    // The grid unit for a chart `width` points wide over `seconds`: 4 day, 7 week, 5 month,
    // 6 year, 0 none.
    static int32_t timeGridUnit(double width, double seconds);
    // The step of the value grid for `pointsPerUnit` points per value 1.0.
    static double valueGridStep(double pointsPerUnit);

private:
    std::vector<std::shared_ptr<kivTimeBuffer>> buffers_;
    std::optional<std::map<uint64_t, int64_t>> ports_;
    OptDate start_, end_;
    float maxValue_ = 1.0f, minValue_ = -0.25f;
    bool onCanva_ = false;
};
