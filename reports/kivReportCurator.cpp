#include "reports/kivReportCurator.h"

// SEAM: kivReportCurator::saveReportsArray (the report list is never loaded yet)
void kivReportCurator::saveReportsArray() {}
// SEAM: kivReportCurator::addStandartMrReport
void kivReportCurator::addStandartMrReport() {}
// SEAM: kivReportCurator::lastReportNumb (no report list: not found)
int64_t kivReportCurator::lastReportNumb() { return kNotFound; }
// SEAM: kivReportCurator::setLastReportNumb (no report list, so the index stays not found)
void kivReportCurator::setLastReportNumb(int64_t) {}
