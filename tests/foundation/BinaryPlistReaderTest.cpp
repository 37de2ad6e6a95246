// The in-place reader against libplist's parse of the same bytes: generated archives,
// property lists of libplist's own writing, and random damage to both. Wherever libplist
// reads a tree and the reader reads it whole, the two trees must be the same; the sanitizer
// build turns any read outside the bytes into a failure.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <random>
#include <set>

#include "platform/foundation/archives/BinaryPlistCheck.h"
#include "platform/foundation/archives/BinaryPlistReader.h"
#include "tests/foundation/ArchiveGenerator.h"
#include "tests/foundation/PlistBytes.h"

using namespace platform;

namespace binary_plist_reader_test {

using Index = BinaryPlistReader::Index;
using Kind = BinaryPlistReader::Kind;

struct Tree {
    plist_t root = nullptr;
    explicit Tree(const std::vector<std::uint8_t>& bytes) {
        // libplist recurses without bound and copies shared containers: only what passes
        // the shape check is handed to it, as the archive reader used to.
        if (archive_format::checkBinaryPlistShape(bytes.data(), bytes.size()).empty())
            plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    }
    Tree(const Tree&) = delete;
    ~Tree() {
        if (root) plist_free(root);
    }
};

enum class Verdict {
    Same,
    Differ,
    Refused,  // the reader found damage where libplist read on
};

// Walks the reader's objects and libplist's nodes together.
struct Walk {
    const BinaryPlistReader& reader;
    std::string why;
    std::vector<Index> open;  // containers on the way down: one met again is a loop
    int skipped = 0;          // texts the two read differently on purpose

    Verdict differ(const std::string& path, const std::string& what) {
        why = path + ": " + what;
        return Verdict::Differ;
    }

    Verdict text(const BinaryPlistReader::Object& o, plist_t theirs, const std::string& path) {
        std::string ours;
        if (o.kind == Kind::Ascii) ours = std::string(reader.bytes(o));
        else reader.appendUtf8(o, ours);
        if (plist_get_node_type(theirs) != PLIST_STRING) return differ(path, "not text in libplist");
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(theirs, &length);
        if (std::string(s, length) == ours) return Verdict::Same;
        // libplist cuts ASCII text at a NUL (the archive reader refuses such text) and drops
        // unpaired surrogates (the reader puts U+FFFD in their place).
        if (ours.find('\0') != std::string::npos || ours.find("\xef\xbf\xbd") != std::string::npos) {
            ++skipped;
            return Verdict::Same;
        }
        return differ(path, "\"" + ours + "\" for \"" + std::string(s, length) + "\"");
    }

    Verdict node(Index index, plist_t theirs, const std::string& path) {
        BinaryPlistReader::Object o;
        if (!theirs) return differ(path, "missing in libplist");
        if (open.size() > 40 || !reader.object(index, o)) return Verdict::Refused;
        const plist_type type = plist_get_node_type(theirs);
        switch (o.kind) {
        case Kind::Boolean: {
            std::uint8_t v = 0;
            if (type == PLIST_BOOLEAN) plist_get_bool_val(theirs, &v);
            return type == PLIST_BOOLEAN && (v != 0) == reader.boolean(o) ? Verdict::Same : differ(path, "boolean");
        }
        case Kind::Integer: {
            std::uint64_t v = 0;
            if (type == PLIST_UINT) plist_get_uint_val(theirs, &v);
            return type == PLIST_UINT && v == reader.integer(o) ? Verdict::Same : differ(path, "integer");
        }
        case Kind::Real: {
            double v = 0, ours = reader.real(o);
            if (type == PLIST_REAL) plist_get_real_val(theirs, &v);
            return type == PLIST_REAL && std::memcmp(&v, &ours, sizeof v) == 0 ? Verdict::Same : differ(path, "real");
        }
        case Kind::Uid: {
            std::uint64_t v = 0;
            if (type == PLIST_UID) plist_get_uid_val(theirs, &v);
            return type == PLIST_UID && v == reader.uid(o) ? Verdict::Same : differ(path, "uid");
        }
        case Kind::Data: {
            std::uint64_t length = 0;
            const char* p = type == PLIST_DATA ? plist_get_data_ptr(theirs, &length) : nullptr;
            const std::string_view ours = reader.bytes(o);
            return type == PLIST_DATA && length == ours.size() && (length == 0 || std::memcmp(p, ours.data(), length) == 0)
                       ? Verdict::Same
                       : differ(path, "data");
        }
        case Kind::Ascii:
        case Kind::Utf16:
            return text(o, theirs, path);
        case Kind::Other:
            return o.marker == 0x33 && type == PLIST_DATE ? Verdict::Same : differ(path, "other kind");
        case Kind::Array:
        case Kind::Dictionary:
            break;
        }
        if (std::find(open.begin(), open.end(), index) != open.end()) return Verdict::Refused;
        open.push_back(index);
        Verdict v = o.kind == Kind::Array ? array(o, theirs, path) : dictionary(o, theirs, path);
        open.pop_back();
        return v;
    }

    Verdict array(const BinaryPlistReader::Object& o, plist_t theirs, const std::string& path) {
        if (plist_get_node_type(theirs) != PLIST_ARRAY || plist_array_get_size(theirs) != o.count)
            return differ(path, "array");
        // libplist's arrays read from bytes have no index: walk them.
        plist_array_iter it = nullptr;
        plist_array_new_iter(theirs, &it);
        Verdict v = Verdict::Same;
        for (std::uint64_t i = 0; i < o.count && v == Verdict::Same; ++i) {
            plist_t item = nullptr;
            plist_array_next_item(theirs, it, &item);
            const Index ref = reader.item(o, i);
            v = ref == BinaryPlistReader::kNone ? Verdict::Refused : node(ref, item, path + "[" + std::to_string(i) + "]");
        }
        std::free(it);
        return v;
    }

    Verdict dictionary(const BinaryPlistReader::Object& o, plist_t theirs, const std::string& path) {
        if (plist_get_node_type(theirs) != PLIST_DICT || plist_dict_get_size(theirs) != o.count)
            return differ(path, "dictionary");
        for (std::uint64_t i = 0; i < o.count; ++i) {
            BinaryPlistReader::Object key;
            if (!reader.object(reader.item(o, i), key)) return Verdict::Refused;
            if (key.kind != Kind::Ascii && key.kind != Kind::Utf16) return differ(path, "a key that is not text");
            std::string text;
            if (key.kind == Kind::Ascii) text = std::string(reader.bytes(key));
            else reader.appendUtf8(key, text);
            if (text.find('\0') != std::string::npos || text.find("\xef\xbf\xbd") != std::string::npos) {
                ++skipped;
                continue;
            }
            // Both take the first of keys written twice.
            std::uint64_t hint = 0;
            bool damaged = false;
            const Index value = reader.find(o, text, hint, damaged);
            if (damaged || value == BinaryPlistReader::kNone) return Verdict::Refused;
            if (Verdict v = node(value, plist_dict_get_item(theirs, text.c_str()), path + "/" + text); v != Verdict::Same)
                return v;
        }
        return Verdict::Same;
    }
};

// Reads the bytes both ways: Same when both read the same tree, Refused when either gives up,
// Differ (with the place in `why`) when both read a tree and the trees differ.
Verdict compare(const std::vector<std::uint8_t>& bytes, std::string* why = nullptr, int* skipped = nullptr) {
    BinaryPlistReader reader;
    const bool opened = reader.open(bytes.data(), bytes.size()).empty();
    Tree theirs(bytes);
    if (!opened || !theirs.root) return Verdict::Refused;
    Walk walk{reader, {}, {}, 0};
    Verdict v = walk.node(reader.top(), theirs.root, "top");
    if (why) *why = walk.why;
    if (skipped) *skipped += walk.skipped;
    return v;
}

// A property list of libplist's own writing: text stored as UTF-16, dates, an unsigned
// number past 2^63, long data, and enough objects for wide references and offsets.
std::vector<std::uint8_t> libplistWritten(std::uint32_t objects) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "text", plist_new_string("Grüße ✓ 😀"));
    plist_dict_set_item(root, "Schlüssel", plist_new_string("a key past ASCII"));
    plist_dict_set_item(root, "date", plist_new_date(1000, 500000));
    plist_dict_set_item(root, "big", plist_new_uint(18446744073709551615ull));
    plist_dict_set_item(root, "real", plist_new_real(-0.1));
    plist_dict_set_item(root, "yes", plist_new_bool(1));
    std::string bytes(300, 'x');
    plist_dict_set_item(root, "data", plist_new_data(bytes.data(), bytes.size()));
    plist_t list = plist_new_array();
    for (std::uint32_t i = 0; i < objects; ++i) {
        if (i % 3 == 0) plist_array_append_item(list, plist_new_uint(i * 7919ull));
        else if (i % 3 == 1) plist_array_append_item(list, plist_new_string(("item " + std::to_string(i)).c_str()));
        else plist_array_append_item(list, plist_new_uid(i));
    }
    plist_dict_set_item(root, "list", list);
    return archive_test::toBinary(root);
}

std::vector<std::uint8_t> generatedArchive(unsigned seed) {
    archive_test::registerTestClasses();
    archive_test::ArchiveGenerator generate(seed);
    return KeyedArchiver::archivedData(generate.root(4));
}

}  // namespace binary_plist_reader_test

using namespace binary_plist_reader_test;

TEST(BinaryPlistReader, ReadsWhatLibplistReads) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    for (unsigned seed = 1; seed <= 30; ++seed) inputs.emplace_back("archive " + std::to_string(seed), generatedArchive(seed));
    for (std::uint32_t objects : {10u, 300u, 70000u})
        inputs.emplace_back("libplist's " + std::to_string(objects), libplistWritten(objects));
    for (const auto& [what, bytes] : inputs) {
        std::string why;
        EXPECT_EQ(compare(bytes, &why), Verdict::Same) << what << ": " << why;
    }
}

TEST(BinaryPlistReader, DamagedBytesReadAsLibplistReadsThemOrAreRefused) {
    const std::vector<std::vector<std::uint8_t>> originals = {generatedArchive(7), libplistWritten(40)};
    std::mt19937 rng(20261215);
    int same = 0, refused = 0, skipped = 0;
    for (const auto& original : originals) {
        std::uniform_int_distribution<std::size_t> position(0, original.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255), count(1, 4);
        for (int round = 0; round < 3000; ++round) {
            std::vector<std::uint8_t> bytes = original;
            for (int n = count(rng); n > 0; --n) {
                // Half the changes land in the trailer and offset table, where counts,
                // widths and offsets live.
                std::size_t at = round % 2 ? position(rng) : original.size() - 1 - position(rng) % std::min<std::size_t>(original.size(), 96);
                bytes[at] = static_cast<std::uint8_t>(byte(rng));
            }
            std::string why;
            Verdict v = compare(bytes, &why, &skipped);
            ASSERT_NE(v, Verdict::Differ) << why;
            (v == Verdict::Same ? same : refused)++;
        }
    }
    EXPECT_GT(same, 100);
    EXPECT_GT(refused, 100);
}

TEST(BinaryPlistReader, ReadsEachKindAndRefusesWhatLiesOutsideTheBytes) {
    // One object, an offset table of one byte and the trailer.
    auto single = [](std::vector<std::uint8_t> object) {
        std::vector<std::uint8_t> b = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        b.insert(b.end(), object.begin(), object.end());
        const std::uint8_t table = static_cast<std::uint8_t>(b.size());
        b.push_back(8);
        std::uint8_t trailer[32] = {};
        trailer[6] = trailer[7] = 1;
        trailer[15] = 1;
        trailer[31] = table;
        b.insert(b.end(), trailer, trailer + 32);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> object;
        bool readable;
        std::string text = {};  // for text objects: as UTF-8
        std::uint64_t number = 0;
    };
    const std::vector<Case> cases = {
        {"16-byte integer: its low 8 bytes", {0x14, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 1, 2}, true, "", 258},
        {"negative in 8 bytes", {0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe}, true, "", ~std::uint64_t{1}},
        {"surrogate pair", {0x62, 0xd8, 0x3d, 0xde, 0x00}, true, "😀"},
        {"unpaired surrogates", {0x63, 0xd8, 0x00, 0x00, 0x41, 0xdc, 0x00}, true, "\xef\xbf\xbd" "A\xef\xbf\xbd"},
        {"count after the marker", {0x5f, 0x10, 0x02, 'o', 'k'}, true, "ok"},
        {"text past the offset table", {0x55, 'a', 'b'}, false},
        {"count past the offset table", {0x5f, 0x13, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 'a'}, false},
        {"count that is not an integer", {0x5f, 0x22, 0, 0, 0, 1, 'a'}, false},
        {"integer of 32 bytes", {0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"real of 2 bytes", {0x21, 0, 0}, false},
        {"uid of 9 bytes", {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {"unknown marker", {0x70}, false},
        {"dictionary past its bytes", {0xD2, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        auto bytes = single(c.object);
        BinaryPlistReader reader;
        ASSERT_EQ(reader.open(bytes.data(), bytes.size()), "") << c.what;
        BinaryPlistReader::Object o;
        ASSERT_EQ(reader.object(reader.top(), o), c.readable) << c.what;
        if (!c.readable) continue;
        if (o.kind == Kind::Integer) {
            EXPECT_EQ(reader.integer(o), c.number) << c.what;
        } else {
            std::string text;
            if (o.kind == Kind::Ascii) text = std::string(reader.bytes(o));
            else reader.appendUtf8(o, text);
            EXPECT_EQ(text, c.text) << c.what;
        }
    }
    // A reference past the object count, in a container and as the top object.
    auto array = single({0xA1, 0x05});
    BinaryPlistReader reader;
    ASSERT_EQ(reader.open(array.data(), array.size()), "");
    BinaryPlistReader::Object o;
    ASSERT_TRUE(reader.object(reader.top(), o));
    EXPECT_EQ(reader.item(o, 0), BinaryPlistReader::kNone);
    auto badTop = array;
    badTop[badTop.size() - 9] = 1;  // top object 1 of 1
    EXPECT_NE(reader.open(badTop.data(), badTop.size()), "");
    auto badOffset = array;
    badOffset[10] = 200;  // the offset table's one entry, past the table
    ASSERT_EQ(reader.open(badOffset.data(), badOffset.size()), "");
    EXPECT_FALSE(reader.object(reader.top(), o));
}
