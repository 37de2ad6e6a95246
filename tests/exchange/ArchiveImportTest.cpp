// The single-diagram archive: written in one store and imported into another record by record;
// registry identifiers that collide between the stores; damaged archives refused with no trace;
// the root and the folders' content by sharing mode; a bounded fuzz run of the reader.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <regex>

#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "objects/kivColor.h"
#include "objects/kivStyle.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/exchange/ArchiveBytes.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

void writeArchiveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The tree as read back from the store, not from memory.
std::shared_ptr<kivDiagramm> reloadedArchiveTree(uint64_t rootID) {
    kivDiagramm::saveDiagramms();
    kivDiagramm::releaseDiagramms();
    kivCalendar::releaseCalendars();
    return kivDiagramm::loadByID(rootID);
}

bool hasArchiveLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::vector<std::string> withoutTimings(std::vector<std::string> lines) {
    static const std::regex timings(" plan .* real [^ ]+");
    for (auto& l : lines) l = std::regex_replace(l, timings, "");
    return lines;
}

// The class of an archive's root record.
std::string archiveRootClass(const std::vector<uint8_t>& data) {
    auto r = platform::KeyedUnarchiver::unarchivedValue(data, kivDiagrammStore::archiveClasses());
    if (!r) return "error: " + r.error();
    const auto* object = r.value().get<platform::ArchiveValue::Object>();
    return object != nullptr && *object ? (*object)->codingClassName() : "none";
}

class ArchiveTest : public ExchangeTest {
protected:
    std::string pvdPath(const std::string& name = "tree.pvd") const { return lntPath(name); }

    std::string write(const std::shared_ptr<kivDiagramm>& d, const std::string& name = "tree.pvd") {
        const std::string path = pvdPath(name);
        writeArchiveBytes(path, DiagramFile::makePVNData(*d));
        return path;
    }

    std::shared_ptr<kivObject> lastImportFolder() { return delegate->importFolderDiagramm()->kivObjects().back(); }
};

TEST_F(ArchiveTest, TreeAndRegistriesArriveRecordByRecordInAnotherStore) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    const std::vector<uint8_t> data = DiagramFile::makePVNData(*tree);
    const auto expectedTree = describe(tree);  // as written
    const auto expectedRegistries = describeRegistries();
    EXPECT_EQ(archiveRootClass(data), "kivDiagrammStore");
    const std::string path = pvdPath("Plan.PVD");  // the extension in any case
    writeArchiveBytes(path, data);

    switchToSecondStore();
    const auto before = describeRegistries();
    // Read back, the archive gives the same records. (An object's current timing is taken
    // from its list of timings where the list has one for its context: the sample's process,
    // given its timings directly, reads back with the listed ones.)
    auto read = DiagramFile::loadDiagramFromPVNFile(path);
    ASSERT_TRUE(read->storedDiagramm()) << read->readError();
    const auto readBack = describe(read->storedDiagramm());
    EXPECT_EQ(withoutTimings(readBack), withoutTimings(expectedTree));
    for (size_t i = 0; i < readBack.size() && i < expectedTree.size(); ++i) {
        if (expectedTree[i].find(" T100 ") == std::string::npos) {
            EXPECT_EQ(readBack[i], expectedTree[i]);
        }
    }
    const uint64_t id = DiagramFile::importFile(path);
    ASSERT_NE(id, 0u) << (delegate->reportedErrors().empty() ? "" : delegate->reportedErrors().back());
    // The folder keeps the file's whole name; the tree hangs below it.
    auto folder = lastImportFolder();
    EXPECT_EQ(folder->kivType(), ObjectTypeFolder);
    EXPECT_EQ(folder->name(), "Plan.PVD");
    ASSERT_TRUE(folder->drillDown());
    EXPECT_EQ(folder->drillDown()->kivID(), id);

    // Stored, the same records; their timings are the run engine's once the tree runs under
    // the import folder.
    auto imported = reloadedArchiveTree(id);
    ASSERT_TRUE(imported);
    EXPECT_EQ(withoutTimings(describe(imported)), withoutTimings(expectedTree));
    const auto after = describeRegistries();
    for (const auto& line : expectedRegistries) EXPECT_TRUE(hasArchiveLine(after, line)) << line;
    EXPECT_EQ(after.size(), before.size() + 8u) << "two calendars, two of each registry";
    // A calendar without an equal one here says where it came from.
    bool described = false;
    for (const auto& c : kivCalendar::calendars())
        described |= c->description().value_or("") == "Loaded from: Project plan";
    EXPECT_TRUE(described);
}

TEST_F(ArchiveTest, ImportingTwiceMakesTwoIndependentCopiesAndNoSecondRegistryRecord) {
    auto reg = makeRegistries();
    auto tree = buildTree(delegate->rootDiagramm(), reg);
    const std::string path = write(tree);
    const auto registries = describeRegistries();
    const size_t folders = delegate->importFolderDiagramm()->kivObjects().size();
    const uint64_t first = DiagramFile::importFile(path);
    const uint64_t second = DiagramFile::importPVNFile(path);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(delegate->importFolderDiagramm()->kivObjects().size(), folders + 2);
    EXPECT_EQ(describeRegistries(), registries);
    auto a = reloadedArchiveTree(first), b = reloadedArchiveTree(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(describe(a), describe(b));
    EXPECT_NE(a->kivObjects().front()->kivID(), b->kivObjects().front()->kivID());
    EXPECT_NE(a->kivObjects().front()->kivGUID(), b->kivObjects().front()->kivGUID());
}

// The writing store numbers its records 1, 2 (or n, n + 1); the reading store already holds
// records, so the file's records come in as 1 -> 2, 2 -> 3 (a filler before them), or as
// 1 -> 2, 2 -> 1 (equal records there in the other order). A rewrite pair by pair moves the
// first record's references on to the second record in both cases.
TEST_F(ArchiveTest, CollidingRegistryIdentifiersAreRewrittenOnce) {
    // Objects X and Y each use the first and the second record of every registry.
    auto shift = sampleCalendar("Shift", 6 * 3600);
    auto night = sampleCalendar("Night", 7 * 3600);
    auto make = [](const std::string& name, const std::string& key) {
        auto r = kivWorkResource::create();
        r->setName(name);
        r->setKey(key);
        return r;
    };
    auto ann = make("Ann", "ann"), bob = make("Bob", "bob");
    bob->setCalendar(night);
    kivWorkResource::addWorkResource(ann);
    kivWorkResource::addWorkResource(bob);
    auto euro = kivMaterialResource::create(), bolts = kivMaterialResource::create();
    euro->setName("Euro");
    bolts->setName("Bolts");
    kivMaterialResource::addMtResource(euro);
    kivMaterialResource::addMtResource(bolts);
    auto store = kivLocation::create(), site = kivLocation::create();
    store->setName("Store");
    site->setName("Site");
    kivLocation::addLocation(store);
    kivLocation::addLocation(site);
    ASSERT_EQ(night->kivID(), shift->kivID() + 1);
    ASSERT_EQ(bob->kivID(), ann->kivID() + 1);
    ASSERT_EQ(bolts->kivID(), euro->kivID() + 1);
    ASSERT_EQ(site->kivID(), store->kivID() + 1);

    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    auto d = nest(holder);
    d->setName("Uses");
    auto use = [&](const std::string& name, double x, const std::shared_ptr<kivCalendar>& c,
                   const std::shared_ptr<kivWorkResource>& w, const std::shared_ptr<kivMaterialResource>& m,
                   const std::shared_ptr<kivLocation>& l) {
        auto o = addObject(d, ObjectTypeCommonProcess, name, {x, 42, 120, 90});
        o->setCalendar(c);
        auto a = kivAssignment::create();
        a->setResource(w);
        o->addAssignment(a);
        auto u = kivMaterialUsage::create();
        u->setResource(m);
        o->addMaterialUsage(u);
        auto at = kivAllocation::create();
        at->setLocation(l);
        at->setObject(o);
        o->setAllocation(at);
    };
    use("X", 42, shift, ann, euro, store);
    use("Y", 242, night, bob, bolts, site);
    kivDiagramm::saveDiagramms();
    const std::string path = write(d);
    struct Old {
        uint64_t calendar, person, material, location;
    } first{shift->kivID(), ann->kivID(), euro->kivID(), store->kivID()};

    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"1 -> 2, 2 -> 3",
         [&] {
             ASSERT_EQ(kivCalendar::nextCalendarId(), first.calendar);
             sampleCalendar("Filler", 5 * 3600);
             for (const char* n : {"Filler"}) {
                 kivWorkResource::addWorkResource(make(n, "filler"));
                 auto m = kivMaterialResource::create();
                 m->setName(n);
                 kivMaterialResource::addMtResource(m);
                 auto l = kivLocation::create();
                 l->setName(n);
                 kivLocation::addLocation(l);
             }
             ASSERT_EQ(kivWorkResource::workResources().back()->kivID(), first.person);
             ASSERT_EQ(kivMaterialResource::materialResources().back()->kivID(), first.material);
             ASSERT_EQ(kivLocation::locations().back()->kivID(), first.location);
         }},
        {"1 -> 2, 2 -> 1",
         [&] {
             ASSERT_EQ(kivCalendar::nextCalendarId(), first.calendar);
             sampleCalendar("Night", 7 * 3600);
             sampleCalendar("Shift", 6 * 3600);
             kivCalendar::saveCalendars();
             kivWorkResource::addWorkResource(make("Bob", "bob"));
             kivWorkResource::addWorkResource(make("Ann", "ann"));
             for (const char* n : {"Bolts", "Euro"}) {
                 auto m = kivMaterialResource::create();
                 m->setName(n);
                 kivMaterialResource::addMtResource(m);
                 auto l = kivLocation::create();
                 l->setName(std::string(n) == "Bolts" ? "Site" : "Store");
                 kivLocation::addLocation(l);
             }
             ASSERT_EQ(kivWorkResource::workResources().front()->kivID(), first.person);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switchToSecondStore("reader" + std::to_string(++n));
        c.prepare();
        const uint64_t id = DiagramFile::importFile(path);
        ASSERT_NE(id, 0u);
        // The collision happened: the first record's new identifier is the second's old one.
        auto localAnn = kivWorkResource::workResourceByString(std::string("Ann"), 1);
        ASSERT_TRUE(localAnn);
        EXPECT_EQ(localAnn->kivID(), first.person + 1);
        const auto lines = describe(reloadedArchiveTree(id));
        EXPECT_TRUE(hasArchiveLine(lines, " X [] ")) << lines.size();
        for (const auto& line : lines) {
            if (line.find(" X [") != std::string::npos) {
                EXPECT_NE(line.find("calendar Shift"), std::string::npos) << line;
                EXPECT_NE(line.find("assign 0:Ann:"), std::string::npos) << line;
                EXPECT_NE(line.find("uses Euro:"), std::string::npos) << line;
                EXPECT_NE(line.find("at Store:"), std::string::npos) << line;
            }
            if (line.find(" Y [") != std::string::npos) {
                EXPECT_NE(line.find("calendar Night"), std::string::npos) << line;
                EXPECT_NE(line.find("assign 0:Bob:"), std::string::npos) << line;
                EXPECT_NE(line.find("uses Bolts:"), std::string::npos) << line;
                EXPECT_NE(line.find("at Site:"), std::string::npos) << line;
            }
        }
        if (n == 1) {
            // Bob came in new: his calendar is the local one that stands for the file's Night.
            auto localBob = kivWorkResource::workResourceByString(std::string("Bob"), 1);
            ASSERT_TRUE(localBob && localBob->calendar());
            EXPECT_EQ(localBob->calendar()->name(), "Night");
        }
    }
}

TEST_F(ArchiveTest, RootAndFolderContentFollowTheSharingMode) {
    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    auto d = nest(holder);
    d->setName("Plain");
    auto folder = addObject(d, ObjectTypeFolder, "Inner folder", {42, 42, 150, 120});
    auto inner = nest(folder);
    addObject(inner, ObjectTypeComment, "Deep note", {42, 42, 120, 90});
    // Unsaved: writing saves the tree first, so its links and drill-downs are named.
    auto a = addObject(d, ObjectTypeCommonProcess, "A", {242, 42, 120, 90});
    d->addLink(kivLink::createWithFrom(folder, a));

    EXPECT_EQ(archiveRootClass(DiagramFile::makeData(*d, 0)), "kivDiagramm");
    EXPECT_EQ(archiveRootClass(DiagramFile::makeData(*d, 7)), "kivDiagramm") << "an unknown mode writes as 0";
    for (int32_t mode : {1, 2}) {
        const auto data = DiagramFile::makeData(*d, mode);
        EXPECT_EQ(archiveRootClass(data), "kivDiagrammStore");
        writeArchiveBytes(pvdPath("cloud.fpvn"), data);
        auto cloud = DiagramFile::loadDiagramFromPVNFile(pvdPath("cloud.fpvn"));
        ASSERT_TRUE(cloud->storedDiagramm());
        EXPECT_EQ(cloud->syncMode(), mode);
        EXPECT_EQ(cloud->rootGUID(), d->kivGUID());
        EXPECT_FALSE(cloud->usedCalendars());
        auto back = cloud->storedDiagramm()->kivObjects().front();
        auto* backFolder = dynamic_cast<kivFolder*>(back.get());
        ASSERT_TRUE(backFolder);
        EXPECT_EQ(backFolder->kivDrillDownGUID(), inner->kivGUID()) << "only the GUID travels";
        const auto& cache = kivDiagramm::diagrammCache();
        EXPECT_EQ(std::find(cache.begin(), cache.end(), cloud->storedDiagramm()), cache.end());
    }

    const uint64_t id = DiagramFile::importFile(write(d, "plain.pvd"));
    ASSERT_NE(id, 0u);
    const auto lines = describe(reloadedArchiveTree(id));
    EXPECT_TRUE(hasArchiveLine(lines, "Deep note")) << "a file carries the folder's whole diagram";
    EXPECT_TRUE(hasArchiveLine(lines, "link Inner folder -> A"));
}

TEST_F(ArchiveTest, DamagedArchivesLeaveNoTrace) {
    auto reg = makeRegistries();
    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    auto d = nest(holder);
    auto a = addObject(d, ObjectTypeCommonProcess, "A", {42, 42, 120, 90});
    a->setCalendar(reg.calendar);
    auto as = kivAssignment::create();
    as->setResource(reg.person);
    a->addAssignment(as);
    kivDiagramm::saveDiagramms();
    const std::vector<uint8_t> valid = DiagramFile::makePVNData(*d);
    ASSERT_GT(valid.size(), 200u);

    auto archive = [](const std::shared_ptr<platform::Coding>& root) {
        return platform::KeyedArchiver::archivedData(platform::ArchiveValue(root));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() / 2));
    std::vector<uint8_t> trailer = valid;
    trailer.back() ^= 0xFF;  // the offset table's place, past the end
    std::vector<uint8_t> noMagic = valid;
    noMagic[0] = 'X';
    std::vector<Case> cases = {
        {"empty file", {}, "not a readable diagram archive"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a readable diagram archive"},
        {"cut in half", cut, "not a readable diagram archive"},
        {"damaged trailer", trailer, "not a readable diagram archive"},
        {"no magic", noMagic, "not a readable diagram archive"},
        {"calendar as root", archive(reg.calendar), "holds a \"kivCalendar\""},
        {"object as root", archive(a), "holds a \"kivProcess\""},
        {"store without diagram", archive(kivDiagrammStore::create()), "holds no diagram"},
        {"null root", platform::KeyedArchiver::archivedData(platform::ArchiveValue()), "holds no diagram"},
    };
    // A class a diagram archive may not hold (a colour), and a set of the wrong class.
    kivStyle::registerCodingClasses();
    cases.push_back({"colour as root", archive(std::make_shared<kivColor>()), "not a readable diagram archive"});
    {
        auto s = kivDiagrammStore::create();
        s->setStoredDiagramm(d);
        s->setUsedCalendars(std::vector<std::shared_ptr<kivCalendar>>{reg.calendar});
        auto bytes = platform::KeyedArchiver::archivedData(platform::ArchiveValue(s), s.get());
        // Rename the calendar set's key so it lands in the locations: a calendar among locations.
        std::string text(bytes.begin(), bytes.end());
        const std::string from = "kivDiagrammStore-usedCalendars", to = "kivDiagrammStore-usedLocations";
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        std::vector<uint8_t> swapped = bytes;
        // Same length is needed: "usedCalendars" (13) vs "usedLocations" (13).
        ASSERT_EQ(from.size(), to.size());
        std::copy(to.begin(), to.end(), swapped.begin() + static_cast<std::ptrdiff_t>(at));
        cases.push_back({"calendar among locations", swapped, "unexpected kind"});
    }
    const std::string before = storeFingerprint(*delegate);
    const auto registries = describeRegistries();
    const size_t folders = delegate->importFolderDiagramm()->kivObjects().size();
    const size_t cached = kivDiagramm::diagrammCache().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = pvdPath("case.pvd");
        writeArchiveBytes(path, c.bytes);
        const size_t reports = delegate->reportedErrors().size();
        EXPECT_EQ(DiagramFile::importFile(path), 0u);
        ASSERT_EQ(delegate->reportedErrors().size(), reports + 1);
        EXPECT_NE(delegate->reportedErrors().back().find(c.reason), std::string::npos)
            << delegate->reportedErrors().back();
        EXPECT_EQ(storeFingerprint(*delegate), before);
        EXPECT_EQ(describeRegistries(), registries);
        EXPECT_EQ(delegate->importFolderDiagramm()->kivObjects().size(), folders);
        EXPECT_EQ(kivDiagramm::diagrammCache().size(), cached);
    }
    // A missing file, too; and the valid file itself goes in.
    EXPECT_EQ(DiagramFile::importFile(pvdPath("none.pvd")), 0u);
    EXPECT_NE(delegate->reportedErrors().back().find("cannot be read"), std::string::npos);
    writeArchiveBytes(pvdPath("valid.pvd"), valid);
    EXPECT_NE(DiagramFile::importFile(pvdPath("valid.pvd")), 0u);
}

// A record whose type code does not fit its class: the class decides. A class with one code
// (the diagram) reads the record with that code; a class with several (a process) refuses the
// archive.
TEST_F(ArchiveTest, ARecordOfAnotherTypeIsCorrectedOrRefused) {
    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    auto d = nest(holder);
    d->setName("Plan");
    addObject(d, ObjectTypeDataProcess, "Step", {42, 42, 120, 90});
    kivDiagramm::saveDiagramms();
    // One byte changed: the diagram's type 1 (and every other 1 of the archive) made 100.
    const std::vector<uint8_t> written = DiagramFile::makePVNData(*d);
    const std::vector<uint8_t> hundred = withOneMadeHundred(written);
    ASSERT_EQ(hundred.size(), written.size());
    ASSERT_NE(hundred, written);
    writeArchiveBytes(pvdPath("hundred.pvd"), hundred);
    const uint64_t id = DiagramFile::importFile(pvdPath("hundred.pvd"));
    ASSERT_NE(id, 0u) << delegate->reportedErrors().back();
    auto read = kivDiagramm::loadByID(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kivType(), ObjectTypeDiagram);
    ASSERT_EQ(read->kivObjects().size(), 1u);
    EXPECT_EQ(read->kivObjects()[0]->name(), "Step");
    // A change of its object reaches the diagram and stops there.
    read->setIsNeedSave(false);
    read->kivObjects()[0]->objectChanged();
    EXPECT_TRUE(read->isNeedSave());

    // The process's type 101 made 99, a code of no class: a process has three codes, so the
    // archive is refused.
    std::vector<uint8_t> ninetyNine = written;
    const auto at = oneByteIntegerObject(ninetyNine, ObjectTypeDataProcess);
    ASSERT_TRUE(at);
    ninetyNine[*at + 1] = 99;
    writeArchiveBytes(pvdPath("ninety-nine.pvd"), ninetyNine);
    const std::string before = storeFingerprint(*delegate);
    const size_t reports = delegate->reportedErrors().size();
    EXPECT_EQ(DiagramFile::importFile(pvdPath("ninety-nine.pvd")), 0u);
    EXPECT_EQ(storeFingerprint(*delegate), before);
    ASSERT_GT(delegate->reportedErrors().size(), reports);
    EXPECT_NE(delegate->reportedErrors().back().find("carries the type 99"), std::string::npos)
        << delegate->reportedErrors().back();
}

// A bounded fuzz run of the reader, inside the normal suite under the sanitizers: a small valid
// archive mutated with a fixed seed. Every import succeeds or is refused with a reason and no
// change to the store.
TEST_F(ArchiveTest, MutatedArchivesNeverCrashAndRefusalsChangeNothing) {
    auto reg = makeRegistries();
    auto holder = addObject(delegate->rootDiagramm(), ObjectTypeCommonProcess, "Holder", {42, 42, 150, 120});
    auto d = nest(holder);
    auto a = addObject(d, ObjectTypeCommonProcess, "A", {42, 42, 120, 90});
    auto b = addObject(d, ObjectTypeDecisionPoint, "B", {242, 42, 120, 90});
    auto f = addObject(d, ObjectTypeFolder, "F", {442, 42, 150, 120});
    addObject(nest(f), ObjectTypeComment, "N", {42, 42, 120, 90});
    a->setCalendar(reg.calendar);
    auto as = kivAssignment::create();
    as->setResource(reg.machine);
    a->addAssignment(as);
    auto use = kivMaterialUsage::create();
    use->setResource(reg.parts);
    a->addMaterialUsage(use);
    auto al = kivAllocation::create();
    al->setLocation(reg.store);
    al->setObject(a);
    a->setAllocation(al);
    a->setRealTiming(kivTiming::newTimingFor(a));
    d->addLink(kivLink::createWithFrom(a, b));
    kivDiagramm::saveDiagramms();
    const std::vector<uint8_t> valid = DiagramFile::makePVNData(*d);
    // The archive whose 1 (the diagram's type among them) was made 100 is a seed too.
    const std::vector<std::vector<uint8_t>> seeds = {valid, withOneMadeHundred(valid)};
    keepFuzzSeed("ArchiveReaderFuzzer", "valid.pvd", seeds[0]);
    keepFuzzSeed("ArchiveReaderFuzzer", "type-one-made-hundred.pvd", seeds[1]);

    constexpr uint32_t kSeed = 20261214;
    constexpr int kRounds = 300;
    std::mt19937 rng(kSeed);
    int accepted = 0, refused = 0;
    const std::string path = pvdPath("mutant.pvd");
    for (int round = 0; round < kRounds; ++round) {
        std::vector<uint8_t> m = seeds[round % seeds.size()];
        switch (rng() % 4) {
            case 0: m.resize(rng() % m.size()); break;
            case 1: {  // a run of bytes overwritten
                const size_t at = rng() % m.size();
                for (size_t i = at; i < std::min(m.size(), at + 1 + rng() % 16); ++i) m[i] = static_cast<uint8_t>(rng());
                break;
            }
            default: {
                const int flips = 1 + static_cast<int>(rng() % 6);
                for (int k = 0; k < flips; ++k) m[rng() % m.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            }
        }
        writeArchiveBytes(path, m);
        const std::string before = storeFingerprint(*delegate);
        const size_t reports = delegate->reportedErrors().size();
        if (DiagramFile::importFile(path) != 0) {
            ++accepted;
            continue;
        }
        ++refused;
        EXPECT_EQ(storeFingerprint(*delegate), before) << "round " << round;
        EXPECT_GT(delegate->reportedErrors().size(), reports) << "round " << round;
    }
    EXPECT_GT(accepted, 5);
    EXPECT_GT(refused, 50);
}

}  // namespace
}  // namespace exchangetest
