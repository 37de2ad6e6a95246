#pragma once
#include <filesystem>
#include <string>

namespace plenvio_test {
// The test's own PLENVIO_HOME, fresh for every test.
std::filesystem::path home();
// A committed file under tests/fixtures.
std::filesystem::path fixture(const std::string& name);
}  // namespace plenvio_test
