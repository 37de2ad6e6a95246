#pragma once
// Proxy (401): stands for a master object; altCount holds the master id.
#include "core/kivObject.h"

class kivProxy : public kivObject {
public:
    std::string codingClassName() const override { return "kivProxy"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    // Without a master (its id in altCount) a proxy takes no part in the flow.
    bool isSkipClass() override { return altCount() == 0; }
    // The object the proxy stands for; nothing without one.
    std::shared_ptr<kivObject> master();
};
