#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/services/share/ShareSheet.h"
#include "tests/common/TestHome.h"

using namespace platform;
using namespace platform::services;

TEST(ShareSheet, ShowsTheFolderOrCopiesThePathAndIgnoresExclusions) {
    auto file = plenvio_test::home() / "data" / "Report.pdf";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    ShareSheet sheet(file.string(), "Report", {"com.apple.UIKit.activity.Print", "com.apple.UIKit.activity.Message"});
    EXPECT_EQ(sheet.activities().size(), 2u);

    std::vector<std::pair<std::optional<ShareActivity>, bool>> answers;
    auto record = [&](std::optional<ShareActivity> a, bool done) { answers.emplace_back(a, done); };
    sheet.present(record);
    EXPECT_TRUE(sheet.perform(ShareActivity::OpenContainingFolder));
    ASSERT_FALSE(Opener::recorded().empty());
    EXPECT_EQ(Opener::recorded().back(), file.parent_path().string());

    sheet.present(record);
    EXPECT_TRUE(sheet.perform(ShareActivity::CopyPath));
    EXPECT_EQ(Pasteboard::general().string(), file.string());

    sheet.present(record);
    sheet.cancel();
    EXPECT_FALSE(sheet.perform(ShareActivity::CopyPath)) << "nothing presented";
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].first, std::nullopt);
    EXPECT_FALSE(answers[2].second);
}
