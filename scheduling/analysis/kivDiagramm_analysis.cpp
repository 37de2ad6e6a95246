// Project analysis of a diagram.
#include "core/kivDiagramm.h"

#include <algorithm>

#include "core/kivLink.h"

// SEAM: kivDiagramm::tocAnalyseAsProject (no project analysis yet: no marks are set)
void kivDiagramm::tocAnalyseAsProject() {}

bool kivDiagramm::isHaveTOCMark() {
    return std::any_of(kivObjects().begin(), kivObjects().end(), [](const auto& o) { return o->isHaveTOCMark(); }) ||
           std::any_of(kivLinks().begin(), kivLinks().end(), [](const auto& l) { return l->isHaveTOCMark(); });
}
