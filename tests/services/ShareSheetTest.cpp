/*
 * Tests the share sheet by performing its activities directly, then checking the outside effect
 * together with the answer its callback received. Opened folders are read from the recorded
 * opener, copied paths from the pasteboard and mails from a fake composer, which a factory hands
 * to the mail code. A sheet is presented again before each activity, and mail outcomes are read
 * once the main loop has run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/mail/FakeMailComposer.h"
#include "platform/services/share/ShareSheet.h"
#include "tests/common/TestHome.h"

using namespace platform;
using namespace platform::services;

namespace {

// Holds what one callback received. The tests fill it with braces, so the order of the fields must
// match activity, completed, note; an empty activity is what a cancelled sheet reports.
struct Answer {
    std::optional<ShareActivity> activity;
    bool completed = false;
    std::string note;
};

// Writes the file anew on each call, so a test still works after another one has removed it. The
// stream is a temporary that closes at the end of its statement, which puts the single byte on
// disk before the path is returned.
std::filesystem::path reportFile() {
    auto file = plenvio_test::home() / "data" / "Report.pdf";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    return file;
}

TEST(ShareSheet, ShowsTheFolderOrCopiesThePathAndIgnoresExclusions) {
    auto file = reportFile();
    ShareSheet sheet(file.string(), "Report", {"com.apple.UIKit.activity.Print", "com.apple.UIKit.activity.Message"});
    // Neither exclusion matches an entry of this sheet, so all three stay. Comparing whole vectors
    // fixes their order as well.
    EXPECT_EQ(sheet.activities(), (std::vector<ShareActivity>{ShareActivity::Mail, ShareActivity::OpenContainingFolder,
                                                                ShareActivity::CopyPath}));

    std::vector<Answer> answers;
    auto record = [&](std::optional<ShareActivity> a, bool done, const std::string& note) {
        answers.push_back({a, done, note});
    };
    sheet.present(record);
    EXPECT_TRUE(sheet.perform(ShareActivity::OpenContainingFolder));
    ASSERT_FALSE(Opener::recorded().empty());
    EXPECT_EQ(Opener::recorded().back(), file.parent_path().string());

    sheet.present(record);
    EXPECT_TRUE(sheet.perform(ShareActivity::CopyPath));
    EXPECT_EQ(Pasteboard::general().string(), file.string());

    sheet.present(record);
    sheet.cancel();
    // Cancelling ends the presentation, so this call is refused and must add no answer. That is
    // why three presentations give exactly three answers below.
    EXPECT_FALSE(sheet.perform(ShareActivity::CopyPath)) << "nothing presented";
    ASSERT_EQ(answers.size(), 3u);
    // The third answer belongs to the cancel: it names no activity and counts as not completed.
    EXPECT_EQ(answers[2].activity, std::nullopt);
    EXPECT_FALSE(answers[2].completed);
    for (const auto& a : answers) EXPECT_EQ(a.note, "");
}

// What the user is told of a mail, by the mail service's answer; a file gone meanwhile is
// said at once and reaches no mail program.
TEST(ShareSheet, MailSaysWhatBecameOfTheMessage) {
    auto fake = std::make_shared<FakeMailComposer>();
    // The lambda holds its own reference and returns the same composer each time, so the test can
    // set the outcome beforehand and read the composed messages afterwards.
    MailComposer::setFactory([fake] { return fake; });
    struct Case {
        const char* name;
        MailResult result;
        bool available;
        bool completed;
        const char* note;
    };
    const Case cases[] = {
        {"sent", MailResult::Sent, true, true, ""},
        {"kept, but this composer keeps no file", MailResult::Saved, true, true, "Mail saved"},
        {"kept in a file", MailResult::Saved, true, true,
         "No mail program is set up: the message was saved as /outbox/Data from Plenvio.eml, with Report.pdf attached "
         "inside it."},
        {"failed", MailResult::Failed, true, false, "The mail was not sent: No network."},
        {"no mail at all", MailResult::Sent, false, false, "The mail could not be sent."},
    };
    auto file = reportFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake->result = c.result;
        fake->available = c.available;
        fake->error = "No network.";
        // The case is picked by its name, so renaming it in the table means changing it here too.
        // The conversion to std::string compares the text; two plain char pointers would compare
        // addresses.
        fake->keptPath = std::string(c.name) == "kept in a file" ? "/outbox/Data from Plenvio.eml" : "";
        fake->composed.clear();
        // Declared before the sheet because the callback writes to it by reference. It starts
        // empty in each round, so a callback that never ran differs from one that reported
        // failure.
        std::optional<Answer> answer;
        ShareSheet sheet(file.string(), "Data from Plenvio");
        sheet.present([&](std::optional<ShareActivity> a, bool done, const std::string& note) { answer = {a, done, note}; });
        // With no mail available perform returns false, yet the callback must still get an answer
        // with its note.
        EXPECT_EQ(sheet.perform(ShareActivity::Mail), c.available);
        RunLoop::main().runUntilIdle();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->activity, ShareActivity::Mail);
        EXPECT_EQ(answer->completed, c.completed);
        EXPECT_EQ(answer->note, c.note);
        // An assertion that ends the test on failure, since front() below needs at least one
        // message.
        ASSERT_EQ(fake->composed.size(), c.available ? 1u : 0u);
        if (!c.available) continue;
        const auto& mail = fake->composed.front();
        EXPECT_EQ(mail.subject, "Data from Plenvio");
        ASSERT_EQ(mail.attachments.size(), 1u);
        EXPECT_EQ(mail.attachments[0].fileName, "Report.pdf");
        EXPECT_EQ(mail.attachments[0].mimeType, "application/pdf");
        EXPECT_EQ(mail.attachments[0].data, (std::vector<std::uint8_t>{'x'}));
    }

    // The composer is made available again, so only the removed file can cause the failure that
    // follows. The answer is checked without running the loop first.
    std::filesystem::remove(file);
    fake->available = true;
    fake->composed.clear();
    std::optional<Answer> answer;
    ShareSheet gone(file.string(), "Data from Plenvio");
    gone.present([&](std::optional<ShareActivity> a, bool done, const std::string& note) { answer = {a, done, note}; });
    EXPECT_FALSE(gone.perform(ShareActivity::Mail));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->completed);
    // rfind with position 0 tests for a prefix: it gives 0 only when the note starts with this
    // text. The reason after the colon is left open and printed on failure.
    EXPECT_EQ(answer->note.rfind("The file could not be read: ", 0), 0u) << answer->note;
    EXPECT_TRUE(fake->composed.empty());
    MailComposer::setFactory({});
}

// The extension decides, whatever its case or the folder before it: "reports/Q3.PDF" is still a
// PDF. An extension without a known type, such as ".pvd", falls back to plain bytes.
TEST(ShareSheet, MailTypesComeFromTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Plan.pdf", "application/pdf"}, {"reports/Q3.PDF", "application/pdf"}, {"Plan.csv", "text/csv"},
        {"Plan.xml", "application/xml"}, {"Plan.html", "text/html"},         {"Plan.pvd", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(ShareSheet::mimeTypeForFile(name), type) << name;
}

}  // namespace
