#pragma once
// The identity of the account behind a cloud container: comparable, and kept across
// launches as bytes (archived into the user defaults).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

class IdentityToken {
public:
    explicit IdentityToken(std::string value) : value_(std::move(value)) {}

    const std::string& value() const { return value_; }
    std::vector<std::uint8_t> data() const { return {value_.begin(), value_.end()}; }
    // Nothing for empty bytes.
    static std::optional<IdentityToken> fromData(const std::vector<std::uint8_t>& data) {
        if (data.empty()) return std::nullopt;
        return IdentityToken(std::string(data.begin(), data.end()));
    }
    friend bool operator==(const IdentityToken&, const IdentityToken&) = default;

private:
    std::string value_;
};

}  // namespace platform::services
