// The appearance cards (three font kinds, the face list over fontconfig's catalogue, the size
// list, faces the platform lacks) and the illustration card (layout, picking a PNG or a JPEG,
// the picture saved and read back). Screenshots on the tablet and the phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "inspector/kivCardAppearanceController.h"
#include "inspector/kivCardAppearanceFontFaceController.h"
#include "inspector/kivCardAppearanceFontSizeController.h"
#include "inspector/kivCardImageController.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/controllers/FileChooserController.h"
#include "tests/inspector/CardPageFixture.h"
#include "tests/ui/ReferenceImage.h"
#include "tests/ui/SamplePictures.h"

using inspectortest::CardPageTest;
using platform::ui::AccessoryType;
using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// The helpers ask for the front list anew at each call, so after a tap that opens or closes a page
// they speak of the list then in front. A reference kept across such a tap would be to the old
// one.
class AppearanceCard : public CardPageTest {
protected:
    // The default texts show up as the samples in the lists. Passing empty ones brings out the
    // built-in sample sentence instead.
    std::shared_ptr<kivObject> item(const std::string& name = "Pour", const std::string& description = "Concrete, C25") {
        auto o = add(ObjectTypeCommonProcess, name);
        o->setDescription(description);
        return o;
    }
    // Needs a list in front; the pointer is not checked, so a card must be shown first.
    platform::ui::TableView& table() { return *driver::frontTable(); }
    driver::RowModel row(IndexPath path) { return *driver::rowModel(table(), path); }
    // The rows of the front list that carry a checkmark.
    std::vector<IndexPath> checked() {
        // Goes through every section, so a second checkmark left behind shows as an extra entry,
        // and an empty result means no row is marked.
        std::vector<IndexPath> out;
        for (const auto& s : driver::tableModel(table()))
            for (const auto& r : s.rows)
                if (r.accessory == AccessoryType::Checkmark) out.push_back(r.indexPath);
        return out;
    }
    std::string top() { return card->topViewController()->title(); }
    // The detail's font of a row of the front list, asked of its data source.
    platform::gfx::Font detailFont(IndexPath path) {
        // The front page must be a table controller, as the cast's result is used unchecked.
        auto* list = dynamic_cast<platform::ui::TableViewController*>(card->topViewController().get());
        return list->cellForRow(table(), path)->detailTextLabel()->font();
    }
};

// The sections stand in the order name, description, description label, and in each one row 0 is
// the sample, row 1 the face and row 2 the size. The other tests address rows by these numbers.
TEST_F(AppearanceCard, ShowsEachKindWithItsSampleFaceAndSize) {
    // With both texts empty the samples fall back to the fixed sentence, and with nothing set the
    // fonts are the defaults.
    auto o = item("", "");
    show<kivCardAppearanceController>(o);
    EXPECT_EQ(top(), "Appearance");
    const auto model = driver::tableModel(table());
    ASSERT_EQ(model.size(), 3u);
    const char* headers[] = {"Name font", "Description font", "Description label font"};
    const platform::gfx::Font defaults[] = {kivObject::defaultNameFont(), kivObject::defaultDescriptionFont(),
                                            kivObject::defaultBoldDescriptionFont()};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(headers[k]);
        EXPECT_EQ(model[k].header, headers[k]);
        EXPECT_EQ(model[k].rows[0].text, "The quick brown fox jumps over the lazy dog.");
        EXPECT_EQ(model[k].rows[0].fontName, defaults[k].name());
        EXPECT_EQ(model[k].rows[0].fontSize, defaults[k].size());
        EXPECT_EQ(model[k].rows[0].height, 65);
        EXPECT_EQ(model[k].rows[1].text, "Face:");
        EXPECT_EQ(model[k].rows[1].detail, "default face");
        EXPECT_EQ(model[k].rows[2].text, "Size:");
        EXPECT_EQ(model[k].rows[2].detail, "default size");
        EXPECT_EQ(model[k].rows[2].accessory, AccessoryType::DisclosureIndicator);
    }
    // The defaults: bold 15 for the name, 13 for the description, bold 13 for its labels.
    EXPECT_EQ(defaults[0], platform::gfx::Font::boldSystemFont(15));
    EXPECT_EQ(defaults[1], platform::gfx::Font::systemFont(13));
    EXPECT_EQ(defaults[2], platform::gfx::Font::boldSystemFont(13));
}

// Follows one size from the tap to the object, the list behind, the database and back to the
// default.
TEST_F(AppearanceCard, ASizeChosenShowsOnReturnAndIsSaved) {
    auto o = item();
    show<kivCardAppearanceController>(o);
    ASSERT_TRUE(driver::tapRow(table(), {2, 2}));
    ASSERT_EQ(top(), "Font size");
    // A new object has no size of its own, so the mark stands on the default row, which has a
    // section to itself.
    EXPECT_EQ(checked(), (std::vector<IndexPath>{{0, 0}}));
    EXPECT_EQ(row({0, 0}).height, 44);
    // Row r of the second section is size 9 + r: row 0 is 9, row 11 is 20 and row 24 is 33.
    EXPECT_EQ(row({1, 0}).text, "9");
    EXPECT_EQ(row({1, 0}).height, 30);
    EXPECT_EQ(row({1, 24}).text, "33");
    EXPECT_EQ(row({1, 11}).detail, "Concrete, C25");
    ASSERT_TRUE(driver::tapRow(table(), {1, 11}));
    EXPECT_EQ(o->descriptionLabelFontSize(), 20);
    // One choice reports one change; a second entry would mean the host was told twice.
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    ASSERT_EQ(top(), "Appearance");
    // The tap has closed the size list, so these rows belong to the appearance list, which must
    // have picked up the new size by itself.
    EXPECT_EQ(row({2, 2}).detail, "20");
    EXPECT_EQ(row({2, 0}).fontSize, 20);
    EXPECT_EQ(row({2, 0}).text, "Concrete, C25");
    // The name's section keeps its own sample; the change stays within the section that was
    // opened.
    EXPECT_EQ(row({0, 0}).text, "Pour");
    // Choosing a size changes the object in memory; the save is what brings it to the column read
    // next.
    d->hierarchySave();
    EXPECT_EQ(coretest::scalar(db(), "SELECT desc_label_font_size FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())),
              20);

    // The default row sets 0 again.
    ASSERT_TRUE(driver::tapRow(table(), {2, 2}));
    EXPECT_EQ(checked(), (std::vector<IndexPath>{{1, 11}}));
    ASSERT_TRUE(driver::tapRow(table(), {0, 0}));
    // 0 means "no size of its own" and is shown as the default size, so it is not a font size to
    // draw with.
    EXPECT_EQ(o->descriptionLabelFontSize(), 0);
    EXPECT_EQ(row({2, 2}).detail, "default size");
}

// The face list has the default row as section 0 and then one section for each family, in the
// order of familyNames().
TEST_F(AppearanceCard, FacesComeFromTheFontCatalogue) {
    auto o = item();
    // A size set beforehand shows that choosing and clearing a face leaves the size alone.
    o->setNameFontSize(30);
    show<kivCardAppearanceController>(o);
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    ASSERT_EQ(top(), "Font face");
    auto* faces = dynamic_cast<kivCardAppearanceFontFaceController*>(card->topViewController().get());
    ASSERT_TRUE(faces);
    const auto families = platform::gfx::Font::familyNames();
    const auto model = driver::tableModel(table());
    ASSERT_EQ(model.size(), families.size() + 1);
    EXPECT_EQ(model[0].rows.size(), 1u);
    EXPECT_EQ(model[0].rows[0].detail, "default face");
    EXPECT_EQ(model[0].rows[0].fontSize, 30);  // the default face at the object's size
    EXPECT_EQ(model[0].rows[0].height, 69);    // rows grow with the sample: 30 x 1.5 + 24
    EXPECT_EQ(checked(), (std::vector<IndexPath>{{0, 0}}));
    // The test needs this family installed. The ASSERTs stop it here if it is not, before the
    // iterators are used as positions.
    const auto serif = std::find(families.begin(), families.end(), "DejaVu Serif");
    ASSERT_NE(serif, families.end());
    // One is added for the default row's section: the first family, at index 0, is section 1.
    const long section = static_cast<long>(serif - families.begin()) + 1;
    const auto names = platform::gfx::Font::fontNames("DejaVu Serif");
    const auto bold = std::find(names.begin(), names.end(), "DejaVuSerif-Bold");
    ASSERT_NE(bold, names.end());
    const IndexPath boldRow{section, static_cast<long>(bold - names.begin())};
    EXPECT_EQ(row(boldRow).detail, "DejaVuSerif-Bold");
    EXPECT_EQ(row(boldRow).text, "Pour");
    // The lookup from name to row has to agree with the rows as listed, since a reopened list
    // finds the chosen face that way.
    EXPECT_EQ(faces->indexPathOfFace("DejaVuSerif-Bold"), boldRow);

    ASSERT_TRUE(driver::tapRow(table(), boldRow));
    EXPECT_EQ(o->nameFontFace(), "DejaVuSerif-Bold");
    // The chosen face comes with the size of 30 set at the start.
    EXPECT_EQ(o->nameFont(), *platform::gfx::Font::named("DejaVuSerif-Bold", 30));
    EXPECT_TRUE(o->isNeedSave());
    ASSERT_EQ(top(), "Appearance");
    EXPECT_EQ(row({0, 1}).detail, "DejaVuSerif-Bold");
    EXPECT_EQ(row({0, 0}).fontName, "DejaVuSerif-Bold");

    // Opened again, the list stands at the chosen face, checked; the size list previews it.
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    EXPECT_EQ(checked(), (std::vector<IndexPath>{boldRow}));
    // A list that stayed at its top would have an offset of 0, with the chosen face possibly out
    // of sight.
    EXPECT_GT(table().contentOffset().y, 0);
    ASSERT_TRUE(driver::tapBackButton());
    ASSERT_TRUE(driver::tapRow(table(), {0, 2}));
    // Row 3 is size 12. The face checked here is the one just chosen, read from the cell's detail
    // label.
    EXPECT_EQ(detailFont({1, 3}).name(), "DejaVuSerif-Bold");
    ASSERT_TRUE(driver::tapBackButton());

    // The default row clears the face.
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    ASSERT_TRUE(driver::tapRow(table(), {0, 0}));
    // Clearing leaves no value at all, not an empty name; the size of 30 stays and applies to the
    // default face.
    EXPECT_EQ(o->nameFontFace(), std::nullopt);
    EXPECT_EQ(o->nameFont(), kivObject::defaultNameFont().withSize(30));
}

// A stored face name is kept and shown even when no such font exists; the fallback concerns the
// drawing alone and does not overwrite the object.
TEST_F(AppearanceCard, AFaceThePlatformLacksFallsBackToTheDefault) {
    auto o = item();
    o->setDescriptionFontFace(std::string("Zapfino"));
    o->setDescriptionFontSize(50);  // written elsewhere: no row in the size list
    show<kivCardAppearanceController>(o);
    EXPECT_EQ(row({1, 1}).detail, "Zapfino");  // the stored name still shows
    // Only the face falls back. The size of 50 is still used although the size list does not offer
    // it.
    EXPECT_EQ(o->descriptionFont(), kivObject::defaultDescriptionFont().withSize(50));
    EXPECT_EQ(row({1, 0}).fontName, kivObject::defaultDescriptionFont().name());
    ASSERT_TRUE(driver::tapRow(table(), {1, 1}));
    // Not even the default row is marked, because the object does have a face, just none that the
    // list knows.
    EXPECT_TRUE(checked().empty());
    EXPECT_LE(table().contentOffset().y, 0);  // opens at the top
    ASSERT_TRUE(driver::tapBackButton());
    ASSERT_TRUE(driver::tapRow(table(), {1, 2}));
    EXPECT_TRUE(checked().empty());
    // An unknown size gives the place of the default row, so this result alone does not mean that
    // the default is chosen; the list above marks nothing.
    EXPECT_EQ(kivCardAppearanceFontSizeController::indexPathOfSize(50), (IndexPath{0, 0}));
    // Every size previews in the default font, the face being missing.
    EXPECT_EQ(row({1, 0}).detail, "Concrete, C25");
    EXPECT_EQ(detailFont({1, 0}), kivObject::defaultDescriptionFont().withSize(9));
}

// Without an object the pages show samples and defaults, and a tap on a row closes the list
// without changing or reporting anything.
TEST_F(AppearanceCard, WithoutAnObjectTheListsOnlyClose) {
    show<kivCardAppearanceController>(nullptr);
    EXPECT_EQ(row({0, 0}).text, "The quick brown fox jumps over the lazy dog.");
    EXPECT_EQ(row({0, 1}).detail, "default face");
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    // The default row is unmarked too: there is no object whose choice it could show.
    EXPECT_TRUE(checked().empty());
    ASSERT_TRUE(driver::tapRow(table(), {1, 0}));
    EXPECT_EQ(top(), "Appearance");
    ASSERT_TRUE(driver::tapRow(table(), {0, 2}));
    EXPECT_TRUE(checked().empty());
    // Row 5 would be size 14; the tap still has to lead back to the first page.
    ASSERT_TRUE(driver::tapRow(table(), {1, 5}));
    EXPECT_EQ(top(), "Appearance");
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(AppearanceCard, LooksOnTheTabletAndPhone) {
    auto o = item();
    // A face on the name and a size on the description put both kinds of change into the same
    // pictures.
    o->setNameFontFace(std::string("DejaVuSerif-Bold"));
    o->setDescriptionFontSize(16);
    show<kivCardAppearanceController>(o);
    uitest::compareWithReference("card-appearance-tablet.png");
    // The tablet's card is closed before the same object is shown again as on a phone.
    closeCard();
    show<kivCardAppearanceController>(o, Idiom::Phone);
    uitest::compareWithReference("card-appearance-phone.png");
    ASSERT_TRUE(driver::tapRow(table(), {1, 1}));
    uitest::compareWithReference("card-font-face-phone.png");
}

// ---- illustration ----

class IllustrationCard : public CardPageTest {
protected:
    void SetUp() override {
        // The override replaces the base fixture's set-up, so it has to be called here, and it
        // comes first as the rest builds on it.
        CardPageTest::SetUp();
        pictures = plenvio_test::home() / "Pictures";
        std::filesystem::create_directories(pictures);
    }
    // A picture of one colour, written as PNG.
    std::filesystem::path png(const std::string& name, int w, int h, platform::gfx::Color color) {
        // At scale 1 a point is a pixel, so the file is exactly w by h pixels, which the tests
        // check after picking it.
        platform::gfx::ImageContext ctx({static_cast<double>(w), static_cast<double>(h)}, 1);
        ctx.setFillColor(color);
        ctx.fillRect({0, 0, static_cast<double>(w), static_cast<double>(h)});
        auto path = pictures / name;
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. A failed
        // write is reported and the path is returned all the same.
        EXPECT_TRUE(ctx.image().writeToFile(path));
        return path;
    }
    // Usable once a test has put the result of show() into page_; before that the pointer is null.
    kivCardImageController& page() { return *page_; }
    // Looks the picker up anew each time. The tests check it for null before using it, as it is
    // there only while a picker is open.
    platform::ui::ImagePickerController* picker() { return driver::findController<platform::ui::ImagePickerController>(); }
    std::filesystem::path pictures;
    std::shared_ptr<kivCardImageController> page_;
};

TEST_F(IllustrationCard, LaysOutThePictureAreaAndTheButton) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    page_ = show<kivCardImageController>(o);
    EXPECT_EQ(page().title(), "Illustration");
    // In the card's own size, without layout guides.
    auto& root = *page().view();
    root.setFrame({0, 0, 400, 460});
    // Called by hand so that the frames are worked out for the size just set.
    page().viewDidLayoutSubviews();
    const double t = page().topLayoutGuideLength();
    // The picture area leaves 70 points at the bottom, so it ends at 390 whatever the guide's
    // length t is. The picture itself is inset by 5 on each side, which makes it 390 wide and ends
    // it at 385.
    EXPECT_EQ(page().fore()->frame(), (platform::Rect{0, t, 400, 460 - t - 70}));
    EXPECT_EQ(page().imageView()->frame(), (platform::Rect{5, t + 5, 390, 460 - t - 80}));
    // Centred: (400 - 240) / 2 = 80. From 400 to 450 it leaves 10 points to the area above and 10
    // to the bottom edge.
    EXPECT_EQ(page().selectButton()->frame(), (platform::Rect{80, 400, 240, 50}));
    // A wide picture area: the popover points at its middle; a narrow one at all of it.
    page().imageView()->setFrame({5, 5, 390, 380});
    // The area loses 150 points on each side: 390 - 300 = 90 and 380 - 300 = 80, starting at 5 +
    // 150. At a width of 380 the whole area is used instead.
    EXPECT_EQ(page().popoverAnchor(), (platform::Rect{155, 155, 90, 80}));
    page().imageView()->setFrame({5, 5, 380, 380});
    EXPECT_EQ(page().popoverAnchor(), (platform::Rect{5, 5, 380, 380}));
}

TEST_F(IllustrationCard, APickedPictureIsKeptWithTheObject) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    // Saves the new object first, so that the need to save checked further down comes from the
    // picture.
    d->hierarchySave();
    const auto red = png("red.png", 40, 30, platform::gfx::Color::rgba(0.8, 0.1, 0.1));
    page_ = show<kivCardImageController>(o);
    EXPECT_FALSE(page().imageView()->image());
    ASSERT_TRUE(driver::tapView(*page().selectButton()));
    ASSERT_TRUE(picker());
    ASSERT_EQ(driver::popovers().size(), 2u);  // the card's and the picker's
    // Tapping again replaces the picker's popover.
    auto first = page().presentPopover();
    // Called directly, without a tap on the button; the next lines need settle() before the new
    // popover can be compared with the first.
    page().openImagePicker();
    driver::settle();
    EXPECT_NE(page().presentPopover(), first);
    picker()->setStartFolder(pictures);
    ASSERT_TRUE(picker()->choose(red));
    driver::settle();
    // Choosing a file also closes the picker; no separate step does it.
    EXPECT_FALSE(page().presentPopover());
    ASSERT_TRUE(o->image());
    EXPECT_EQ(o->image()->pixelWidth(), 40);  // whole, at its own size
    EXPECT_TRUE(page().imageView()->image());
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_TRUE(o->isNeedSave());

    // Saved as PNG and read back.
    d->hierarchySave();
    auto back = kivObject::loadByID(o->kivID());
    ASSERT_TRUE(back && back->image());
    EXPECT_EQ(back->image()->pixelWidth(), 40);
    EXPECT_EQ(back->image()->pixelHeight(), 30);
    // The middle of the 40x30 picture. The colour's 0.8 and 0.1 become 0.8 x 255 = 204 and 0.1 x
    // 255 = 25.5, and the allowance of 2 takes up the rounding.
    const auto p = back->image()->pixel(20, 15);
    EXPECT_NEAR(p.r, 204, 2);
    EXPECT_NEAR(p.g, 26, 2);
    // The object read back draws it inside its shape.
    platform::gfx::RecordingContext drawn;
    // Drawn first, and then the picture's rectangle is asked for: a width above 0 shows that it
    // was given room in the shape.
    back->drawContent(drawn, platform::Rect{0, 0, 200, 150});
    EXPECT_GT(back->imageRect().width, 0);

    // A photo (JPEG) replaces it at once, and is kept as PNG like any picture.
    const auto photo = pictures / "photo.jpg";
    uitest::writeBytes(photo, uitest::jpegSample(24, 12));
    // Forgets the first report, so that the comparison below counts the photo's alone.
    host->calls.clear();
    ASSERT_TRUE(driver::tapView(*page().selectButton()));
    picker()->setStartFolder(pictures);
    ASSERT_TRUE(picker()->choose(photo));
    driver::settle();
    ASSERT_TRUE(o->image());
    EXPECT_EQ(o->image()->pixelWidth(), 24);
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    d->hierarchySave();
    back = kivObject::loadByID(o->kivID());
    ASSERT_TRUE(back && back->image());
    EXPECT_EQ(back->image()->pixelHeight(), 12);
    // A wider allowance than for the PNG, because JPEG does not keep colours exactly.
    EXPECT_NEAR(back->image()->pixel(12, 6).r, 200, 8);
}

TEST_F(IllustrationCard, ThePhonePresentsThePickerAndACancelKeepsThePicture) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    // Set before the page is shown, so the page has to take the picture from the object when it
    // loads.
    auto before = std::make_shared<platform::Image>(*platform::Image::fromFile(png("blue.png", 10, 10, platform::gfx::Color::rgba(0, 0, 1))));
    o->setImage(before);
    page_ = show<kivCardImageController>(o, Idiom::Phone);
    EXPECT_TRUE(page().imageView()->image());
    ASSERT_TRUE(driver::tapView(*page().selectButton()));
    ASSERT_TRUE(picker());
    // On the phone the picker is presented by the page itself, where the tablet opens a second
    // popover.
    EXPECT_EQ(page().presentedViewController().get(), picker());
    ASSERT_TRUE(driver::tapBarItem("Cancel"));
    EXPECT_FALSE(page().presentedViewController());
    // Compares the pointers, so even an equal copy put in its place would fail.
    EXPECT_EQ(o->image(), before);
    EXPECT_TRUE(host->calls.empty());
}

// The picker opens and takes a choice as usual; with no object to keep it, the picture is neither
// shown nor reported.
TEST_F(IllustrationCard, WithoutAnObjectAPictureGoesNowhere) {
    const auto red = png("red.png", 8, 8, platform::gfx::Color::rgba(1, 0, 0));
    page_ = show<kivCardImageController>(nullptr);
    ASSERT_TRUE(driver::tapView(*page().selectButton()));
    ASSERT_TRUE(picker());
    ASSERT_TRUE(picker()->choose(red));
    // Lets the choice run its course first, or the checks below could pass merely because nothing
    // had happened yet.
    driver::settle();
    EXPECT_FALSE(page().imageView()->image());
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(IllustrationCard, LooksOnTheTabletAndPhone) {
    auto o = add(ObjectTypeCommonProcess, "Pour");
    // A picture of 160x90, wider than high, shows in the references how it is fitted into the area
    // of each device.
    o->setImage(std::make_shared<platform::Image>(
        *platform::Image::fromFile(png("wide.png", 160, 90, platform::gfx::Color::rgba(0.2, 0.5, 0.3)))));
    page_ = show<kivCardImageController>(o);
    uitest::compareWithReference("card-illustration-tablet.png");
    closeCard();
    page_ = show<kivCardImageController>(o, Idiom::Phone);
    uitest::compareWithReference("card-illustration-phone.png");
}

}  // namespace
