#pragma once
// Helpers of the settings tests: the suite they use, values to store, the end of a turn, a
// file put in place, lists written as another program would.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/archives/BinaryPlistWriter.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/foundation/FileTestSupport.h"

namespace defaults_test {

inline constexpr const char* kGroup = "group.com.zendrak.plenvio";

inline std::vector<std::uint8_t> pngLike(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return v;
}

// The end of a turn of the main loop, where the changes made in it are written.
inline void endTurn() { platform::RunLoop::main().runUntilIdle(); }

// The group's suite in a fresh process state, its file holding `bytes` and no copy kept
// aside under `asideSuffix` yet (when one is named).
inline std::shared_ptr<platform::UserDefaults> freshSuiteHolding(const std::string& bytes, const std::string& asideSuffix = {}) {
    platform::resetProcessState();
    auto suite = platform::UserDefaults::suite(kGroup);
    const std::string path = suite->filePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!asideSuffix.empty()) std::filesystem::remove(path + asideSuffix);
    plenvio_test::writeText(path, bytes);
    return suite;
}

// The copies kept aside under `name` (a path: NAME, then NAME-2, NAME-3, ...) that exist, in
// the order of their numbers.
inline std::vector<std::string> keptAside(const std::string& name) {
    std::vector<std::string> out;
    std::error_code ec;
    for (int n = 1; n <= 64; ++n) {
        const std::string path = n == 1 ? name : name + "-" + std::to_string(n);
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) out.push_back(path);
    }
    return out;
}

using Ref = platform::BinaryPlistWriter::Ref;

// A binary list written as another program would: `fill` adds the root's entries.
inline std::string listOf(const std::function<void(platform::BinaryPlistWriter&, std::vector<Ref>&, std::vector<Ref>&)>& fill) {
    platform::BinaryPlistWriter w;
    std::vector<Ref> keys, values;
    fill(w, keys, values);
    const auto bytes = w.finish(w.dictionary(keys, values));
    return std::string(bytes.begin(), bytes.end());
}

// {"other.app:tree": [[[..."leaf"...]]] `arrays` deep, "zendrak.Plenvio:inspector_page": 2}.
inline std::string nestedXml(int arrays) {
    std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>other.app:tree</key>";
    for (int i = 0; i < arrays; ++i) out += "<array>";
    out += "<string>leaf</string>";
    for (int i = 0; i < arrays; ++i) out += "</array>";
    return out + "<key>zendrak.Plenvio:inspector_page</key><integer>2</integer></dict></plist>";
}

}  // namespace defaults_test
