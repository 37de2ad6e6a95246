// Every test runs in a fresh PLENVIO_HOME with all process-wide state cleared before and
// after it, so no test depends on another's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef PLENVIO_MODEL_ALONE
#include "core/screens/ModelServices.h"
#endif
#include "execution/ModelParts.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/TestHome.h"

namespace {

class FreshProcessState : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        std::string pattern = (std::filesystem::temp_directory_path() / "plenvio-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        home_ = made;
        setenv("PLENVIO_HOME", home_.c_str(), 1);
        platform::resetProcessState();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        platform::resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
        unsetenv("PLENVIO_HOME");
    }

private:
    std::string home_;
};

}  // namespace

namespace plenvio_test {
std::filesystem::path home() {
    const char* h = std::getenv("PLENVIO_HOME");
    return h ? std::filesystem::path(h) : std::filesystem::temp_directory_path();
}
// Both are found from the running program's folder, not compiled in as absolute paths, so that
// the test programs compile the same in every clone and a second clone hits the compiler cache.
std::filesystem::path sourceFolder() {
    const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (bin / PLENVIO_SOURCE_FROM_BIN).lexically_normal();
}
std::string besideTests(const std::string& program) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
}
std::filesystem::path fixture(const std::string& name) { return sourceFolder() / "tests" / "fixtures" / name; }
}  // namespace plenvio_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef PLENVIO_MODEL_ALONE
    // The model's own program runs it with nothing registered above it.
    registerModelParts();
#else
    // The tests run the model as the application does, with the screens' services.
    registerModelServices();
#endif
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return RUN_ALL_TESTS();
}
