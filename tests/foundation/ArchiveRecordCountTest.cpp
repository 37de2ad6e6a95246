// Counting the records of a keyed archive without decoding it: exactly the records of the
// counted classes, each once however often it is referred to; one past the limit at most; the
// same from memory and from a file read through its few cached pages; damaged bytes refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/foundation/archives/ArchiveRecordCount.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/ArchiveTestClasses.h"

namespace {

using platform::archive_format::countRecords;
using platform::archive_format::countRecordsInFile;
using platform::archive_format::RecordCount;

bool countsLeaves(std::string_view name) { return name == "TestLeaf"; }

// A tree of `nodes` nodes under one root, each holding a leaf of its own, every third one
// sharing the root's leaf as well through its "extra" value.
std::vector<std::uint8_t> treeArchive(int nodes) {
    auto root = std::make_shared<archive_test::Node>();
    root->leaf = std::make_shared<archive_test::Leaf>();
    for (int i = 0; i < nodes; ++i) {
        auto n = std::make_shared<archive_test::Node>();
        n->name = "node " + std::to_string(i);
        n->leaf = std::make_shared<archive_test::Leaf>();
        n->leaf->label = "leaf " + std::to_string(i);
        if (i % 3 == 0) n->extra = platform::ArchiveValue(root->leaf);
        root->add(n);
    }
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(root));
}

RecordCount countInFile(const std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    const auto path = plenvio_test::home() / "count.archive";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    RecordCount count = countRecordsInFile(fd, bytes.size(), countsLeaves, limit);
    ::close(fd);
    return count;
}

TEST(ArchiveRecordCount, CountsEachRecordOfTheClassOnceAndStopsOnePastTheLimit) {
    // 40,000 nodes make an archive of several MB: the file's walk goes through its page cache
    // many times over.
    for (int nodes : {0, 7, 40000}) {
        SCOPED_TRACE(nodes);
        const auto bytes = treeArchive(nodes);
        ASSERT_FALSE(bytes.empty());
        const std::uint64_t leaves = static_cast<std::uint64_t>(nodes) + 1;
        struct Limit {
            std::uint64_t limit, expected;
        };
        for (const Limit& l : {Limit{1'000'000, leaves}, Limit{leaves, leaves}, Limit{leaves - 1, leaves}}) {
            const RecordCount inMemory = countRecords(bytes.data(), bytes.size(), countsLeaves, l.limit);
            ASSERT_TRUE(inMemory.ok()) << inMemory.error;
            // Past the limit the walk stops at once: limit + 1.
            EXPECT_EQ(inMemory.records, std::min(l.expected, l.limit + 1)) << "limit " << l.limit;
            const RecordCount inFile = countInFile(bytes, l.limit);
            ASSERT_TRUE(inFile.ok()) << inFile.error;
            EXPECT_EQ(inFile.records, inMemory.records) << "limit " << l.limit;
        }
    }
}

TEST(ArchiveRecordCount, DamagedOrForeignBytesAreRefusedWithoutAReadOutside) {
    const auto bytes = treeArchive(50);
    // Cut anywhere: the trailer is gone or points past the end.
    for (std::size_t keep : {std::size_t{0}, std::size_t{8}, std::size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(countRecords(cut.data(), cut.size(), countsLeaves, 100).ok());
        EXPECT_FALSE(countInFile(cut, 100).ok());
    }
    // Every byte changed in turn: a count or a refusal, never a crash (the sanitizers watch).
    for (std::size_t i = 0; i < bytes.size(); i += 7) {
        auto changed = bytes;
        changed[i] ^= 0xA5;
        countRecords(changed.data(), changed.size(), countsLeaves, 1000);
    }
    const std::string text = "not an archive at all, just some text that is long enough";
    EXPECT_FALSE(countRecords(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), countsLeaves, 10).ok());
}

TEST(ArchiveRecordCount, AFileWalkStopsWhenAskedTo) {
    const auto bytes = treeArchive(20000);
    const auto path = plenvio_test::home() / "stopped.archive";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int asked = 0;
    const RecordCount count = countRecordsInFile(fd, bytes.size(), countsLeaves, 1'000'000, [&] { return ++asked < 3; });
    ::close(fd);
    EXPECT_EQ(count.error, "stopped");
    EXPECT_EQ(asked, 3);
}

}  // namespace
