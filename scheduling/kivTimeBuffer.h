#pragma once
// Time buffer (302): a reserve of time in a critical-chain plan.
#include "core/kivObject.h"

class kivTimeBuffer : public kivObject {
public:
    std::string codingClassName() const override { return "kivTimeBuffer"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
};
