#pragma once
// One real or plan run record of an object.
#include <cstdint>
#include <optional>

class kivTiming {
public:
    uint64_t kivID() const { return kivID_; }
    void deleteFromBase();
    std::optional<double> start() const;
    std::optional<double> end() const;

private:
    uint64_t kivID_ = 0;
};
