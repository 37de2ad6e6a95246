/*
 * Writes a composed mail out as message bytes with GMime. buildMimeMessage starts the library,
 * settles the sender through mailboxes and defaultSender, fills the headers, then wraps the text
 * and the attachments and serialises the tree into memory. GMime objects are reference counted: a
 * container takes its own reference to what is added, so the code here drops the references it
 * created.
 */
#include "platform/services/mail/MimeMessage.h"

#include <gmime/gmime.h>

#include <cmath>
#include <mutex>
#include <string>

#include "platform/foundation/log/Log.h"

namespace platform::services {
namespace {

// Content type "type/subtype"; anything unreadable is sent as plain bytes.
std::pair<std::string, std::string> splitType(const std::string& mime) {
    // Cuts at the first slash: "application/pdf" gives "application" and "pdf", while "pdf",
    // "/pdf" and "image/" all fall back.
    auto slash = mime.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == mime.size()) return {"application", "octet-stream"};
    return {mime.substr(0, slash), mime.substr(slash + 1)};
}

template <class T>
void unref(T* object) {
    // g_object_unref does not accept null, and the multipart is null for a mail without
    // attachments.
    if (object) g_object_unref(object);
}

}  // namespace

void ensureGMime() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until g_mime_init has returned.
    std::call_once(once, [] { g_mime_init(); });
}

std::string defaultSender() {
    ensureGMime();
    // GLib owns these strings, so they are copied and not freed.
    const std::string login = g_get_user_name();
    const std::string host = g_get_host_name();
    // GLib answers "Unknown" when the account has no real name.
    const char* real = g_get_real_name();
    std::string name = real && std::string(real) != "Unknown" ? real : "";
    InternetAddress* mailbox = internet_address_mailbox_new(name.empty() ? nullptr : name.c_str(), (login + "@" + host).c_str());
    // TRUE asks for the header encoding of the name; the returned text is allocated and has to be
    // freed.
    char* text = internet_address_to_string(mailbox, nullptr, TRUE);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(mailbox);
    return out;
}

namespace {

// The mailboxes of a From text; nothing when it holds no mailbox.
InternetAddressList* mailboxes(const std::string& from) {
    InternetAddressList* list = from.empty() ? nullptr : internet_address_list_parse(nullptr, from.c_str());
    if (!list) return nullptr;
    bool usable = internet_address_list_length(list) > 0;
    for (int i = 0; usable && i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        // One group, or one address without an @, rejects the whole list. A list that is returned
        // belongs to the caller.
        usable = INTERNET_ADDRESS_IS_MAILBOX(a) && std::string(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a))).find('@') != std::string::npos;
    }
    if (usable) return list;
    g_object_unref(list);
    return nullptr;
}

}  // namespace

std::vector<std::uint8_t> buildMimeMessage(const MailMessage& mail, double date, const std::string& from) {
    ensureGMime();
    GMimeMessage* message = g_mime_message_new(TRUE);
    InternetAddressList* sender = mailboxes(from);
    if (!sender && !from.empty()) log::warning("Mail: the sender \"" + from + "\" is no mail address; the message is from " + defaultSender() + ".");
    // If the fallback does not parse either, the message goes out with no From header.
    if (!sender) sender = mailboxes(defaultSender());
    if (sender) {
        internet_address_list_append(g_mime_message_get_from(message), sender);
        g_object_unref(sender);
    }
    for (const auto& to : mail.toRecipients) g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_TO, nullptr, to.c_str());
    g_mime_message_set_subject(message, mail.subject.c_str(), "utf-8");
    // floor rounds down before 1970 too: -0.5 becomes -1, where the cast alone would give 0.
    GDateTime* when = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(date)));
    g_mime_message_set_date(message, when);
    g_date_time_unref(when);
    char* id = g_mime_utils_generate_message_id("plenvio.local");
    g_mime_message_set_message_id(message, id);
    g_free(id);

    GMimeTextPart* text = g_mime_text_part_new_with_subtype(mail.bodyIsHTML ? "html" : "plain");
    g_mime_text_part_set_text(text, mail.body.c_str());
    // top borrows the text part or the multipart and holds no reference of its own, so it is not
    // released at the end.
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
            // DEFAULT says the stream holds the raw bytes; base64 is applied when the part is
            // written.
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
    // The array belongs to the stream, so it is copied before the stream is released.
    std::vector<std::uint8_t> result(bytes->data, bytes->data + bytes->len);
    unref(out);
    unref(mixed);
    unref(text);
    unref(message);
    return result;
}

}  // namespace platform::services
