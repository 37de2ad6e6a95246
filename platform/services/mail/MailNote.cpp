/*
 * Turns a mail's outcome into a localized sentence for the user. A caller takes the names with
 * attachmentNames and passes them to mailNote, which reads the kept path from the composer, so the
 * note has to be made before that composer writes another message.
 */
#include "platform/services/mail/MailNote.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"

namespace platform::services {
namespace {

constexpr const char* kMailSaved = "Mail saved";
constexpr const char* kMailSavedAs = "No mail program is set up: the message was saved as %@.";
// The path is passed for the first %@ and the joined names for the second.
constexpr const char* kMailSavedWith = "No mail program is set up: the message was saved as %@, with %@ attached inside it.";
constexpr const char* kMailFailed = "Mail failed";
constexpr const char* kMailNotSent = "The mail was not sent: %@";
constexpr const char* kNameSeparator = ", ";

}  // namespace

std::vector<std::string> attachmentNames(const MailMessage& message) {
    std::vector<std::string> names;
    names.reserve(message.attachments.size());
    for (const auto& a : message.attachments) names.push_back(a.fileName);
    return names;
}

std::string mailNote(MailResult result, const MailComposer& composer, const std::vector<std::string>& attachments,
                     const std::string& error) {
    switch (result) {
        case MailResult::Saved: {
            const std::string kept = composer.lastMessagePath();
            // An empty path means the composer names no file, so the note leaves out where the
            // message is.
            if (kept.empty()) return localized(kMailSaved);
            if (attachments.empty()) return format(localized(kMailSavedAs), kept);
            return format(localized(kMailSavedWith), kept, join(attachments, kNameSeparator));
        }
        case MailResult::Failed:
            // The composer's reason says where the message is kept when it kept one.
            return error.empty() ? localized(kMailFailed) : format(localized(kMailNotSent), error);
        // Both leave the switch and give the empty string.
        case MailResult::Sent:
        case MailResult::Cancelled: break;
    }
    return {};
}

}  // namespace platform::services
