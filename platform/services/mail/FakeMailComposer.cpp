/*
 * Stores each mail, then passes the preset result to dispatchMain.
 */
#include "platform/services/mail/FakeMailComposer.h"

#include "platform/foundation/runtime/RunLoop.h"

namespace platform::services {

void FakeMailComposer::compose(const MailMessage& message, Completion completion) {
    composed.push_back(message);
    if (!completion) return;
    // Copied now, so presets the test changes later leave this answer as it was.
    MailResult r = result;
    std::string e = r == MailResult::Failed ? error : std::string();
    dispatchMain([completion, r, e] { completion(r, e); });
}

}  // namespace platform::services
