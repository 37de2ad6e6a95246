#include "platform/services/mail/MimeMessage.h"

#include <gmime/gmime.h>

#include <cmath>
#include <mutex>

namespace platform::services {
namespace {

// Content type "type/subtype"; anything unreadable is sent as plain bytes.
std::pair<std::string, std::string> splitType(const std::string& mime) {
    auto slash = mime.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == mime.size()) return {"application", "octet-stream"};
    return {mime.substr(0, slash), mime.substr(slash + 1)};
}

template <class T>
void unref(T* object) {
    if (object) g_object_unref(object);
}

}  // namespace

void ensureGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::vector<std::uint8_t> buildMimeMessage(const MailMessage& mail, double date) {
    ensureGMime();
    GMimeMessage* message = g_mime_message_new(TRUE);
    for (const auto& to : mail.toRecipients) g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_TO, nullptr, to.c_str());
    g_mime_message_set_subject(message, mail.subject.c_str(), "utf-8");
    GDateTime* when = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(date)));
    g_mime_message_set_date(message, when);
    g_date_time_unref(when);
    char* id = g_mime_utils_generate_message_id("plenvio.local");
    g_mime_message_set_message_id(message, id);
    g_free(id);

    GMimeTextPart* text = g_mime_text_part_new_with_subtype(mail.bodyIsHTML ? "html" : "plain");
    g_mime_text_part_set_text(text, mail.body.c_str());
    GMimeObject* top = GMIME_OBJECT(text);
    GMimeMultipart* mixed = nullptr;
    if (!mail.attachments.empty()) {
        mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, GMIME_OBJECT(text));
        for (const auto& attachment : mail.attachments) {
            auto [type, subtype] = splitType(attachment.mimeType);
            GMimePart* part = g_mime_part_new_with_type(type.c_str(), subtype.c_str());
            g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
            if (!attachment.fileName.empty()) g_mime_part_set_filename(part, attachment.fileName.c_str());
            GMimeStream* stream = g_mime_stream_mem_new_with_buffer(
                reinterpret_cast<const char*>(attachment.data.data()), attachment.data.size());
            GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
            g_mime_part_set_content(part, content);
            g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
            g_mime_multipart_add(mixed, GMIME_OBJECT(part));
            unref(content);
            unref(stream);
            unref(part);
        }
        top = GMIME_OBJECT(mixed);
    }
    g_mime_message_set_mime_part(message, top);

    GMimeStream* out = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, out);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    std::vector<std::uint8_t> result(bytes->data, bytes->data + bytes->len);
    unref(out);
    unref(mixed);
    unref(text);
    unref(message);
    return result;
}

}  // namespace platform::services
