#pragma once
// The application's string table: resources/en.lproj/Localizable.strings, read once on first
// use (`"key" = "text";` lines, /* */ and // comments, escapes \" \\ \n \t \r \UXXXX).
// A key the table lacks stands for itself.
//
// The resources folder is PLENVIO_RESOURCES when set, else a "resources" folder next to the
// executable, else the source tree's.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class Localization {
public:
    // The text for `key`, or the key itself.
    static std::string localized(std::string_view key);
    // Whether the table has the key (a step has an action exactly when its key is present).
    static bool contains(std::string_view key);
    static std::filesystem::path resourcesDirectory();

    struct ParseResult {
        std::map<std::string, std::string, std::less<>> entries;
        std::string error;  // empty when the whole text was read; else "line N: what"
    };
    // Entries read before an error are kept.
    static ParseResult parse(std::string_view text);
};

// Shorthand for Localization::localized.
inline std::string localized(std::string_view key) { return Localization::localized(key); }

}  // namespace platform
