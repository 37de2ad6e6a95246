/*
 * Checks how Bundle picks its resources folder, looks files up in it and reports a version. The
 * fixture builds a small tree under the test home and points PLENVIO_RESOURCES at it before each
 * lookup test. The two plain tests do without that tree: one covers the fallback folders, the
 * other the process-wide version override.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"

namespace fs = std::filesystem;
using platform::Bundle;

namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        res_ = plenvio_test::home() / "res";
        fs::create_directories(res_ / "images");
        fs::create_directories(res_ / "en.lproj");
        plenvio_test::writeText((res_ / "userGuide.pvn").string(), "guide");
        plenvio_test::writeText((res_ / "images" / "arrow.png").string(), "png");
        plenvio_test::writeText((res_ / "en.lproj" / "Localizable.strings").string(), "\"a\" = \"b\";");
        plenvio_test::writeText((res_ / "fields.txt").string(), "f");
        // Lies one level above the resources folder, so the escape attempts aim at a file that
        // exists and a refusal cannot be put down to a missing file.
        plenvio_test::writeText((plenvio_test::home() / "secret.txt").string(), "s");
        env_.emplace("PLENVIO_RESOURCES", res_.string());
    }
    fs::path res_;
    // Empty until SetUp knows the folder's path, then alive as long as the fixture.
    std::optional<plenvio_test::ScopedEnv> env_;
};

}  // namespace

TEST_F(BundleTest, FindsResourcesByNameExtensionAndSubfolder) {
    EXPECT_EQ(Bundle::resourcesFolder(), res_.string());
    EXPECT_EQ(Bundle::pathForResource("userGuide", "pvn"), (res_ / "userGuide.pvn").string());
    EXPECT_EQ(Bundle::pathForResource("arrow", "png", "images"), (res_ / "images" / "arrow.png").string());
    // Found inside en.lproj although the call names no subfolder; a file in a plain subfolder such
    // as images needs it named.
    EXPECT_EQ(Bundle::pathForResource("Localizable", "strings"),
              (res_ / "en.lproj" / "Localizable.strings").string());
    EXPECT_EQ(Bundle::pathForResource("fields.txt", ""), (res_ / "fields.txt").string());

    EXPECT_FALSE(Bundle::pathForResource("userGuide", "pdf"));
    EXPECT_FALSE(Bundle::pathForResource("arrow", "png")) << "not outside its subfolder";
    EXPECT_FALSE(Bundle::pathForResource("images", "")) << "folders are not resources";
}

TEST_F(BundleTest, NamesCannotLeaveTheResourcesFolder) {
    EXPECT_FALSE(Bundle::pathForResource("../secret", "txt"));
    EXPECT_FALSE(Bundle::pathForResource("secret", "txt", ".."));
    // Starts in a real subfolder but climbs two levels, from res/images to the home folder.
    EXPECT_FALSE(Bundle::pathForResource("secret", "txt", "images/../.."));
    EXPECT_FALSE(Bundle::pathForResource("..", ""));
    EXPECT_FALSE(Bundle::pathForResource("", "pvn"));
}

TEST(BundleFolderTest, WithoutTheVariableFallsBackBesideTheExecutableOrToTheSourceTree) {
    plenvio_test::ScopedEnv env("PLENVIO_RESOURCES", std::nullopt);
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    fs::path expected = plenvio_test::sourceFolder() / "resources";
    // The later check wins: a resources folder beside the executable beats one a level up, which
    // beats the source tree.
    if (fs::is_directory(exeDir.parent_path() / "resources")) expected = exeDir.parent_path() / "resources";
    if (fs::is_directory(exeDir / "resources")) expected = exeDir / "resources";
    EXPECT_EQ(Bundle::resourcesFolder(), expected.string());
}

TEST(BundleVersionTest, ProjectVersionUnlessOverridden) {
    EXPECT_EQ(Bundle::version(), "0.1");
    // An override of nullopt does not bring the project version back; it stands for having no
    // version, reported as 0.0.0. Only the reset below removes the override.
    Bundle::setVersionForTesting(std::nullopt);
    EXPECT_EQ(Bundle::version(), "0.0.0");
    Bundle::setVersionForTesting("2.5.1");
    EXPECT_EQ(Bundle::version(), "2.5.1");
    platform::resetProcessState();
    EXPECT_EQ(Bundle::version(), "0.1");
}
