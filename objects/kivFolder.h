#pragma once
// Folder (501); its type never changes.
#include "core/kivObject.h"

class kivFolder : public kivObject {
public:
    std::string codingClassName() const override { return "kivFolder"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
};
