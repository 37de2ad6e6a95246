// Ordering and WBS numbers of objects.
#include "core/kivObject.h"

// SEAM: kivObject::WBSWithRoot
std::string kivObject::WBSWithRoot(const std::shared_ptr<kivDiagramm>&) { return ""; }
