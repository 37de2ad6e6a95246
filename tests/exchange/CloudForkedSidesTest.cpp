// Many sides, sides whose history forks again and again, and documents whose identity is
// another folder's here: the counts a writer sends stay readable and exact through a fold, a
// side whose files get new numbers at every start stops forking, and a document is never
// merged into another folder's diagram.
#include "tests/exchange/CloudTwoSides.h"

#include <fstream>
#include <iterator>

#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/files/AtomicFile.h"

namespace cloudtwosidestest {
namespace {

bool anyHolds(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

}  // namespace

// 300 times B's history forks (a restore, a copy, a new name) and B writes a state: every
// document it writes reads on A, and names a bounded number of sides.
TEST_F(CloudTwoSidesTest, ThreeHundredForksStayReadable) {
    start();
    if (HasFatalFailure()) return;
    become(B);
    for (int fork = 0; fork < 300; ++fork) {
        cloudstates::renewSide();
        renameTask("F" + std::to_string(fork), 30 + fork);
        // The document's counts are made as the save writes it.
        delegate->save();
    }
    settle();
    copier_->copy(B, A, document_);
    become(A);
    EXPECT_EQ(sortedNames(folder()->drillDown()), std::vector<std::string>{"F299"}) << "A takes B's last state";
    EXPECT_EQ(reported(), std::vector<std::string>{}) << "and refuses nothing";
    const auto held = cloudstates::record(document_.substr(0, document_.size() - 5));
    ASSERT_TRUE(held);
    EXPECT_LE(held->counts.size(), cloudstates::kFoldAbove + 1);
    // The sides still decide as before: A's edit after seeing B's wins on B.
    renameTask("A after", 400);
    save();
    copier_->copy(A, B, document_);
    become(B);
    EXPECT_EQ(sortedNames(folder()->drillDown()), std::vector<std::string>{"A after"});
}

// Thirty-four sides share one folder and each adds an object in turn, twice round. Past 32
// sides a writer folds the others into one entry; still every side takes the state the side
// before it wrote as having seen its own: no side keeps (or sends) a version while nothing
// conflicts, and the counts stay exact, summing to the states written, each side's own at the
// states it wrote.
TEST_F(CloudTwoSidesTest, PastThirtyTwoSidesNoVersionIsKeptAndCountsStayExact) {
    shared_ = true;
    sides_ = 34;
    start();
    if (HasFatalFailure()) return;
    auto versionCount = [&] { return folder()->versions() ? std::max<size_t>(folder()->versions()->size(), 1) - 1 : 0; };
    std::vector<std::string> expected{"Task 1"};
    int64_t written = 1;  // A's first state
    for (int lap = 0; lap < 2; ++lap) {
        for (int side = 0; side < sides_; ++side) {
            SCOPED_TRACE("lap " + std::to_string(lap) + ", side " + sideName(side));
            become(side);
            ASSERT_TRUE(folder() && folder()->drillDown());
            EXPECT_EQ(sortedNames(folder()->drillDown()), expected) << "the state the side before wrote is current";
            EXPECT_EQ(versionCount(), 0u) << "no version while nothing conflicts";
            const std::string made = "L" + std::to_string(lap) + sideName(side);
            edit(made, 10.0 * static_cast<double>(written));
            save();
            ++written;
            expected.insert(std::upper_bound(expected.begin(), expected.end(), made), made);
        }
    }
    for (int side = 0; side < sides_; ++side) {
        SCOPED_TRACE("at the end, side " + sideName(side));
        become(side);
        EXPECT_EQ(sortedNames(folder()->drillDown()), expected);
        EXPECT_EQ(versionCount(), 0u);
    }
    auto store = DiagramFile::loadDiagramFromPVNData(copier_->bytes(A, document_));
    ASSERT_TRUE(store && store->changeCounts());
    const auto counts = cloudstates::parse(*store->changeCounts());
    ASSERT_TRUE(counts);
    EXPECT_LE(counts->size(), cloudstates::kFoldAbove + 1) << "written folded";
    auto sum = [](const cloudstates::Counts& c) {
        int64_t total = 0;
        for (const auto& e : c) total += e.second;
        return total;
    };
    EXPECT_EQ(sum(*counts), written) << "no write counted twice";
    const auto seen = cloudstates::seenCounts(*counts, store->seenCounts());
    ASSERT_EQ(seen.size(), static_cast<size_t>(sides_)) << "the fold's sides, each by its name";
    for (int side = 0; side < sides_; ++side)
        EXPECT_EQ(cloudstates::countOf(seen, sideName(side)), side == A ? 3 : 2) << sideName(side);
}

// A data folder whose files get a new number at every start (a mount without stable file
// numbers): the side forks at the first starts, then notices and keeps its name.
TEST_F(CloudTwoSidesTest, ASideWhoseFilesGetNewNumbersStopsForking) {
    start();
    if (HasFatalFailure()) return;
    std::set<std::string> names;
    for (int round = 0; round < 6; ++round) {
        quit();
        fs::path nameFile;
        for (const auto& e : fs::recursive_directory_iterator(homeOf(B)))
            if (e.path().filename() == cloudstates::kSideFileName) nameFile = e.path();
        ASSERT_FALSE(nameFile.empty());
        // The same name in a file of another number: written beside the old one, renamed over it.
        std::ifstream in(nameFile, std::ios::binary);
        const std::vector<uint8_t> text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        ASSERT_TRUE(platform::AtomicFile::write(nameFile.string(), text).ok());
        become(B);
        names.insert(cloudstates::side());
    }
    EXPECT_LE(names.size(), static_cast<size_t>(cloudstates::kMovesUnstable)) << "the side stopped forking";
    // And still shares as before.
    edit("B2", 40);
    save();
    copier_->copy(B, A, document_);
    become(A);
    EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{"B2", "Task 1"}));
}

// A document whose diagram has the GUID of a diagram here, but which belongs to another folder
// (two stores made one GUID): it is not merged into that diagram, and the user is told which
// folder's document it is.
TEST_F(CloudTwoSidesTest, ADocumentOfAnotherFolderIsNotMergedIntoThisOne) {
    start();
    if (HasFatalFailure()) return;
    become(A);
    auto store = DiagramFile::loadDiagramFromPVNData(copier_->bytes(A, document_));
    ASSERT_TRUE(store && store->storedDiagramm() && !store->storedDiagramm()->kivObjects().empty());
    ASSERT_TRUE(store->folderGUID()) << "a folder's document names its folder";
    store->storedDiagramm()->setName("Elsewhere");
    store->storedDiagramm()->kivObjects().front()->setName("Intruder");
    store->setChangeCounts(std::string("SIDEA=9"));
    store->setFolderGUID(std::string("another-store-10"));
    const auto crafted = platform::KeyedArchiver::archivedData(platform::ArchiveValue(store), store.get());
    become(B);
    copier_->put(B, document_, crafted);
    settle();
    EXPECT_EQ(sortedNames(folder()->drillDown()), std::vector<std::string>{"Task 1"}) << "Team's diagram stays";
    EXPECT_TRUE(anyHolds(reported(), "\"Elsewhere\"")) << "the document is told by its folder";
    // The folder's own documents still come in.
    become(A);
    edit("A2", 30);
    save();
    copier_->copy(A, B, document_);
    become(B);
    EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{"A2", "Task 1"}));
}

}  // namespace cloudtwosidestest

namespace cloudtwosidestest {

// The newest object of a shared folder deleted, then another made, in the same run and after a
// restart: no GUID the side published is given to another record, and the delete is no
// restore (the store keeps its base).
TEST_F(CloudTwoSidesTest, ADeletedNewestObjectsGUIDIsNeverGivenAgain) {
    start();
    if (HasFatalFailure()) return;
    become(A);
    const OptString base = delegate->baseGUID();
    edit("Newest", 10);
    save();
    auto newest = folder()->drillDown()->kivObjects().back();
    const std::string published = newest->kivGUID().value_or("");
    ASSERT_FALSE(published.empty());
    std::set<std::string> given;
    for (const auto& o : folder()->drillDown()->kivObjects()) given.insert(o->kivGUID().value_or(""));
    folder()->drillDown()->deleteObject(newest);
    folder()->drillDown()->objectChanged();
    save();
    auto made = [&](const std::string& name, double at) {
        edit(name, at);
        save();
        return folder()->drillDown()->kivObjects().back()->kivGUID().value_or("");
    };
    const std::string sameRun = made("New", 20);
    EXPECT_FALSE(given.count(sameRun)) << sameRun << " was given before";
    given.insert(sameRun);
    // The newest deleted once more, then a restart.
    const auto again = folder()->drillDown()->kivObjects().back();
    folder()->drillDown()->deleteObject(again);
    folder()->drillDown()->objectChanged();
    save();
    become(A);
    EXPECT_FALSE(logged("it takes a new base")) << "a delete is no restore";
    EXPECT_EQ(delegate->baseGUID(), base);
    const std::string afterRestart = made("After", 30);
    EXPECT_FALSE(given.count(afterRestart)) << afterRestart << " was given before";
    // The other side holds each record once, under its own GUID.
    copier_->copyAll(A, B);
    become(B);
    std::set<std::string> guids;
    for (const auto& o : folder()->drillDown()->kivObjects()) guids.insert(o->kivGUID().value_or(""));
    EXPECT_EQ(guids.size(), 2u);
    EXPECT_TRUE(guids.count(afterRestart));
    EXPECT_FALSE(guids.count(published) || guids.count(sameRun));
}

}  // namespace cloudtwosidestest
