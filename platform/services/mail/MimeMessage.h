#pragma once
// Builds an RFC 5322 message (MIME, through GMime) from a composed mail: a multipart/mixed
// body holding the text part and one part per attachment, base64-encoded.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/mail/MailMessage.h"

namespace platform::services {

// `date`: seconds since 1970 for the Date header. The sender is left to the mail program.
std::vector<std::uint8_t> buildMimeMessage(const MailMessage& message, double date);

// Starts GMime once per process (any thread).
void ensureGMime();

}  // namespace platform::services
