#include "reports/kivReportViewController.h"

// SEAM: kivReportViewController::rootViewType (the report screen is not built yet: the base screen, of its own type)
int64_t kivReportViewController::rootViewType() const { return RootViewTypeReport; }
