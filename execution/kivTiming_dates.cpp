// Dates of a timing: filled in with the run engine.
#include "execution/kivTiming.h"

// SEAM: kivTiming::start (a timing without dates)
std::optional<double> kivTiming::start() const { return std::nullopt; }
// SEAM: kivTiming::end (a timing without dates)
std::optional<double> kivTiming::end() const { return std::nullopt; }
