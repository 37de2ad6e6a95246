/*
 * Finds resource files on disk and tells the program's version. A lookup picks the resources
 * folder afresh on each call, then checks the wanted name and every subfolder part before joining
 * them on, so the path it builds stays below that folder. The version comes from a compile-time
 * macro unless a test has set an override, which the whole process shares and which is touched
 * only under its mutex.
 */
#include "platform/foundation/files/Bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/foundation/runtime/Reset.h"

#ifndef PLENVIO_VERSION
#define PLENVIO_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char* kUnknownVersion = "0.0.0";

struct VersionOverride {
    std::mutex mutex;
    // Kept apart from `version`, since an active override without a value means an unknown
    // version, not a return to the built-in one.
    bool active = false;
    std::optional<std::string> version;
};

VersionOverride& versionOverride() {
    static VersionOverride v;
    return v;
}

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool isDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A plain name: not empty, no separator, not "." or "..".
bool isPlainComponent(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
           s.find('\0') == std::string::npos;
}

}  // namespace

std::string Bundle::resourcesFolder() {
    const char* env = std::getenv("PLENVIO_RESOURCES");
    if (env && *env) return env;
    fs::path exeDir = executableFolder();
    // With the program at /opt/x/bin/plenvio this tries /opt/x/bin/resources, /opt/x/resources,
    // then /opt/x/share/plenvio/resources. An unreadable /proc link gives an empty path and skips
    // all three.
    if (!exeDir.empty()) {
        if (isDir(exeDir / "resources")) return (exeDir / "resources").string();
        if (isDir(exeDir.parent_path() / "resources")) return (exeDir.parent_path() / "resources").string();
        // Where `make install` puts them: <prefix>/bin/plenvio and <prefix>/share/plenvio/resources.
        const fs::path installed = exeDir.parent_path() / "share" / "plenvio" / "resources";
        if (isDir(installed)) return installed.string();
    }
    return (fs::path(PLENVIO_SOURCE_DIR) / "resources").string();
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& extension,
                                                    const std::string& subfolder) {
    std::string file = extension.empty() ? name : name + "." + extension;
    // Both are checked: an empty name with the extension "png" makes the plain-looking ".png",
    // while a slash in the extension shows only in `file`.
    if (!isPlainComponent(name) || !isPlainComponent(file)) return std::nullopt;
    fs::path folder = resourcesFolder();
    if (!subfolder.empty()) {
        // The subfolder may have several components, none of which may climb out.
        for (const auto& part : fs::path(subfolder)) {
            std::string s = part.string();
            // A path yields its root as "/" and a trailing slash as an empty part, so "/a/b/"
            // counts as a/b below the folder.
            if (s.empty() || s == "/") continue;
            if (!isPlainComponent(s)) return std::nullopt;
            folder /= s;
        }
    }
    for (const fs::path& candidate : {folder / file, folder / "en.lproj" / file}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

std::string Bundle::version() {
    VersionOverride& o = versionOverride();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.active) return o.version.value_or(kUnknownVersion);
    std::string v = PLENVIO_VERSION;
    return v.empty() ? kUnknownVersion : v;
}

void Bundle::setVersionForTesting(std::optional<std::string> version) {
    // Registered before the lock is taken, because the callback locks the same non-recursive
    // mutex.
    registerReset("platform.Bundle.version", [] {
        VersionOverride& o = versionOverride();
        std::lock_guard<std::mutex> lock(o.mutex);
        o.active = false;
        o.version.reset();
    });
    VersionOverride& o = versionOverride();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.active = true;
    o.version = std::move(version);
}

}  // namespace platform
