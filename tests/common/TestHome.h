#pragma once
#include <filesystem>
#include <string>

namespace plenvio_test {
// The test's own PLENVIO_HOME, fresh for every test.
std::filesystem::path home();
// A committed file under tests/fixtures.
std::filesystem::path fixture(const std::string& name);
// The source tree this test program was built from.
std::filesystem::path sourceFolder();
// A program the build puts in the folder of the running test program (bin/).
std::string besideTests(const std::string& program);
}  // namespace plenvio_test
