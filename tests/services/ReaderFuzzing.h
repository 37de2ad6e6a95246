#pragma once
// Mutation fuzzing of the readers of outside files, inside the normal test run: small valid
// seed texts are changed by byte flips, truncations, insertions (random bytes or the
// format's own tokens), repeated and dropped lines and splices of two seeds, with a fixed
// seed, so every run tries the same cases and a failure can be replayed by its index. The
// sanitizers of the debug build catch what the readers do wrong; the tests add the
// properties a reader must keep.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace reader_fuzzing {

class Mutator {
public:
    Mutator(std::uint32_t seed, std::vector<std::string> seeds, std::vector<std::string> tokens)
        : random_(seed), seeds_(std::move(seeds)), tokens_(std::move(tokens)) {}

    // The next case: a seed changed one to four times.
    std::string next() {
        std::string text = seeds_[below(seeds_.size())];
        const std::size_t changes = 1 + below(4);
        for (std::size_t i = 0; i < changes; ++i) mutate(text);
        return text;
    }

    // A number below `n` (n > 0).
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    void mutate(std::string& text) {
        switch (below(7)) {
            case 0:  // flip a bit
                if (!text.empty()) text[below(text.size())] ^= static_cast<char>(1u << below(8));
                break;
            case 1:  // cut short
                text.resize(below(text.size() + 1));
                break;
            case 2: {  // random bytes
                std::string bytes(1 + below(4), '\0');
                for (char& c : bytes) c = static_cast<char>(below(256));
                text.insert(below(text.size() + 1), bytes);
                break;
            }
            case 3:  // one of the format's tokens
                text.insert(below(text.size() + 1), tokens_[below(tokens_.size())]);
                break;
            case 4: {  // a line repeated
                auto [from, to] = someLine(text);
                const std::string line = text.substr(from, to - from);
                std::string copies;
                for (std::size_t n = 1 + below(40); n > 0; --n) copies += line;
                text.insert(to, copies);
                break;
            }
            case 5: {  // a line dropped
                auto [from, to] = someLine(text);
                text.erase(from, to - from);
                break;
            }
            default: {  // the head of this text and the tail of another seed
                const std::string& other = seeds_[below(seeds_.size())];
                text = text.substr(0, below(text.size() + 1)) + other.substr(below(other.size() + 1));
                break;
            }
        }
    }

    // The bounds of a line, with its line break.
    std::pair<std::size_t, std::size_t> someLine(const std::string& text) {
        if (text.empty()) return {0, 0};
        std::size_t at = below(text.size());
        std::size_t from = text.rfind('\n', at);
        from = from == std::string::npos ? 0 : from + 1;
        std::size_t to = text.find('\n', at);
        to = to == std::string::npos ? text.size() : to + 1;
        return {from, to};
    }

    std::mt19937 random_;
    std::vector<std::string> seeds_;
    std::vector<std::string> tokens_;
};

}  // namespace reader_fuzzing
