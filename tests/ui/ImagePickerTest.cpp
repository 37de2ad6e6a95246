// "Pick an image": the file chooser over a folder of pictures, driven by taps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/foundation/files/ImageLimits.h"
#include "platform/foundation/files/JpegDecoder.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/controllers/FileChooserController.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/common/TestHome.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/SamplePictures.h"

using namespace platform;
using namespace platform::ui;

namespace {

void write(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) { uitest::writeBytes(p, bytes); }

// Keeps a copy of each info, so a test can look at it after the callback has returned. It does not
// dismiss the picker, which therefore stays on screen after a pick.
class Picked : public ImagePickerControllerDelegate {
public:
    void didFinishPickingMedia(ImagePickerController&, const ImagePickerInfo& info) override { infos.push_back(info); }
    void didCancel(ImagePickerController&) override { ++cancels; }
    std::vector<ImagePickerInfo> infos;
    int cancels = 0;
};

// Row texts of the table's first section, top to bottom. The model must have at least that one
// section, since model[0] is not checked.
std::vector<std::string> listed(TableView& table) {
    std::vector<std::string> out;
    auto model = driver::tableModel(table);
    for (auto& row : model[0].rows) out.push_back(row.text);
    return out;
}

}  // namespace

TEST(ImagePicking, TheChooserListsFoldersAndPicturesAndReturnsTheChosenImage) {
    auto folder = plenvio_test::home() / "Pictures";
    std::filesystem::create_directories(folder / "Trips");
    gfx::ImageContext ctx({30, 20}, 1);
    ctx.setFillColor(gfx::Color::rgba(0, 0, 1));
    ctx.fillRect({0, 0, 30, 20});
    ASSERT_TRUE(ctx.image().writeToFile(folder / "blue.png"));
    write(folder / "Red.JPG", uitest::jpegSample(16, 8));
    // Seven bytes are no picture, yet the listing still shows the file: its name is enough for
    // that, and the damage comes out when the row is tapped.
    write(folder / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    write(folder / "notes.txt", {'h', 'i'});
    write(folder / ".hidden.png", {});

    uitest::Screen screen(Idiom::Tablet);
    std::vector<std::string> log;
    auto root = std::make_shared<uitest::LogController>("Root", &log);
    screen.show(root);
    ASSERT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    auto picker = ImagePickerController::create();
    auto picked = std::make_shared<Picked>();
    picker->setPickerDelegate(picked);
    picker->setStartFolder(folder);
    root->presentViewController(picker, false);
    driver::settle();

    TableView& table = picker->chooser().tableView();
    // Folders come first, then pictures without regard to case: plain byte order would put
    // "Red.JPG" ahead of "blue.png". The upper case extension counts as well, while the text file
    // and the dot file are left out.
    EXPECT_EQ(listed(table), (std::vector<std::string>{"Trips", "blue.png", "broken.png", "Red.JPG"}));
    EXPECT_EQ(driver::rowModel(table, {0, 0})->accessory, AccessoryType::DisclosureIndicator);

    // Into the empty folder and back.
    ASSERT_TRUE(driver::tapRow(table, {0, 0}));
    EXPECT_EQ(picker->chooser().folder(), folder / "Trips");
    EXPECT_EQ(driver::tableModel(picker->chooser().tableView())[0].footer, "No pictures here.");
    ASSERT_TRUE(driver::tapBackButton());

    // A damaged file: an alert, nothing picked.
    ASSERT_TRUE(driver::tapRow(picker->chooser().tableView(), {0, 2}));
    ASSERT_TRUE(driver::frontAlert());
    driver::tapAlertButton("Ok");
    EXPECT_TRUE(picked->infos.empty());

    ASSERT_TRUE(driver::tapRow(picker->chooser().tableView(), {0, 3}));
    ASSERT_EQ(picked->infos.size(), 1u);
    ASSERT_TRUE(picked->infos[0].originalImage);
    EXPECT_EQ(picked->infos[0].originalImage->size(), (Size{16, 8}));
    EXPECT_FALSE(picked->infos[0].editedImage);
    // JPEG is lossy, so the middle pixel is compared within 8 of red 200 and blue 40 rather than
    // exactly.
    Rgba8 px = picked->infos[0].originalImage->pixel(8, 4);
    EXPECT_NEAR(px.r, 200, 8);
    EXPECT_NEAR(px.b, 40, 8);

    ASSERT_TRUE(driver::tapBarItem("Cancel"));
    EXPECT_EQ(picked->cancels, 1);
}

// The whole sample decodes first, so the failures that follow are down to the damage: half the
// bytes, five bytes, none at all. Each gives an empty result, not an exception.
TEST(ImagePicking, DamagedJpegDataGivesNoImage) {
    auto good = uitest::jpegSample(4, 4);
    EXPECT_TRUE(decodeJPEG(good));
    auto cut = std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    EXPECT_FALSE(decodeJPEG(cut));
    EXPECT_FALSE(decodeJPEG({0xFF, 0xD8, 0xFF, 0x00, 0x01}));
    EXPECT_FALSE(decodeJPEG({}));
}

// A picked photo is refused before decoding when its bytes or its declared pixels pass the
// image limits, whether it comes as data or as a file.
TEST(ImagePicking, JpegPastTheImageLimitsIsRefusedBeforeDecoding) {
    auto photo = uitest::jpegSample(20, 10);
    auto file = plenvio_test::home() / "photo.jpg";
    write(file, photo);
    struct Case {
        const char* name;
        ImageLimits limits;
        bool allowed;
    };
    // Limits that the 20 by 10 photo meets exactly: its own byte count, its longer side and 20 *
    // 10 = 200 pixels. Limits are inclusive, so this case passes; the copies below each lower one
    // field by 1, so a refusal comes from that field.
    ImageLimits exact;
    exact.maxBytes = photo.size();
    exact.maxSide = 20;
    exact.maxPixels = 200;
    ImageLimits fewerBytes = exact, narrower = exact, fewerPixels = exact;
    fewerBytes.maxBytes = photo.size() - 1;
    narrower.maxSide = 19;
    fewerPixels.maxPixels = 199;
    for (const Case& c : {Case{"exact", exact, true}, Case{"bytes", fewerBytes, false}, Case{"side", narrower, false},
                          Case{"pixels", fewerPixels, false}}) {
        // The limits are shared state, as neither decoding call takes them as an argument; they
        // have to be in place before both.
        ImageLimits::set(c.limits);
        EXPECT_EQ(decodeJPEG(photo).has_value(), c.allowed) << c.name;
        EXPECT_EQ(Image::fromFile(file).has_value(), c.allowed) << c.name;
    }
}
