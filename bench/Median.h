#pragma once
// The median of a benchmark's repeated measurements (the mean of the middle two for an even
// count; 0 for none), so that one slow round of a loaded machine does not move the figure.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
