#pragma once
// Folder (501); its type never changes.
#include "core/kivObject.h"

class kivFolder : public kivObject {
public:
    std::string codingClassName() const override { return "kivFolder"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }

    // ---- sharing ----
    // The folder's sharing mode, kept in altCount.
    int32_t syncMode() { return static_cast<int32_t>(altCount()); }
};
