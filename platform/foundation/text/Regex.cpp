/*
 * Runs regular expressions through ICU's C interface directly on UTF-8 text. Regex::make compiles
 * a pattern into a shared, immutable Compiled; contains, firstMatch and allMatches all go through
 * search(), which borrows the calling thread's clone of the matcher and feeds matches to a
 * callback. The callback decides whether to go on, and the status tells whether the result may be
 * used. Clones are cached per thread under the pattern's id.
 */
#include "platform/foundation/text/Regex.h"

#include <atomic>
#include <unordered_map>

#include <unicode/uregex.h>
#include <unicode/utext.h>

namespace platform {

// The pattern compiled once; every thread searches with its own clone of it.
struct Regex::Compiled {
    std::string pattern;
    RegexOptions options;
    URegularExpression* regex = nullptr;
    // Key of the per-thread caches. Ids come from a counter, whereas the address of a destroyed
    // Compiled could be reused and lead to a clone of another pattern.
    std::uint64_t id = 0;

    ~Compiled() { uregex_close(regex); }
};

namespace {

std::atomic<std::uint64_t> nextRegexId{1};

// Invariant: a thread's clone of a pattern is used only by that thread; clones of
// patterns that no longer exist are closed when the table is pruned or the thread ends.
class ThreadMatchers {
public:
    ~ThreadMatchers() { clear(); }

    // Returns this thread's clone, making it on first use; null when ICU cannot clone. The cache
    // keeps ownership, and a later get() for a new pattern may prune and close the clone, so the
    // pointer must not be kept beyond one search.
    URegularExpression* get(const std::shared_ptr<const Regex::Compiled>& compiled) {
        auto it = entries_.find(compiled->id);
        if (it != entries_.end()) return it->second.clone;
        if (entries_.size() >= kMaxEntries) prune();
        UErrorCode status = U_ZERO_ERROR;
        URegularExpression* clone = uregex_clone(compiled->regex, &status);
        if (U_FAILURE(status)) {
            uregex_close(clone);
            return nullptr;
        }
        // The limit is set on the clone because make() sets none on the compiled original; 0
        // leaves the clone without one.
        if (compiled->options.timeLimit > 0) uregex_setTimeLimit(clone, compiled->options.timeLimit, &status);
        entries_.emplace(compiled->id, Entry{compiled, clone});
        return clone;
    }

private:
    struct Entry {
        // Weak, so that a cached clone does not keep its pattern alive and prune() can tell which
        // patterns are gone.
        std::weak_ptr<const Regex::Compiled> owner;
        URegularExpression* clone;
    };
    static constexpr std::size_t kMaxEntries = 32;

    void prune() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.owner.expired()) {
                uregex_close(it->second.clone);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        // If 32 living patterns remain, all clones are dropped and made again on demand, which
        // keeps the table bounded.
        if (entries_.size() >= kMaxEntries) clear();
    }

    void clear() {
        for (auto& [id, entry] : entries_) uregex_close(entry.clone);
        entries_.clear();
    }

    std::unordered_map<std::uint64_t, Entry> entries_;
};

URegularExpression* matcherFor(const std::shared_ptr<const Regex::Compiled>& compiled) {
    thread_local ThreadMatchers matchers;
    return matchers.get(compiled);
}

RegexStatus statusOf(UErrorCode status) {
    if (U_SUCCESS(status)) return RegexStatus::Ok;
    return status == U_REGEX_TIME_OUT ? RegexStatus::TimedOut : RegexStatus::Failed;
}

// Runs `onMatch` for each match in `text` until it returns false; reports how it ended.
template <class OnMatch>
RegexStatus search(const std::shared_ptr<const Regex::Compiled>& compiled, std::string_view text, OnMatch&& onMatch) {
    // The clone stays in use until the end of this function, so onMatch must not start another
    // search on this thread: it would disturb the clone or could close it.
    URegularExpression* re = matcherFor(compiled);
    if (re == nullptr) return RegexStatus::Failed;
    UErrorCode status = U_ZERO_ERROR;
    UText* input = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    uregex_setUText(re, input, &status);
    // The matcher keeps its own shallow copy of the UText; ours can go now.
    utext_close(input);
    if (U_FAILURE(status)) return RegexStatus::Failed;

    // ICU calls do nothing once status holds a failure, so the calls below share it and one check
    // per match is enough.
    const std::int32_t groups = uregex_groupCount(re, &status);
    while (uregex_findNext(re, &status)) {
        RegexMatch match;
        // For a UTF-8 UText these native indices are byte offsets, so they need no conversion.
        const int64_t start = uregex_start64(re, 0, &status);
        const int64_t end = uregex_end64(re, 0, &status);
        match.range = {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
        for (std::int32_t g = 1; g <= groups; ++g) {
            const int64_t gs = uregex_start64(re, g, &status);
            const int64_t ge = uregex_end64(re, g, &status);
            // A group that took no part starts at -1. For (a)|(b) on "b", group 1 is empty and
            // group 2 is location 0, length 1; the empty entry keeps later groups at their index.
            if (gs < 0) {
                match.groups.emplace_back(std::nullopt);
            } else {
                match.groups.emplace_back(RegexRange{static_cast<std::size_t>(gs), static_cast<std::size_t>(ge - gs)});
            }
        }
        if (U_FAILURE(status) || !onMatch(std::move(match))) break;
    }
    // Taken before the reset, which has a status of its own, so that a time-out is still reported.
    const RegexStatus result = statusOf(status);
    // Let go of the caller's text.
    UErrorCode resetStatus = U_ZERO_ERROR;
    // Static because ICU keeps a pointer to this text rather than a copy.
    static const UChar empty[] = {0};
    uregex_setText(re, empty, 0, &resetStatus);
    return result;
}

}  // namespace

Regex::Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

std::optional<Regex> Regex::make(std::string_view pattern, const RegexOptions& options, RegexError* error) {
    std::uint32_t flags = 0;
    if (options.caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options.multiline) flags |= UREGEX_MULTILINE;
    if (options.dotMatchesAll) flags |= UREGEX_DOTALL;
    if (options.literal) flags |= UREGEX_LITERAL;
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    UText* source = utext_openUTF8(nullptr, pattern.data(), static_cast<int64_t>(pattern.size()), &status);
    URegularExpression* regex = uregex_openUText(source, flags, &parseError, &status);
    utext_close(source);
    if (U_FAILURE(status) || regex == nullptr) {
        uregex_close(regex);
        if (error != nullptr) *error = RegexError{u_errorName(status), parseError.offset};
        return std::nullopt;
    }
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = std::string(pattern);
    compiled->options = options;
    compiled->regex = regex;
    compiled->id = nextRegexId.fetch_add(1);
    return Regex(std::move(compiled));
}

const std::string& Regex::pattern() const { return compiled_->pattern; }

const RegexOptions& Regex::options() const { return compiled_->options; }

bool Regex::contains(std::string_view text, RegexStatus* status) const {
    bool found = false;
    const RegexStatus ended = search(compiled_, text, [&](RegexMatch&&) {
        found = true;
        // One match answers the question; stopping here leaves the status Ok.
        return false;
    });
    if (status != nullptr) *status = ended;
    return ended == RegexStatus::Ok && found;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text, RegexStatus* status) const {
    std::optional<RegexMatch> first;
    const RegexStatus ended = search(compiled_, text, [&](RegexMatch&& match) {
        first = std::move(match);
        return false;
    });
    if (status != nullptr) *status = ended;
    if (ended != RegexStatus::Ok) return std::nullopt;
    return first;
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text, RegexStatus* status) const {
    std::vector<RegexMatch> matches;
    const RegexStatus ended = search(compiled_, text, [&](RegexMatch&& match) {
        matches.push_back(std::move(match));
        return true;
    });
    if (status != nullptr) *status = ended;
    // Matches gathered before a time-out or failure are dropped, so a partial list cannot pass for
    // a complete one.
    if (ended != RegexStatus::Ok) matches.clear();
    return matches;
}

}  // namespace platform
