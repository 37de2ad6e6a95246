#pragma once
// Decision step (301): up to four options named by stringA..stringD.
#include "core/kivObject.h"

class kivDecisionStep : public kivObject {
public:
    std::string codingClassName() const override { return "kivDecisionStep"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    double altSectionHeight() const { return altSectionHeight_; }

private:
    double altSectionHeight_ = 0;  // 0: computed again on next use
};
