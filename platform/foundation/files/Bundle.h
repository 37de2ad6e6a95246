#pragma once
// The application's bundle: its resources folder and its version.
// Resources folder: $PLENVIO_RESOURCES, else "resources" next to the executable or next to
// its folder, else the source tree's "resources".
#include <optional>
#include <string>

namespace platform {

class Bundle {
public:
    static std::string resourcesFolder();

    // Path of "<name>.<extension>" in the resources folder (or its `subfolder`), looked up
    // there and then in its "en.lproj"; nothing when there is no such file or the name
    // tries to leave the folder. `extension` is without the dot and may be empty.
    static std::optional<std::string> pathForResource(const std::string& name,
                                                      const std::string& extension,
                                                      const std::string& subfolder = "");

    // The bundle version string (the project version), "0.0.0" when unknown.
    static std::string version();
    // Tests: pretend another version (nothing = unknown, "0.0.0"); reset by resetProcessState().
    static void setVersionForTesting(std::optional<std::string> version);
};

}  // namespace platform
