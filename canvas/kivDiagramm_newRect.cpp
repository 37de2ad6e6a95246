// The place the canvas gives an object that is moved or resized to a rectangle.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::getNewRectFor (the canvas's nudging search is not built yet: the
// rectangle when it is free, else none)
platform::Rect kivDiagramm::getNewRectFor(const platform::Rect& rect, const std::shared_ptr<kivObject>& obj,
                                          const ObjectList* skipSet, uint64_t mask) {
    return checkNewRect(rect, obj, skipSet, mask) ? rect : platform::Rect{};
}
