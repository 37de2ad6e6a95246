/*
 * Checks string-table lookup and the table parser. The fixture's tests write a table to disk,
 * point PLENVIO_RESOURCES at it and read it back through localized(), while the plain tests call
 * parse() and resourcesDirectory() directly. The table is loaded at the first lookup and then
 * kept, so useTable() has to run before a test's first localized() call or be followed by a reset.
 * The environment variable belongs to the whole process, which is why its earlier value is put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/text/Localization.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/TestHome.h"

using platform::Localization;

namespace {

// Points the resources folder at a table written by the test; the reset fixture drops the
// loaded table afterwards.
class LocalizationTable : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("PLENVIO_RESOURCES");
        // Copied into a string because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was not set, which TearDown() keeps apart from being
        // set to empty text.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    void TearDown() override {
        if (saved_)
            setenv("PLENVIO_RESOURCES", saved_->c_str(), 1);
        else
            unsetenv("PLENVIO_RESOURCES");
    }
    void useTable(const std::string& text) {
        const auto dir = plenvio_test::home() / "resources";
        std::filesystem::create_directories(dir / "en.lproj");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a lookup reads it. A second call truncates the file and so replaces the table.
        std::ofstream(dir / "en.lproj" / "Localizable.strings", std::ios::binary) << text;
        setenv("PLENVIO_RESOURCES", dir.c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(LocalizationTable, RepositoryTableAnswersAndMissingKeyIsItself) {
    // Without useTable() the lookup goes to the ordinary table. "Error" maps to itself there, so
    // localized() alone could not tell a hit from a miss; contains() does.
    EXPECT_TRUE(Localization::contains("Error"));
    EXPECT_EQ(platform::localized("Error"), "Error");
    EXPECT_EQ(platform::localized("No such key %@"), "No such key %@");
    EXPECT_FALSE(Localization::contains("No such key %@"));
}

TEST_F(LocalizationTable, ReadsCommentsAndEscapes) {
    useTable(
        "\xEF\xBB\xBF/* header\n   over two lines */\n"
        "\"Plain\" = \"Simple\";\n"
        "// a line comment\n"
        "\"Quote \\\"q\\\"\"=\"Back\\\\slash\\nnew\\ttab\"; \"Same line\" = \"x\";\n"
        "\"Unicode\" = \"\\U00C4rger \\UD83D\\UDE00\";\n"
        "\"Multi\nline\" = \"kept\";\n");
    EXPECT_EQ(platform::localized("Plain"), "Simple");
    EXPECT_EQ(platform::localized("Quote \"q\""), "Back\\slash\nnew\ttab");
    EXPECT_EQ(platform::localized("Same line"), "x");
    // The escapes are UTF-16 units: the pair D83D, DE00 has to be joined into the one character
    // U+1F600 instead of being converted half by half.
    EXPECT_EQ(platform::localized("Unicode"), "\u00C4rger \U0001F600");
    EXPECT_EQ(platform::localized("Multi\nline"), "kept");
}

TEST_F(LocalizationTable, TableIsReadOnceUntilReset) {
    useTable("\"Key\" = \"first\";");
    EXPECT_EQ(platform::localized("Key"), "first");
    useTable("\"Key\" = \"second\";");
    EXPECT_EQ(platform::localized("Key"), "first");
    platform::resetProcessState();
    EXPECT_EQ(platform::localized("Key"), "second");
}

TEST_F(LocalizationTable, DamagedTableKeepsWhatCameBeforeTheError) {
    // The ';' after "2" is missing. B is not entered until its ';' is seen, and the parser does
    // not pick up again at the next entry, so C is lost as well.
    useTable("\"A\" = \"1\";\n\"B\" = \"2\"\n\"C\" = \"3\";");
    EXPECT_EQ(platform::localized("A"), "1");
    EXPECT_EQ(platform::localized("B"), "B");
    EXPECT_EQ(platform::localized("C"), "C");
}

TEST(Localization, ParseReportsWhereItStopped) {
    struct Case {
        const char* text;
        std::size_t entries;
        std::string error;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"/* only a comment */", 0, ""},
        {"\"a\" = \"b\";\n\"a\" = \"c\";", 1, ""},
        {"\"a\" = \"b\"", 0, "line 1: expected ';'"},
        {"\"a\" = \"b\";\n\n\"c\" \"d\";", 1, "line 3: expected '='"},
        {"\"a\" = \"unterminated;", 0, "line 1: expected a quoted text"},
        {"/* open", 0, "line 1: unterminated comment"},
        {"key = \"v\";", 0, "line 1: expected a quoted key"},
        {"\"a\" = \"\\U12\";", 0, "line 1: expected a quoted text"},
    };
    for (const auto& c : cases) {
        const auto r = Localization::parse(c.text);
        EXPECT_EQ(r.entries.size(), c.entries) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    // For a repeated key the later value wins.
    EXPECT_EQ(Localization::parse("\"a\" = \"b\";\n\"a\" = \"c\";").entries.at("a"), "c");
}

TEST(Localization, ResourcesFolderFollowsTheEnvironment) {
    const char* old = std::getenv("PLENVIO_RESOURCES");
    const std::string saved = old ? old : "";
    setenv("PLENVIO_RESOURCES", "/somewhere/res", 1);
    EXPECT_EQ(Localization::resourcesDirectory(), std::filesystem::path("/somewhere/res"));
    unsetenv("PLENVIO_RESOURCES");
    // Without it: beside the executable when there (the build puts the application's resources
    // beside bin/), else the source tree's.
    const auto built = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources";
    EXPECT_EQ(Localization::resourcesDirectory(),
              std::filesystem::is_directory(built) ? built : plenvio_test::sourceFolder() / "resources");
    // From here on the old pointer serves only as a flag; the value comes from the copy. If the
    // variable was unset before, the unsetenv above has already restored that.
    if (old) setenv("PLENVIO_RESOURCES", saved.c_str(), 1);
}
