#pragma once
// The mail composer the application hands a mail to. The standard one builds the message,
// keeps it in the outbox folder and hands it to the mail program the user configured; the
// result reaches the completion on the main loop.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/mail/MailMessage.h"

namespace platform::services {

enum class MailResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposer {
public:
    // error: why it failed; empty otherwise.
    using Completion = std::function<void(MailResult result, const std::string& error)>;
    using Factory = std::function<std::shared_ptr<MailComposer>()>;

    virtual ~MailComposer() = default;
    virtual bool canSendMail() = 0;
    virtual void compose(const MailMessage& message, Completion completion) = 0;
    // The file the last message was kept in, for composers that keep one; empty otherwise.
    virtual std::string lastMessagePath() const { return {}; }

    // The standard composer unless a test installed another factory.
    static std::shared_ptr<MailComposer> make();
    static void setFactory(Factory factory);
};

}  // namespace platform::services
