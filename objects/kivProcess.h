#pragma once
// Process objects: common (100), data (101) and logistics (102) processes share this class.
#include "core/kivObject.h"

class kivProcess : public kivObject {
public:
    std::string codingClassName() const override { return "kivProcess"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
};
