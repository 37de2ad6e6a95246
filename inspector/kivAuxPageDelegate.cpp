#include "inspector/kivAuxPageDelegate.h"

// SEAM: kivAuxPageDelegate (its rows are not built yet: the page base's empty section)
kivAuxPageDelegate::kivAuxPageDelegate(std::weak_ptr<kivInspectorController> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}
