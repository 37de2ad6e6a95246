#include "inspector/kivGeneralPageDelegate.h"

// SEAM: kivGeneralPageDelegate (its rows are not built yet: the page base's empty section)
kivGeneralPageDelegate::kivGeneralPageDelegate(std::weak_ptr<kivInspectorController> inspector)
    : kivInspectorPageDelegate(std::move(inspector)) {}
