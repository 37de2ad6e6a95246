// What an import takes: the objects and links over all its diagrams, counted by the reader that
// decodes them, on the bytes it decodes (an exchange document also as it streams, with the
// parser's own events). The counts are exact for what the program writes and keep the bound for
// anything else (records with a second class key, one record named many times, a byte-order
// mark, a file rewritten while it is read), and text after a NUL byte, which ends the parser's
// text, counts nothing; and the program's own export of a plan comes back as it was exported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/DiagramFile.h"
#include "exchange/DocumentLimits.h"
#include "exchange/LntJsonReader.h"
#include "exchange/LntJson.h"
#include "exchange/LntRecordCount.h"
#include "objects/kivFolder.h"
#include "tests/common/LargeDocuments.h"
#include "tests/common/RewriteOnAccess.h"
#include "tests/common/SharedRecordFiles.h"
#include "tests/exchange/ArchiveBytes.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

using namespace std::literals;

uint64_t countedText(std::string_view text, size_t piece) {
    LntRecordCount count;
    for (size_t at = 0; at < text.size(); at += piece) count.feed(text.substr(at, piece));
    return count.records();
}

// The same rules told the parser's events, as the importer's parser tells them.
struct ParsedCount : nlohmann::json_sax<lntjson::Json> {
    LntRecordCount count;
    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return starts(true); }
    bool end_object() override { return ends(); }
    bool start_array(std::size_t) override { return starts(false); }
    bool end_array() override { return ends(); }
    bool key(string_t& name) override {
        count.key(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool scalar() {
        count.scalar();
        return true;
    }
    bool starts(bool isObject) {
        count.startContainer(isObject);
        return true;
    }
    bool ends() {
        count.endContainer();
        return true;
    }
};

TEST(LntRecordCount, CountsTheObjectsAndLinksOfEveryDiagramWhateverThePieces) {
    struct Case {
        std::string_view document;
        uint64_t records;
    };
    const Case cases[] = {
        {R"({"diagrams":[{"objects":[{},{}],"links":[{}]},{"objects":[{"id":"x"}]}]})", 4},
        // Arrays of those names elsewhere are none of the diagrams'.
        {R"({"resources":{"objects":[{},{}]},"diagrams":[{"inner":{"objects":[{}]},"links":[]}]})", 0},
        {R"({"objects":[{}],"diagrams":[]})", 0},
        // Text with brackets, quotes and escapes inside strings counts nothing.
        {R"({"diagrams":[{"name":"a [\"objects\": {","objects":[{"name":"]}\\"},{}]}]})", 2},
        // Elements that are not objects are read and left out: still counted.
        {R"({"diagrams":[{"objects":[1,"x",null,[],{}]}]})", 5},
        // A key with escapes may read as "objects"; a repeated key is counted each time.
        {R"({"diagrams":[{"obj\u0065cts":[{},{}]}]})", 2},
        {R"({"diagrams":[{"links":[{}],"links":[{},{}]}]})", 3},
        {R"(  { "diagrams" : [ { "objects" : [ { } , { } ] } ] } )", 2},
        // A key that only begins like one of the names, escaped or not, is another name.
        {R"({"diagrams":[{"objects ":[{},{}],"link":[{}],"objectsX":[{}]}]})", 0},
        {R"({"diagrams":[{"objects":[{},{}],""links":[{}]}]})", 2},
        // A byte-order mark before the document, as the parser skips it.
        {"\xEF\xBB\xBF{\"diagrams\":[{\"links\":[{},{},{}]}]}", 3},
        // A NUL byte ends the text, as it ends the parser's: after the document, or (text the
        // parser refuses) inside it.
        {"{\"diagrams\":[{\"links\":[{}]}]}\0\n{\"diagrams\":[{\"objects\":[{},{},{}]}]}"sv, 1},
        {"{\"diagrams\":[{\"objects\":[{},\0{},{}]}]}"sv, 1},
        {"", 0},
        {"[[[[", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.document)));
        for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) EXPECT_EQ(countedText(c.document, piece), c.records);
        // Of a document the parser reads, its own events give the same count.
        ParsedCount parsed;
        if (lntjson::Json::sax_parse(std::string_view(c.document), &parsed)) {
            EXPECT_EQ(parsed.count.records(), c.records);
        }
    }
}

// The objects (diagrams aside) and links of every diagram of the tree, each diagram once.
uint64_t treeRecords(const std::shared_ptr<kivDiagramm>& d, std::unordered_set<const kivDiagramm*>& seen) {
    if (!d || !seen.insert(d.get()).second) return 0;
    uint64_t n = d->kivObjects().size() + d->kivLinks().size();
    for (const auto& o : d->kivObjects())
        if (o->haveDrillDown()) n += treeRecords(o->drillDown(), seen);
    return n;
}

using ImportBoundTest = ExchangeTest;

// A tree with every object type, nested drill-downs, links and registry records: the archive's
// count is its objects and links exactly, so an archive of one more than a limit is refused and
// one at it is read; the exchange document's count is what its JSON lists.
TEST_F(ImportBoundTest, TheCountsOfTheProgramsOwnFilesAreExact) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    const auto bytes = DiagramFile::makePVNData(*tree);
    std::unordered_set<const kivDiagramm*> seen;
    const uint64_t records = treeRecords(tree, seen);
    ASSERT_GT(records, 20u);
    auto refused = DiagramFile::loadDiagramFromPVNData(bytes, records - 1);
    EXPECT_FALSE(refused->storedDiagramm());
    EXPECT_NE(refused->readError().find("more than " + std::to_string(records - 1) + " objects and links"),
              std::string::npos)
        << refused->readError();
    auto read = DiagramFile::loadDiagramFromPVNData(bytes, records);
    EXPECT_TRUE(read->storedDiagramm()) << read->readError();

    kivLntArchiver out(lntPath(), false);
    const auto text = out.exportText(tree);
    ASSERT_TRUE(text);
    const auto doc = lntjson::Json::parse(*text);
    uint64_t listed = 0;
    for (const auto& d : doc["diagrams"]) {
        if (d.contains("objects")) listed += d["objects"].size();
        if (d.contains("links")) listed += d["links"].size();
    }
    EXPECT_EQ(countedText(*text, 4096), listed);
}

// Each file refused by a bound of five, or imported within it: the reader counts the class it
// decodes, every naming of a record, and the objects of a document after a byte-order mark.
TEST_F(ImportBoundTest, EachFileIsRefusedOrImportedWithinTheBound) {
    constexpr uint64_t kBound = 5;
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        const char* name;
        std::function<bool(const std::string& path)> write;
        int64_t records;  // what the import holds; -1: refused
    };
    auto archive = [](std::vector<uint8_t> bytes) {
        return [bytes](const std::string& path) { return plenvio_test::writeBytes(path, bytes); };
    };
    auto document = [](std::string text) {
        return [text](const std::string& path) { return plenvio_test::writeExchangeText(path, text); };
    };
    const Case cases[] = {
        {"ten records with a second class key", "second-class-key.pvd", archive(plenvio_test::repeatedClassKeyArchive(10)), -1},
        {"five records with a second class key", "second-class-key-5.pvd", archive(plenvio_test::repeatedClassKeyArchive(5)), 5},
        {"one record named ten times", "one-record-named-ten-times.pvd", archive(plenvio_test::sharedRecordArchive(10)), -1},
        {"one record named five times", "one-record-named-five-times.pvd", archive(plenvio_test::sharedRecordArchive(5)), 5},
        {"a proxy named twenty times among two more", "shared-proxies.pvd", archive(plenvio_test::sharedProxyArchive(20, 2)), -1},
        {"ten links after a byte-order mark", "byte-order-mark.lnt", document(bom + plenvio_test::lntDocument(2, 10)), -1},
        {"five records after a byte-order mark", "byte-order-mark-5.lnt", document(bom + plenvio_test::lntDocument(3, 2)), 5},
        // The text after a NUL byte is none of the document: neither counted nor checked.
        {"ten links after a NUL", "nul-links.lnt",
         document(plenvio_test::lntDocument(3, 2) + "\n\0\n"s + plenvio_test::lntDocument(2, 10)), 5},
        {"nesting past the bound after a NUL", "nul-nesting.lnt",
         document(plenvio_test::lntDocument(3, 2) + "\n\0\n"s + std::string(100, '[')), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = lntPath(c.name);
        ASSERT_TRUE(c.write(path));
        // The shapes past the bound are seeds of the fuzzers of both readers.
        if (c.records < 0) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            keepFuzzSeed(std::string_view(c.name).ends_with(".pvd") ? "ArchiveReaderFuzzer" : "ExchangeFileFuzzer", c.name,
                         bytes);
        }
        const size_t reported = delegate->reportedErrors().size();
        const uint64_t id = DiagramFile::importFile(path, kBound);
        if (c.records < 0) {
            EXPECT_EQ(id, 0u) << "imported";
            if (delegate->reportedErrors().size() == reported) {
                ADD_FAILURE() << "refused without a reason";
            } else {
                EXPECT_NE(delegate->reportedErrors().back().find("more than 5 objects and links"), std::string::npos)
                    << delegate->reportedErrors().back();
            }
            continue;
        }
        ASSERT_NE(id, 0u) << (delegate->reportedErrors().empty() ? "" : delegate->reportedErrors().back());
        auto root = kivDiagramm::loadByID(id);
        ASSERT_TRUE(root);
        EXPECT_LE(root->kivObjects().size() + root->kivLinks().size(), static_cast<size_t>(c.records));
    }
}

// A file rewritten in place while it is read (as a sync tool rewrites one), past the bound
// after the reader first met it within: at the second opening of an exchange file, at the
// second read of an archive. What is imported is within the bound, or the file is refused.
TEST_F(ImportBoundTest, AFileRewrittenWhileItIsReadIsNotDecodedUncounted) {
    constexpr uint64_t kBound = 5;
    const std::string small = lntPath("small.lnt"), large = lntPath("large.lnt");
    ASSERT_TRUE(plenvio_test::writeLntFile(small, 3, 0));
    ASSERT_TRUE(plenvio_test::writeLntFile(large, 12, 0));
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto bytesOf = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    struct Case {
        const char* name;
        std::string first, then;
        plenvio_test::RewriteOnAccess::At at;
    };
    const Case cases[] = {
        {"rewritten.lnt", read(small), read(large), plenvio_test::RewriteOnAccess::At::Open},
        {"rewritten.pvd", bytesOf(plenvio_test::sharedRecordArchive(3)), bytesOf(plenvio_test::sharedRecordArchive(12)),
         plenvio_test::RewriteOnAccess::At::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = lntPath(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.first;
        plenvio_test::RewriteOnAccess rewrite(path, c.at, 2, c.then);
        if (!rewrite.available()) GTEST_SKIP() << "fanotify is not available here";
        const size_t reported = delegate->reportedErrors().size();
        const uint64_t id = DiagramFile::importFile(path, kBound);
        if (id == 0) {
            ASSERT_GT(delegate->reportedErrors().size(), reported);
            continue;
        }
        auto root = kivDiagramm::loadByID(id);
        ASSERT_TRUE(root);
        EXPECT_LE(root->kivObjects().size() + root->kivLinks().size(), static_cast<size_t>(kBound));
    }
}

// One large value (a list of numbers past what one value may take) in each place of a document:
// where the reader holds it whole (a diagram's own members, a record, the drill-downs an object
// names, a link's route, a calendar, a registry record) the file is refused before anything is
// merged; where it reads nothing of it (a member no reader looks at) it passes over it and the
// file imports. A large list below the bound imports.
TEST_F(ImportBoundTest, ALargeValueIsRefusedWhereItWouldBeHeldAndPassedOverElsewhere) {
    using plenvio_test::LargePlace;
    const std::string large =
        plenvio_test::zerosArray(documentlimits::kImportedValueBytes / LntJsonReader::kValueBytes + 1000);
    struct Case {
        const char* what;
        std::string text;
        bool refused;
    };
    const auto with = [&](LargePlace place) { return plenvio_test::lntDocumentWith(place, large); };
    const Case cases[] = {
        {"a diagram's own member", with(LargePlace::DiagramMember), true},
        {"a member of an object", with(LargePlace::ObjectMember), true},
        {"the drill-downs an object names", with(LargePlace::InnerDiagrams), true},
        {"a link's route", with(LargePlace::LinkRoute), true},
        {"a calendar", with(LargePlace::Calendar), true},
        {"a registry record", with(LargePlace::RegistryRecord), true},
        {"a member of the document no reader looks at", with(LargePlace::DocumentMember), false},
        {"a list of the registries no reader looks at", with(LargePlace::ResourcesMember), false},
        {"a member of an object below the bound",
         plenvio_test::lntDocumentWith(LargePlace::ObjectMember, plenvio_test::zerosArray(100000)), false},
    };
    const std::string before = storeFingerprint(*delegate);
    const auto registries = describeRegistries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = lntPath("large-value.lnt");
        ASSERT_TRUE(plenvio_test::writeExchangeText(path, c.text));
        const size_t reported = delegate->reportedErrors().size();
        const uint64_t id = DiagramFile::importFile(path);
        if (!c.refused) {
            ASSERT_NE(id, 0u) << (delegate->reportedErrors().empty() ? "" : delegate->reportedErrors().back());
            auto root = kivDiagramm::loadByID(id);
            ASSERT_TRUE(root);
            EXPECT_EQ(root->kivObjects().size(), 2u);
            EXPECT_EQ(root->kivLinks().size(), 1u);
            continue;
        }
        EXPECT_EQ(id, 0u);
        ASSERT_EQ(delegate->reportedErrors().size(), reported + 1);
        EXPECT_NE(delegate->reportedErrors().back().find("takes more than 32 MB to read"), std::string::npos)
            << delegate->reportedErrors().back();
        EXPECT_EQ(storeFingerprint(*delegate), before);
        EXPECT_EQ(describeRegistries(), registries);
    }
}

// ---- the program's own export comes back as it was ----

enum class Runs { Plain, Estimates, Open };

// A grid of processes (each linked to its right and lower neighbours) in a timed folder of the
// desktop, as a plan a user keeps.
std::shared_ptr<kivDiagramm> buildGrid(AppDelegate_Base& app, int columns, int rows, Runs runs) {
    auto folder = addObject(app.rootDiagramm(), ObjectTypeFolder, "Grid", platform::Rect{42, 42, 150, 120});
    auto d = nest(folder);
    d->setName("Grid plan");
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < columns * rows; ++i) {
        auto o = addObject(d, ObjectTypeCommonProcess, "P" + std::to_string(i),
                           platform::Rect{22.0 + (i % columns) * 200, 62.0 + (i / columns) * 200, 150, 100});
        o->setTimeUnitType(TimeUnitHour);
        if (runs == Runs::Estimates) o->setExpectedTimeDirect(3600.0 * (1 + i % 3));
        if (runs == Runs::Open) {
            auto real = kivTiming::newTimingFor(o);
            real->setStartDirect(1700000000.0 + 60.0 * i);
            o->setRealTiming(real);
        }
        objects.push_back(o);
    }
    for (int i = 0; i < columns * rows; ++i) {
        auto join = [&](int to) {
            auto l = kivLink::createWithFrom(objects[static_cast<size_t>(i)], objects[static_cast<size_t>(to)]);
            const auto& a = objects[static_cast<size_t>(i)]->rect();
            const auto& b = objects[static_cast<size_t>(to)]->rect();
            l->add(LinkPointStart, platform::Point{a.maxX(), a.midY()});
            l->add(LinkPointEnd | LinkPointHorizontal, platform::Point{b.minX(), b.midY()});
            d->addLink(l);
        };
        if (i % columns != columns - 1) join(i + 1);
        if (i + columns < columns * rows) join(i + columns);
    }
    std::dynamic_pointer_cast<kivFolder>(folder)->setIsUseTiming(true);
    app.save();
    return d;
}

TEST_F(ImportBoundTest, TheProgramsOwnExportImportsAsItWasExported) {
    struct Case {
        const char* name;
        Runs runs;
        bool archive;
    };
    const Case cases[] = {{"plain archive", Runs::Plain, true},         {"plain exchange file", Runs::Plain, false},
                          {"estimates, archive", Runs::Estimates, true}, {"estimates, exchange file", Runs::Estimates, false},
                          {"open runs, archive", Runs::Open, true},     {"open runs, exchange file", Runs::Open, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switchToSecondStore(std::string("source-") + std::to_string(&c - cases));
        auto grid = buildGrid(*delegate, 6, 5, c.runs);
        const auto expected = describe(grid);
        const std::string path = lntPath(c.archive ? "grid.pvd" : "grid.lnt");
        if (c.archive) {
            const auto bytes = DiagramFile::makePVNData(*grid);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        } else {
            kivLntArchiver out(path, false);
            ASSERT_TRUE(out.exportDiagram(grid)) << out.errorMessage();
        }
        switchToSecondStore(std::string("target-") + std::to_string(&c - cases));
        const uint64_t id = DiagramFile::importFile(path);
        ASSERT_NE(id, 0u) << (delegate->reportedErrors().empty() ? "" : delegate->reportedErrors().back());
        kivDiagramm::saveDiagramms();
        kivDiagramm::releaseDiagramms();
        auto imported = kivDiagramm::loadByID(id);
        ASSERT_TRUE(imported);
        EXPECT_EQ(describe(imported), expected);
    }
}

}  // namespace
}  // namespace exchangetest
