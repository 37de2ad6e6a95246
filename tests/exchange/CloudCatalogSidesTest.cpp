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
