#include "app/LaterStarts.h"

#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/URL.h"
#include "platform/host/Host.h"
#include "platform/ui/app/Application.h"

namespace {

constexpr const char* kLocalHost = "localhost";

}  // namespace

bool isOpenableLaterStartArgument(const std::string& argument) {
    auto url = platform::URL::parse(argument);
    if (!url) return false;
    if (url->hasScheme(AppDelegate_Base::kAppScheme)) return true;
    if (!url->isFileURL()) return false;
    // A file URL as the command line makes it: a path on this machine.
    auto host = url->host();
    const std::string path = url->path();
    return (!host || host->empty() || *host == kLocalHost) && !path.empty() && path.front() == '/' && !url->query() &&
           !url->fragment();
}

void openLaterStart(const std::vector<std::string>& arguments, platform::host::Host& host) {
    host.raise();
    for (const std::string& argument : arguments) {
        if (!isOpenableLaterStartArgument(argument)) {
            platform::log::warning("a later start handed over what is not opened: " + argument);
            continue;
        }
        platform::log::info("a later start handed over " + argument);
        platform::RunLoop::main().postEvent([argument] { platform::ui::Application::shared().openURL(argument); });
    }
}
