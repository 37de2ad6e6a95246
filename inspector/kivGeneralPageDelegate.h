#pragma once
// The General page: the object's name, description, type and its own rows and actions.
#include <memory>

#include "inspector/kivInspectorPageDelegate.h"

class kivGeneralPageDelegate : public kivInspectorPageDelegate {
public:
    explicit kivGeneralPageDelegate(std::weak_ptr<kivInspectorController> inspector);
};
