#pragma once
// What the user is told once the mail service has answered: one text for every screen that
// mails (the share sheet, the export and report mails, the feedback mail), so each says where
// a message the mail program did not take was kept and what it carries.
#include <string>
#include <vector>

#include "platform/services/mail/MailComposer.h"
#include "platform/services/mail/MailMessage.h"

namespace platform::services {

// The names of the message's attachments, in order.
std::vector<std::string> attachmentNames(const MailMessage& message);

// The note for a message that was kept (MailResult::Saved) or not sent (MailResult::Failed):
// where the composer kept it, with the attachments inside it named, or why it failed. Empty
// for a sent or cancelled mail, which each screen answers in its own way.
std::string mailNote(MailResult result, const MailComposer& composer, const std::vector<std::string>& attachments,
                     const std::string& error);

}  // namespace platform::services
