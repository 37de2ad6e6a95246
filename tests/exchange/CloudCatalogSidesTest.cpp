// Folders shared as a catalog between two installations: the other side holds the folder and
// the folders inside it, never its other objects. Its document gone for a while and back is told
// as a version folder's is, and the same body again is skipped as a catalog. A folder switched
// from catalog to versions on both sides, in either order, ends with the sender's objects
// current on both, no version made of what the catalog left on the other side and a versions
// document in the container (also where both diagrams hold only folders); objects the other
// side made there itself are kept.
#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "tests/exchange/CloudTwoSides.h"

namespace cloudtwosidestest {
namespace {

int told(const std::vector<std::string>& texts, const std::string& part) {
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

}  // namespace

// B runs while its copy of the folder's document is moved away for longer than a sync tool
// pauses, then comes back, then is delivered once more.
TEST_F(CloudTwoSidesTest, ADocumentGoneAndBackIsToldOnceEachInEitherMode) {
    // Longer than a sync tool pauses (the coordinator waits 10 s).
    constexpr double kAway = 16;
    for (int32_t mode : {SyncModeCatalog, SyncModeVersion}) {
        SCOPED_TRACE(mode == SyncModeCatalog ? "catalog" : "versions");
        start(mode);
        if (HasFatalFailure()) return;
        become(B);
        const auto bytes = copier_->bytes(B, document_);
        copier_->remove(B, document_);
        settle();
        platform::RunLoop::main().advance(kAway);
        settle();
        EXPECT_EQ(folder()->syncMode(), SyncModeNone) << "the folder stops sharing here";
        copier_->put(B, document_, bytes);
        settle();
        EXPECT_EQ(folder()->syncMode(), mode) << "and shares again once its document is back";
        copier_->put(B, document_, bytes);
        settle();
        for (const char* said : {"is no longer in the cloud folder", "is shared again"})
            EXPECT_EQ(told(reported(), said), 1) << said;
        if (mode == SyncModeCatalog) {
            EXPECT_TRUE(logged(kSkippedCatalogLog)) << "the same body again is a catalog merged already";
            EXPECT_FALSE(logged(kSkippedDuplicateLog)) << "a catalog files no version";
        }
        quit();
        fs::remove_all(top_);
        fs::create_directories(top_);
    }
}

TEST_F(CloudTwoSidesTest, ACatalogSwitchedToVersionsOnBothSidesBringsTheObjectsAcross) {
    struct Case {
        const char* what;
        bool bFirst;          // B switches before A does
        const char* bOwn;     // an object B made in its copy of the diagram while it was a catalog
        int32_t bOwnType;
        // What both sides show at the end; nothing: either state, so long as both agree.
        std::optional<std::vector<std::string>> current;
        // A's diagram holds a folder (not shared) in place of Task 1: on both sides the diagram
        // holds only folders when it switches, and A, whose catalog is in the container, writes.
        bool aFolderOnly = false;
    } cases[] = {
        {"the sender first", false, nullptr, 0, std::vector<std::string>{"Task 1"}},
        {"the other side first", true, nullptr, 0, std::vector<std::string>{"Task 1"}},
        // Two states made without seeing each other: B's wins (the pinned names decide), and A
        // keeps its own as a version.
        {"the other side holding an object of its own", false, "B own", ObjectTypeDataProcess,
         std::vector<std::string>{"B own"}},
        // A folder B made is its own work too: two states made without seeing each other.
        {"the other side holding a folder of its own", false, "B folder", ObjectTypeFolder, std::nullopt},
        {"the other side first, holding a folder of its own", true, "B folder", ObjectTypeFolder, std::nullopt},
        // A, still a catalog, takes only the folders of B's versions document; once A switches
        // too, B's state (the winner) comes back to A in that body and must be merged whole.
        {"the other side first, holding an object of its own", true, "B own", ObjectTypeDataProcess,
         std::vector<std::string>{"B own"}},
        {"the sender holding only a folder, first", false, nullptr, 0, std::vector<std::string>{"A folder"}, true},
        {"the sender holding only a folder, second", true, nullptr, 0, std::vector<std::string>{"A folder"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(SyncModeCatalog);
        if (HasFatalFailure()) return;
        if (c.aFolderOnly) {
            become(A);
            auto d = folder()->drillDown();
            const auto task = d->kivObjects().front();
            d->deleteObject(task);
            addObject(d, ObjectTypeFolder, "A folder", {100, 100, 150, 120});
            d->objectChanged();
            save();
            copier_->copyAll(A, B);
            become(B);
        }
        if (c.bOwn) {
            become(B);
            addObject(folder()->drillDown(), c.bOwnType, c.bOwn, {500, 100, 150, 120});
            folder()->drillDown()->objectChanged();
            save();
        }
        auto switchSide = [&](int side) {
            become(side);
            folder()->setSyncMode(SyncModeVersion);
            save();
            copier_->copyAll(side, 1 - side);
            become(1 - side);
        };
        switchSide(c.bFirst ? B : A);
        switchSide(c.bFirst ? A : B);
        syncSettles();
        std::vector<std::string> everything = {c.aFolderOnly ? "A folder" : "Task 1"};
        if (c.bOwn) everything.push_back(c.bOwn);
        std::sort(everything.begin(), everything.end());
        std::vector<std::string> current[2];
        for (int side : {A, B}) {
            SCOPED_TRACE(side == A ? "side A" : "side B");
            become(side);
            const auto entries = shown();
            ASSERT_FALSE(entries.empty());
            current[side] = entries.front().objects;
            if (c.current) {
                EXPECT_EQ(current[side], *c.current);
            }
            std::set<std::string> held;
            for (const auto& e : entries) {
                EXPECT_FALSE(e.objects.empty()) << e.name << ": a version of nothing";
                held.insert(e.objects.begin(), e.objects.end());
            }
            EXPECT_EQ(std::vector<std::string>(held.begin(), held.end()), everything) << "nothing is lost";
            if (!c.bOwn) {
                EXPECT_EQ(entries.size(), 1u) << "no version is made";
            }
        }
        EXPECT_EQ(current[A], current[B]) << "both sides show the same current diagram";
        for (int side : {A, B}) {
            auto store = DiagramFile::loadDiagramFromPVNData(copier_->bytes(side, document_));
            ASSERT_TRUE(store) << "side " << side << "'s cloud folder holds the document";
            EXPECT_EQ(store->syncMode(), SyncModeVersion) << "the container ends with a versions document";
            EXPECT_FALSE(store->changeCounts().value_or("").empty()) << "with counts";
        }
        quit();
        fs::remove_all(top_);
        fs::create_directories(top_);
    }
}

}  // namespace cloudtwosidestest

namespace cloudtwosidestest {

// Three sides hold Team as a catalog, each with an object of its own there. B switches it to
// versions and adds B2; A, once B's document reached it (a catalog still, A took only its
// folders), does the same; C does the same with its cloud off, later by its clock. The three
// states were made without seeing each other: the counts pick B's (two writes, as A's, and the
// later name), whatever the clocks, current on every side after a round of starts, and each of
// the others is kept as a version on every side. No side writes its state again at each start.
TEST_F(CloudTwoSidesTest, ASideSwitchedFromCatalogToVersionsOfflineComesBack) {
    sides_ = 3;
    start(SyncModeCatalog);
    if (HasFatalFailure()) return;
    const std::vector<std::string> made[] = {{"A1", "A2"}, {"B1", "B2"}, {"C1", "C2"}};
    for (int side : {A, B, C}) {
        become(side);
        edit(made[side][0], 10 + side);
        save();
    }
    syncSettles();
    auto switchToVersions = [&](int side, bool online, double at) {
        become(side, online);
        folder()->setSyncMode(SyncModeVersion);
        save();
        edit(made[side][1], at);
        save();
        quit();
        for (int other : {A, B, C})
            if (online && other != side) copier_->copyAll(side, other);
    };
    switchToVersions(B, true, 20);
    switchToVersions(A, true, 21);
    switchToVersions(C, false, 25);
    for (int round = 0; round < 2; ++round)
        for (int side : {A, B, C}) {
            deliver();
            become(side);
        }
    quit();
    deliver();
    const std::vector<std::string> state[] = {{"A1", "A2", "Task 1"}, {"B1", "B2"}, {"C1", "C2"}};
    for (int side : {A, B, C}) {
        SCOPED_TRACE(kSideName[side]);
        become(side);
        EXPECT_FALSE(logged("holds an older state")) << "the side writes its state again";
        const auto entries = shown();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().objects, state[B]) << "the state the counts pick is current";
        for (int other : {A, C})
            EXPECT_EQ(std::count_if(entries.begin() + 1, entries.end(),
                                    [&](const Entry& e) { return e.objects == state[other]; }),
                      1)
                << kSideName[other] << "'s state is kept as one version";
        EXPECT_EQ(entries.size(), 3u);
    }
    quit();
    EXPECT_EQ(deliver(), std::set<int>{}) << "a start writes nothing once the sides agree";
}

// Team, a catalog, holds only the shared folder Sub, which the other side got. Both switch it to
// versions, in either order: the side holding nothing of its own takes the other side's state and
// keeps no version of its own, so the other side files none either; its next edit is current on
// both sides. Its clock runs later than the first side's, as it does once time passes.
TEST_F(CloudTwoSidesTest, ASideHoldingNothingOfItsOwnKeepsNoVersion) {
    for (bool nothingFirst : {false, true}) {
        SCOPED_TRACE(nothingFirst ? "the side holding nothing switches first" : "it switches second");
        start(SyncModeCatalog);
        if (HasFatalFailure()) return;
        become(A);
        auto d = folder()->drillDown();
        const auto task = d->kivObjects().front();
        d->deleteObject(task);
        auto sub = std::static_pointer_cast<kivFolder>(addObject(d, ObjectTypeFolder, "Sub", {100, 100, 150, 120}));
        d->save();
        exchangetest::nest(sub)->setName("Sub");
        sub->setSyncMode(SyncModeVersion);
        d->objectChanged();
        save();
        copier_->copyAll(A, B);
        now_ += 5;
        become(B);
        ASSERT_EQ(sortedNames(folder()->drillDown()), std::vector<std::string>{"Sub"});
        for (int side : nothingFirst ? std::vector<int>{B, A} : std::vector<int>{A, B}) {
            now_ += 5;
            become(side);
            folder()->setSyncMode(SyncModeVersion);
            save();
            EXPECT_FALSE(logged("Kept this side's state")) << kSideName[side];
            copier_->copyAll(side, 1 - side);
        }
        become(B);
        EXPECT_FALSE(logged("Kept this side's state"));
        edit("Next", 40);
        save();
        syncSettles();
        for (int side : {A, B}) {
            SCOPED_TRACE(kSideName[side]);
            become(side);
            const auto entries = shown();
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(entries.front().objects, (std::vector<std::string>{"Next", "Sub"}));
            EXPECT_EQ(entries.size(), 1u) << "no version is kept";
        }
        quit();
        fs::remove_all(top_);
        fs::create_directories(top_);
    }
}

}  // namespace cloudtwosidestest
