// A free place for a new object: searched over the canvas in steps of 50, row by row, else
// a place beside the canvas.
#include "core/kivDiagramm.h"

namespace {

constexpr double kStep = 50;
// A row that would start this far right (of the canvas width) starts at the left margin.
constexpr double kRowRestart = 0.8;
constexpr double kLeftMargin = 42;

}  // namespace

platform::Rect kivDiagramm::safeRectForRect(const platform::Rect& rect) {
    return safeRectForRect(rect, layerBit(activeLayer()));
}

platform::Rect kivDiagramm::safeRectForRect(const platform::Rect& rect, uint64_t mask) {
    const platform::Rect f = fitRectToGird(rect);
    const double w = rect_.width, h = rect_.height;
    double x = f.x, y = f.y;
    while (y < h + 12 - kStep) {
        const double start = x > kRowRestart * w ? kLeftMargin : x;
        double last = start;
        for (double cx = start; cx < w + 12 - kStep - f.width; cx += kStep) {
            const platform::Rect candidate{cx, y, f.width, f.height};
            if (checkNewRect(candidate, nullptr, nullptr, mask)) return candidate;
            last = cx;
        }
        y += kStep;
        x = last;
    }
    // Beside the canvas; growing the canvas makes it visible.
    if (h != 0 && h > w) return {w + 38, 92, f.width, f.height};
    if (w == 0) return {12, 42, f.width, f.height};
    return {62, h + 68, f.width, f.height};
}
