#include "canvas/screens/kivDiagViewController.h"

// SEAM: kivDiagViewController::rootViewType (the diagram screen is not built yet: the base screen, of its own type)
int64_t kivDiagViewController::rootViewType() const { return RootViewTypeDiagram; }
