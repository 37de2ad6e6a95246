#pragma once
// 128-bit identifiers (libuuid). Text form: 8-4-4-4-12 upper-case hex digits.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // A new random identifier.
    static UUID make();
    // Accepts either case; anything but the 36-character form gives nothing.
    static std::optional<UUID> parse(std::string_view text);
    std::string string() const;

    bool operator==(const UUID&) const = default;
    auto operator<=>(const UUID&) const = default;
};

// A new identifier's text, as the platform gives it.
inline std::string newUUIDString() { return UUID::make().string(); }

}  // namespace platform
