#include "gantt/kivGanttViewController.h"

// SEAM: kivGanttViewController::rootViewType (the Gantt screen is not built yet: the base screen, of its own type)
int64_t kivGanttViewController::rootViewType() const { return RootViewTypeGantt; }
