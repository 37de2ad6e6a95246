#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/ImageContext.h"
#include "platform/services/contacts/ContactPicker.h"
#include "platform/services/contacts/VCard.h"
#include "tests/common/TestHome.h"

using namespace platform;
using namespace platform::services;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> smallPng() {
    gfx::ImageContext ctx({4, 3}, 1, true);
    ctx.setFillColor(gfx::Color::rgba(1, 0, 0));
    ctx.fillRect({0, 0, 2, 3});
    return ctx.image().pngData();
}

// Folds a content line at 75 octets, as vCard writers do.
std::string folded(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); i += 74) out += (i ? " " : "") + line.substr(i, 74) + "\r\n";
    return out;
}

std::string photoCard(const std::vector<std::uint8_t>& png) {
    gchar* b64 = g_base64_encode(png.data(), png.size());
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:ann-1\r\n"
                       "N:Lee;Ann;Marie;Dr.;\r\nFN:Dr. Ann Marie Lee\r\n"
                       "ORG:Acme\\, Inc.;Planning\r\n"
                       "item1.EMAIL;TYPE=INTERNET,WORK:ann@acme.example\r\n"
                       "EMAIL;TYPE=HOME:ann.lee@home.example\r\n"
                       "NOTE:line one\\nline two\\; done\r\n" +
                       folded("PHOTO;ENCODING=b;TYPE=PNG:" + std::string(b64)) + "END:VCARD\r\n";
    g_free(b64);
    return card;
}

TEST(VCard, FoldedLinesEscapesAndAPhoto) {
    auto png = smallPng();
    std::string text = photoCard(png);
    // A vCard 4 card in the same file, with its photo as a data URI and a folded name.
    gchar* b64 = g_base64_encode(png.data(), png.size());
    text += "BEGIN:VCARD\nVERSION:4.0\nN:O'Brien;Se\n án;;;\nEMAIL;PREF=1:s@x.example\n"
            "PHOTO:data:image/png;base64," + std::string(b64) + "\nEND:VCARD\n";
    g_free(b64);
    auto result = parseVCards(text);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.contacts.size(), 2u);
    const Contact& ann = result.contacts[0];
    EXPECT_EQ(ann.identifier, "urn:uuid:ann-1");
    EXPECT_EQ(ann.givenName, "Ann");
    EXPECT_EQ(ann.middleName, "Marie");
    EXPECT_EQ(ann.familyName, "Lee");
    EXPECT_EQ(ann.organizationName, "Acme, Inc.");
    EXPECT_EQ(ann.emailAddresses, (std::vector<std::string>{"ann@acme.example", "ann.lee@home.example"}));
    EXPECT_EQ(ann.imageData, png);
    EXPECT_TRUE(Image::fromPNG(ann.imageData));
    const Contact& sean = result.contacts[1];
    EXPECT_EQ(sean.givenName, "Seán");
    EXPECT_EQ(sean.familyName, "O'Brien");
    EXPECT_EQ(sean.imageData, png);
}

TEST(VCard, DamagedCardsAreReportedAndTheRestKept) {
    auto result = parseVCards("BEGIN:VCARD\nN:A;B\nnonsense line\nEND:VCARD\nBEGIN:VCARD\nN:Cut;Off\n");
    ASSERT_EQ(result.contacts.size(), 1u);
    EXPECT_EQ(result.contacts[0].familyName, "A");
    EXPECT_EQ(result.problems.size(), 2u);
}

class ContactsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = plenvio_test::home() / "people";
        fs::create_directories(folder);
        std::ofstream(folder / "ann.vcf", std::ios::binary) << photoCard(smallPng());
        std::ofstream(folder / "bob.VCF", std::ios::binary) << "BEGIN:VCARD\nFN:Bob\nEND:VCARD\n";
        std::ofstream(folder / "notes.txt") << "BEGIN:VCARD\nFN:Not a card file\nEND:VCARD\n";
    }
    fs::path folder;
};

TEST_F(ContactsFolder, RecordNumbersSurviveARestartAndNewCards) {
    ContactStore store(folder.string());
    auto first = store.contacts();
    ASSERT_EQ(first.size(), 2u);
    std::map<std::string, std::int32_t> numbers;
    for (const auto& c : first) {
        EXPECT_GT(c.recordID, 0);
        numbers[c.identifier] = c.recordID;
    }
    EXPECT_EQ(numbers.count("bob.VCF#1"), 1u) << "a card without UID is known by its file and place";

    // Another card arrives; a new store (a restart) gives the old cards their old numbers.
    std::ofstream(folder / "cy.vcf") << "BEGIN:VCARD\nUID:cy\nN:Aaron;Cy\nEND:VCARD\n";
    ContactStore again(folder.string());
    auto second = again.contacts();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].identifier, "cy") << "ordered by family name";
    for (const auto& c : second) {
        if (numbers.count(c.identifier)) {
            EXPECT_EQ(c.recordID, numbers[c.identifier]);
        }
    }
    auto cy = again.contactWithIdentifier("cy");
    ASSERT_TRUE(cy);
    EXPECT_EQ(again.contactWithRecordID(cy->recordID)->identifier, "cy");
    for (std::int32_t none : {kNoContactRecord, 0, 9999}) EXPECT_FALSE(again.contactWithRecordID(none)) << none;
}

TEST_F(ContactsFolder, PickerAnswersOnceWithTheContactOrNothing) {
    ContactPicker picker(std::make_shared<ContactStore>(folder.string()));
    std::vector<std::optional<Contact>> answers;
    picker.present([&](const std::optional<Contact>& c) { answers.push_back(c); });
    EXPECT_FALSE(picker.pick("nobody"));
    EXPECT_TRUE(picker.pick("urn:uuid:ann-1"));
    EXPECT_FALSE(picker.pick("urn:uuid:ann-1")) << "answered already";
    picker.present([&](const std::optional<Contact>& c) { answers.push_back(c); });
    picker.cancel();
    picker.cancel();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0]);
    EXPECT_TRUE(answers[0]->imageDataAvailable());
    EXPECT_FALSE(answers[1]);
}

}  // namespace
