#pragma once
// A mail as the application composes it: what the composer's fields hold.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::services {

struct MailAttachment {
    std::vector<std::uint8_t> data;
    std::string mimeType;  // "application/pdf"
    std::string fileName;  // shown to the recipient; never used as a path here
};

struct MailMessage {
    std::string subject;
    std::string body;
    bool bodyIsHTML = true;
    std::vector<std::string> toRecipients;
    std::vector<MailAttachment> attachments;
};

}  // namespace platform::services
