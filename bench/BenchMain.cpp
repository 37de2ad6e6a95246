// The benchmarks run the model as the application does, with the screens' services.
#include <benchmark/benchmark.h>

#include "bench/MemoryPeakProbe.h"
#include "core/screens/ModelServices.h"

int main(int argc, char** argv) {
    registerModelServices();
    if (bench::isMemoryPeakChild()) return bench::runMemoryPeakChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
