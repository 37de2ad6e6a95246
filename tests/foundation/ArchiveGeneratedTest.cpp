// Generated archives, read back: every kind of value at every nesting, records that own
// children pointing back at them, leaves and whole records shared between owners.
#include <gtest/gtest.h>

#include "tests/foundation/ArchiveGenerator.h"

using namespace platform;
using namespace archive_test;

TEST(ArchiveGenerated, EveryGeneratedArchiveReadsBackAsWritten) {
    registerTestClasses();
    for (unsigned seed = 1; seed <= 80; ++seed) {
        ArchiveGenerator generate(seed);
        ArchiveValue root = seed % 8 == 0 ? generate.value(4) : generate.root(4);
        std::string error;
        auto data = KeyedArchiver::archivedData(root, nullptr, &error);
        ASSERT_TRUE(error.empty()) << seed << ": " << error;
        auto result = KeyedUnarchiver::unarchivedValue(data, {"TestNode", "TestLeaf"});
        ASSERT_TRUE(result.ok()) << "seed " << seed << ": " << result.error();
        EXPECT_TRUE(SameArchiveContent()(root, result.value())) << "seed " << seed;
    }
}
