#pragma once
// The child side of BM_MemoryAfterPeak (bench/MemoryPeakBench.cpp): the benchmark program runs
// itself again, with the probe named in its environment, to measure one peak in a fresh process.
namespace bench {

// Whether this process is such a child.
bool isMemoryPeakChild();
// Runs the probe and prints its resident sizes; the process's exit code.
int runMemoryPeakChild();

}  // namespace bench
