#include "platform/foundation/files/Opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/foundation/runtime/Reset.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kDefaultOwnScheme = "plenvio";
constexpr const char* kDefaultProgram = "xdg-open";

struct OpenerState {
    std::mutex mutex;
    std::string ownScheme = kDefaultOwnScheme;
    std::string program = kDefaultProgram;
    bool recording = false;
    std::vector<std::string> recorded;
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

// Only tests reset the process, and a test must never start a desktop program: the reset
// leaves the opener recording. Registered at load so the first test is covered too.
[[maybe_unused]] const bool registered = [] {
    registerReset("platform.Opener", [] {
        OpenerState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.ownScheme = kDefaultOwnScheme;
        s.program = kDefaultProgram;
        s.recording = true;
        s.recorded.clear();
    });
    return true;
}();

std::string lowercase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The scheme of an absolute URL (RFC 3986: a letter, then letters, digits, "+", "-", "."),
// lower-cased; empty when the text has none.
std::string schemeOf(const std::string& url) {
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(url[0])) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
    }
    return lowercase(url.substr(0, colon));
}

// Starts the program with its arguments (or records "program arg..."), never through a shell.
OpenResult spawn(const std::string& program, const std::vector<std::string>& arguments) {
    {
        OpenerState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.recording) {
            std::string line = program;
            for (const auto& a : arguments) line += " " + a;
            s.recorded.push_back(line);
            return {true, {}};
        }
    }
    std::vector<std::string> args = arguments;
    std::string name = program;
    std::vector<char*> argv = {name.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) return {false, "Cannot start " + program + ": " + std::strerror(err)};
    // The program may outlive the request; reap it off the caller's thread.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {true, {}};
}

// Hands `target` to the opener program (or records it). The target never starts with "-"
// (a URL starts with its scheme, a file path is absolute), so it cannot pass for an option.
OpenResult launch(const std::string& target) {
    std::string program;
    {
        OpenerState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.recording) {
            s.recorded.push_back(target);
            return {true, {}};
        }
        program = s.program;
    }
    return spawn(program, {target});
}

}  // namespace

OpenResult Opener::openURL(const std::string& url) {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return {false, "Not an absolute URL: " + url};
    std::string own;
    {
        OpenerState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        own = s.ownScheme;
    }
    bool allowed = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file" ||
                   (!own.empty() && scheme == own);
    if (!allowed) return {false, "The scheme \"" + scheme + "\" is not opened"};
    return launch(url);
}

OpenResult Opener::openFile(const std::string& path) {
    if (path.empty()) return {false, "No file to open"};
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return {false, "Cannot open " + path + ": " + ec.message()};
    if (!std::filesystem::exists(absolute, ec)) return {false, "Cannot open " + path + ": no such file or folder"};
    return launch(absolute.lexically_normal().string());
}

OpenResult Opener::openWith(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return {false, "No program to start"};
    return spawn(program, arguments);
}

void Opener::setOwnScheme(const std::string& scheme) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().ownScheme = lowercase(scheme);
}

std::string Opener::ownScheme() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().ownScheme;
}

void Opener::setProgram(const std::string& program) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().program = program.empty() ? kDefaultProgram : program;
}

void Opener::setRecording(bool recording) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().recording = recording;
}

bool Opener::isRecording() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().recording;
}

std::vector<std::string> Opener::recorded() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().recorded;
}

}  // namespace platform
