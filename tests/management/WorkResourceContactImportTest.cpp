// Contacts read from prepared vCard files (3.0 and 4.0, one with a photo) taken into work
// resources: names, short names, e-mail, the key fallback, the company name, the kept fields
// and the photo that always replaces the picture; and the card's contacts row, which shows
// the contact picker for an unlinked resource being edited (a popover from the row on the
// tablet, over the card on the phone) and otherwise opens the linked contact's card file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/kivWorkResource.h"
#include "management/kivWorkResourceController.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/files/Opener.h"
#include "platform/services/contacts/ContactListController.h"
#include "platform/services/contacts/ContactPicker.h"
#include "platform/services/contacts/ContactStore.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/tables/TableView.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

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
                          "BEGIN:VCARD\nVERSION:3.0\nN:Zoe;E\u0301mile;\U0001F600x;;\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:张;伟;;;\nFN:张伟\nEND:VCARD\n");
        platform::services::ContactStore store(folder.string());
        for (const auto& c : store.contacts()) contacts[c.givenName] = c;
        ASSERT_EQ(contacts.size(), 5u);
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

// The name is the card's own formatted name when it has one, as the picker lists it: a name
// written family first stays so. Without one, the given, middle and family names joined.
TEST_F(ContactImport, TheNameIsTheCardsFormattedName) {
    const std::pair<const char*, const char*> cases[] = {{"伟", "张伟"}, {"小龙", "小龙 李"}, {"E\u0301mile", "E\u0301mile \U0001F600x Zoe"}};
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        auto r = fresh(0);
        kivWorkResourceController::importContact(*r, contacts.at(given));
        EXPECT_EQ(r->name(), expected);
    }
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

// A short name starts with the first character of each name, however many bytes it takes (a
// letter with a combining accent, an emoji). A name in a script without capital letters
// takes no initials: it is the name as the card writes it.
TEST_F(ContactImport, ShortNameTakesWholeCharactersOrTheNameAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"E\u0301mile", "E\u0301. \U0001F600. Zoe"}, {"伟", "张伟"}, {"小龙", "小龙 李"}};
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

namespace {

class ContactsRow : public ContactImport {
protected:
    using IndexPath = platform::ui::IndexPath;
    using Idiom = platform::ui::Idiom;
    void SetUp() override {
        ContactImport::SetUp();
        platform::UserDefaults::standard().setObject(folder.string(), platform::services::kContactsFolderKey);
        start(Idiom::Phone);
    }
    void start(Idiom idiom) { screen = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone); }
    std::shared_ptr<kivWorkResourceController> show(const std::shared_ptr<kivWorkResource>& r, bool canEdit) {
        auto card = kivWorkResourceController::initWithWorkResource(r, canEdit);
        screen->show(std::make_shared<platform::ui::NavigationController>(card));
        return card;
    }
    // The contacts row's text, then a tap on it.
    static std::string tapContactsRow(kivWorkResourceController& card) {
        const IndexPath row{kivWorkResourceController::kNameSection, 1};
        auto model = platform::ui::driver::rowModel(card.tableView(), row);
        EXPECT_TRUE(model);
        EXPECT_TRUE(platform::ui::driver::tapRow(card.tableView(), row));
        return model ? model->text : std::string();
    }
    // The picker the row opened, once it has read the cards.
    static platform::services::ContactListController& pickerList(kivWorkResourceController& card) {
        auto picker = card.contactPicker();
        EXPECT_TRUE(picker && picker->isPresented());
        EXPECT_TRUE(services_test::runUntil([&] { return !picker->list().isLoading(); }));
        platform::ui::driver::settle();
        return picker->list();
    }
    // Taps the picker's row of that name.
    static bool tapContact(platform::services::ContactListController& list, const std::string& name) {
        const auto model = platform::ui::driver::tableModel(list.tableView());
        for (const auto& row : model.at(0).rows)
            if (row.text == name) return platform::ui::driver::tapRow(list.tableView(), row.indexPath);
        ADD_FAILURE() << "no contact " << name;
        return false;
    }
    std::unique_ptr<uitest::Screen> screen;
};

}  // namespace

TEST_F(ContactsRow, PicksWhileEditingAnUnlinkedResourceAndOpensTheLinkedCardOtherwise) {
    auto r = fresh(0);
    auto card = show(r, true);
    card->setEditing(true, false);
    EXPECT_EQ(tapContactsRow(*card), "Select from Contacts");
    // On the phone the picker covers the card; its list is the contacts folder's cards.
    auto& list = pickerList(*card);
    EXPECT_EQ(card->presentedViewController().get(), card->contactPicker().get());
    std::vector<std::string> names;
    const auto model = platform::ui::driver::tableModel(list.tableView());
    for (const auto& row : model.at(0).rows) names.push_back(row.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Given Middle Family", "Lone", "E\u0301mile \U0001F600x Zoe", "张伟", "小龙 李"}));
    EXPECT_TRUE(platform::Opener::recorded().empty());
    ASSERT_TRUE(tapContact(list, "Given Middle Family"));
    platform::ui::driver::settle();
    EXPECT_EQ(card->presentedViewController(), nullptr) << "the pick closes the picker";
    EXPECT_EQ(r->addressBookPersonID(), contacts.at("Given").recordID);
    EXPECT_EQ(r->name(), "Given Middle Family");
    EXPECT_EQ(r->eMail(), "given@example.org");

    // Linked: "Open in Contacts" opens the contact's own card file, in editing mode too (the
    // picker is not offered again), outside it and on a read-only card.
    const std::string cardFile = (folder / "given.vcf").string();
    EXPECT_EQ(tapContactsRow(*card), "Open in Contacts");
    EXPECT_FALSE(card->contactPicker()->isPresented());
    EXPECT_EQ(card->presentedViewController(), nullptr);
    card->setEditing(false, false);
    EXPECT_EQ(tapContactsRow(*card), "Open in Contacts");
    auto readOnly = show(r, false);
    EXPECT_EQ(tapContactsRow(*readOnly), "Open in Contacts");
    EXPECT_EQ(platform::Opener::recorded(), (std::vector<std::string>{cardFile, cardFile, cardFile}));
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

// On the tablet the picker hangs from the contacts row in a popover; Cancel, and a tap
// outside it, take it away and change nothing.
TEST_F(ContactsRow, OnTheTabletThePickerHangsFromTheRowAndACancelChangesNothing) {
    start(Idiom::Tablet);
    auto r = fresh(2);
    auto card = show(r, true);
    card->setEditing(true, false);
    const platform::Rect row = card->tableView().convertRect(
        card->tableView().rectForRow({kivWorkResourceController::kNameSection, 1}), nullptr);
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "tap outside" : "Cancel");
        EXPECT_EQ(tapContactsRow(*card), "Select from Contacts");
        pickerList(*card);
        auto popover = platform::ui::PopoverController::popoverShowing(card->contactPicker().get());
        ASSERT_TRUE(popover);
        const platform::Rect panel = popover->frameInWindow();
        EXPECT_TRUE(panel.maxY() <= row.minY() || panel.minY() >= row.maxY()) << "the row stays in view";
        EXPECT_TRUE(platform::ui::driver::keyWindow()->bounds().contains(panel));
        if (outside) ASSERT_TRUE(platform::ui::driver::tapOutsidePopover());
        else ASSERT_TRUE(platform::ui::driver::tapBarItem("Cancel"));
        platform::ui::driver::settle();
        EXPECT_TRUE(platform::ui::PopoverController::visiblePopovers().empty());
        EXPECT_FALSE(card->contactPicker()->isPresented());
    }
    EXPECT_FALSE(r->name());
    EXPECT_EQ(r->addressBookPersonID(), platform::services::kNoContactRecord);
    // A company takes the contact's organisation as its name.
    EXPECT_EQ(tapContactsRow(*card), "Select from Contacts");
    ASSERT_TRUE(tapContact(pickerList(*card), "Given Middle Family"));
    platform::ui::driver::settle();
    EXPECT_TRUE(platform::ui::PopoverController::visiblePopovers().empty());
    EXPECT_EQ(r->name(), "Acme Works");
}

TEST_F(ContactsRow, AContactNoLongerThereIsReported) {
    auto r = fresh(0);
    r->setAddressBookPersonID(contacts.at("Lone").recordID);
    std::filesystem::remove(folder / "lone.vcf");
    auto card = show(r, true);
    EXPECT_EQ(tapContactsRow(*card), "Open in Contacts");
    EXPECT_TRUE(platform::Opener::recorded().empty());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors().front().find(folder.string()), std::string::npos);
}

// The picker where the card shows it, against reference pictures.
TEST_F(ContactsRow, ThePickerOnTheTabletAndThePhone) {
    for (auto idiom : {Idiom::Tablet, Idiom::Phone}) {
        SCOPED_TRACE(idiom == Idiom::Tablet ? "tablet" : "phone");
        start(idiom);
        auto r = fresh(0);
        auto card = show(r, true);
        card->setEditing(true, false);
        EXPECT_EQ(tapContactsRow(*card), "Select from Contacts");
        pickerList(*card);
        uitest::compareWithReference(idiom == Idiom::Tablet ? "contact-picker-tablet.png" : "contact-picker-phone.png");
        ASSERT_TRUE(platform::ui::driver::tapBarItem("Cancel"));
        platform::ui::driver::settle();
    }
}
