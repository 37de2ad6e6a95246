#pragma once
// Reads vCard text (versions 2.1, 3.0 and 4.0): folded lines, escaped text values, grouped
// and parameterised properties, and inline photos (base64 or a "data:" URI). Photos that
// point elsewhere (a web address) are left out: nothing is fetched. Quoted-printable values
// of version 2.1 are not decoded.
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/contacts/Contact.h"

namespace platform::services {

struct VCardResult {
    std::vector<Contact> contacts;  // recordID not set
    std::vector<std::string> problems;  // one line per card or line that could not be read
};

VCardResult parseVCards(std::string_view text);

}  // namespace platform::services
