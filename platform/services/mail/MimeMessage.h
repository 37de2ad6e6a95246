#pragma once
// Builds an RFC 5322 message (MIME, through GMime) from a composed mail: a multipart/mixed
// body holding the text part and one part per attachment, base64-encoded.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/mail/MailMessage.h"

namespace platform::services {

// `date`: seconds since 1970 for the Date header; `from`: the From header, a mailbox
// ("Name <login@host>" or a bare address; a name outside ASCII is encoded as RFC 2047
// asks). A `from` that is no mailbox leaves the header to defaultSender().
std::vector<std::uint8_t> buildMimeMessage(const MailMessage& message, double date, const std::string& from);

// The sender mail programs fall back on: the user's name and login at the host name.
std::string defaultSender();

// Starts GMime once per process (any thread).
void ensureGMime();

}  // namespace platform::services
