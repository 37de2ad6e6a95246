/*
 * Checks that a mail message survives being built and read back, and that the composers answer as
 * they should. One sample message, from report(), runs through all the tests. It is turned into
 * MIME bytes, either directly or by the desktop composer writing a file, and parse() has GMime
 * read those bytes back into plain fields that can be compared with the sample. Composer answers
 * arrive through the main run loop, so each such test composes first, runs the loop until idle and
 * then looks at the result. The mail program setting, the opener's record and the composer factory
 * are shared by the whole process.
 */
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/mail/DesktopMailComposer.h"
#include "platform/services/mail/FakeMailComposer.h"
#include "platform/services/mail/MimeMessage.h"
#include "tests/foundation/FileTestSupport.h"

using namespace platform;
using namespace platform::services;

namespace {

// The message as a mail reader sees it, parsed back by GMime.
struct Parsed {
    std::string subject;
    // Holds the text of the last text part found.
    std::string html;
    std::string attachmentName;
    std::string attachmentType;
    std::vector<std::uint8_t> attachment;
    // Stays 0 when the message can't be parsed or its body is not a multipart; the other body
    // fields are then empty too.
    int parts = 0;
};

// GMime must be set up before its first call. The body, its parts, the subject and the file name
// are borrowed from the message and are copied into the result before the message is released. The
// strings for text and type are owned here and need g_free.
Parsed parse(const std::string& bytes) {
    ensureGMime();
    Parsed out;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    // Bytes that give no message yield an empty Parsed, after the parser and stream are released.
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
            // A text part is also a GMimePart, so this check has to come first, or the HTML would
            // land in the attachment fields. Any text part counts as the body here, which suits a
            // message whose attachment is a PDF.
            if (GMIME_IS_TEXT_PART(part)) {
                char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
                out.html = text;
                g_free(text);
            } else if (GMIME_IS_PART(part)) {
                out.attachmentName = g_mime_part_get_filename(GMIME_PART(part));
                char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
                out.attachmentType = type;
                g_free(type);
                GMimeStream* data = g_mime_stream_mem_new();
                g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), data);
                GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(data));
                // The array belongs to the memory stream, so its bytes are copied out before the
                // stream is released.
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

// Each value is awkward to carry: a subject outside ASCII with a slash, an entity in the body, a
// file name with quotes and accents.
MailMessage report() {
    MailMessage m;
    m.subject = "Отчёт — Q1 / 2024";
    m.body = "<html><body><p>Plan &amp; run</p></body></html>";
    // A zero byte would cut off a C string, 0x0d 0x0a would suffer from line-end conversion, and
    // 0xff and 0x80 do not fit in 7 bits.
    std::vector<std::uint8_t> pdf = {'%', 'P', 'D', 'F', 0x00, 0xff, 0x0d, 0x0a, 0x80};
    m.attachments.push_back({pdf, "application/pdf", "Report \"Q1\" ünïcode.pdf"});
    return m;
}

TEST(Mail, MessageParsesBackWithItsAttachment) {
    MailMessage m = report();
    auto bytes = buildMimeMessage(m, 1700000000);
    std::string text(bytes.begin(), bytes.end());
    // The cast matters where char is signed: 0x80 would otherwise be negative and pass the
    // comparison.
    for (char c : text) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "headers and body are 7-bit on the wire";
    Parsed p = parse(text);
    EXPECT_EQ(p.subject, m.subject);
    EXPECT_EQ(p.parts, 2);
    EXPECT_EQ(p.html, m.body);
    EXPECT_EQ(p.attachmentName, m.attachments[0].fileName);
    EXPECT_EQ(p.attachmentType, "application/pdf");
    EXPECT_EQ(p.attachment, m.attachments[0].data);
    // 1700000000 seconds after the start of 1970, written in UTC.
    EXPECT_NE(text.find("Date: Tue, 14 Nov 2023 22:13:20 +0000"), std::string::npos) << text.substr(0, 400);
}

TEST(Mail, DesktopComposerKeepsTheMessageOrHandsItToTheConfiguredProgram) {
    struct Case {
        const char* name;
        std::vector<std::string> program;
        MailResult result;
        // Empty means that no program may be started.
        std::string recorded;  // with %f for the message file
    };
    const Case cases[] = {
        {"no program: outbox", {}, MailResult::Saved, ""},
        {"program with a placeholder", {"mutt", "-H", "%f"}, MailResult::Sent, "mutt -H %f"},
        {"program without one", {"thunderbird"}, MailResult::Sent, "thunderbird %f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting outlives a round, so the case without a program has to remove it explicitly.
        if (c.program.empty()) UserDefaults::standard().removeObjectForKey(kMailProgramKey);
        else UserDefaults::standard().setObject(c.program, kMailProgramKey);
        Opener::setRecording(true);
        // Counted before composing, so earlier entries in the record do not matter.
        auto before = Opener::recorded().size();
        DesktopMailComposer composer;
        ASSERT_TRUE(composer.canSendMail());
        std::optional<MailResult> result;
        composer.compose(report(), [&](MailResult r, const std::string&) { result = r; });
        EXPECT_FALSE(result) << "the answer comes on the main loop";
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(result, c.result);
        std::filesystem::path file = composer.lastMessagePath();
        // The subject contains a slash. Put unchanged into the file name it would add a folder
        // level, and the parent would no longer be the outbox.
        EXPECT_EQ(file.parent_path(), DesktopMailComposer::outboxFolder());
        EXPECT_EQ(file.filename().string().find('/'), std::string::npos);
        // The file is there in all three cases, also when a program has been given the message.
        EXPECT_EQ(parse(plenvio_test::readText(file)).subject, report().subject);
        auto recorded = Opener::recorded();
        if (c.recorded.empty()) {
            EXPECT_EQ(recorded.size(), before);
        } else {
            std::string expected = c.recorded;
            // Puts the real path in place of the two characters %f. The last case has no
            // placeholder in its program, yet expects the path after the name: it is appended.
            expected.replace(expected.find("%f"), 2, file.string());
            ASSERT_EQ(recorded.size(), before + 1);
            EXPECT_EQ(recorded.back(), expected);
        }
    }
}

TEST(Mail, FakeComposerAnswersTheScriptedResult) {
    auto fake = std::make_shared<FakeMailComposer>();
    fake->result = MailResult::Failed;
    fake->error = "No network.";
    // The factory hands out the same object the test holds, so the composed messages can be
    // inspected afterwards.
    MailComposer::setFactory([fake] { return fake; });
    std::string error;
    MailComposer::make()->compose(report(), [&](MailResult r, const std::string& e) {
        EXPECT_EQ(r, MailResult::Failed);
        error = e;
    });
    RunLoop::main().runUntilIdle();
    // Also fails if the answer never came, since error would still be empty.
    EXPECT_EQ(error, "No network.");
    ASSERT_EQ(fake->composed.size(), 1u);
    EXPECT_EQ(fake->composed[0].attachments.at(0).mimeType, "application/pdf");
}

}  // namespace
