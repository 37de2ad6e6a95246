// The list order of a diagram's objects: numbers for new and pasted objects.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::bestListOrderForRect (list numbering is not built yet: no number to propose)
int64_t kivDiagramm::bestListOrderForRect(const platform::Rect&) { return 0; }

// SEAM: kivDiagramm::setListOrder (list numbering is not built yet: the object keeps its number)
void kivDiagramm::setListOrder(int64_t, const std::shared_ptr<kivObject>&) {}
