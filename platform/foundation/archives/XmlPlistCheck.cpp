#include "platform/foundation/archives/XmlPlistCheck.h"

#include <string_view>

#include "platform/foundation/archives/BinaryPlistCheck.h"

namespace platform::archive_format {

namespace {

// The binary bound, and the <plist> element around the top object.
constexpr std::size_t kXmlMaxNesting = kMaxPlistNesting + 1;

}  // namespace

std::string checkXmlPlistShape(const std::uint8_t* data, std::size_t size, std::uint64_t maxNodes) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t depth = 0;
    std::uint64_t elements = 0;  // the <plist> element is no node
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
        i = text.find('<', end + 1);
    }
    return {};
}

}  // namespace platform::archive_format
