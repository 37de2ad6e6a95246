#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/ImageLimits.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/time/Locale.h"
#include "platform/graphics/ImageContext.h"
#include "platform/services/contacts/ContactStore.h"
#include "platform/services/contacts/ContactRecords.h"
#include "platform/services/contacts/VCard.h"
#include "tests/common/OddFiles.h"
#include "tests/common/TestHome.h"
#include "tests/common/Watchdog.h"

using namespace platform;
using namespace platform::services;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
    EXPECT_EQ(ann.formattedName, "Dr. Ann Marie Lee");
    EXPECT_EQ(ann.displayName(), "Dr. Ann Marie Lee");
    EXPECT_EQ(ann.emailAddresses, (std::vector<std::string>{"ann@acme.example", "ann.lee@home.example"}));
    EXPECT_EQ(ann.imageData, png);
    EXPECT_TRUE(Image::fromPNG(ann.imageData));
    const Contact& sean = result.contacts[1];
    EXPECT_EQ(sean.givenName, "Seán");
    EXPECT_EQ(sean.familyName, "O'Brien");
    EXPECT_EQ(sean.displayName(), "Seán O'Brien");  // no FN: the names joined
    EXPECT_EQ(sean.imageData, png);
}

TEST(VCard, DamagedCardsAreReportedAndTheRestKept) {
    auto result = parseVCards("BEGIN:VCARD\nN:A;B\nnonsense line\nEND:VCARD\nBEGIN:VCARD\nN:Cut;Off\n");
    ASSERT_EQ(result.contacts.size(), 1u);
    EXPECT_EQ(result.contacts[0].familyName, "A");
    EXPECT_EQ(result.problems.size(), 2u);
}

// A photo past the image limits is left out (and reported) without being decoded; so is any
// line too long to hold a photo within them. The card itself is kept.
TEST(VCard, PhotosAndLinesPastTheImageLimitsAreLeftOut) {
    const auto png = smallPng();
    ImageLimits limits;
    limits.maxBytes = png.size();
    ImageLimits::set(limits);
    auto within = parseVCards(photoCard(png));
    ASSERT_EQ(within.contacts.size(), 1u);
    EXPECT_EQ(within.contacts[0].imageData, png);
    EXPECT_TRUE(within.problems.empty());

    auto larger = png;
    larger.push_back(0);
    auto past = parseVCards(photoCard(larger));
    ASSERT_EQ(past.contacts.size(), 1u);
    EXPECT_EQ(past.contacts[0].familyName, "Lee");
    EXPECT_TRUE(past.contacts[0].imageData.empty());
    ASSERT_EQ(past.problems.size(), 1u);
    EXPECT_NE(past.problems[0].find("photo"), std::string::npos) << past.problems[0];

    // A line longer than any allowed photo's text (unfolded from many short ones) is cut off
    // while it is read; the rest of the card and the next card still come through.
    std::string note = "BEGIN:VCARD\r\nUID:long\r\nN:Long;Nora\r\nNOTE:";
    for (int i = 0; i < 2000; ++i) note += std::string(70, 'x') + "\r\n ";
    note += "end\r\nEMAIL:nora@x.example\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Next\r\nEND:VCARD\r\n";
    auto cut = parseVCards(note);
    ASSERT_EQ(cut.contacts.size(), 2u);
    EXPECT_EQ(cut.contacts[0].emailAddresses, std::vector<std::string>{"nora@x.example"});
    EXPECT_EQ(cut.contacts[1].givenName, "Next");
    ASSERT_EQ(cut.problems.size(), 1u);
    EXPECT_NE(cut.problems[0].find("NOTE"), std::string::npos) << cut.problems[0];
}

// The text may arrive in pieces that end anywhere, inside a line or between CR and LF.
TEST(VCard, PiecesReadAsTheWhole) {
    const std::string whole = photoCard(smallPng()) + "BEGIN:VCARD\nN:A;B\nnonsense\nEND:VCARD\nBEGIN:VCARD\nFN:Cut";
    const VCardResult expected = parseVCards(whole);
    for (std::size_t size : {1u, 2u, 3u, 7u, 75u, 76u}) {
        VCardReader reader;
        for (std::size_t at = 0; at < whole.size(); at += size) reader.feed(std::string_view(whole).substr(at, size));
        VCardResult got = reader.finish();
        ASSERT_EQ(got.contacts.size(), expected.contacts.size()) << size;
        for (std::size_t i = 0; i < got.contacts.size(); ++i) {
            EXPECT_EQ(got.contacts[i].identifier, expected.contacts[i].identifier) << size;
            EXPECT_EQ(got.contacts[i].familyName, expected.contacts[i].familyName) << size;
            EXPECT_EQ(got.contacts[i].imageData, expected.contacts[i].imageData) << size;
        }
        EXPECT_EQ(got.problems, expected.problems) << size;
    }
}

// The record-number file: what it reads, what it skips, and that a number never moves to
// another contact, even through damaged or forged lines.
TEST(ContactRecordFile, DamagedAndForgedLinesAreSkippedAndTheirNumbersStayTaken) {
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, std::int32_t> numbers;
        std::int32_t next;
        std::size_t problems;
    };
    const Case cases[] = {
        {"escaped form", "#contact-records 2\n#next 4\n1\talice\n3\tmallory\\n1\\tbob\\\\\\x01\n",
         {{"alice", 1}, {std::string("mallory\n1\tbob\\\x01"), 3}}, 4, 0},
        {"earlier raw form", "1\talice\n2\tbo\\b\n", {{"alice", 1}, {"bo\\b", 2}}, 3, 0},
        {"a number given twice", "#contact-records 2\n1\talice\n1\tbob\n", {{"alice", 1}}, 2, 1},
        {"an identifier given twice", "#contact-records 2\n1\talice\n2\talice\n", {{"alice", 1}}, 3, 1},
        {"damaged lines", "#contact-records 2\nno tab\nx\tbad\n0\tzero\n99999999999\tbig\n7\tbad\\q\n8\traw\ttab\n",
         {}, 9, 6},
        {"next below the numbers", "#contact-records 2\n#next 2\n5\tcy\n", {{"cy", 5}}, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = ContactRecords::parse(c.text);
        EXPECT_EQ(records.numbers, c.numbers);
        EXPECT_EQ(records.next, c.next);
        EXPECT_EQ(records.problems.size(), c.problems);
        // What is written reads back the same.
        auto again = ContactRecords::parse(records.text());
        EXPECT_EQ(again.numbers, records.numbers);
        EXPECT_EQ(again.next, records.next);
        EXPECT_TRUE(again.problems.empty());
        EXPECT_FALSE(again.needsRewrite);
        bool added = false;
        EXPECT_EQ(again.numberFor("newcomer", added), c.next);
        EXPECT_TRUE(added);
    }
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
    EXPECT_EQ(numbers.count("card:Bob"), 1u) << "a card without UID is known by what it holds";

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

// A UID holding an escaped line break and a tab once wrote a line of its own into the
// record-number file: bob then took alice's number and mallory a new one at every read.
TEST_F(ContactsFolder, AForgedIdentifierCannotTakeAnotherContactsNumber) {
    std::ofstream(folder / "forged.vcf", std::ios::binary)
        << "BEGIN:VCARD\nUID:alice\nFN:Alice\nEND:VCARD\n"
           "BEGIN:VCARD\nUID:mallory\\n1\tbob\nFN:Mallory\nEND:VCARD\n"
           "BEGIN:VCARD\nUID:bob\nFN:Bob B\nEND:VCARD\n";
    std::map<std::string, std::int32_t> first;
    for (const auto& c : ContactStore(folder.string()).contacts()) first[c.identifier] = c.recordID;
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(first.count("mallory\n1\tbob"), 1u);
    std::set<std::int32_t> distinct;
    for (const auto& [id, number] : first) distinct.insert(number);
    EXPECT_EQ(distinct.size(), first.size()) << "every contact has a number of its own";
    const auto file = fs::path(Paths::configFolder()) / "ContactRecordIDs.txt";
    const auto size = fs::file_size(file);
    for (int read = 0; read < 3; ++read) {
        for (const auto& c : ContactStore(folder.string()).contacts()) EXPECT_EQ(c.recordID, first[c.identifier]) << c.identifier;
        EXPECT_EQ(fs::file_size(file), size) << "nothing is added on a later read";
    }

    // A damaged file: the damaged line is reported and skipped, its contact gets a new number
    // that no one held before, and the others keep theirs.
    auto bytes = FileManager::contents(file.string());
    std::string stored(bytes.value->begin(), bytes.value->end());
    const std::string aliceLine = std::to_string(first["alice"]) + "\talice\n";
    ASSERT_NE(stored.find(aliceLine), std::string::npos);
    stored.replace(stored.find(aliceLine), aliceLine.size(), std::to_string(first["alice"]) + "\tali\\qce\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << stored;
    log::Capture log;
    std::map<std::string, std::int32_t> after;
    for (const auto& c : ContactStore(folder.string()).contacts()) after[c.identifier] = c.recordID;
    EXPECT_TRUE(log.contains("cannot be read")) << "the damaged line is reported";
    for (const auto& [id, number] : first) {
        if (id == "alice") continue;
        EXPECT_EQ(after[id], number) << id;
    }
    EXPECT_GT(after["alice"], *distinct.rbegin()) << "a number never given before";
}

// Cards without a UID, edited in their file: a link follows the person wherever the card
// moves, and a card that changed or went is missing, never someone else.
TEST_F(ContactsFolder, LinkToACardWithoutUIDFollowsThePersonNotItsPlace) {
    const auto card = [](const std::string& n, const std::string& mail) {
        return "BEGIN:VCARD\nVERSION:3.0\nN:" + n + "\nEMAIL:" + mail + "\nEND:VCARD\n";
    };
    const auto write = [&](const std::string& text) { std::ofstream(folder / "team.vcf", std::ios::binary) << text; };
    write(card("Ash;Ann;;;", "ann@example.org") + card("Bell;Bea;;;", "bea@example.org"));
    ContactStore store(folder.string());
    auto find = [&](const std::string& given) {
        for (const auto& c : store.contacts())
            if (c.givenName == given) return c;
        ADD_FAILURE() << given;
        return Contact{};
    };
    const Contact bea = find("Bea");
    EXPECT_EQ(bea.identifier, "card:Bea Bell <bea@example.org>");

    // Another program inserts a card above hers: the link still names her.
    write(card("Cole;Cy;;;", "cy@example.org") + card("Ash;Ann;;;", "ann@example.org") + card("Bell;Bea;;;", "bea@example.org"));
    auto linked = store.contactWithRecordID(bea.recordID);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->givenName, "Bea");
    EXPECT_EQ(store.contactWithIdentifier(bea.identifier)->emailAddresses, bea.emailAddresses);

    // Her card is changed to another address (or removed): the link is missing, and says so.
    write(card("Cole;Cy;;;", "cy@example.org") + card("Ash;Ann;;;", "ann@example.org") + card("Bell;Bea;;;", "b@example.com"));
    log::Capture log;
    EXPECT_FALSE(store.contactWithRecordID(bea.recordID));
    EXPECT_FALSE(store.contactWithIdentifier(bea.identifier));
    EXPECT_TRUE(log.contains("no card is record " + std::to_string(bea.recordID)));
    for (const auto& c : store.contacts()) EXPECT_NE(c.recordID, bea.recordID) << c.identifier << " took her number";
}

// The list is ordered as the user's language orders names, not by their bytes.
// A card file that is a FIFO or a link to /dev/zero once kept contacts() from returning, and
// a sparse one of gigabytes was read through whole: each is now left out with a warning.
TEST_F(ContactsFolder, ACardFileThatIsNoRegularFileWithinTheBoundIsLeftOut) {
    for (const auto& kind : plenvio_test::oddFiles(std::uint64_t{2} << 30)) {
        SCOPED_TRACE(kind.what);
        const fs::path odd = folder / "odd.vcf";
        fs::remove(odd);
        ASSERT_TRUE(kind.make(odd.string()));
        log::Capture capture;
        plenvio_test::Watchdog watchdog(std::string("contacts() with ") + kind.what, 5s);
        ContactStore store(folder.string());
        const auto all = store.contacts();
        EXPECT_EQ(all.size(), 2u) << "the other cards are read";
        EXPECT_TRUE(capture.contains("odd.vcf")) << "says which file";
        EXPECT_TRUE(capture.contains(kind.reason));
    }
}

// The record numbers' file is bounded before it is read. One that cannot be read (a FIFO, a
// link to a device, a sparse file of gigabytes) once was replaced by numbers counted afresh, so
// a link stored with an old number named another contact: now no number is given and the file
// stays as it is.
TEST_F(ContactsFolder, ARecordFileThatCannotBeReadGivesNoNumbersAndStaysAsItIs) {
    const fs::path file = fs::path(Paths::configFolder()) / "ContactRecordIDs.txt";
    for (const auto& kind : plenvio_test::oddFiles(std::uint64_t{2} << 30)) {
        SCOPED_TRACE(kind.what);
        fs::remove(file);
        ASSERT_TRUE(kind.make(file.string()));
        const auto before = fs::symlink_status(file).type();
        log::Capture capture;
        plenvio_test::Watchdog watchdog(std::string("contacts() with ") + kind.what, 5s);
        const auto all = ContactStore(folder.string()).contacts();
        ASSERT_EQ(all.size(), 2u);
        for (const auto& c : all) EXPECT_EQ(c.recordID, kNoContactRecord) << c.identifier;
        EXPECT_TRUE(capture.contains(kind.reason));
        EXPECT_EQ(fs::symlink_status(file).type(), before) << "left as it was";
        if (before == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(file), std::uint64_t{2} << 30);
        }
    }
}

TEST_F(ContactsFolder, ContactsAreOrderedByTheLocalesCollation) {
    std::ofstream(folder / "names.vcf", std::ios::binary)
        << "BEGIN:VCARD\nUID:m\nN:Müller;Max\nEND:VCARD\nBEGIN:VCARD\nUID:z\nN:Zander;Zoë\nEND:VCARD\n"
           "BEGIN:VCARD\nUID:a\nN:Álvarez;Ana\nEND:VCARD\nBEGIN:VCARD\nUID:o\nN:Öberg;Ola\nEND:VCARD\n"
           "BEGIN:VCARD\nUID:l\nN:lopez;Luz\nEND:VCARD\n";
    struct Case {
        const char* locale;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"en_US", {"a", "card:Bob", "urn:uuid:ann-1", "l", "m", "o", "z"}},
        {"sv_SE", {"a", "card:Bob", "urn:uuid:ann-1", "l", "m", "z", "o"}},  // Ö after Z in Swedish
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocaleIdentifier(c.locale);
        ContactStore store(folder.string());
        std::vector<std::string> order;
        for (const auto& contact : store.contacts()) order.push_back(contact.identifier);
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
