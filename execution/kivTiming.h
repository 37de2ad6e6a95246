#pragma once
// One real or plan run record of an object.
#include <cstdint>

class kivTiming {
public:
    uint64_t kivID() const { return kivID_; }
    void deleteFromBase();

private:
    uint64_t kivID_ = 0;
};
