#pragma once
// Trigger (400): holds the objects behind it back until it fires; altCount is its kind.
#include "core/kivObject.h"

class kivTrigger : public kivObject {
public:
    std::string codingClassName() const override { return "kivTrigger"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;

    int64_t triggerType() { return static_cast<int64_t>(altCount()); }
    // Fires or re-arms the trigger's run of that mode and context.
    void checkTrigger(int32_t mode, const OptString& context);
};
