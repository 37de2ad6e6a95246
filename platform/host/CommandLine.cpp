/*
 * Turns the argument list into a `CommandLine` in one pass from left to right, ending at the first
 * argument it refuses. Options write straight into the result, so when one is repeated or
 * contradicted, as with --tablet and --phone, the last wins. The single argument that is not an
 * option ends up as a URL string whether it was given as a URL or as a path.
 */
#include "platform/host/CommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/foundation/text/URL.h"

namespace platform::host {
namespace {

// Sizes past this many points are refused (a typo, or a request for a huge bitmap).
constexpr double kMaximumSide = 16384;
constexpr double kMaximumScale = 8;

// The whole text must be a number: "2x" leaves a character unread and an empty string has no
// digits, so both give nothing. `from_chars` ignores the locale and takes no leading space or plus
// sign. It does accept "inf" and "nan", hence the finite check.
std::optional<double> number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Size> parseSize(const std::string& text) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    // Splitting at the first x makes "800x600x2" leave "600x2" as the height, which `number`
    // refuses.
    auto w = number(std::string_view(text).substr(0, x));
    auto h = number(std::string_view(text).substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaximumSide || *h > kMaximumSide) return std::nullopt;
    return Size{*w, *h};
}

}  // namespace

// The result is handed out only when every argument was accepted; on success `error` is left
// untouched.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string* error) {
    CommandLine cl;
    bool sawDocument = false;
    // Returns the empty result so that a caller can report and leave in one statement; `error` may
    // be null.
    auto refuse = [error](std::string message) -> std::optional<CommandLine> {
        if (error != nullptr) *error = std::move(message);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advancing `i` here keeps the main loop from seeing the value as an argument of its own.
        // The next argument is taken whatever it looks like, even with a leading dash. When there
        // is none, the message is already set and the caller only has to return.
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                refuse(std::string(option) + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--quit-when-idle") {
            cl.quitWhenIdle = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad argument after this one is still refused.
            cl.help = true;
        } else if (a == "--tablet") {
            cl.settings.idiom = ui::Idiom::Tablet;
        } else if (a == "--phone") {
            cl.settings.idiom = ui::Idiom::Phone;
        } else if (a == "--portrait") {
            cl.settings.portrait = true;
        } else if (a == "--landscape") {
            cl.settings.portrait = false;
        } else if (a == "--screenshot") {
            auto v = value("--screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) return refuse("--screenshot needs a file name");
            cl.screenshot = *v;
        } else if (a == "--size") {
            auto v = value("--size");
            if (!v) return std::nullopt;
            auto s = parseSize(*v);
            if (!s) return refuse("--size wants WIDTHxHEIGHT in points, e.g. 1024x768: " + *v);
            cl.settings.size = *s;
        } else if (a == "--scale") {
            auto v = value("--scale");
            if (!v) return std::nullopt;
            auto s = number(*v);
            if (!s || *s <= 0 || *s > kMaximumScale) return refuse("--scale wants a number from 0 to 8: " + *v);
            cl.settings.scale = *s;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short for this branch and is treated as a document below.
            return refuse("unknown option " + a);
        } else {
            if (sawDocument) return refuse("only one URL or file can be opened: " + a);
            sawDocument = true;
            // "name:..." with a scheme of two or more letters is a URL; the rest are paths.
            auto url = URL::parse(a);
            if (url && url->scheme().size() > 1) {
                cl.openURL = a;
            } else {
                std::error_code ec;
                // A relative path is resolved against the current directory, and the normalising
                // below folds "." and ".." by text alone: from /home/u, "../a.txt" becomes
                // /home/a.txt. The file need not exist, and symbolic links are not followed.
                std::filesystem::path p = std::filesystem::absolute(a, ec);
                if (ec) return refuse("cannot use the path " + a);
                cl.openURL = URL::fileURL(p.lexically_normal()).absoluteString();
            }
        }
    }
    return cl;
}

std::string CommandLine::usage() {
    return "usage: plenvio [options] [URL | FILE]\n"
           "  --headless           run without a window\n"
           "  --screenshot FILE    write a PNG of the first screen once it is idle\n"
           "  --tablet | --phone   device idiom (default: tablet)\n"
           "  --size WxH           window size in points\n"
           "  --scale N            pixels per point\n"
           "  --portrait | --landscape\n"
           "  --quit-when-idle     leave once nothing is left to do\n"
           "Environment: PLENVIO_NOW pins the clock, TZ the time zone, LANG the locale,\n"
           "PLENVIO_HOME moves the data and settings folders.\n";
}

}  // namespace platform::host
