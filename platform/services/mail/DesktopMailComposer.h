#pragma once
// Mail on the desktop: the message (RFC 5322, ".eml") is written to the outbox folder;
// when the user configured a mail program (kMailProgramKey: an argument vector in which
// "%f" stands for the message file, as {"thunderbird", "%f"}), the file is handed to it,
// started without a shell, and the result is "sent"; without one the message stays in the
// outbox and the result is "saved". A message that cannot be written fails. "%f" is the
// file wherever it stands in an argument ("--attach=%f"); without one the file is the last
// argument. The message is from the sender the user configured (kMailSenderKey), else from
// the user's name and login at the host name.
#include "platform/services/mail/MailComposer.h"

namespace platform::services {

// User-defaults key: the mail program's argument vector (an array of strings).
inline constexpr const char* kMailProgramKey = "zendrak.Plenvio:mail_program";
// User-defaults key: the sender, "Name <address>" or an address.
inline constexpr const char* kMailSenderKey = "zendrak.Plenvio:mail_sender";

class DesktopMailComposer : public MailComposer {
public:
    // "Outbox" in the data folder.
    static std::string outboxFolder();

    bool canSendMail() override;
    void compose(const MailMessage& message, Completion completion) override;
    // The file of the last message written; empty before.
    std::string lastMessagePath() const override { return lastPath_; }

private:
    std::string lastPath_;
};

}  // namespace platform::services
