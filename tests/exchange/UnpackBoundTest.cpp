// An exchange file is bounded while it is read: each entry, and the entries together, unpack
// to no more than LntZipReader::unpackBound of the packed bytes taken so far, whatever the
// entry directory claims, and the count of the document streamed from the archive stops at
// the nesting bound, the same rule the held text is checked by. Every archive the program
// writes reads again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/DocumentLimits.h"
#include "exchange/LntRecordCount.h"
#include "exchange/LntZip.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

using namespace std::literals;

constexpr uint64_t kMB = uint64_t{1} << 20;

// An entry as another program may write it.
struct RawEntry {
    std::string name;
    std::string packed;
    uint16_t method = Z_DEFLATED;
    uint32_t crc = 0;
    uint64_t size = 0;
    // Its packed size, in its local header and in the directory, claims the whole file.
    bool claimsWholeFile = false;
};

// `size` bytes of `byte`, deflated raw at level 9 a piece at a time (never held whole).
RawEntry runEntry(std::string name, char byte, uint64_t size) {
    RawEntry e;
    e.name = std::move(name);
    e.size = size;
    const std::string piece(kMB, byte);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<Bytef> out(1 << 16);
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t left = size;;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(n));
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z.avail_in = static_cast<uInt>(n);
        int step = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            step = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            e.packed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (left == 0 && step != Z_STREAM_END));
        if (left == 0) break;
    }
    deflateEnd(&z);
    e.crc = static_cast<uint32_t>(crc);
    return e;
}

RawEntry textEntry(std::string name, std::string_view text) {
    RawEntry e;
    e.name = std::move(name);
    e.size = text.size();
    e.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    uLongf room = compressBound(static_cast<uLong>(text.size()));
    std::string packed(room, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(room);
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    e.packed = std::move(packed);
    return e;
}

RawEntry storedEntry(std::string name, size_t size) {
    RawEntry e;
    e.name = std::move(name);
    std::mt19937 random(7);
    for (size_t i = 0; i < size; ++i) e.packed.push_back(static_cast<char>(random()));
    e.method = 0;
    e.size = size;
    e.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.packed.data()), static_cast<uInt>(size)));
    return e;
}

void put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The archive of `entries`, in their order, written field by field.
std::string zipOf(const std::vector<RawEntry>& entries) {
    std::string body, directory;
    std::vector<std::pair<size_t, size_t>> claims;  // where the packed sizes to patch stand
    for (const RawEntry& e : entries) {
        const size_t at = body.size();
        put(body, 0x04034b50, 4);
        for (uint64_t field : {20, 0, int(e.method), 0, 0x21}) put(body, field, 2);
        put(body, e.crc, 4);
        put(body, e.packed.size(), 4);
        put(body, e.size, 4);
        put(body, e.name.size(), 2);
        put(body, 0, 2);
        body += e.name + e.packed;
        const size_t listed = directory.size();
        put(directory, 0x02014b50, 4);
        for (uint64_t field : {20, 20, 0, int(e.method), 0, 0x21}) put(directory, field, 2);
        put(directory, e.crc, 4);
        put(directory, e.packed.size(), 4);
        put(directory, e.size, 4);
        put(directory, e.name.size(), 2);
        for (int i = 0; i < 4; ++i) put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, at, 4);
        directory += e.name;
        if (e.claimsWholeFile) claims.emplace_back(at + 18, listed + 20);
    }
    std::string end;
    put(end, 0x06054b50, 4);
    put(end, 0, 4);
    put(end, entries.size(), 2);
    put(end, entries.size(), 2);
    put(end, directory.size(), 4);
    put(end, body.size(), 4);
    put(end, 0, 2);
    const size_t whole = body.size() + directory.size() + end.size();
    for (const auto& [local, listed] : claims) {
        std::string size;
        put(size, whole, 4);
        body.replace(local, 4, size);
        directory.replace(listed, 4, size);
    }
    return body + directory + end;
}

class UnpackBoundTest : public ExchangeTest {
protected:
    std::string write(const std::string& bytes, const std::string& name = "case.lnt") {
        std::ofstream out(lntPath(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        return lntPath(name);
    }

    // A small document the importer takes.
    static std::string validDocument() {
        return R"({"diagrams":[{"id":"D","kiv_type":1,"name":"Small","objects":[{"id":"A","kiv_type":100,"name":"A"}]}]})";
    }
};

// Opens `path` as the importer does, the document streamed through a count to the look: how
// many bytes the look was handed, in how many pieces, and whether the archive was read.
struct Reading {
    bool opened = false;
    std::string error;
    uint64_t handed = 0, pieces = 0;
    size_t entries = 0;
};

Reading readAsTheImporterDoes(const std::string& path) {
    Reading r;
    LntRecordCount count;
    const LntZipReader::Look look{"export.json", [&](std::string_view piece) {
                                      r.handed += piece.size();
                                      ++r.pieces;
                                      count.feed(piece);
                                      return !count.tooDeep();
                                  }};
    LntZipReader zip;
    r.opened = zip.open(path, {}, &look);
    r.error = zip.error();
    r.entries = zip.entryCount();
    return r;
}

TEST_F(UnpackBoundTest, AnArchivePastItsBoundIsRefusedAsItUnpacks) {
    const std::string document = validDocument();
    // Padding that makes a file large enough for a claimed packed size to let its entry's
    // declared size pass: the bound is then kept only as the entry unpacks.
    const RawEntry pad = storedEntry("pad.bin", 320 * 1024);
    RawEntry spaces = runEntry("export.json", ' ', 64 * kMB);
    RawEntry claimingSpaces = spaces;
    claimingSpaces.claimsWholeFile = true;
    RawEntry attachment = runEntry("item1.png", ' ', 64 * kMB);
    attachment.claimsWholeFile = true;
    RawEntry declaredLarge = textEntry("item1.png", std::string(1024, 'x'));
    declaredLarge.size = 200 * kMB;
    std::vector<RawEntry> allowances{textEntry("export.json", document)};
    for (int i = 1; i <= 4; ++i) {
        allowances.push_back(runEntry("item" + std::to_string(i) + ".png", ' ', 12 * kMB));
    }

    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        const char* error;        // the reader's
        uint64_t handedAtMost;    // to the look, of the document
        const char* importError;  // the importer's message holds this
    };
    const std::vector<Case> cases = {
        {"a document of 64 MB of spaces", {spaces}, "entry too large: export.json", 24 * kMB, "entry too large: export.json"},
        {"the same claiming the whole file as its packed size",
         {claimingSpaces, pad},
         "entry too large: export.json",
         24 * kMB,
         "entry too large: export.json"},
        {"an attachment claiming the whole file",
         {textEntry("export.json", document), attachment, pad},
         "entry too large: item1.png",
         document.size(),
         "entry too large: item1.png"},
        {"a declared size past the bound of the packed size",
         {textEntry("export.json", document), declaredLarge},
         "entry too large: item1.png",
         document.size(),
         "entry too large: item1.png"},
        // Each within its own allowance; together past the archive's.
        {"attachments of 12 MB of spaces", allowances, "entry too large: item2.png", document.size(),
         "entry too large: item2.png"},
        // Refused at the first piece, no frame past the bound.
        {"a document of 16 MB of brackets", {runEntry("export.json", '[', 16 * kMB)}, "refused", 64 * 1024,
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write(zipOf(c.entries));
        const Reading r = readAsTheImporterDoes(path);
        EXPECT_FALSE(r.opened);
        EXPECT_EQ(r.error, c.error);
        EXPECT_LE(r.handed, c.handedAtMost);
        EXPECT_EQ(r.entries, 0u);
        kivLntArchiver archiver(path, true);
        EXPECT_EQ(archiver.importDiagram(), nullptr);
        EXPECT_NE(archiver.errorMessage().find(c.importError), std::string::npos) << archiver.errorMessage();
    }
    // Within the bounds, the same kinds of entries are read: a document of 16 MB of spaces
    // around the small one, and the small one with an attachment of 12 MB of spaces.
    const std::string roomy = document + std::string(16 * kMB - document.size(), ' ');
    const std::vector<std::vector<RawEntry>> within = {{textEntry("export.json", roomy)},
                                                       {textEntry("export.json", document), allowances[1]}};
    for (const auto& entries : within) {
        const std::string path = write(zipOf(entries));
        const Reading r = readAsTheImporterDoes(path);
        EXPECT_TRUE(r.opened) << r.error;
        EXPECT_EQ(r.entries, entries.size());
        kivLntArchiver archiver(path, true);
        EXPECT_NE(archiver.importDiagram(), nullptr) << archiver.errorMessage();
    }
}

TEST_F(UnpackBoundTest, EveryArchiveTheProgramWritesReadsAgain) {
    // Text that deflates as the program's documents do: numbers and names differ record by record.
    std::string varied;
    for (int i = 0; varied.size() < 24 * kMB; ++i) {
        varied += R"({"id":"OBJ-)" + std::to_string(i * 7919 % 1000003) + R"(","boundaries":[)" +
                  std::to_string(i % 977) + "," + std::to_string(i * 31 % 1013) + R"(,120,90],"name":"Step )" +
                  std::to_string(i) + R"("},)";
    }
    std::string noise;
    std::mt19937 random(11);
    for (size_t i = 0; i < 2 * kMB; ++i) noise.push_back(static_cast<char>(random()));
    const std::string zeros(40 * kMB, '\0');

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string_view>> entries;
        // The file's size against what its entries hold: at least, at most (of the whole).
        double smallest, largest;
    };
    const std::vector<Case> cases = {
        // Past the ratio in its first 20 MB: stored.
        {"40 MB of zeros", {{"export.json", zeros}}, 1.0, 1.01},
        {"a varied document", {{"export.json", varied}}, 0.0, 0.25},
        // Earlier entries' packed bytes leave no allowance to an entry that alone passes it.
        {"noise, then zeros", {{"item1.png", noise}, {"export.json", std::string_view(zeros).substr(0, 24 * kMB)}}, 0.9, 1.01},
        // Each alone within the allowance, together past it: the later ones are stored.
        {"five attachments of 8 MB of zeros",
         {{"item1.png", std::string_view(zeros).substr(0, 8 * kMB)},
          {"item2.png", std::string_view(zeros).substr(0, 8 * kMB)},
          {"item3.png", std::string_view(zeros).substr(0, 8 * kMB)},
          {"item4.png", std::string_view(zeros).substr(0, 8 * kMB)},
          {"item5.png", std::string_view(zeros).substr(0, 8 * kMB)},
          {"export.json", "{}"}},
         0.1, 0.9},
        {"an empty entry", {{"export.json", ""}}, 0.0, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = lntPath("written.lnt");
        {
            LntZipWriter zip(path);
            for (const auto& [name, bytes] : c.entries) ASSERT_TRUE(zip.addEntry(name, std::string(bytes)));
            ASSERT_TRUE(zip.finish()) << zip.error();
        }
        uint64_t held = 0;
        for (const auto& entry : c.entries) held += entry.second.size();
        const double size = static_cast<double>(std::filesystem::file_size(path));
        EXPECT_GE(size, c.smallest * static_cast<double>(held));
        EXPECT_LE(size, c.largest * static_cast<double>(held) + 4096);
        const Reading r = readAsTheImporterDoes(path);
        EXPECT_TRUE(r.opened) << r.error;
        LntZipReader zip;
        EXPECT_TRUE(zip.open(path)) << zip.error();
        for (const auto& [name, bytes] : c.entries) {
            const std::vector<uint8_t>* read = zip.entry(name);
            if (read == nullptr) continue;
            EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(read->data()), read->size()) == bytes) << name;
        }
    }
}

TEST_F(UnpackBoundTest, TheStreamedCountAndTheHeldTextAgreeOnTheNesting) {
    const size_t bound = documentlimits::kImportedNesting;
    auto opened = [](size_t n) { return std::string(n, '['); };
    struct Case {
        const char* what;
        std::string text;
        bool tooDeep;
    };
    const std::vector<Case> cases = {
        {"at the bound", opened(bound) + std::string(bound, ']'), false},
        {"one past it", opened(bound + 1), true},
        {"objects and arrays", "{\"a\":" + opened(bound - 1), false},
        {"objects and arrays, one past", "{\"a\":" + opened(bound), true},
        {"brackets in a string", "[\"" + opened(3 * bound) + "\\\"[[\"]", false},
        {"after a byte-order mark", "\xEF\xBB\xBF" + opened(bound + 1), true},
        {"after a NUL, which ends the text", "[\0"s + opened(3 * bound), false},
        // Closers first open no room below the top.
        {"closers first", std::string(8, ']') + opened(bound + 1), true},
        {"closers between", opened(bound) + "]]" + opened(3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t piece : {size_t{1}, size_t{7}, c.text.size()}) {
            LntRecordCount count;
            for (size_t at = 0; at < c.text.size(); at += piece) count.feed(std::string_view(c.text).substr(at, piece));
            EXPECT_EQ(count.tooDeep(), c.tooDeep) << "in pieces of " << piece;
        }
        kivLntArchiver archiver("", true);
        EXPECT_EQ(archiver.importText(c.text), nullptr);
        EXPECT_EQ(archiver.errorMessage().find("nested too deeply") != std::string::npos, c.tooDeep)
            << archiver.errorMessage();
    }
    // The parser's events keep the same bound: the containers closed past it are those opened
    // past it, so the list the count stood in is still the one it counts.
    LntRecordCount events;
    events.startContainer(true);
    events.key("diagrams");
    events.startContainer(false);
    events.startContainer(true);
    events.key("objects");
    events.startContainer(false);
    for (size_t i = 0; i < bound; ++i) events.startContainer(false);
    EXPECT_TRUE(events.tooDeep());
    for (size_t i = 0; i < bound; ++i) events.endContainer();
    events.scalar();
    EXPECT_EQ(events.records(), 2u);
}

}  // namespace
}  // namespace exchangetest
