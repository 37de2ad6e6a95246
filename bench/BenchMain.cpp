// The benchmarks run the model as the application does, with the screens' services.
#include <benchmark/benchmark.h>

#include "bench/FirstTimeProbe.h"
#include "bench/MemoryPeakProbe.h"
#include "core/screens/ModelServices.h"

int main(int argc, char** argv) {
    registerModelServices();
    if (bench::isMemoryPeakChild()) return bench::runMemoryPeakChild();
    if (bench::isFirstTimeChild()) return bench::runFirstTimeChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
