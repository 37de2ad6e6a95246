// An exchange file written in one store and read into another brings the whole tree and the
// registry records it uses, record by record; a second import reuses the registry records.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/DiagramFile.h"
#include "exchange/LntZip.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

using RoundTripTest = ExchangeTest;

// The tree and the calendars as read back from the store, not from memory.
std::shared_ptr<kivDiagramm> reloadedTree(uint64_t rootID) {
    kivDiagramm::saveDiagramms();
    kivDiagramm::releaseDiagramms();
    kivCalendar::releaseCalendars();
    return kivDiagramm::loadByID(rootID);
}

TEST_F(RoundTripTest, TreeAndRegistriesArriveRecordByRecordInAnotherStore) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    const auto expectedTree = describe(tree);
    const auto expectedRegistries = describeRegistries();
    const std::string path = lntPath();
    kivLntArchiver out(path, false);
    ASSERT_TRUE(out.exportDiagram(tree)) << out.errorMessage();

    // The two objects' identical images are one entry, the person's icon another.
    LntZipReader zip;
    ASSERT_TRUE(zip.open(path));
    EXPECT_EQ(zip.entryCount(), 3u);
    EXPECT_NE(zip.entry("export.json"), nullptr);
    EXPECT_NE(zip.entry("item1.png"), nullptr);
    EXPECT_NE(zip.entry("item2.png"), nullptr);

    switchToSecondStore();  // the file stays in the first store's home
    const auto before = describeRegistries();
    const uint64_t id = DiagramFile::importFile(path);
    ASSERT_NE(id, 0u) << (delegate->reportedErrors().empty() ? "" : delegate->reportedErrors().back());

    auto imported = reloadedTree(id);
    ASSERT_TRUE(imported);
    EXPECT_EQ(describe(imported), expectedTree);
    // The second store had its own default calendars: the file's records came on top.
    auto after = describeRegistries();
    for (const auto& line : expectedRegistries) {
        EXPECT_TRUE(std::find(after.begin(), after.end(), line) != after.end()) << line;
    }
    EXPECT_EQ(after.size(), before.size() + 8u) << "two calendars, two of each registry";

    // The tree hangs in a new folder of the import folder, named after the diagram, not the file.
    auto folderDiagram = delegate->importFolderDiagramm();
    ASSERT_FALSE(folderDiagram->kivObjects().empty());
    auto folder = folderDiagram->kivObjects().back();
    EXPECT_EQ(folder->kivType(), ObjectTypeFolder);
    EXPECT_EQ(folder->name(), "Project plan");
    ASSERT_TRUE(folder->drillDown());
    EXPECT_EQ(folder->drillDown()->name(), "Project plan");
    EXPECT_EQ(folder->drillDown()->kivID(), id);
}

TEST_F(RoundTripTest, SecondImportAddsATreeButNoRegistryRecord) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    kivLntArchiver out(lntPath(), false);
    ASSERT_TRUE(out.exportDiagram(tree));
    const size_t folders = delegate->importFolderDiagramm()->kivObjects().size();
    const auto registries = describeRegistries();

    const uint64_t first = DiagramFile::importFile(lntPath());
    const uint64_t second = DiagramFile::importFile(lntPath());
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(delegate->importFolderDiagramm()->kivObjects().size(), folders + 2);
    // Back in the writing store every record finds itself: by key, GUID or equal content.
    EXPECT_EQ(describeRegistries(), registries);
    EXPECT_EQ(describe(reloadedTree(second)), describe(reloadedTree(first)));
}

TEST_F(RoundTripTest, NewerRegistryRecordWinsTheMerge) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    reg.person->setShortName("Ada L.");
    reg.person->setIsNeedSave(true);  // stamped now
    reg.person->setTimestamp(coretest::kNow + 100);
    reg.person->save();
    reg.money->setIsNeedSave(true);
    reg.money->setTimestamp(coretest::kNow + 100);
    reg.money->save();
    kivLntArchiver out(lntPath(), false);
    ASSERT_TRUE(out.exportDiagram(tree));

    // The other store holds the same person (same key), edited earlier, and the same
    // material (same name), edited later than the file's.
    const std::string kept = lntPath();
    switchToSecondStore();
    auto localPerson = kivWorkResource::create();
    localPerson->setName("Ada (old)");
    localPerson->setKey("person-key");
    kivWorkResource::addWorkResource(localPerson);
    localPerson->setTimestamp(coretest::kNow - 1000);
    localPerson->save();
    auto localMoney = kivMaterialResource::create();
    localMoney->setName("Euro");
    localMoney->setUnits("EUR-local");
    kivMaterialResource::addMtResource(localMoney);
    localMoney->setTimestamp(coretest::kNow + 5000);
    localMoney->save();
    const size_t people = kivWorkResource::workResources().size();
    const size_t materials = kivMaterialResource::materialResources().size();

    const uint64_t id = DiagramFile::importFile(kept);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(kivWorkResource::workResources().size(), people + 1) << "only the machine is new";
    EXPECT_EQ(kivMaterialResource::materialResources().size(), materials + 1) << "only the bolts are new";
    EXPECT_EQ(localPerson->name(), "Ada") << "the file's record is newer";
    EXPECT_EQ(localPerson->shortName(), "Ada L.");
    EXPECT_EQ(localMoney->units(), "EUR-local") << "the local record is newer";

    // The tree's links name the local records, in the store too.
    auto imported = reloadedTree(id);
    bool sawPerson = false;
    for (const auto& line : describe(imported)) sawPerson |= line.find("assign 0:Ada:50:2") != std::string::npos;
    EXPECT_TRUE(sawPerson);
}

TEST_F(RoundTripTest, NewRecordsAreSavedBeforeTheyAreWritten) {
    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    auto d = nest(holder);
    auto a = addObject(d, ObjectTypeCommonProcess, "A", {42, 42, 120, 90});
    auto b = addObject(d, ObjectTypeCommonProcess, "B", {242, 42, 120, 90});
    d->addLink(kivLink::createWithFrom(a, b));
    ASSERT_EQ(a->kivID(), 0u);
    kivLntArchiver out(lntPath(), false);
    auto text = out.exportText(d);
    ASSERT_TRUE(text);
    ASSERT_NE(a->kivID(), 0u);
    EXPECT_NE(text->find("\"from_id\":\"" + *a->kivGUID() + "\""), std::string::npos) << *text;
    EXPECT_NE(text->find("\"to_id\":\"" + *b->kivGUID() + "\""), std::string::npos);
}

TEST_F(RoundTripTest, ExportOrderAndOptionalSections) {
    // root -> A, B (both with drill-downs); A's drill-down holds C with a drill-down.
    auto root = kivDiagramm::diagrammWithName("root", platform::Rect{0, 0, 1024, 954});
    auto a = addObject(root, ObjectTypeCommonProcess, "A", platform::Rect{42, 42, 120, 90});
    auto b = addObject(root, ObjectTypeCommonProcess, "B", platform::Rect{242, 42, 120, 90});
    auto da = kivDiagramm::diagrammWithName("A inside", platform::Rect{0, 0, 1024, 954});
    a->setDrillDown(da);
    auto db = kivDiagramm::diagrammWithName("B inside", platform::Rect{0, 0, 1024, 954});
    b->setDrillDown(db);
    auto c = addObject(da, ObjectTypeCommonProcess, "C", platform::Rect{42, 42, 120, 90});
    auto dc = kivDiagramm::diagrammWithName("C inside", platform::Rect{0, 0, 1024, 954});
    c->setDrillDown(dc);
    std::vector<kivLntArchiver::LeveledDiagram> list;
    kivLntArchiver::addDiagramm(root, 0, list);
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e.diagram->name().value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"root", "B inside", "A inside", "C inside"}));

    // No registry used: "resources" empty, no "calendars", one entry in the archive.
    kivLntArchiver out(lntPath(), false);
    auto text = out.exportText(db);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"resources\":{}"), std::string::npos) << *text;
    EXPECT_EQ(text->find("\"calendars\""), std::string::npos);
    EXPECT_EQ(text->find("\"links\""), std::string::npos);
    EXPECT_NE(text->find("\"objects\":[]"), std::string::npos);
    ASSERT_TRUE(out.exportDiagram(root));
    LntZipReader zip;
    ASSERT_TRUE(zip.open(lntPath()));
    EXPECT_EQ(zip.entryCount(), 1u);

    // An archiver opened for reading does not write, and the other way round.
    kivLntArchiver reader(lntPath(), true);
    EXPECT_FALSE(reader.exportDiagram(root));
    EXPECT_FALSE(out.importDiagram());
}

}  // namespace
}  // namespace exchangetest
