#pragma once
// The units picker: three wheels of digits (hundreds, tens, ones) for a whole number that
// its owner keeps. The caller presents it (popover or push) and dismisses it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"

// The owner of the number being picked.
class kivUnitsDelegate {
public:
    virtual ~kivUnitsDelegate() = default;
    virtual int64_t units() = 0;
    virtual void setUnits(int64_t units) = 0;
    virtual std::string unitsTitle() = 0;
    virtual std::string unitsName() = 0;
    virtual int64_t minUnits() = 0;
};

class kivUnitsController : public platform::ui::ViewController {
public:
    // The picker, or none while it cannot be made. The owner is not owned.
    static std::shared_ptr<kivUnitsController> initWithDelegate(const std::shared_ptr<kivUnitsDelegate>& delegate);
};
