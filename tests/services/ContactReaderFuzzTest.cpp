// Fuzzing the contact readers (card files and the record-number file) inside the test run;
// tests/fuzz/ holds the same readers' entry points for a coverage-guided fuzzer.
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/files/ImageLimits.h"
#include "platform/services/contacts/ContactRecords.h"
#include "platform/services/contacts/VCard.h"
#include "tests/services/ReaderFuzzing.h"

using namespace platform;
using namespace platform::services;

namespace {

// Runs mutated card texts and record-number files through their parsers. A mutant has no known
// right answer, so each test checks rules that must hold for whatever comes out: a card text read
// whole and in pieces gives the same result, and record numbers stay distinct and survive being
// written and read back. Each test runs this many cases and prints the case index on failure.
constexpr int kContactFuzzCases = 15000;

const std::vector<std::string>& cardSeeds() {
    static const std::vector<std::string> seeds = {
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:ann-1\r\nN:Lee;Ann;Marie;Dr.;\r\nFN:Dr. Ann Lee\r\n"
        "ORG:Acme\\, Inc.;Planning\r\nitem1.EMAIL;TYPE=INTERNET,WORK:ann@acme.example\r\n"
        "NOTE:one\\ntwo\\; done\r\nPHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAf\r\n"
        " FcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\nVERSION:4.0\nN:O'Brien;Se\n án;;;\nEMAIL;PREF=1:s@x.example\n"
        "PHOTO:data:image/png;base64,iVBORw0KGgo=\nEND:VCARD\n",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jo\r\nPHOTO;JPEG;ENCODING=BASE64:/9j/4AAQSkZJRg==\r\n\r\n"
        "X-ODD;PARAM=\"a:b;c\":value\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Only Formatted\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\nUID:mallory\\n1\tbob\nFN:Mallory\nEND:VCARD\nBEGIN:VCARD\nN:Cut;Off\n",
    };
    return seeds;
}

// The NUL is built by length and character, because a plain "\0" literal would convert to an empty
// string.
const std::vector<std::string> kCardTokens = {
    "\r\n", "\n", "\r", "\n ", "\n\t", ":", ";", ",", "\\", "\\n", "\"", "=", ".", "BEGIN:VCARD\n", "END:VCARD\n",
    "PHOTO;ENCODING=B:", "PHOTO:data:image/png;base64,", "UID:", "N:", "TYPE=", std::string(1, '\0'), "\xff\xfe",
};

TEST(ContactReaderFuzz, MutatedCardsReadTheSameInPiecesAndKeepPhotosBounded) {
    ImageLimits limits;
    // The first seed's PNG decodes to 70 bytes and is already past this; the other two photos, 8
    // and 10 bytes, fit until mutation makes them grow.
    limits.maxBytes = 48;  // so that repeated photo lines cross it
    ImageLimits::set(limits);
    reader_fuzzing::Mutator mutator(0x5eed0001, cardSeeds(), kCardTokens);
    for (int i = 0; i < kContactFuzzCases; ++i) {
        const std::string text = mutator.next();
        const VCardResult whole = parseVCards(text);
        VCardReader reader;
        for (std::size_t at = 0; at < text.size();) {
            // Adding 1 keeps the loop moving when the draw is 0. The last piece may ask for more
            // than is left: substr clamps it, and the loop ends once at passes the size.
            const std::size_t size = 1 + mutator.below(97);
            reader.feed(std::string_view(text).substr(at, size));
            at += size;
        }
        const VCardResult pieces = reader.finish();
        // The counts must match first, since the loop below indexes both lists with one k.
        ASSERT_EQ(pieces.contacts.size(), whole.contacts.size()) << "case " << i;
        ASSERT_EQ(pieces.problems, whole.problems) << "case " << i;
        for (std::size_t k = 0; k < whole.contacts.size(); ++k) {
            ASSERT_EQ(pieces.contacts[k].identifier, whole.contacts[k].identifier) << "case " << i;
            ASSERT_EQ(pieces.contacts[k].imageData, whole.contacts[k].imageData) << "case " << i;
            // Checking the whole read is enough, as the pieces were just found equal to it.
            ASSERT_LE(whole.contacts[k].imageData.size(), limits.maxBytes) << "case " << i;
        }
    }
}

TEST(ContactReaderFuzz, MutatedRecordFilesNeverShareANumber) {
    const std::vector<std::string> seeds = {
        "#contact-records 2\n#next 5\n1\talice\n2\tbo\\tb\n3\tc\\x01\\\\\n4\tmallory\\n1\\tbob\n",
        "1\talice\n2\tbob\n7\turn:uuid:x\n",
    };
    const std::vector<std::string> tokens = {"\n", "\t", "\\", "\\x", "\\n", "#next ", "#contact-records 2\n", "0",
                                             "2147483647", "-1", "1\talice\n", std::string(1, '\0')};
    reader_fuzzing::Mutator mutator(0x5eed0002, seeds, tokens);
    for (int i = 0; i < kContactFuzzCases; ++i) {
        ContactRecords records = ContactRecords::parse(mutator.next());
        std::set<std::int32_t> numbers;
        for (const auto& [id, number] : records.numbers) {
            ASSERT_TRUE(numbers.insert(number).second) << "case " << i << ": " << number << " twice";
            // The next number lies above every number given, except at INT32_MAX, where it can go
            // no higher and may equal one in use.
            ASSERT_TRUE(number < records.next || records.next == INT32_MAX) << "case " << i;
        }
        // Taken before numberFor below, which may add an entry to records.
        const ContactRecords again = ContactRecords::parse(records.text());
        ASSERT_EQ(again.numbers, records.numbers) << "case " << i;
        ASSERT_EQ(again.next, records.next) << "case " << i;
        ASSERT_TRUE(again.problems.empty()) << "case " << i << ": " << again.problems.front();
        bool added = false;
        // The identifier holds the file's own separators and its escape character. A refusal is
        // accepted, but a number given must not be one collected above.
        const std::int32_t given = records.numberFor("a newcomer \n\t\\", added);
        if (given != kNoContactRecord) {
            ASSERT_EQ(numbers.count(given), 0u) << "case " << i;
        }
    }
}

}  // namespace
