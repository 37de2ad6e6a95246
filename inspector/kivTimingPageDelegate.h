#pragma once
// The Schedule page: the object's timings, dates, flow mode and calendar posting.
#include <memory>

#include "inspector/kivInspectorPageDelegate.h"

class kivTimingPageDelegate : public kivInspectorPageDelegate {
public:
    explicit kivTimingPageDelegate(std::weak_ptr<kivInspectorController> inspector);
};
