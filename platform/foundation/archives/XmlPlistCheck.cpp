#include "platform/foundation/archives/XmlPlistCheck.h"

#include <string_view>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/text/Utf8.h"

namespace platform::archive_format {

namespace {

// The binary bound, and the <plist> element around the top object.
constexpr std::size_t kXmlMaxNesting = kMaxPlistNesting + 1;

// Why text[from, to) is not text libplist carries as it stands, or empty. A piece ends before
// '<' or after '>', never inside a character.
std::string checkText(std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return "property list text holds a NUL byte (at byte " + std::to_string(i) + ")";
        if (c < 0x80) {
            ++i;
            continue;
        }
        const utf8::CodePoint cp = utf8::decode(text.substr(0, to), i);
        if (!cp.valid) return "property list text is not well-formed UTF-8 (at byte " + std::to_string(i) + ")";
        i += cp.length;
    }
    return {};
}

}  // namespace

std::string checkXmlPlistShape(const std::uint8_t* data, std::size_t size, std::uint64_t maxNodes) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t depth = 0;
    std::uint64_t elements = 0;  // the <plist> element is no node
    std::size_t checked = 0;     // the text before it is checked
    std::size_t i = text.find('<');
    while (i != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            end = text.find("-->", i + 4);
            if (end != std::string_view::npos) end += 2;
        } else if (rest.starts_with("<![CDATA[")) {
            end = text.find("]]>", i + 9);
            if (end != std::string_view::npos) end += 2;
        } else {
            end = text.find('>', i + 1);
            if (end != std::string_view::npos && rest.size() > 1) {
                const char kind = rest[1];
                if (kind == '/') {
                    if (depth > 0) --depth;
                } else if (kind != '?' && kind != '!') {
                    if (++elements - 1 > maxNodes) return expansionRefusal(maxNodes);
                    // An empty element (<true/>, <array/>) is a level of its own as well.
                    if (depth + 1 > kXmlMaxNesting) return "property list nested too deeply";
                    if (text[end - 1] != '/') ++depth;
                }
            }
        }
        if (end == std::string_view::npos) break;  // unfinished: libplist refuses it
        if (std::string why = checkText(text, checked, end + 1); !why.empty()) return why;
        checked = end + 1;
        i = text.find('<', checked);
    }
    return checkText(text, checked, text.size());
}

}  // namespace platform::archive_format
