/*
 * Looks up texts by key in a table parsed from a .strings file. A lookup goes through table(),
 * which under a mutex loads and parses the file on first need and hands out a shared pointer to
 * the finished table. The lookup itself then runs without the lock, since the table is const once
 * published. A registered reset empties the slot, so the next lookup reads the file again.
 */
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/log/Log.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Utf8.h"

namespace platform {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// A one-pass recursive-free reader: run() asks the small methods for one token after another, and
// they share pos_ and line_. It views the text without copying it, so the text must outlive the
// parser; the entries it returns own their strings.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {
        // A UTF-8 byte order mark would otherwise stand where the first key's quote is expected.
        if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    Localization::ParseResult run() {
        Localization::ParseResult result;
        for (;;) {
            // Between entries a false result can only mean an open comment. Inside an entry the
            // same result is reported as the token that was expected next.
            if (!skipBlanksAndComments()) return fail(result, "unterminated comment");
            if (pos_ >= s_.size()) return result;
            std::string key, value;
            if (!quoted(key)) return fail(result, "expected a quoted key");
            if (!skipBlanksAndComments() || !expect('=')) return fail(result, "expected '='");
            if (!skipBlanksAndComments() || !quoted(value)) return fail(result, "expected a quoted text");
            if (!skipBlanksAndComments() || !expect(';')) return fail(result, "expected ';'");
            // A key that occurs twice keeps its last text.
            result.entries.insert_or_assign(std::move(key), std::move(value));
        }
    }

private:
    Localization::ParseResult& fail(Localization::ParseResult& r, const char* what) {
        r.error = "line " + std::to_string(line_) + ": " + what;
        return r;
    }

    // Steps one byte and counts line ends; needs pos_ inside the text. Code that moves pos_
    // directly must not pass a newline, or error lines go wrong.
    void advance() {
        if (s_[pos_] == '\n') ++line_;
        ++pos_;
    }

    bool skipBlanksAndComments() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                advance();
            } else if (s_.substr(pos_).starts_with("//")) {
                while (pos_ < s_.size() && s_[pos_] != '\n') advance();
            } else if (s_.substr(pos_).starts_with("/*")) {
                const std::size_t end = s_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) return false;
                while (pos_ < end + 2) advance();
            } else {
                break;
            }
        }
        return true;
    }

    bool expect(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        advance();
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after \U, or -1.
    long unit() {
        if (pos_ + 4 > s_.size()) return -1;
        long v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hex(s_[pos_ + k]);
            if (h < 0) return -1;
            v = v * 16 + h;
        }
        // Moved only after four good digits, so a failed read consumes nothing; hex digits contain
        // no newline, so line_ stays right.
        pos_ += 4;
        return v;
    }

    // Appends the unescaped text to out and stops behind the closing quote. Newlines inside the
    // quotes are kept as text. False means no opening quote, a bad \U escape or the end of the
    // text before the closing quote.
    bool quoted(std::string& out) {
        if (!expect('"')) return false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '"') {
                advance();
                return true;
            }
            if (c != '\\') {
                out += c;
                advance();
                continue;
            }
            advance();
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_];
            advance();
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'U':
            case 'u': {
                long u = unit();
                if (u < 0) return false;
                char32_t cp = static_cast<char32_t>(u);
                // A high surrogate joins with a low one written right after it: \UD83D\UDE00 gives
                // 0x10000 + (0x3D << 10) + 0x200 = U+1F600. If what follows is no low surrogate,
                // pos_ goes back so that it is read as an escape of its own.
                if (u >= 0xD800 && u <= 0xDBFF && s_.substr(pos_).starts_with("\\U")) {
                    const std::size_t save = pos_;
                    pos_ += 2;
                    const long low = unit();
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
                    else
                        pos_ = save;
                }
                // A surrogate left without its partner has no UTF-8 form and becomes the
                // replacement character.
                if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
                utf8::append(out, cp);
                break;
            }
            default: out += e; break;  // \" \\ and anything else stand for themselves
            }
        }
        return false;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const Table>& tableSlot() {
    static std::shared_ptr<const Table> table;
    return table;
}

std::shared_ptr<const Table> loadTable() {
    auto table = std::make_shared<Table>();
    const auto path = Localization::resourcesDirectory() / "en.lproj" / "Localizable.strings";
    auto bytes = FileManager::contents(path.string());
    // A file that cannot be read gives an empty table, which is cached like any other, so it is
    // not tried again until a reset.
    if (!bytes) return table;
    auto parsed = Localization::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.value->data()), bytes.value->size()));
    if (!parsed.error.empty())
        log::warning(path.string() + ": " + parsed.error);
    *table = std::move(parsed.entries);
    return table;
}

// The lock is held during loading, so nothing that loadTable() calls may come back to localized()
// or contains(): the mutex is not recursive. The returned copy of the pointer keeps the table
// alive for its user even if a reset empties the slot meanwhile.
std::shared_ptr<const Table> table() {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto& slot = tableSlot();
    if (!slot) {
        slot = loadTable();
        registerReset("platform.Localization", [] {
            std::lock_guard<std::mutex> l(tableMutex());
            tableSlot().reset();
        });
    }
    return slot;
}

}  // namespace

Localization::ParseResult Localization::parse(std::string_view text) { return Parser(text).run(); }

std::string Localization::localized(std::string_view key) {
    const auto t = table();
    const auto it = t->find(key);
    return it == t->end() ? std::string(key) : it->second;
}

bool Localization::contains(std::string_view key) {
    const auto t = table();
    return t->find(key) != t->end();
}

std::filesystem::path Localization::resourcesDirectory() {
    return Bundle::resourcesFolder();
}

}  // namespace platform
