#pragma once
// The list of report definitions.
#include <cstdint>
#include <limits>

class kivReportCurator {
public:
    // The platform's not-found index.
    static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();

    static void saveReportsArray();
    static void addStandartMrReport();
    static int64_t lastReportNumb();
    static void setLastReportNumb(int64_t n);
};
