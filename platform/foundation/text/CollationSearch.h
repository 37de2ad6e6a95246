#pragma once
// Finding one text inside another as the locale's collation compares them at primary strength,
// the way a search field of the platform matches: case and accents do not count ("nunez"
// finds "José Ñúñez" in English), letters the locale sorts apart stay apart (in Spanish "n"
// does not find "ñ"). One search is made for one needle and asked of many texts.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class CollationSearch {
public:
    // `locale`: an ICU locale identifier; empty for the current locale.
    explicit CollationSearch(std::string_view needle, const std::string& locale = {});
    ~CollationSearch();
    CollationSearch(const CollationSearch&) = delete;
    CollationSearch& operator=(const CollationSearch&) = delete;

    // Whether `text` holds the needle; an empty needle or text holds nothing.
    bool foundIn(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
