#pragma once
// The checklist step cell of a diagram's options and the delegate it reports to.
#include <cstdint>

class kivChecklistStepDelegate {
public:
    virtual ~kivChecklistStepDelegate() = default;
    virtual int64_t diagramNumber() = 0;
    virtual int64_t selectedNumber() = 0;
    virtual void checkNumber(int64_t number, bool checked) = 0;
    virtual void stepAction(int64_t code) = 0;
};

class kivChecklistStepCell {
public:
    static constexpr const char* kReuseIdentifier = "kivChecklistStepCell";
    // The height of the cell showing the step of this checklist number at this width.
    static double cellFullHeightForNumber(int64_t number, double width);
};
