// The decoder's bound on the records of some classes: every reference it meets counts (one
// record named from many places counts at each), the class counted is the one it decodes, it
// stops one past the limit, and a list past the limit is refused before any item is made.
#include <gtest/gtest.h>

#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/common/HandmadeArchive.h"
#include "tests/foundation/ArchiveTestClasses.h"

namespace {

using platform::ArchiveValue;
using platform::KeyedUnarchiver;
using plenvio_test::HandmadeArchive;

bool countsLeaves(std::string_view name) { return name == "TestLeaf" || name == "TestMadeLeaf"; }

// A tree of `nodes` nodes under one root, each holding a leaf of its own, every third one
// naming the root's leaf as well through its "extra" value.
std::vector<std::uint8_t> treeArchive(int nodes) {
    auto root = std::make_shared<archive_test::Node>();
    root->leaf = std::make_shared<archive_test::Leaf>();
    for (int i = 0; i < nodes; ++i) {
        auto n = std::make_shared<archive_test::Node>();
        n->leaf = std::make_shared<archive_test::Leaf>();
        if (i % 3 == 0) n->extra = ArchiveValue(root->leaf);
        root->add(n);
    }
    return platform::KeyedArchiver::archivedData(ArchiveValue(root));
}

platform::ArchiveResult<ArchiveValue> decode(const std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    return KeyedUnarchiver::unarchivedValue(bytes, archive_test::kAllowed, nullptr, {}, {countsLeaves, limit});
}

TEST(ArchiveRecordBound, EveryReferenceCountsAndTheDecodingStopsOnePastTheLimit) {
    archive_test::registerTestClasses();
    for (int nodes : {1, 7, 3000}) {
        SCOPED_TRACE(nodes);
        const auto bytes = treeArchive(nodes);
        // The root's leaf, each node's own, and the root's again from every third node.
        const std::uint64_t references = 1 + static_cast<std::uint64_t>(nodes) + (nodes + 2) / 3;
        KeyedUnarchiver whole(bytes, archive_test::kAllowed);
        whole.setRecordBound({countsLeaves, references});
        whole.decodeValue("root");
        EXPECT_FALSE(whole.failed()) << whole.error();
        EXPECT_EQ(whole.recordsCounted(), references);
        const auto past = decode(bytes, references - 1);
        ASSERT_FALSE(past.ok());
        EXPECT_EQ(past.error(), KeyedUnarchiver::kPastRecordBound);
        // No bound: nothing counted, nothing refused.
        EXPECT_TRUE(decode(bytes, 0).ok());
    }
}

// A record whose "$class" stands twice is counted as the class it decodes as, and a list that
// names one record many times counts each naming; a list past the limit makes none of its items.
TEST(ArchiveRecordBound, TheClassDecodedIsCountedAndAListPastTheLimitMakesNothing) {
    archive_test::registerTestClasses();
    static int made = 0;
    platform::CodingRegistry::registerClass("TestMadeLeaf", {"TestLeaf", "NSObject"}, [] {
        ++made;
        return std::make_shared<archive_test::Leaf>();
    });
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> archive;
        std::uint64_t references;
    };
    const Case cases[] = {
        {"ten records whose last \"$class\" names a class not counted",
         [] {
             HandmadeArchive a;
             const auto leaf = a.classRecord("TestMadeLeaf", {"TestLeaf", "NSObject"});
             const auto text = a.classRecord("NSString", {"NSObject"});
             std::vector<std::uint64_t> items;
             for (int i = 0; i < 10; ++i)
                 items.push_back(a.record({{"$class", HandmadeArchive::ref(leaf)},
                                           {"leaf-label", HandmadeArchive::text("x")},
                                           {"$class", HandmadeArchive::ref(text)},
                                           {"leaf-number", HandmadeArchive::number(i)}}));
             return a.finish(a.array(items));
         },
         10},
        {"one record named ten times",
         [] {
             HandmadeArchive a;
             const auto leaf = a.record({{"leaf-number", HandmadeArchive::number(1)},
                                         {"$class", HandmadeArchive::ref(a.classRecord("TestMadeLeaf", {"TestLeaf"}))}});
             return a.finish(a.array(std::vector<std::uint64_t>(10, leaf)));
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = c.archive();
        made = 0;
        const auto within = decode(bytes, c.references);
        ASSERT_TRUE(within.ok()) << within.error();
        ASSERT_TRUE(within.value().get<ArchiveValue::Array>());
        EXPECT_EQ(within.value().get<ArchiveValue::Array>()->size(), c.references);
        EXPECT_GT(made, 0);
        made = 0;
        const auto past = decode(bytes, c.references - 1);
        ASSERT_FALSE(past.ok());
        EXPECT_EQ(past.error(), KeyedUnarchiver::kPastRecordBound);
        EXPECT_EQ(made, 0);
    }
}

}  // namespace
