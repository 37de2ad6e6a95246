#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::objectForPoint (hit testing is not built yet: nothing is found)
std::shared_ptr<kivObject> kivDiagramm::objectForPoint(const platform::Point&) { return nullptr; }
