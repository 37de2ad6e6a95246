#pragma once
// The ranges that dates and periods read from outside (archives, exchange files) are kept
// within, so that the date and working-time arithmetic they feed stays exact and ends:
// - dates from the year 1 to the year 9999 (UTC), what the exchange file's dates can carry;
//   a date outside is taken as none, as a missing date is;
// - period units 0 (none) to 7 (weeks), the time-unit codes; another code is taken as none;
// - period lengths from 0 to 999 units, what the trigger card sets; a length that is not a
//   number is taken as 0, one outside is taken as the nearest end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/Vocabulary.h"

namespace valueranges {

inline constexpr double kEarliestDate = -62135596800.0;  // 0001-01-01T00:00:00Z
inline constexpr double kLatestDate = 253402300799.0;    // 9999-12-31T23:59:59Z
inline constexpr float kLongestPeriod = 999;

inline bool isDate(double d) { return std::isfinite(d) && d >= kEarliestDate && d <= kLatestDate; }

inline std::optional<double> date(const std::optional<double>& d) {
    return d && isDate(*d) ? d : std::nullopt;
}

inline int32_t periodUnit(int64_t code) {
    return code >= TimeUnitNone && code <= TimeUnitWeek ? static_cast<int32_t>(code) : TimeUnitNone;
}

inline float periodLength(double length) {
    if (!std::isfinite(length)) return 0;
    return static_cast<float>(std::clamp(length, 0.0, static_cast<double>(kLongestPeriod)));
}

}  // namespace valueranges
