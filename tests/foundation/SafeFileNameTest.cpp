/*
 * Checks how text typed by a user becomes a single file name, and how a free name is then found in
 * a folder. safeFileName replaces separators, drops control characters and bad UTF-8, trims the
 * ends, cuts to a byte limit and falls back to "diagram" when nothing is left. uniqueFileName
 * applies the same cleaning before it looks for names already taken.
 */
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <filesystem>

#include "platform/foundation/files/SafeFileName.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

using platform::safeFileName;

namespace {

// U8_NEXT moves i past one sequence and sets c negative when that sequence is malformed. An empty
// string counts as valid.
bool isValidUtf8(const std::string& s) {
    const auto* b = reinterpret_cast<const uint8_t*>(s.data());
    for (int32_t i = 0, n = static_cast<int32_t>(s.size()); i < n;) {
        UChar32 c;
        U8_NEXT(b, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

TEST(SafeFileNameTest, UserTextBecomesOneSafeComponent) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Separators turn into "-" and dots and spaces are trimmed from the ends, so
    // "../../etc/passwd" passes through "..-..-etc-passwd" to "-..-etc-passwd". The string with a
    // NUL needs its length given, or it would end at "nul".
    const std::vector<Case> cases = {
        {"Quarterly plan", "Quarterly plan"},
        {"Plan/Q1", "Plan-Q1"},
        {"a\\b", "a-b"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"..", "diagram"},
        {".", "diagram"},
        {"", "diagram"},
        {"   ", "diagram"},
        {".hidden", "hidden"},
        {" . .name", "name"},
        {"name. . ", "name"},
        {"tab\there", "tab here"},
        {"line\nbreak\r\n", "line break"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"bell\x07\x1b[31m", "bell[31m"},
        {"del\x7f", "del"},
        {"c1\xc2\x85next", "c1next"},                 // U+0085, a C1 control
        {"bad\xff\xfeutf", "badutf"},                 // invalid UTF-8 dropped
        {"\xd0\x9f\xd0\xbb\xd0\xb0\xd0\xbd", "\xd0\x9f\xd0\xbb\xd0\xb0\xd0\xbd"},  // "План" kept
        {"a..b", "a..b"},                              // dots inside a component are harmless
        {"/", "-"},
        {"\x01\x02", "diagram"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safeFileName(c.in), c.out) << "input: " << c.in;
    }
}

TEST(SafeFileNameTest, LengthIsCutOnACharacterBoundary) {
    // 100 two-byte letters: 200 bytes.
    std::string cyrillic;
    for (int i = 0; i < 100; ++i) cyrillic += "\xd0\x96";
    for (std::size_t limit : {1u, 7u, 8u, 9u, 199u, 200u}) {
        std::string out = safeFileName("x" + cyrillic, limit);
        EXPECT_LE(out.size(), std::max<std::size_t>(limit, 7)) << limit;  // "diagram" when nothing fits
        EXPECT_TRUE(isValidUtf8(out)) << limit;
        // "x" takes one byte and each letter two, so a cut between letters leaves an odd size:
        // limit 8 gives 1 + 3 * 2 = 7, and 200 gives 199.
        EXPECT_TRUE(out.size() == 1 || out.size() % 2 == 1 || out == "diagram") << limit;
    }
    EXPECT_EQ(safeFileName("x" + cyrillic, 8), "x\xd0\x96\xd0\x96\xd0\x96");
    EXPECT_EQ(safeFileName("abc   def", 5), "abc") << "trailing space of the cut is trimmed";
    // Without a limit argument the cut falls at 200 bytes.
    EXPECT_EQ(safeFileName(std::string(1000, 'a')).size(), 200u);
}

TEST(SafeFileNameTest, UniqueNameSkipsTakenNames) {
    const std::string folder = plenvio_test::home().string();
    EXPECT_EQ(platform::uniqueFileName(folder, "Plan", "pvd"), "Plan.pvd");
    plenvio_test::writeText(folder + "/Plan.pvd", "");
    plenvio_test::writeText(folder + "/Plan 2.pvd", "");
    // Numbering starts at 2 and goes on past each taken name, so with "Plan" and "Plan 2" present
    // the answer is 3.
    EXPECT_EQ(platform::uniqueFileName(folder, "Plan", "pvd"), "Plan 3.pvd");
    // An empty extension adds no dot, and "Plan" is free because only "Plan.pvd" exists.
    EXPECT_EQ(platform::uniqueFileName(folder, "Plan", ""), "Plan");
    EXPECT_EQ(platform::uniqueFileName(folder, "../Plan", "pvd"), "-Plan.pvd");
    // A directory takes a name just as a file does, and ".." has become "diagram" before the
    // check.
    std::filesystem::create_directory(folder + "/diagram.pdf");
    EXPECT_EQ(platform::uniqueFileName(folder, "..", "pdf"), "diagram 2.pdf");
}
