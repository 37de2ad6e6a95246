/*
 * Checks where Paths places the config, data, documents, cache and temporary folders as the
 * environment changes. With PLENVIO_HOME set they lie directly below it; without it the XDG
 * variables decide, then defaults below HOME. The variables are changed through ScopedEnv objects,
 * so an expectation has to stand in the block whose values it relies on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/Paths.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::Paths;

TEST(PathsTest, PlenvioHomeHoldsEveryFolderAndFoldersAreCreated) {
    const fs::path home = plenvio_test::home();
    EXPECT_EQ(Paths::configFolder(), (home / "config").string());
    EXPECT_EQ(Paths::dataFolder(), (home / "data").string());
    EXPECT_EQ(Paths::documentsFolder(), (home / "data" / "Documents").string());
    EXPECT_EQ(Paths::cachesFolder(), (home / "cache").string());
    EXPECT_EQ(Paths::temporaryFolder(), (home / "tmp").string());
    // Runs after the lookups because asking for a path should also leave its directory on disk.
    // "data" needs no entry: data/Documents can exist only inside it.
    for (const char* sub : {"config", "data/Documents", "cache", "tmp"}) {
        EXPECT_TRUE(fs::is_directory(home / sub)) << sub;
    }
}

TEST(PathsTest, PlenvioHomeIsReadAtEachCall) {
    const fs::path other = plenvio_test::home() / "other";
    {
        plenvio_test::ScopedEnv env("PLENVIO_HOME", other.string());
        EXPECT_EQ(Paths::documentsFolder(), (other / "data" / "Documents").string());
    }
    // The same call has to return to the first home, so a path remembered from an earlier call
    // would fail.
    EXPECT_EQ(Paths::documentsFolder(), (plenvio_test::home() / "data" / "Documents").string());
}

TEST(PathsTest, WithoutPlenvioHomeFollowsTheXdgFolders) {
    const fs::path base = plenvio_test::home();
    plenvio_test::ScopedEnv noHome("PLENVIO_HOME", std::nullopt);
    plenvio_test::ScopedEnv userHome("HOME", (base / "user").string());
    {
        plenvio_test::ScopedEnv config("XDG_CONFIG_HOME", (base / "xc").string());
        plenvio_test::ScopedEnv data("XDG_DATA_HOME", (base / "xd").string());
        plenvio_test::ScopedEnv cache("XDG_CACHE_HOME", (base / "xk").string());
        // Below an XDG base a "plenvio" level is added, unlike below PLENVIO_HOME.
        EXPECT_EQ(Paths::configFolder(), (base / "xc" / "plenvio").string());
        EXPECT_EQ(Paths::documentsFolder(), (base / "xd" / "plenvio" / "Documents").string());
        EXPECT_EQ(Paths::cachesFolder(), (base / "xk" / "plenvio").string());
    }
    {
        // Unset, or relative (which the XDG rules say to ignore): the home's defaults.
        plenvio_test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        // The relative value is dropped whole, not resolved against the working directory: the
        // data folder becomes user/.local/share/plenvio.
        plenvio_test::ScopedEnv data("XDG_DATA_HOME", "relative/path");
        plenvio_test::ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
        EXPECT_EQ(Paths::configFolder(), (base / "user" / ".config" / "plenvio").string());
        EXPECT_EQ(Paths::dataFolder(), (base / "user" / ".local" / "share" / "plenvio").string());
        EXPECT_EQ(Paths::cachesFolder(), (base / "user" / ".cache" / "plenvio").string());
        EXPECT_TRUE(fs::is_directory(base / "user" / ".local" / "share" / "plenvio"));
    }
}
