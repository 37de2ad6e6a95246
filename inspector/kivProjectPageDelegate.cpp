#include "inspector/kivProjectPageDelegate.h"

// SEAM: kivProjectPageDelegate (its rows are not built yet: the page base's empty section)
kivProjectPageDelegate::kivProjectPageDelegate(std::weak_ptr<kivInspectorController> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}
