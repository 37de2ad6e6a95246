#pragma once
// Regular-expression search through ICU, with a time limit so that a pathological
// pattern ("(a+)+$") cannot hang the caller: a run that hits the limit finds nothing and
// says so. A Regex is immutable once made and may be used from several threads at once
// (each thread searches with its own ICU matcher).
// Offsets are byte offsets into the UTF-8 text searched.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegexOptions {
    bool caseInsensitive = false;
    bool multiline = false;      // ^ and $ also at line ends
    bool dotMatchesAll = false;  // . also matches line ends
    bool literal = false;        // the pattern is plain text
    // Limit of one search in ICU match-engine steps (10,000 engine operations each,
    // about 0.1 ms on a current machine; 1,000 steps stop a runaway search within a
    // fraction of a second while ordinary searches of long texts stay far below it);
    // 0 means none.
    std::int32_t timeLimit = 1000;
};

struct RegexRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const RegexRange&) const = default;
};

struct RegexMatch {
    RegexRange range;
    // Capture groups 1..n; an absent entry is a group that took no part in the match.
    std::vector<std::optional<RegexRange>> groups;
};

enum class RegexStatus {
    Ok,
    TimedOut,  // the search hit the time limit
    Failed,    // ICU gave up otherwise (backtracking stack overflow, bad text)
};

struct RegexError {
    std::string message;  // ICU's error name, e.g. "U_REGEX_MISSING_CLOSE_BRACKET"
    long offset = -1;     // where in the pattern (UTF-16 units), when known
};

class Regex {
public:
    // The compiled pattern, or nothing for an invalid one (with the reason in `error`).
    static std::optional<Regex> make(std::string_view pattern, const RegexOptions& options = {},
                                     RegexError* error = nullptr);

    const std::string& pattern() const;
    const RegexOptions& options() const;

    // Each search reports how it ended in `status` when given; a search that did not end
    // Ok finds nothing.
    bool contains(std::string_view text, RegexStatus* status = nullptr) const;
    std::optional<RegexMatch> firstMatch(std::string_view text, RegexStatus* status = nullptr) const;
    std::vector<RegexMatch> allMatches(std::string_view text, RegexStatus* status = nullptr) const;

    struct Compiled;

private:
    explicit Regex(std::shared_ptr<const Compiled> compiled);
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace platform
