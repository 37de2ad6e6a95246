// Counting the objects and links of an exchange document (see LntRecordCount.h). A frame per
// open container: the top object, the "diagrams" array in it, each diagram object, and the
// "objects" and "links" arrays of a diagram, whose elements are counted where they start. The
// text's reading keeps only its state between pieces: where it is (between tokens, in a
// string, an escape or a scalar) and the key being read.
#include "exchange/LntRecordCount.h"

#include <algorithm>
#include <cstring>

#include "exchange/DocumentLimits.h"

namespace lntrecordcount {

// The longest name the rules look for; a key longer than this is none of them.
constexpr std::size_t kLongestName = 8;
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The character a one-letter escape stands for; the letter itself for one JSON does not have
// (the parser refuses the text).
unsigned char escaped(unsigned char c) {
    switch (c) {
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return c;
    }
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace lntrecordcount

void LntRecordCount::valueStarts() {
    if (!stack_.empty() && stack_.back().role == Role::Counted) ++records_;
}

void LntRecordCount::enter(const Frame& frame) {
    if (stack_.size() + over_ >= documentlimits::kImportedNesting) {
        tooDeep_ = true;
        ++over_;
        return;
    }
    stack_.push_back(frame);
}

void LntRecordCount::startContainer(bool isObject) {
    Role role = Role::Other;
    if (stack_.empty()) {
        role = isObject ? Role::Top : Role::Other;
    } else {
        const Frame& parent = stack_.back();
        if (parent.role == Role::Top && !isObject && parent.key == Name::Diagrams) role = Role::Diagrams;
        if (parent.role == Role::Diagrams && isObject) role = Role::Diagram;
        if (parent.role == Role::Diagram && !isObject && (parent.key == Name::Objects || parent.key == Name::Links))
            role = Role::Counted;
    }
    valueStarts();
    Frame f;
    f.isObject = isObject;
    f.role = role;
    f.expectsValue = !isObject;
    enter(f);
}

void LntRecordCount::endContainer() {
    if (over_ > 0) {
        --over_;
    } else if (!stack_.empty()) {
        stack_.pop_back();
    }
}

void LntRecordCount::key(std::string_view name) {
    if (stack_.empty()) return;
    Name& key = stack_.back().key;
    key = name == "diagrams" ? Name::Diagrams : name == "objects" ? Name::Objects : name == "links" ? Name::Links : Name::Other;
}

void LntRecordCount::scalar() { valueStarts(); }

void LntRecordCount::keyCharacter(std::uint32_t c) {
    if (c >= 0x80) {
        keyOutside_ = true;
    } else if (keyRead_.size() <= lntrecordcount::kLongestName) {
        keyRead_.push_back(static_cast<char>(c));
    }
}

void LntRecordCount::keyEnds() { key(keyOutside_ ? std::string_view() : std::string_view(keyRead_)); }

void LntRecordCount::feed(std::string_view piece) {
    namespace rc = lntrecordcount;
    if (ended_ || tooDeep_) return;
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
        piece = piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()));
        ended_ = true;
    }
    const char* at = piece.data();
    const char* const end = at + piece.size();
    while (at < end) {
        // The bytes that change nothing are passed in a run: a value's string up to its quote or
        // escape, a scalar up to what ends it.
        if (text_ == Text::String && (!stringIsKey_ || keyRead_.size() > rc::kLongestName)) {
            // A value's string, or a key already longer than any name looked for.
            while (at < end && *at != '"' && *at != '\\') ++at;
        } else if (text_ == Text::String) {
            // A key's plain characters, kept up to one past the longest name.
            const char* from = at;
            while (at < end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) < 0x80) ++at;
            const std::size_t room = rc::kLongestName + 1 - keyRead_.size();
            keyRead_.append(from, std::min(room, static_cast<std::size_t>(at - from)));
        } else if (text_ == Text::Scalar) {
            while (at < end && *at != ',' && *at != ']' && *at != '}' && !rc::isSpace(static_cast<unsigned char>(*at))) ++at;
        }
        if (at == end) break;
        const auto c = static_cast<unsigned char>(*at++);
        switch (text_) {
            case Text::Start:
                // A byte-order mark before the document is skipped, as the parser skips it.
                if (markSeen_ < sizeof rc::kByteOrderMark && c == rc::kByteOrderMark[markSeen_]) {
                    if (++markSeen_ == sizeof rc::kByteOrderMark) text_ = Text::Between;
                    continue;
                }
                text_ = Text::Between;
                break;
            case Text::String:
                if (c == '\\') {
                    text_ = Text::Escape;
                } else if (c == '"') {
                    text_ = Text::Between;
                    if (stringIsKey_) keyEnds();
                } else if (stringIsKey_) {
                    keyCharacter(c);
                }
                continue;
            case Text::Escape:
                if (c == 'u') {
                    text_ = Text::Unicode;
                    unicode_ = 0;
                    unicodeDigits_ = 0;
                } else {
                    text_ = Text::String;
                    if (stringIsKey_) keyCharacter(rc::escaped(c));
                }
                continue;
            case Text::Unicode: {
                const int digit = rc::hexValue(c);
                unicode_ = unicode_ * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
                if (digit < 0 || ++unicodeDigits_ == 4) {
                    text_ = Text::String;
                    if (stringIsKey_) keyCharacter(digit < 0 ? 0x80 : unicode_);
                }
                continue;
            }
            case Text::Scalar:
                if (c != ',' && c != ']' && c != '}' && !rc::isSpace(c)) continue;
                text_ = Text::Between;
                break;
            case Text::Between:
                break;
        }
        if (rc::isSpace(c)) continue;
        // A value starts where one is expected (an element, a member's value, the top); a
        // bracket or text elsewhere is malformed and counts nothing.
        const bool isValue = stack_.empty() || stack_.back().expectsValue;
        const bool startsValue = c != '}' && c != ']' && c != ':' && c != ',';
        if (isValue && startsValue && !stack_.empty()) stack_.back().expectsValue = false;
        switch (c) {
            case '{':
            case '[':
                if (!isValue) {
                    enter(Frame{c == '{', Role::Other, Name::Other, c == '['});
                } else {
                    startContainer(c == '{');
                }
                if (tooDeep_) return;
                break;
            case '}':
            case ']':
                endContainer();
                break;
            case ':':
                if (!stack_.empty()) stack_.back().expectsValue = true;
                break;
            case ',':
                if (!stack_.empty()) stack_.back().expectsValue = !stack_.back().isObject;
                break;
            case '"':
                text_ = Text::String;
                stringIsKey_ = !isValue && stack_.back().isObject;
                keyRead_.clear();
                keyOutside_ = false;
                if (isValue) scalar();
                break;
            default:
                text_ = Text::Scalar;
                if (isValue) scalar();
                break;
        }
    }
}
