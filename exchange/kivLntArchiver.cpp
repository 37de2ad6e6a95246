#include "exchange/kivLntArchiver.h"

kivLntArchiver::kivLntArchiver(const std::string& path, bool import) : path_(path), import_(import) {}

// SEAM: kivLntArchiver::exportDiagram (no exchange file yet: nothing written)
bool kivLntArchiver::exportDiagram(const std::shared_ptr<kivDiagramm>&) { return false; }
