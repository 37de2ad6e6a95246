#pragma once
// The command line of the application:
//   plenvio [--headless] [--screenshot FILE.png] [--tablet | --phone] [--size WxH] [--scale N]
//           [--portrait | --landscape] [--quit-when-idle] [URL | FILE]
// A URL (anything that parses with a scheme) is passed on as given; any other argument is a
// document file, passed on as a file URL of its absolute path. The environment (PLENVIO_NOW,
// TZ, LANG) is read elsewhere.
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostSettings.h"

namespace platform::host {

struct CommandLine {
    bool headless = false;
    bool quitWhenIdle = false;
    bool help = false;
    std::string screenshot;  // empty: none asked for
    std::string openURL;     // empty: nothing to open
    HostSettings settings;

    // Nothing, with `error` set, for an unknown option, a missing or bad value, or a second
    // document.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string* error);
    static std::string usage();
};

}  // namespace platform::host
