#include "inspector/kivTimingPageDelegate.h"

// SEAM: kivTimingPageDelegate (its rows are not built yet: the page base's empty section)
kivTimingPageDelegate::kivTimingPageDelegate(std::weak_ptr<kivInspectorController> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}
