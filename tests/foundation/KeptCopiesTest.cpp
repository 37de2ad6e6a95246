// Copies kept aside under one name: at most three, the first and the newest kept, numbered in
// the order they were made, whatever a kill left between two steps.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/KeptCopies.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::KeptCopies;
using Texts = std::vector<std::string>;

TEST(KeptCopiesTest, TheFirstAndTheNewestStayInTheOrderTheyWereMade) {
    const std::string name = (plenvio_test::home() / "settings.too-large").string();
    const auto kept = [&] {
        Texts out;
        for (const std::string& path : KeptCopies::list(name)) out.push_back(plenvio_test::readText(path));
        return out;
    };
    // A kill left a copy past the ceiling and numbers with gaps; names of other forms are no copies.
    plenvio_test::writeText(name, "a");
    plenvio_test::writeText(name + "-2", "b");
    plenvio_test::writeText(name + "-5", "c");
    plenvio_test::writeText(name + "-7", "d");
    const Texts others = {"-02", "-x", "-9999999999", "-3.tmp"};
    for (const std::string& other : others) plenvio_test::writeText(name + other, "other");

    const std::vector<std::uint8_t> e = {'e'};
    platform::KeptCopy copy = KeptCopies::keep(e, name);
    ASSERT_TRUE(copy) << copy.status.error;
    EXPECT_EQ(copy.removed, (Texts{name + "-2", name + "-5"})) << "the oldest after the first go";
    EXPECT_EQ(copy.path, name + "-3");
    EXPECT_EQ(KeptCopies::list(name), (Texts{name, name + "-2", name + "-3"}));
    EXPECT_EQ(kept(), (Texts{"a", "d", "e"}));
    for (const std::string& other : others) EXPECT_EQ(plenvio_test::readText(name + other), "other") << other;

    // One that cannot be removed (a folder moved aside with a file in it) stays; the next goes.
    fs::remove(name + "-2");
    fs::create_directory(name + "-2");
    plenvio_test::writeText(name + "-2/inside", "i");
    const std::string moved = (plenvio_test::home() / "settings").string();
    plenvio_test::writeText(moved, "f");
    copy = KeptCopies::moveAside(moved, name);
    ASSERT_TRUE(copy) << copy.status.error;
    EXPECT_NE(copy.notRemoved.find(name + "-2"), std::string::npos) << copy.notRemoved;
    EXPECT_EQ(copy.removed, (Texts{name + "-3"}));
    EXPECT_EQ(copy.path, name + "-3");
    EXPECT_EQ(plenvio_test::readText(name + "-3"), "f");
    EXPECT_EQ(plenvio_test::readText(name + "-2/inside"), "i");
    EXPECT_FALSE(fs::exists(moved));

    // A copy that cannot be made (a full disk) removes nothing and leaves no part behind.
    const auto entries = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(plenvio_test::home())) ++n;
        return n;
    };
    const std::size_t before = entries();
    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage s) { return s == platform::AtomicFile::Stage::Written; },
                                       ENOSPC);
    copy = KeptCopies::keep(e, name);
    platform::AtomicFile::setFaultHook(nullptr);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.status.code, ENOSPC);
    EXPECT_TRUE(copy.removed.empty());
    EXPECT_EQ(KeptCopies::list(name), (Texts{name, name + "-2", name + "-3"}));
    EXPECT_EQ(entries(), before) << "no part of a copy left";
}
