#pragma once
// The contacts' integer record numbers, kept in a text file so they stay the same across
// launches. Rules that hold:
// - One line per contact, "number<TAB>identifier", the identifier escaped ("\\", "\t",
//   "\n", "\r" and other control bytes as "\xHH"), so no identifier can write a line of
//   its own. A first line "#contact-records 2" marks the escaped form; a file without it
//   is the earlier raw form and is read as written.
// - A number once given is never given to another contact: "#next N" keeps the lowest
//   number not yet handed out, so a number survives the loss of its line.
// - A damaged line (no number, a number out of range, a bad escape, a number or identifier
//   that an earlier line holds) is reported and skipped; the earlier line wins.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

struct ContactRecords {
    std::map<std::string, std::int32_t> numbers;  // by identifier
    std::int32_t next = 1;                        // above every number ever given
    std::vector<std::string> problems;            // one per skipped line
    bool needsRewrite = false;                    // earlier form, or lines were skipped

    static ContactRecords parse(std::string_view text);
    std::string text() const;
    // The identifier's number, giving it the next one when it has none; kNoContactRecord when
    // the numbers have run out. Sets `added` when a number was given.
    std::int32_t numberFor(const std::string& identifier, bool& added);
};

}  // namespace platform::services
