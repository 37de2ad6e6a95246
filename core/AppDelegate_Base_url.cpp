// Resolving URLs of the application's scheme to an object or a diagram of the store.
//
//   [plenvio:] [//local] [/ID:n | ID:n] [/GID:g | GID:g] { /name | / | .n | ?pattern }
//
// Fixed tokens are matched ignoring case (the widget writes "id:"), and blanks before a token
// are skipped. A failing path step is reported once and gives nothing; the URL's text in the
// report is escaped and cut, as all outside text in the log is.
#include <algorithm>
#include <cctype>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/text/PercentCoding.h"
#include "platform/foundation/text/Scanner.h"

namespace {

constexpr const char* kPrefix = "plenvio:";
constexpr const char* kLocal = "//local";
constexpr const char* kLocalID = "/ID:";
constexpr const char* kID = "ID:";
constexpr const char* kLocalGID = "/GID:";
constexpr const char* kGID = "GID:";
constexpr const char* kStepChars = "/.?";

// Escapes of names and search texts, in the order they are replaced.
struct Escape {
    const char* from;
    const char* to;
};
constexpr Escape kEscapes[] = {{"&low;", "_"}, {"&dot;", "."}, {"&slash;", "/"}, {"&quest;", "?"}};
constexpr Escape kNameOnlyEscape{"&nl;", "\n"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Replaces every occurrence of an ASCII escape, matched ignoring case.
std::string replaceIgnoringCase(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + from.size() <= text.size() && equalsIgnoringCase(std::string_view(text).substr(i, from.size()), from)) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string decodeStep(std::string text, bool isName) {
    std::replace(text.begin(), text.end(), '_', ' ');
    for (const auto& e : kEscapes) text = replaceIgnoringCase(text, e.from, e.to);
    if (isName) text = replaceIgnoringCase(text, kNameOnlyEscape.from, kNameOnlyEscape.to);
    return text;
}

// The drill-down of an object reached by the path, or none.
std::shared_ptr<kivDiagramm> existingDrillDownOf(const std::shared_ptr<kivObject>& obj) {
    return obj->haveDrillDown() ? obj->drillDown() : nullptr;
}

}  // namespace

bool AppDelegate_Base::isURLOfScheme(const std::string& url, std::string_view scheme) {
    auto colon = url.find(':');
    return colon != std::string::npos && equalsIgnoringCase(std::string_view(url).substr(0, colon), scheme);
}

std::shared_ptr<kivObject> AppDelegate_Base::objectByURL(const std::string& url) {
    if (isURLOfScheme(url, kFileScheme) || !isURLOfScheme(url, kAppScheme)) return nullptr;

    auto decoded = platform::percentDecode(url);
    if (!decoded || decoded->empty()) return rootDiagramm_;

    std::shared_ptr<kivObject> current;
    std::shared_ptr<kivDiagramm> diagram = rootDiagramm_;
    const platform::CharacterSet stepChars = platform::CharacterSet::fromCharacters(kStepChars);

    platform::Scanner s(*decoded);
    s.scanString(kPrefix);
    const bool local = s.scanString(kLocal);

    if ((local && s.scanString(kLocalID)) || s.scanString(kID)) {
        if (auto id = s.scanInteger(); id && *id != 0) {
            if (auto obj = kivObject::objectByID(static_cast<uint64_t>(*id))) {
                current = obj;
                diagram = existingDrillDownOf(obj);
            }
        }
    }
    if ((local && s.scanString(kLocalGID)) || s.scanString(kGID)) {
        if (auto guid = s.scanUpToCharacters(stepChars); guid && !guid->empty()) {
            uint64_t id = kivObject::kivIDbyObjectGID(*guid);
            if (id == 0) id = kivObject::kivIDbyRefObjectGID(*guid);
            if (id != 0) {
                current = kivObject::objectByID(id);
                if (current) diagram = existingDrillDownOf(current);
            }
        }
    }

    // Moves the path to an object found in the current diagram.
    auto reach = [&](const std::shared_ptr<kivObject>& obj) {
        current = obj;
        diagram = existingDrillDownOf(obj);
    };

    while (diagram && !s.isAtEnd()) {
        if (s.scanString("/")) {
            auto name = s.scanUpToCharacters(stepChars);
            if (name && !name->empty()) {
                const std::string wanted = decodeStep(*name, true);
                auto found = diagram->objectNamed(wanted);
                if (!found) {
                    ReportError(errortext::make(errortext::kURLNameNotFound, platform::log::escaped(wanted)));
                    return nullptr;
                }
                reach(found);
            } else if (s.isAtEnd() && current && current->haveDrillDown()) {
                diagram = current->drillDown();
                current.reset();
            }
        } else if (s.scanString(".")) {
            auto number = s.scanInteger();
            if (number && *number != 0) {
                auto found = diagram->objectByListOrder(*number);
                if (!found) {
                    ReportError(errortext::make(errortext::kURLNumberNotFound, static_cast<int64_t>(*number)));
                    return nullptr;
                }
                reach(found);
            }
        } else if (s.scanString("?")) {
            const std::string pattern = decodeStep(s.scanUpToCharacters(stepChars).value_or(""), false);
            auto found = diagram->findObjectByName(pattern);
            if (!found) {
                ReportError(errortext::make(errortext::kURLNameNotFound, platform::log::escaped(pattern)));
                return nullptr;
            }
            reach(found);
        } else {
            // A wrong URL is a failure like any other: reported, and nothing is shown.
            ReportError(errortext::make(errortext::kWrongURL, platform::log::escaped(*decoded)));
            return nullptr;
        }
    }
    if (current) return current;
    return diagram;
}
