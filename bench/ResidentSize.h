#pragma once
// The process's resident size, for the memory benchmarks.
#include <unistd.h>

#include <cstdio>

namespace bench {

// Resident memory in MB (/proc/self/statm); 0 when it cannot be read.
inline double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

}  // namespace bench
