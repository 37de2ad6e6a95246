#pragma once
// Reads vCard text (versions 2.1, 3.0 and 4.0): folded lines, escaped text values, grouped
// and parameterised properties, and inline photos (base64 or a "data:" URI). Photos that
// point elsewhere (a web address) are left out: nothing is fetched. Quoted-printable values
// of version 2.1 are not decoded.
//
// The reader takes its text in pieces and keeps one logical line at a time, so a card file
// is never held whole. A photo larger than the image limits (ImageLimits::maxBytes), or any
// line longer than such a photo's text, is reported and left out without being decoded.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/contacts/Contact.h"

namespace platform::services {

struct VCardResult {
    std::vector<Contact> contacts;  // recordID not set
    std::vector<std::string> problems;  // one line per card or line that could not be read
};

class VCardReader {
public:
    VCardReader();
    // The next piece of the text; a piece may end anywhere, even inside a line.
    void feed(std::string_view piece);
    // Ends the text and gives what was read.
    VCardResult finish();

private:
    void physicalLine(std::string_view line);
    void logicalLine();
    void append(std::string& to, std::string_view text, bool& cut) const;

    std::size_t maxPhoto_;    // decoded bytes
    std::size_t maxLine_;     // bytes of one logical line
    std::string partial_;     // a physical line not yet ended
    bool partialCut_ = false;
    std::string logical_;     // the logical line being unfolded
    bool logicalCut_ = false;
    bool haveLogical_ = false;
    VCardResult result_;
    std::optional<Contact> card_;
    std::string formatted_;
    int number_ = 0;
};

VCardResult parseVCards(std::string_view text);

}  // namespace platform::services
