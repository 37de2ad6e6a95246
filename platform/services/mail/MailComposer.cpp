/*
 * Holds the process-wide choice of composer: make and setFactory both go through the one static
 * ServiceChoice.
 */
#include "platform/services/mail/MailComposer.h"

#include "platform/services/ServiceChoice.h"
#include "platform/services/mail/DesktopMailComposer.h"

namespace platform::services {
namespace {

ServiceChoice<MailComposer>& choice() {
    // Built on the first call, so either function may come first.
    static ServiceChoice<MailComposer> c("MailComposer", [] { return std::make_shared<DesktopMailComposer>(); });
    return c;
}

}  // namespace

std::shared_ptr<MailComposer> MailComposer::make() { return choice().make(); }
void MailComposer::setFactory(Factory factory) { choice().setFactory(std::move(factory)); }

}  // namespace platform::services
