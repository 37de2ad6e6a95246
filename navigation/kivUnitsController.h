#pragma once
// The units picker: a whole number from 0 to 999 on three digit wheels, for percentages (the
// work units of an assignment, the share of an iteration). Every change goes to the owner at
// once; the caller presents it (popover or push) and dismisses it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

// What the picker asks of the value's owner.
class kivUnitsDelegate {
public:
    virtual ~kivUnitsDelegate() = default;
    virtual int64_t units() = 0;
    virtual void setUnits(int64_t units) = 0;
    virtual int64_t minUnits() = 0;
    virtual std::string unitsTitle() = 0;
    virtual std::string unitsName() = 0;
};

class kivUnitsController : public platform::ui::ViewController {
public:
    // The picker, or none while it cannot be made.
    static std::shared_ptr<kivUnitsController> initWithDelegate(const std::shared_ptr<kivUnitsDelegate>& delegate);
};
