#include "gantt/kivGanttCache.h"

// SEAM: kivGanttCache::makePDFDataLandscape (the Gantt PDF is not built yet: no data)
std::optional<std::vector<uint8_t>> kivGanttCache::makePDFDataLandscape(bool, bool) { return std::nullopt; }
