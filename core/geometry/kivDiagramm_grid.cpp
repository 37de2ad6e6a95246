// Snapping an object and the links at it to the grid.
#include "core/kivDiagramm.h"
#include "core/kivLink.h"

void kivDiagramm::fitToGird(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    if (obj->kivType() == ObjectTypeDiagram) {
        // A diagram's canvas always starts at the origin.
        const platform::Rect r = obj->rect();
        if (r.x != 0) {
            obj->setRect(platform::Rect{0, 0, r.width, r.height});
            obj->setIsNeedSave(true);
        }
        return;
    }
    sizeObject(obj, fitRectToGird(obj->rect()), true, nullptr);
    normalizeLinks(obj);
}

void kivDiagramm::normalizeLinks(const std::shared_ptr<kivObject>& obj) {
    const LinkList links = obj ? linksAt(obj.get()) : kivLinks_.toVector();
    for (const auto& l : links) {
        if (l->count() == 0) continue;
        l->normalizePorts();
        l->fitToGird();
    }
}
