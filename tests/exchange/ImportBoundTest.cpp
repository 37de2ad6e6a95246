// What an import takes, counted before a file is decoded: the objects and links over all its
// diagrams, from an exchange document's text as it streams and from a diagram archive in place.
// The counts are exact for what the program writes, never below what the readers take for
// anything else; and the program's own export of a plan comes back as it was exported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exchange/DiagramFile.h"
#include "exchange/LntJson.h"
#include "exchange/LntRecordCount.h"
#include "objects/kivFolder.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

uint64_t countedText(std::string_view text, size_t piece) {
    LntRecordCount count;
    for (size_t at = 0; at < text.size(); at += piece) count.feed(text.substr(at, piece));
    return count.records();
}

TEST(LntRecordCount, CountsTheObjectsAndLinksOfEveryDiagramWhateverThePieces) {
    struct Case {
        const char* document;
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
        {"", 0},
        {"[[[[", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) EXPECT_EQ(countedText(c.document, piece), c.records);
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
