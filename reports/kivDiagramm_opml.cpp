// The diagram as an OPML document.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::OPMLFullString (no OPML document yet)
std::string kivDiagramm::OPMLFullString() { return {}; }
