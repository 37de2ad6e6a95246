/*
 * Checks how an argument list becomes launch settings, and how those settings reach the simulated
 * device. Parsing yields either a result or an empty value with a message in the error string, so
 * the tests look at one or the other. The last test skips parsing: it fills the settings by hand,
 * resolves size and orientation, then applies them and reads them back from the device.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/CommandLine.h"

using namespace platform;
using namespace platform::host;

TEST(CommandLine, ReadsEveryOption) {
    std::string error;
    auto cl = CommandLine::parse({"--headless", "--screenshot", "out.png", "--phone", "--size", "320x240.5", "--scale",
                                  "2", "--landscape", "--quit-when-idle", "plenvio://open?diagram=3"},
                                 &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_TRUE(cl->quitWhenIdle);
    EXPECT_EQ(cl->screenshot, "out.png");
    EXPECT_EQ(cl->settings.idiom, ui::Idiom::Phone);
    EXPECT_EQ(cl->settings.size, (Size{320, 240.5}));
    EXPECT_EQ(cl->settings.scale, 2);
    EXPECT_EQ(cl->settings.portrait, false);
    EXPECT_EQ(cl->openURL, "plenvio://open?diagram=3");

    // No arguments at all is a valid start, not an error.
    auto none = CommandLine::parse({}, &error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->headless);
    EXPECT_TRUE(none->openURL.empty());
    EXPECT_EQ(none->settings.idiom, ui::Idiom::Tablet);
}

TEST(CommandLine, TurnsADocumentPathIntoAnAbsoluteFileURL) {
    std::string error;
    auto cwd = std::filesystem::current_path();
    // The relative path is joined to the working directory, its ".." folded away and its space
    // written as %20.
    auto cl = CommandLine::parse({"some dir/../My Plan.pvd"}, &error);
    ASSERT_TRUE(cl) << error;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(cl->openURL.rfind("file://", 0), 0u);
    EXPECT_NE(cl->openURL.find("/My%20Plan.pvd"), std::string::npos) << cl->openURL;
    EXPECT_EQ(cl->openURL.find(".."), std::string::npos);
    EXPECT_NE(cl->openURL.find(cwd.filename().string()), std::string::npos);
    auto absolute = CommandLine::parse({"/tmp/x.lnt"}, &error);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->openURL, "file:///tmp/x.lnt");
}

TEST(CommandLine, RefusesWhatItCannotUse) {
    // In "0x100" the width is zero; it is not a hexadecimal number. "nan" matters because every
    // ordering comparison with it is false, so a lone "too small" test would let it through.
    struct Case {
        std::vector<std::string> args;
        std::string errorPart;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "100"}, "--size wants"},
        {{"--size", "0x100"}, "--size wants"},
        {{"--size", "100x-5"}, "--size wants"},
        {{"--size", "100x100000"}, "--size wants"},
        {{"--size", "axb"}, "--size wants"},
        {{"--scale", "0"}, "--scale wants"},
        {{"--scale", "nan"}, "--scale wants"},
        {{"--scale", "2x"}, "--scale wants"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"a.pvd", "b.pvd"}, "only one URL or file"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the search
        // below.
        std::string error;
        EXPECT_FALSE(CommandLine::parse(c.args, &error)) << c.args.front();
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST(HostSettings, ResolvesSizeAndOrientationFromWhatWasGiven) {
    struct Case {
        ui::Idiom idiom;
        // Empty means not given. A tablet then gets 1024x768, and asking for portrait swaps the
        // sides to 768x1024. A given size is never swapped; without an orientation, 300x500 counts
        // as portrait because it is taller than wide.
        std::optional<Size> size;
        std::optional<bool> portrait;
        Size expectedSize;
        bool expectedPortrait;
    } cases[] = {
        {ui::Idiom::Tablet, {}, {}, {1024, 768}, false},
        {ui::Idiom::Tablet, {}, true, {768, 1024}, true},
        {ui::Idiom::Phone, {}, {}, {375, 667}, true},
        {ui::Idiom::Phone, {}, false, {667, 375}, false},
        {ui::Idiom::Tablet, Size{300, 500}, {}, {300, 500}, true},
        {ui::Idiom::Tablet, Size{320, 240}, true, {320, 240}, true},  // the size is taken as given
    };
    for (const auto& c : cases) {
        HostSettings s;
        s.idiom = c.idiom;
        s.size = c.size;
        s.portrait = c.portrait;
        EXPECT_EQ(s.resolvedSize(), c.expectedSize);
        EXPECT_EQ(s.resolvedPortrait(), c.expectedPortrait);
        // The device state is static and outlives the case, so it is read back before the next
        // case overwrites it.
        s.applyToDevice();
        EXPECT_EQ(ui::Device::screenSize(), c.expectedSize);
        EXPECT_EQ(ui::Device::isPortrait(), c.expectedPortrait);
        EXPECT_EQ(ui::Device::idiom(), c.idiom);
    }
}
