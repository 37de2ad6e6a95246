#include "scheduling/analysis/kivProjectStart.h"

// SEAM: project analysis, the project start date (no analysis yet: no start)
std::optional<double> kivProjectStartDate(const std::shared_ptr<kivDiagramm>&) { return std::nullopt; }
