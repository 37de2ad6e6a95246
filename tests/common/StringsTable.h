#pragma once
// Points the resources folder at a strings table written by the test, for the test's duration.
// Make it before the test's first text lookup: the table is read once, on first use, and the
// fixture's reset drops it after the test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/common/TestHome.h"

namespace plenvio_test {

class StringsTable {
public:
    explicit StringsTable(const std::string& text) {
        if (const char* old = std::getenv("PLENVIO_RESOURCES")) saved_ = old;
        const auto dir = home() / "resources";
        std::filesystem::create_directories(dir / "en.lproj");
        std::ofstream(dir / "en.lproj" / "Localizable.strings", std::ios::binary) << text;
        setenv("PLENVIO_RESOURCES", dir.c_str(), 1);
    }
    ~StringsTable() {
        if (saved_) setenv("PLENVIO_RESOURCES", saved_->c_str(), 1);
        else unsetenv("PLENVIO_RESOURCES");
    }
    StringsTable(const StringsTable&) = delete;
    StringsTable& operator=(const StringsTable&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace plenvio_test
