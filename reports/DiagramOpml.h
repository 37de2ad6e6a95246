#pragma once
// The diagram as an OPML 2.0 outline.
#include <string>

class kivDiagramm;

// The whole OPML document; empty when none was made.
std::string OPMLFullString(kivDiagramm& diagramm);
