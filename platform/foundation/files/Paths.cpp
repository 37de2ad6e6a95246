#include "platform/foundation/files/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

std::filesystem::path homeFolder() {
    std::string home = envOrEmpty("HOME");
    return home.empty() ? std::filesystem::path("/tmp") : std::filesystem::path(home);
}

// The XDG base folder `var`, or ~/<fallback> when it is unset or not absolute (as the
// XDG rules ask).
std::filesystem::path xdgFolder(const char* var, const char* fallback) {
    std::filesystem::path p = envOrEmpty(var);
    if (p.empty() || !p.is_absolute()) p = homeFolder() / fallback;
    return p;
}

std::string ensured(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);  // a failure shows at first use of the folder
    return p.string();
}

std::filesystem::path plenvioHome() { return envOrEmpty("PLENVIO_HOME"); }

std::filesystem::path dataBase() {
    std::filesystem::path home = plenvioHome();
    return home.empty() ? xdgFolder("XDG_DATA_HOME", ".local/share") / "plenvio" : home / "data";
}

}  // namespace

std::string Paths::configFolder() {
    std::filesystem::path home = plenvioHome();
    return ensured(home.empty() ? xdgFolder("XDG_CONFIG_HOME", ".config") / "plenvio" : home / "config");
}

std::string Paths::dataFolder() { return ensured(dataBase()); }

std::string Paths::documentsFolder() { return ensured(dataBase() / "Documents"); }

std::string Paths::cachesFolder() {
    std::filesystem::path home = plenvioHome();
    return ensured(home.empty() ? xdgFolder("XDG_CACHE_HOME", ".cache") / "plenvio" : home / "cache");
}

std::string Paths::temporaryFolder() {
    std::filesystem::path home = plenvioHome();
    if (!home.empty()) return ensured(home / "tmp");
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    // Per user: /tmp is shared, and another user's folder would not be writable.
    return ensured(tmp / ("plenvio-" + std::to_string(::getuid())));
}

}  // namespace platform
