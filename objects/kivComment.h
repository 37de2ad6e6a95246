#pragma once
// Comment object (502); its type never changes.
#include "core/kivObject.h"

class kivComment : public kivObject {
public:
    std::string codingClassName() const override { return "kivComment"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }
};
