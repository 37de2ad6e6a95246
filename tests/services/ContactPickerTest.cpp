// The contact picker as the user meets it: the contacts folder's cards in the locale's order,
// a search that narrows them, a tap that picks, Cancel that picks nothing, each answered
// once; an empty folder says where the cards belong; a card file that is no regular file
// (a FIFO) is skipped, never waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/log/Log.h"
#include "platform/services/contacts/ContactListController.h"
#include "platform/services/contacts/ContactPicker.h"
#include "platform/ui/text/TextField.h"
#include "tests/common/TestHome.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

using namespace platform;
using namespace platform::services;
namespace driver = platform::ui::driver;
namespace fs = std::filesystem;

namespace {

class ContactPickerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        folder = plenvio_test::home() / "people";
        fs::create_directories(folder);
    }
    void cards() {
        std::ofstream(folder / "team.vcf", std::ios::binary)
            << "BEGIN:VCARD\nVERSION:3.0\nUID:zoe\nN:Zander;Zoë;;;\nEMAIL:zoe@example.org\nEND:VCARD\n"
               "BEGIN:VCARD\nVERSION:3.0\nUID:ann\nN:Álvarez;Ana;María;;\nORG:Acme Works\nEMAIL:ana@acme.example\n"
               "END:VCARD\n"
               "BEGIN:VCARD\nVERSION:3.0\nUID:acme\nORG:Blue Harbour Ltd\nEMAIL:office@blue.example\nEND:VCARD\n"
               "BEGIN:VCARD\nVERSION:3.0\nUID:max\nN:Müller;Max;;;\nEND:VCARD\n"
               "BEGIN:VCARD\nVERSION:3.0\nUID:jose\nN:Ñúñez;José;;;\nFN:José Ñúñez\nEND:VCARD\n"
               "BEGIN:VCARD\nVERSION:3.0\nUID:wei\nN:张;伟;;;\nFN:张伟\nEND:VCARD\n";
    }
    // The picker shown as its owner shows it, armed, with its cards read.
    ContactListController& show(ui::Idiom idiom) {
        screen = std::make_unique<uitest::Screen>(idiom, idiom == ui::Idiom::Phone);
        root = std::make_shared<ui::ViewController>();
        screen->show(root);
        picker = std::make_shared<ContactPicker>(std::make_shared<ContactStore>(folder.string()));
        picker->present([this](const std::optional<Contact>& c) { answers.push_back(c); });
        root->presentViewController(picker, false);
        EXPECT_TRUE(services_test::runUntil([&] { return !picker->list().isLoading(); }));
        driver::settle();
        return picker->list();
    }
    // Types into the search field in place of what it held.
    void search(const std::string& text) {
        auto& field = picker->list().searchBar()->searchField();
        if (!field.isFirstResponder()) {
            ASSERT_TRUE(driver::tapView(field));
        }
        ASSERT_TRUE(driver::pressShortcut('a'));
        ASSERT_TRUE(driver::typeText(text));
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& section : driver::tableModel(picker->list().tableView()))
            for (const auto& row : section.rows) out.push_back(row.text + (row.detail.empty() ? "" : " | " + row.detail));
        return out;
    }

    fs::path folder;
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ContactPicker> picker;
    std::vector<std::optional<Contact>> answers;
};

}  // namespace

TEST_F(ContactPickerScreen, ListsSearchesAndPicksOnce) {
    cards();
    auto& list = show(ui::Idiom::Tablet);
    // A card's own formatted name is the name shown: 张伟 as written, not given name first.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ana María Álvarez | Acme Works", "Blue Harbour Ltd | office@blue.example",
                                                "Max Müller", "José Ñúñez", "Zoë Zander | zoe@example.org", "张伟"}));
    EXPECT_EQ(list.title(), "Contacts");

    // The search folds case and accents as the locale's collation does, and looks at names,
    // organisations and addresses.
    const std::pair<const char*, std::vector<std::string>> searches[] = {
        {"ZOE@", {"Zoë Zander | zoe@example.org"}},
        {"acme", {"Ana María Álvarez | Acme Works"}},
        {"  mÜller ", {"Max Müller"}},
        {"nunez", {"José Ñúñez"}},
        {"JOSE N", {"José Ñúñez"}},
        {"alvarez", {"Ana María Álvarez | Acme Works"}},
        {"张伟", {"张伟"}},
        {"nobody", {"No matching contacts"}},
    };
    for (const auto& [typed, expected] : searches) {
        SCOPED_TRACE(typed);
        search(typed);
        EXPECT_EQ(rows(), expected);
    }

    // A tap on a row answers with that contact, and only once.
    search("zan");
    ASSERT_TRUE(driver::tapRow(list.tableView(), {0, 0}));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->identifier, "zoe");
    EXPECT_GT(answers[0]->recordID, 0);
    EXPECT_FALSE(picker->pick("ann")) << "answered already";
    ASSERT_TRUE(driver::tapRow(list.tableView(), {0, 0}));
    EXPECT_EQ(answers.size(), 1u);

    // Armed again, Cancel answers with nothing, once.
    picker->present([this](const std::optional<Contact>& c) { answers.push_back(c); });
    ASSERT_TRUE(services_test::runUntil([&] { return !list.isLoading(); }));
    ASSERT_TRUE(driver::tapBarItem("Cancel"));
    picker->cancel();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]);
}

TEST_F(ContactPickerScreen, AnEmptyFolderSaysWhereTheCardsBelongAndAFifoIsSkipped) {
    ASSERT_EQ(mkfifo((folder / "pipe.vcf").c_str(), 0600), 0);
    log::Capture log;
    show(ui::Idiom::Phone);
    EXPECT_EQ(rows(), (std::vector<std::string>{"No contacts"}));
    const auto model = driver::tableModel(picker->list().tableView());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].footer, "Contacts are the vCard files (.vcf) in " + folder.string() + ".");
    EXPECT_TRUE(log.contains("not a regular file"));
    EXPECT_TRUE(answers.empty());
}
