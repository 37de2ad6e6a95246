#include "scheduling/analysis/ProjectStart.h"

// SEAM: project analysis, the project start date (no analysis yet: no start)
std::optional<double> projectStartDate(const std::shared_ptr<kivDiagramm>&) { return std::nullopt; }
