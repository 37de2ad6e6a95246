// Counting the objects and links of an exchange document as its text streams in (see
// LntRecordCount.h). One pass over the bytes, a frame per open container: the top object, the
// "diagrams" array in it, each diagram object, and the "objects" and "links" arrays of a
// diagram, whose elements are counted where they start.
#include "exchange/LntRecordCount.h"

namespace lntrecordcount {

constexpr const char* kDiagrams = "diagrams";
constexpr const char* kObjects = "objects";
constexpr const char* kLinks = "links";
// Keys longer than this are none of the above.
constexpr std::size_t kLongestKey = 16;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace lntrecordcount

void LntRecordCount::valueStarts() {
    if (stack_.empty()) return;
    Frame& f = stack_.back();
    if (!f.expectsValue) return;
    f.expectsValue = false;
    if (f.role == Role::Counted) ++records_;
}

void LntRecordCount::open(bool isObject) {
    namespace rc = lntrecordcount;
    Role role = Role::Other;
    if (stack_.empty()) {
        role = isObject ? Role::Top : Role::Other;
    } else {
        const Frame& parent = stack_.back();
        if (parent.role == Role::Top && !isObject && keyIs(parent, rc::kDiagrams)) role = Role::Diagrams;
        if (parent.role == Role::Diagrams && isObject) role = Role::Diagram;
        if (parent.role == Role::Diagram && !isObject && (keyIs(parent, rc::kObjects) || keyIs(parent, rc::kLinks)))
            role = Role::Counted;
    }
    valueStarts();
    Frame f;
    f.isObject = isObject;
    f.role = role;
    f.expectsValue = !isObject;
    stack_.push_back(std::move(f));
}

void LntRecordCount::feed(std::string_view piece) {
    namespace rc = lntrecordcount;
    for (const char c : piece) {
        if (inString_) {
            if (escape_) {
                escape_ = false;
            } else if (c == '\\') {
                escape_ = true;
                if (stringIsKey_) stack_.back().keyEscaped = true;
            } else if (c == '"') {
                inString_ = false;
            } else if (stringIsKey_ && stack_.back().key.size() <= rc::kLongestKey) {
                stack_.back().key.push_back(c);
            }
            continue;
        }
        if (inScalar_) {
            if (c != ',' && c != ']' && c != '}' && !rc::isSpace(c)) continue;
            inScalar_ = false;
        }
        if (rc::isSpace(c)) continue;
        switch (c) {
            case '{': open(true); break;
            case '[': open(false); break;
            case '}':
            case ']':
                if (!stack_.empty()) stack_.pop_back();
                break;
            case ':':
                if (!stack_.empty()) stack_.back().expectsValue = true;
                break;
            case ',':
                if (!stack_.empty()) stack_.back().expectsValue = !stack_.back().isObject;
                break;
            case '"':
                inString_ = true;
                stringIsKey_ = !stack_.empty() && stack_.back().isObject && !stack_.back().expectsValue;
                if (stringIsKey_) {
                    stack_.back().key.clear();
                    stack_.back().keyEscaped = false;
                } else {
                    valueStarts();
                }
                break;
            default:
                inScalar_ = true;
                valueStarts();
                break;
        }
    }
}
