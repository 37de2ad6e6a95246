#pragma once
// Resource objects: the codes 200 to 204 share this class.
#include "core/kivObject.h"

class kivResource : public kivObject {
public:
    std::string codingClassName() const override { return "kivResource"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
};
