// The single-diagram archive: export and the imports into the import folder.
#include "core/kivDiagramm.h"

// SEAM: kivDiagramm::makePVNData (no single-diagram archive yet)
std::vector<uint8_t> kivDiagramm::makePVNData() { return {}; }
// SEAM: kivDiagramm::importPVNFile (no import yet: nothing imported)
uint64_t kivDiagramm::importPVNFile(const std::string&) { return 0; }
// SEAM: kivDiagramm::importFile (no import yet: nothing imported)
uint64_t kivDiagramm::importFile(const std::string&) { return 0; }
