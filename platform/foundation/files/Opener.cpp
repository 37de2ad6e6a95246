#include "platform/foundation/files/Opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/PercentCoding.h"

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

// What a request says when the desktop's opener is not installed.
constexpr const char* kNoOpener = "No program to open links and files is installed (“%s” was not found).";

// Starts the program with its arguments (or records "program arg..."), never through a shell.
// `missing`, when given, is the reason for a program that is not there.
OpenResult spawn(const std::string& program, const std::vector<std::string>& arguments, const char* missing = nullptr) {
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
    if (err == ENOENT && missing != nullptr) {
        std::string reason = missing;
        reason.replace(reason.find("%s"), 2, program);
        return {false, reason};
    }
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
    return spawn(program, {target}, kNoOpener);
}

// ---- what an outside link may open ----
// A file is opened to be shown: a desktop entry, an executable or a program for another
// system (handed to wine or java by the desktop) would be started instead, so those are
// refused. A mail link may carry its addresses, subject and body; any other header (such as
// "attach", which some mail programs follow to attach a local file) is refused.

constexpr const char* kDesktopEntryHeader = "[Desktop Entry]";
constexpr std::size_t kHeaderProbeBytes = 4096;
const char* const kProgramExtensions[] = {".desktop", ".exe", ".msi", ".bat", ".cmd", ".com", ".jar", ".appimage", ".run"};
const char* const kMailHeaders[] = {"to", "cc", "bcc", "subject", "body"};

bool startsAsDesktopEntry(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(kHeaderProbeBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        return line.compare(first, std::strlen(kDesktopEntryHeader), kDesktopEntryHeader) == 0;
    }
    return false;
}

OpenResult openDocument(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const std::string shown = path.string();
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);  // what a link points at is what gets opened
    if (ec) return {false, "Cannot open " + shown + ": no such file or folder"};
    fs::file_status st = fs::status(target, ec);
    if (ec) return {false, "Cannot open " + shown + ": " + ec.message()};
    if (fs::is_directory(st)) return launch(target.string());
    if (!fs::is_regular_file(st)) return {false, "Not a document: " + shown};
    const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    std::string extension = lowercase(target.extension().string());
    bool program = (st.permissions() & exec) != fs::perms::none || startsAsDesktopEntry(target);
    for (const char* e : kProgramExtensions) program = program || extension == e;
    if (program) return {false, "A program is not opened from a link: " + shown};
    return launch(target.string());
}

OpenResult openFileURL(const std::string& url) {
    // file:[//host]/path, the host empty or "localhost"; no query or fragment.
    std::string rest = url.substr(url.find(':') + 1);
    if (rest.find_first_of("?#") != std::string::npos) return {false, "Not a local file: " + url};
    if (rest.rfind("//", 0) == 0) {
        std::size_t slash = rest.find('/', 2);
        std::string host = lowercase(rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
        if (!host.empty() && host != "localhost") return {false, "Not a local file: " + url};
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    std::optional<std::string> path = percentDecode(rest);
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos) {
        return {false, "Not a local file: " + url};
    }
    return openDocument(*path);
}

std::optional<std::string> refusedMailHeader(const std::string& url) {
    std::size_t query = url.find('?');
    if (query == std::string::npos) return std::nullopt;
    std::string headers = url.substr(query + 1);
    std::size_t start = 0;
    while (start <= headers.size()) {
        std::size_t end = headers.find('&', start);
        if (end == std::string::npos) end = headers.size();
        std::string field = headers.substr(start, end - start);
        std::string name = lowercase(percentDecode(field.substr(0, field.find('='))).value_or(field));
        bool known = name.empty();
        for (const char* h : kMailHeaders) known = known || name == h;
        if (!known) return "The mail link's \"" + name + "\" is not passed on";
        start = end + 1;
    }
    return std::nullopt;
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
    if (scheme == "file") return openFileURL(url);
    if (scheme == "mailto") {
        if (auto refused = refusedMailHeader(url)) return {false, *refused};
        return launch(url);
    }
    bool allowed = scheme == "http" || scheme == "https" || (!own.empty() && scheme == own);
    if (!allowed) return {false, "The scheme \"" + scheme + "\" is not opened"};
    return launch(url);
}

OpenResult Opener::openFile(const std::string& path) {
    if (path.empty()) return {false, "No file to open"};
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return {false, "Cannot open " + path + ": " + ec.message()};
    return openDocument(absolute);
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
