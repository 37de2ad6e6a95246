/*
 * Checks which links and files are handed to the desktop's opener and how. While recording,
 * openURL() and openFile() make their checks but note an accepted target in recorded() instead of
 * starting a program. Recording, the own scheme and the recorded list are shared by the process,
 * and a reset returns them to their defaults. One test turns recording off to cover the launch
 * itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

using platform::Opener;

TEST(OpenerTest, OnlyAllowedSchemesAreOpenedAndTestsOnlyRecord) {
    // An assertion, not an expectation: without recording, the accepted links below would start
    // real programs, so the test has to end here.
    ASSERT_TRUE(Opener::isRecording()) << "the reset must keep tests from starting programs";
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme decides and is compared without regard to case, both for the accepted and for the
    // refused ones. Text with no scheme, or an empty one before the colon, is refused.
    const std::vector<Case> cases = {
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com?subject=Hi", true},
        {"file://server/share/x.pdf", false},  // not on this machine
        {"plenvio://object/42", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"data:text/html,<b>x</b>", false},
        {"-https://example.com", false},
        {"example.com", false},
        {"", false},
        {":https", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        platform::OpenResult r = Opener::openURL(c.url);
        EXPECT_EQ(r.opened, c.opened) << c.url;
        // A reason is given exactly when the link was refused.
        EXPECT_EQ(r.reason.empty(), c.opened) << c.url << ": " << r.reason;
        if (c.opened) expected.push_back(c.url);
    }
    // Accepted links are recorded in order and exactly as given; the one in capitals stays in
    // capitals.
    EXPECT_EQ(Opener::recorded(), expected);
}

TEST(OpenerTest, OwnSchemeIsASetting) {
    EXPECT_EQ(Opener::ownScheme(), "plenvio");
    Opener::setOwnScheme("Other");
    EXPECT_FALSE(Opener::openURL("plenvio://x"));
    EXPECT_TRUE(Opener::openURL("other://x"));
    platform::resetProcessState();
    EXPECT_EQ(Opener::ownScheme(), "plenvio");
    EXPECT_TRUE(Opener::recorded().empty());
}

TEST(OpenerTest, FilesAreHandedOverAsAbsolutePaths) {
    const std::string path = (plenvio_test::home() / "report.pdf").string();
    plenvio_test::writeText(path, "%PDF");
    EXPECT_FALSE(Opener::openFile((plenvio_test::home() / "missing.pdf").string()));
    EXPECT_FALSE(Opener::openFile(""));
    ASSERT_TRUE(Opener::openFile(path));
    // The missing file and the empty path left no trace; only the accepted file is recorded.
    EXPECT_EQ(Opener::recorded(), std::vector<std::string>{path});
}

TEST(OpenerTest, FilesAreShownButProgramsAreNotStarted) {
    namespace fs = std::filesystem;
    const fs::path home = plenvio_test::home();
    // Writes a file into the test home and returns its path, so a table row can create the file it
    // names. The execute bit is added to the permissions the file already has.
    auto file = [&](const std::string& name, const std::string& content, bool executable = false) {
        plenvio_test::writeText((home / name).string(), content);
        if (executable) fs::permissions(home / name, fs::perms::owner_exec, fs::perm_options::add);
        return (home / name).string();
    };
    const std::string doc = file("Plan 1.pdf", "%PDF");
    // A desktop entry describes a program to start. It is tried under its usual ending and also as
    // notes.txt behind a comment line, so the content has to be looked at and not just the name.
    const std::string entry = "[Desktop Entry]\nType=Application\nExec=sh -c 'touch pwned'\n";
    struct Case {
        std::string url;
        bool opened;
    };
    // A file link is percent-decoded before the lookup, localhost counts as this machine, and a
    // query on it is refused. Mail links may carry subject, body and cc but no attachment. Field
    // names are compared after decoding and without regard to case, so "%61ttach" is read as
    // "attach".
    const std::vector<Case> cases = {
        {"file://" + doc, true},
        {"file://localhost" + home.string() + "/Plan%201.pdf", true},
        {"file://" + home.string(), true},  // a folder is shown
        {"file://" + file("start.desktop", entry), false},
        {"file://" + file("notes.txt", "# looks harmless\n\n" + entry), false},
        {"file://" + file("tool", "#!/bin/sh\n", true), false},
        {"file://" + file("setup.EXE", "MZ"), false},
        {"file://" + home.string() + "/missing.pdf", false},
        {"file://" + doc + "?x=1", false},
        {"mailto:a@example.com?subject=Hi&body=Text&cc=b@example.com", true},
        {"mailto:a@example.com?attach=/etc/passwd", false},
        {"mailto:a@example.com?subject=Hi&Attachment=%2Fhome%2Fu%2F.ssh%2Fid_rsa", false},
        {"mailto:a@example.com?%61ttach=/etc/passwd", false},
    };
    for (const auto& c : cases) {
        platform::OpenResult r = Opener::openURL(c.url);
        EXPECT_EQ(r.opened, c.opened) << c.url << ": " << r.reason;
    }
    // A file is handed over as the checked path; the same rule holds for plain paths.
    EXPECT_EQ(Opener::recorded().front(), doc);
    // The table above created both files, so these calls have to come after it; otherwise they
    // would be refused merely for being missing.
    EXPECT_FALSE(Opener::openFile(home.string() + "/start.desktop"));
    EXPECT_FALSE(Opener::openFile(home.string() + "/tool"));
}

TEST(OpenerTest, StartsTheProgramWithAnArgumentVector) {
    // From here on accepted links really start the chosen program. "true" ignores its arguments
    // and succeeds at once, so nothing opens.
    Opener::setRecording(false);
    // The URL goes to the program as one argument; no shell reads it.
    Opener::setProgram("true");
    EXPECT_TRUE(Opener::openURL("https://example.com/;touch${IFS}pwned"));
    // No opener installed: the reason says so plainly, and names what was looked for.
    for (const char* missing : {"/nonexistent/opener", "plenvio-no-such-opener"}) {
        Opener::setProgram(missing);
        platform::OpenResult failed = Opener::openURL("https://example.com");
        EXPECT_FALSE(failed);
        EXPECT_EQ(failed.reason,
                  std::string("No program to open links and files is installed (“") + missing + "” was not found).");
    }
    EXPECT_TRUE(Opener::recorded().empty());
}
