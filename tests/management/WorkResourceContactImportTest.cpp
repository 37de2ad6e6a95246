// Contacts read from prepared vCard files (3.0 and 4.0, one with a photo) taken into work
// resources: names, short names, e-mail, the key fallback, the company name, the kept fields
// and the photo that always replaces the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/kivWorkResource.h"
#include "management/kivWorkResourceController.h"
#include "platform/foundation/files/Image.h"
#include "platform/services/contacts/ContactStore.h"
#include "tests/management/LocationTestSupport.h"

namespace {

// A 1 x 1 PNG.
constexpr const char* kDotPNG =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

class ContactImport : public loctest::LocationFixture {
protected:
    void SetUp() override {
        LocationFixture::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("plenvio-contacts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        write("given.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family;Given;Middle;;\r\nFN:Given Middle Family\r\n"
              "ORG:Acme Works\r\nEMAIL;TYPE=INTERNET:given@example.org\r\nEMAIL:second@example.org\r\n"
              "PHOTO;ENCODING=b;TYPE=PNG:" + std::string(kDotPNG) + "\r\nEND:VCARD\r\n");
        write("lone.vcf", "BEGIN:VCARD\nVERSION:4.0\nN:;Lone;;;\nFN:Lone\nEND:VCARD\n");
        write("wide.vcf", "BEGIN:VCARD\nVERSION:4.0\nN:李;小龙;;;\nFN:小龙 李\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:Zoe;E\u0301mile;\U0001F600x;;\nEND:VCARD\n");
        platform::services::ContactStore store(folder.string());
        for (const auto& c : store.contacts()) contacts[c.givenName] = c;
        ASSERT_EQ(contacts.size(), 4u);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    static std::shared_ptr<kivWorkResource> fresh(int32_t type) {
        auto r = kivWorkResource::create();
        r->setResourceType(type);
        kivWorkResource::addWorkResource(r);
        EXPECT_FALSE(r->isNeedSave());
        return r;
    }
    std::filesystem::path folder;
    std::map<std::string, platform::services::Contact> contacts;
};

}  // namespace

TEST_F(ContactImport, EmptyPersonTakesEverything) {
    auto r = fresh(0);
    const auto& c = contacts.at("Given");
    kivWorkResourceController::importContact(*r, c);
    EXPECT_EQ(r->name(), "Given Middle Family");
    EXPECT_EQ(r->shortName(), "G. M. Family");
    EXPECT_EQ(r->eMail(), "given@example.org");
    EXPECT_EQ(r->key(), "given@example.org");
    EXPECT_EQ(r->addressBookPersonID(), c.recordID);
    EXPECT_NE(c.recordID, platform::services::kNoContactRecord);
    ASSERT_TRUE(r->icon());
    EXPECT_EQ(r->icon()->pixelWidth(), 1);
    EXPECT_TRUE(r->isNeedSave());
}

TEST_F(ContactImport, CompanyTakesTheOrganizationAndLoneNameFallsBackToShortName) {
    auto company = fresh(2);
    kivWorkResourceController::importContact(*company, contacts.at("Given"));
    EXPECT_EQ(company->name(), "Acme Works");

    auto lone = fresh(0);
    kivWorkResourceController::importContact(*lone, contacts.at("Lone"));
    EXPECT_EQ(lone->name(), "Lone");
    EXPECT_EQ(lone->shortName(), "L.");
    EXPECT_FALSE(lone->eMail());
    EXPECT_EQ(lone->key(), "L.");
    EXPECT_FALSE(lone->icon());
}

// A short name starts with the first character of each name, however many bytes it takes:
// a CJK character, a letter with a combining accent, an emoji.
TEST_F(ContactImport, ShortNameTakesWholeCharacters) {
    const std::pair<const char*, const char*> cases[] = {{"小龙", "小. 李"}, {"E\u0301mile", "E\u0301. \U0001F600. Zoe"}};
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        auto r = fresh(0);
        kivWorkResourceController::importContact(*r, contacts.at(given));
        EXPECT_EQ(r->shortName(), expected);
    }
}

TEST_F(ContactImport, OwnFieldsAreKeptButThePhotoReplaces) {
    auto r = fresh(0);
    r->setName(std::string("Own"));
    r->setShortName(std::string("O."));
    r->setEMail(std::string("own@example.org"));
    r->setKey(std::string("own"));
    kivWorkResourceController::importContact(*r, contacts.at("Given"));
    EXPECT_EQ(r->name(), "Own");
    EXPECT_EQ(r->shortName(), "O.");
    EXPECT_EQ(r->eMail(), "own@example.org");
    EXPECT_EQ(r->key(), "own");
    EXPECT_TRUE(r->icon());
}
