#pragma once
// A person as the contacts service gives it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::services {

// The integer record path: −1 stands for no record; 0 is never handed out.
inline constexpr std::int32_t kNoContactRecord = -1;

struct Contact {
    std::string identifier;
    std::int32_t recordID = kNoContactRecord;
    std::string givenName;
    std::string middleName;
    std::string familyName;
    std::string organizationName;
    std::string formattedName;                // the card's own FN: the name as the person writes it
    std::vector<std::string> emailAddresses;  // in the card's order
    std::vector<std::uint8_t> imageData;      // the photo's bytes as stored (PNG, JPEG, ...)
    std::string cardFile;                     // the vCard file the contact was read from

    bool imageDataAvailable() const { return !imageData.empty(); }
    // The name to show: the card's formatted name when it has one (张伟, not 伟 张), else
    // fullName().
    std::string displayName() const { return formattedName.empty() ? fullName() : formattedName; }
    // The given, middle and family names that are present, joined by single spaces.
    std::string fullName() const {
        std::string joined;
        for (const auto* part : {&givenName, &middleName, &familyName}) {
            if (part->empty()) continue;
            if (!joined.empty()) joined += ' ';
            joined += *part;
        }
        return joined;
    }
};

}  // namespace platform::services
