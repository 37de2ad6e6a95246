#include "app/LaterStarts.h"

#include "core/AppDelegate_Base.h"
#include "exchange/ImportQueue.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/URL.h"
#include "platform/host/Host.h"
#include "platform/ui/app/Application.h"

namespace {

constexpr const char* kLocalHost = "localhost";
constexpr const char* kNotOpened = "a later start handed over what is not opened: ";

// Logs the refusal and adds it to the answer.
void refuse(platform::host::HandOver::Reply& reply, const std::string& argument, const std::string& why) {
    platform::log::warning(kNotOpened + platform::log::quoted(argument) + " (" + platform::log::escaped(why) + ")");
    reply.taken = false;
    if (!reply.reason.empty()) reply.reason += "; ";
    // Escaped here, once: the hand-over keeps the answer one line without escaping it again.
    reply.reason += platform::log::quoted(argument, 120) + ": " + platform::log::escaped(why);
}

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

platform::host::HandOver::Reply openLaterStart(const std::vector<std::string>& arguments, platform::host::Host& host) {
    host.raise();
    platform::host::HandOver::Reply reply;
    bool imports = false;
    for (const std::string& argument : arguments) {
        if (!isOpenableLaterStartArgument(argument)) {
            refuse(reply, argument, "neither a plenvio URL nor a file on this machine");
            continue;
        }
        auto url = platform::URL::parse(argument);
        if (url->isFileURL()) {
            // Kept in the import queue's list before the start hears it was taken.
            if (auto taken = ImportQueue::shared().take(url->path()); !taken) {
                refuse(reply, argument, taken.error);
                continue;
            }
            platform::log::info("a later start handed over " + platform::log::quoted(argument) + ", kept for import");
            imports = true;
            continue;
        }
        platform::log::info("a later start handed over " + platform::log::quoted(argument));
        platform::RunLoop::main().postEvent([argument] { platform::ui::Application::shared().openURL(argument); });
    }
    if (imports) platform::RunLoop::main().postEvent([] { ImportQueue::shared().startNext(); });
    return reply;
}
