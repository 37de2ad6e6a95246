// Reading a file another program put there: only a regular file, without blocking, never past
// the bound; and the same through the readers built on it (FileManager::contents, SharedFile).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/files/SharedFile.h"
#include "tests/common/OddFiles.h"
#include "tests/common/TestHome.h"
#include "tests/common/Watchdog.h"
#include "tests/foundation/FileTestSupport.h"

namespace outsidefiletest {

using namespace std::chrono_literals;
using platform::OutsideFile;

// 1 << 20 is 1,048,576 bytes. The bound is inclusive: a file of exactly this size is read.
constexpr std::uint64_t kLimit = 1 << 20;

std::string at(const std::string& name) { return (plenvio_test::home() / name).string(); }

TEST(OutsideFile, WhatIsNotARegularFileWithinTheBoundIsRefusedAtOnce) {
    // Row i belongs to the i-th entry of oddTargets(). The size check below catches an added or
    // missing kind but not a changed order, so the two lists have to be kept in step by hand.
    const struct {
        OutsideFile::Refusal refusal;
    } expected[] = {{OutsideFile::Refusal::NotRegular}, {OutsideFile::Refusal::NotRegular},
                    {OutsideFile::Refusal::TooLarge},   {OutsideFile::Refusal::NotRegular},
                    {OutsideFile::Refusal::Failed},     {OutsideFile::Refusal::Missing}};
    // Two GiB is 2048 times kLimit, far past the bound for the kind that is refused for its size.
    const auto kinds = plenvio_test::oddTargets(std::uint64_t{2} << 30);
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].what);
        const std::string path = at("odd-" + std::to_string(i));
        ASSERT_TRUE(kinds[i].make(path));
        // Opening something that is not a regular file can block, as a FIFO without a writer does.
        // The watchdog is created inside the loop so that each kind has its own five seconds.
        plenvio_test::Watchdog watchdog(std::string("reading ") + kinds[i].what, 5s);
        OutsideFile file = OutsideFile::open(path, kLimit);
        EXPECT_FALSE(file);
        EXPECT_EQ(file.refusal(), expected[i].refusal);
        EXPECT_NE(file.error().find(kinds[i].reason), std::string::npos) << file.error();
        EXPECT_NE(file.error().find(path), std::string::npos) << "names the file: " << file.error();
        // The readers built on it say the same.
        auto whole = platform::FileManager::contents(path, kLimit);
        EXPECT_FALSE(whole);
        EXPECT_NE(whole.error.find(kinds[i].reason), std::string::npos) << whole.error;
        auto shared = platform::SharedFile::read(path, kLimit, [](std::string_view) { return true; },
                                                 [](double) { return false; });
        // The first callback accepts whatever text it is given, so only the refusal of the file
        // itself can keep the outcome from being Taken.
        EXPECT_NE(shared.outcome, platform::SharedFile::Reading::Outcome::Taken) << kinds[i].what;
    }
}

TEST(OutsideFile, AFileUpToTheBoundIsReadWholeInPiecesAndAReadingCanBeStopped) {
    const std::string exact = at("exact"), link = at("link");
    plenvio_test::writeText(exact, std::string(kLimit, 'x'));
    // A symbolic link is judged by what it points to, so it must open and read like the file
    // itself.
    ASSERT_EQ(::symlink(exact.c_str(), link.c_str()), 0);
    for (const std::string& path : {exact, link}) {
        OutsideFile file = OutsideFile::open(path, kLimit);
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(file.size(), kLimit);
        // Opened without blocking, but read as any file: the flag is gone.
        EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
        std::string bytes;
        ASSERT_TRUE(file.readAll(bytes));
        EXPECT_EQ(bytes, std::string(kLimit, 'x'));
    }
    auto whole = platform::FileManager::contents(exact, kLimit);
    ASSERT_TRUE(whole) << whole.error;
    EXPECT_EQ(whole.value->size(), kLimit);

    // A file that grows past the bound after its size was looked at is refused when it does.
    OutsideFile growing = OutsideFile::open(exact, kLimit);
    ASSERT_TRUE(growing);
    // The descriptor opened above has to see these ten extra bytes, which needs writeText() to
    // rewrite the file in place. If it put a new file under the name, the reading would still find
    // the old contents and succeed.
    plenvio_test::writeText(exact, std::string(kLimit + 10, 'y'));
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(growing.readAll(bytes));
    EXPECT_EQ(growing.refusal(), OutsideFile::Refusal::TooLarge);

    // The file now holds kLimit + 10 bytes. The doubled bound lets it through, so only the
    // callback can end the reading.
    OutsideFile stopped = OutsideFile::open(exact, 2 * kLimit);
    int pieces = 0;
    // The second callback is asked whether to go on: it answers yes twice and no the third time,
    // which leaves pieces at 3. The file must therefore be large enough to need a third question.
    EXPECT_FALSE(stopped.read([](std::string_view) {}, [&] { return ++pieces < 3; }));
    EXPECT_EQ(stopped.refusal(), OutsideFile::Refusal::Stopped);
    EXPECT_EQ(pieces, 3);
}

TEST(OutsideFile, AListingTellsRegularFilesFromTheRest) {
    ASSERT_TRUE(std::filesystem::create_directory(at("listed")));
    plenvio_test::writeText(at("listed/plain"), "text");
    ASSERT_EQ(::symlink(at("listed/plain").c_str(), at("listed/to-plain").c_str()), 0);
    // The same kinds as in the first test, whose numbers become the names: "odd-2" is the third
    // one, there refused as too large.
    const auto kinds = plenvio_test::oddTargets(kLimit);
    for (std::size_t i = 0; i < kinds.size(); ++i) ASSERT_TRUE(kinds[i].make(at("listed/odd-" + std::to_string(i))));
    auto listed = platform::FileManager::contentsOfDirectory(at("listed"));
    ASSERT_TRUE(listed) << listed.error;
    std::vector<std::string> regular;
    // The link to the plain file counts as regular because its target is. The comparison below
    // depends on order, so the listing has to come back sorted by name.
    for (const auto& e : *listed.value)
        if (e.isRegularFile) regular.push_back(e.name);
    // The sparse file is a regular file: its size is for the reader to refuse.
    EXPECT_EQ(regular, (std::vector<std::string>{"odd-2", "plain", "to-plain"}));
}

}  // namespace outsidefiletest
