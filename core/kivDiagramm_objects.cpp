// The objects of a diagram: filled in with the diagram container.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::kivObjects (an empty diagram)
const std::vector<std::shared_ptr<kivObject>>& kivDiagramm::kivObjects() {
    static const std::vector<std::shared_ptr<kivObject>> none;
    return none;
}
