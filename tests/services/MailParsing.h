#pragma once
// Mail messages read back as a mail reader reads them (GMime): the subject, the text part and
// the one attachment (told from an attached text file by its disposition).
#include <gmime/gmime.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/mail/MimeMessage.h"

namespace mailtest {

// The message as a mail reader sees it, parsed back by GMime.
struct Parsed {
    std::string subject;
    std::string html;
    std::string attachmentName;
    std::string attachmentType;
    std::vector<std::uint8_t> attachment;
    int parts = 0;
};

inline Parsed parse(const std::string& bytes) {
    platform::services::ensureGMime();
    Parsed out;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (!message) {
        g_object_unref(parser);
        g_object_unref(stream);
        return out;
    }
    out.subject = g_mime_message_get_subject(message);
    GMimeObject* body = g_mime_message_get_mime_part(message);
    if (GMIME_IS_MULTIPART(body)) {
        GMimeMultipart* multi = GMIME_MULTIPART(body);
        out.parts = g_mime_multipart_get_count(multi);
        for (int i = 0; i < out.parts; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multi, i);
            // An attached text file is a text part too: the disposition tells them apart.
            const bool attached = GMIME_IS_PART(part) && g_mime_part_is_attachment(GMIME_PART(part));
            if (GMIME_IS_TEXT_PART(part) && !attached) {
                char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
                out.html = text;
                g_free(text);
            } else if (attached) {
                out.attachmentName = g_mime_part_get_filename(GMIME_PART(part));
                char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
                out.attachmentType = type;
                g_free(type);
                GMimeStream* data = g_mime_stream_mem_new();
                g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), data);
                GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(data));
                out.attachment.assign(array->data, array->data + array->len);
                g_object_unref(data);
            }
        }
    }
    g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    return out;
}

}  // namespace mailtest
