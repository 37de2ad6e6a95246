/*
 * Opens URLs for a widget by starting another program, or through the desktop's opener when no
 * program was given. A caller can find that program with the static lookup and pass its path to
 * the constructor; the outcome of an open stays behind as an error text.
 */
#include "platform/services/widget/DesktopExtensionContext.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/foundation/files/Opener.h"
#include "platform/foundation/log/Log.h"

namespace platform::widget {

DesktopExtensionContext::DesktopExtensionContext(std::string application) : application_(std::move(application)) {}

void DesktopExtensionContext::openURL(const std::string& url) {
    // The braces make the URL a single argument, whatever characters it contains.
    OpenResult result = application_.empty() ? Opener::openURL(url) : Opener::openWith(application_, {url});
    lastError_ = result ? std::string() : result.reason;
    if (!result) log::warning("cannot open " + url + ": " + result.reason);
}

// Empty when the link cannot be read, or when the candidate is not a regular file this process may
// execute.
std::string DesktopExtensionContext::besideThisProgram(const std::string& name) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path candidate = self.parent_path() / name;
    if (!std::filesystem::is_regular_file(candidate, ec) || ::access(candidate.c_str(), X_OK) != 0) return {};
    return candidate.string();
}

}  // namespace platform::widget
