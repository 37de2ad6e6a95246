#include <gtest/gtest.h>

#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

using platform::Opener;

TEST(OpenerTest, OnlyAllowedSchemesAreOpenedAndTestsOnlyRecord) {
    ASSERT_TRUE(Opener::isRecording()) << "the reset must keep tests from starting programs";
    struct Case {
        const char* url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com?subject=Hi", true},
        {"file:///tmp/x.pdf", true},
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
        EXPECT_EQ(r.reason.empty(), c.opened) << c.url << ": " << r.reason;
        if (c.opened) expected.push_back(c.url);
    }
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
    EXPECT_EQ(Opener::recorded(), std::vector<std::string>{path});
}

TEST(OpenerTest, StartsTheProgramWithAnArgumentVector) {
    Opener::setRecording(false);
    // The URL goes to the program as one argument; no shell reads it.
    Opener::setProgram("true");
    EXPECT_TRUE(Opener::openURL("https://example.com/;touch${IFS}pwned"));
    Opener::setProgram("/nonexistent/opener");
    platform::OpenResult failed = Opener::openURL("https://example.com");
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.reason.find("/nonexistent/opener"), std::string::npos) << failed.reason;
    EXPECT_TRUE(Opener::recorded().empty());
}
