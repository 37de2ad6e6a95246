#pragma once
// The Project page: the object's estimates, assignments and material usages.
#include <memory>

#include "inspector/kivInspectorPageDelegate.h"

class kivProjectPageDelegate : public kivInspectorPageDelegate {
public:
    explicit kivProjectPageDelegate(std::weak_ptr<kivInspectorController> inspector);
};
