// The diagram as PDF pages.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::makePDFData (drill-downs, landscape, blank page: no PDF output yet)
std::vector<uint8_t> kivDiagramm::makePDFData(bool, bool, bool) { return {}; }
