#pragma once
// The Auxiliary page: the object's location, external link, appearance and extras.
#include <memory>

#include "inspector/kivInspectorPageDelegate.h"

class kivAuxPageDelegate : public kivInspectorPageDelegate {
public:
    explicit kivAuxPageDelegate(std::weak_ptr<kivInspectorController> inspector);
};
