// An atomic write (temporary file, fsync, rename, folder fsync) against the baseline of a
// plain overwrite without flushing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/files/AtomicFile.h"

namespace {

// Each benchmark run gets its own folder, deleted with its contents at scope end.
struct BenchFolder {
    std::string path;
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plenvio-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
        path = mkdtemp(pattern.data());
    }
    ~BenchFolder() {
        // The error code keeps a failed removal from throwing out of the destructor, which would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_AtomicFileWrite(benchmark::State& state) {
    BenchFolder folder;
    const std::string target = folder.path + "/file";
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(platform::AtomicFile::write(target, bytes).ok());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Two sizes, 1 KiB and 1 MiB, tell the fixed cost per write from the cost per byte.
BENCHMARK(BM_AtomicFileWrite)->Arg(1024)->Arg(1 << 20);

void BM_AtomicFileWriteBaselinePlainOverwrite(benchmark::State& state) {
    BenchFolder folder;
    const std::string target = folder.path + "/file";
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        FILE* f = std::fopen(target.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing passes the buffered bytes to the system but does not wait for the disk.
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AtomicFileWriteBaselinePlainOverwrite)->Arg(1024)->Arg(1 << 20);

}  // namespace
