#pragma once
// Group (303): a labelled area whose settings live in the base record fields.
#include "core/kivObject.h"

class kivGroup : public kivObject {
public:
    std::string codingClassName() const override { return "kivGroup"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }

    // ---- membership ----
    void resetGroup();
    // The members in diagram order; nothing without a diagram.
    std::optional<std::vector<std::shared_ptr<kivObject>>> kivObjects();
};
