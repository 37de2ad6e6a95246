#pragma once
// A mail composer for tests: keeps every mail it is given and answers the result the test
// chose (the user cancelled, saved, sent, or it failed), on the main loop.
#include <vector>

#include "platform/services/mail/MailComposer.h"

namespace platform::services {

class FakeMailComposer : public MailComposer {
public:
    bool canSendMail() override { return available; }
    void compose(const MailMessage& message, Completion completion) override;
    std::string lastMessagePath() const override { return keptPath; }

    bool available = true;
    MailResult result = MailResult::Sent;
    std::string error;     // given with MailResult::Failed
    std::string keptPath;  // where the test says the message was kept; empty: nowhere
    std::vector<MailMessage> composed;
};

}  // namespace platform::services
