// The two-side cases (the fixture and what it checks: CloudTwoSides.h): the timings and what
// happens in each.
#include "tests/exchange/CloudTwoSides.h"

#include <algorithm>
#include <cctype>

#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "platform/foundation/archives/KeyedArchiver.h"

namespace cloudtwosidestest {
namespace {

// A document's bytes with its diagram's `from` turned into `to` (as long), as a program that
// changes the file in place does.
void replaceText(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
    for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); at != bytes.end();
         at = std::search(at, bytes.end(), from.begin(), from.end()))
        at = std::copy(to.begin(), to.end(), at);
}

// A document read back, its first object renamed `name`, written again carrying `counts`.
std::vector<uint8_t> withCounts(const std::vector<uint8_t>& bytes, const std::string& name, const std::string& counts) {
    auto store = DiagramFile::loadDiagramFromPVNData(bytes);
    if (!store || !store->storedDiagramm() || store->storedDiagramm()->kivObjects().empty()) return {};
    store->storedDiagramm()->kivObjects().front()->setName(name);
    store->setChangeCounts(counts);
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(store), store.get());
}

}  // namespace

void CloudTwoSidesTest::run(const Case& c) {
    SCOPED_TRACE(c.name);
    shared_ = c.meeting == Meeting::SharedDirectory;
    bClock_ = c.bClock;
    edit_ = c.edit;
    sides_ = c.sides;
    cloudInHome_ = c.meeting == Meeting::RestoredWithCloudSharesFolder;
    if (c.edit == Edit::Rename) edits_[A] = {"Task A"}, edits_[B] = {"Task B"}, edits_[C] = {"Task C"};
    if (c.edit == Edit::Bonus)
        for (int side = 0; side < kMostSides; ++side) edits_[side] = {"Task 1@" + std::to_string(kBonus[side])};
    start();
    if (HasFatalFailure()) return;
    if (shared_) return runShared(c);
    switch (c.meeting) {
        case Meeting::LateCopies:
        case Meeting::HalfWritten:
        case Meeting::SameDate:
            bothEdit(c);
            lateCopies(c.meeting == Meeting::HalfWritten ? Arrival::HalfWritten
                       : c.meeting == Meeting::SameDate  ? Arrival::SameDate
                                                         : Arrival::RenamedIntoPlace);
            break;
        case Meeting::ConflictOnA:
        case Meeting::ConflictCopyComesBack: {
            bothEdit(c);
            become(A);
            const auto own = copier_->bytes(A, document_);
            const std::string copyName = copier_->conflict(A, document_, true, c.order);
            settle();
            // The sync tool then brings A's folder to B: the winner is B's own, the copy new.
            copier_->put(B, copyName, own);
            if (c.meeting == Meeting::ConflictCopyComesBack) {
                copier_->put(A, copyName, own);  // removed by A, brought back
                settle();
            }
            break;
        }
        case Meeting::ConflictOnB: {
            bothEdit(c);
            const std::string copyName = copier_->conflict(B, document_, false, c.order);
            settle();
            // A's folder gets B's document as the winner and A's own as the copy.
            copier_->put(A, copyName, copier_->bytes(A, document_));
            copier_->put(A, document_, copier_->bytes(B, document_));
            break;
        }
        case Meeting::SeenThenRenamed:
            edits_[A] = {"A3"}, edits_[B] = {"Y"};
            become(A);
            rename("Task 1", "X", c.aAt);
            save();
            copier_->copy(A, B, document_);
            become(B);
            rename("X", "Y", c.bAt);
            save();
            copier_->copy(B, A, document_);
            become(A);
            edit("A3", c.aAt + 30);
            save();
            break;
        case Meeting::SeenThenAdded:
        case Meeting::OlderFilePutBack: {
            become(A);
            edit("A2", c.aAt);
            save();
            const auto older = copier_->bytes(A, document_);
            copier_->copy(A, B, document_);
            become(B);
            edit("B2", c.bAt);
            save();
            // A copying tool replaces B's newer file with the older one it had seen.
            if (c.meeting == Meeting::OlderFilePutBack) copier_->put(B, document_, older);
            settle();
            break;
        }
        case Meeting::OffAndOn:
            become(A);
            edit("A2", c.aAt);
            save();
            become(B, false);
            edit("B2", c.bAt);
            save();
            quit();
            copier_->copy(A, B, document_);  // the sync tool runs on while B's cloud is off
            become(B);
            break;
        case Meeting::FolderRenamed:
            bothEdit(c);
            lateCopies(Arrival::RenamedIntoPlace);
            syncSettles();
            // Each side renames the shared folder in turn; its catalog goes to the other.
            for (int side : {B, A}) {
                become(side);
                folder()->setName(std::string("Team ") + kSideName[side]);
                folder()->objectChanged();
                delegate->rootDiagramm()->objectChanged();
                save();
                copier_->copy(side, 1 - side, "SGID-Desktop.fpvn");
            }
            break;
        case Meeting::HalfWrittenStays: {
            bothEdit(c);
            const auto whole = copier_->bytes(A, document_);
            copier_->put(B, document_, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
            settle();
            EXPECT_EQ(reported(), std::vector<std::string>{}) << "a half-written document is not called damaged";
            lateCopies(Arrival::RenamedIntoPlace);
            settle();
            EXPECT_EQ(reported(), std::vector<std::string>{});
            break;
        }
        case Meeting::SameDocumentAgain:
            bothEdit(c);
            lateCopies(Arrival::RenamedIntoPlace);
            become(B);
            copier_->put(B, document_, copier_->bytes(A, document_));
            settle();
            EXPECT_TRUE(logged(kSkippedDuplicateLog)) << "the same document again is a duplicate";
            break;
        case Meeting::RestoredHome:
        case Meeting::RestoredKeepingNameFile:
        case Meeting::RestoredOverHome:
            edits_[A] = {"A9"}, edits_[B] = {"B3"}, everywhere_ = {"A2"};
            backUp(A);
            become(A);
            edit("A2", c.aAt);
            save();
            copier_->copy(A, B, document_);
            become(B);
            restore(A, c.meeting == Meeting::RestoredKeepingNameFile ? Restore::KeepingNameFile
                       : c.meeting == Meeting::RestoredOverHome       ? Restore::CopyingOver
                                                                      : Restore::Replacing);
            become(A, false);
            edit("A9", c.aAt + 30);
            save();
            quit();
            syncSettles();
            become(B);
            edit("B3", c.bAt + 60);
            save();
            break;
        case Meeting::RestoredOverHomeSharesFolder:
        case Meeting::RestoredWithCloudSharesFolder:
            return restoredSharesFolder(c);
        case Meeting::CopiedHome:
            edits_[A] = {"A2"}, edits_[B] = {"C2"};
            copyHome(A, B);
            become(B, false);
            edit("C2", c.bAt);
            save();
            become(A);
            edit("A2", c.aAt);
            save();
            break;
        case Meeting::EqualCountsOtherBytes: {
            edits_[A] = {"Alpha"}, edits_[B] = {};
            become(A);
            edit("Alpha", c.aAt);
            save();
            copier_->copy(A, B, document_);
            become(B);
            auto bytes = copier_->bytes(B, document_);
            replaceText(bytes, "Alpha", "Omega");
            copier_->put(B, document_, bytes, Arrival::SameDate);
            settle();
            // The state that came in is not taken for the one held: both are here.
            const auto entries = shown();
            for (const char* name : {"Alpha", "Omega"})
                EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                    return std::find(e.objects.begin(), e.objects.end(), name) != e.objects.end();
                })) << name << " is on B";
            break;
        }
        case Meeting::AbsurdCount: {
            edits_[A] = {}, edits_[B] = {"B2"};
            become(A);
            const auto absurd = withCounts(copier_->bytes(A, document_), "Evil", "SIDEA=1,SIDEB=9223372036854775807");
            become(B);
            copier_->put(B, document_, absurd);
            settle();
            EXPECT_EQ(sortedNames(folder()->drillDown()), std::vector<std::string>{"Task 1"}) << "the document is refused";
            const auto told = reported();
            EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                    [](const std::string& t) {
                                        return t.find("change count") != std::string::npos &&
                                               t.find("\"Team\"") != std::string::npos;
                                    }),
                      1)
                << "and the user told once why, and of which folder";
            edit("B2", c.bAt);
            save();
            break;
        }
        case Meeting::TwentyConflicts:
            for (int side : {A, B}) {
                become(side);
                kivCloudCoordinator::coordinator().setVersionsCount(kVersionsKept);
            }
            for (int round = 0; round < 20; ++round) {
                const std::string r = std::to_string(round);
                edits_[A] = {"A" + r}, edits_[B] = {"B" + r};
                become(A);
                renameTask("A" + r, c.aAt + 100 * round);
                save();
                become(B);
                renameTask("B" + r, c.bAt + 100 * round);
                save();
                lateCopies(Arrival::RenamedIntoPlace);
                syncSettles();
            }
            break;
        case Meeting::UnchangedSave: {
            edits_[B] = {};
            become(A);
            edit("A2", c.aAt);
            save();
            copier_->copy(A, B, document_);
            become(B);
            const auto taken = copier_->bytes(B, document_);
            auto d = folder()->drillDown();
            // Touched, not changed.
            d->setIsNeedSave(true);
            d->setIsBlockSync(false);
            save();
            EXPECT_EQ(copier_->bytes(B, document_), taken) << "a save that changes nothing writes no new state";
            break;
        }
        case Meeting::DeletedAgainstEdit:
            become(B);
            edit("B2", c.bAt);
            save();
            become(A);
            delegate->rootDiagramm()->deleteObject(folder());
            save();
            // The sync tool keeps the changed document against the deletion, and takes A's
            // catalog to B.
            copier_->copy(B, A, document_);
            copier_->copy(A, B, "SGID-Desktop.fpvn");
            become(A);
            // What A takes out again, the sync tool takes out on B's side too.
            if (!fs::exists(copier_->document(A, document_))) copier_->remove(B, document_);
            become(B);
            return checkDeleted(c);
        case Meeting::DeletedWhileOff:
            become(A);
            delegate->rootDiagramm()->deleteObject(folder());
            save();
            copier_->remove(B, document_);
            copier_->copy(A, B, "SGID-Desktop.fpvn");
            become(B, false);
            edit("B2", c.bAt);
            save();
            become(B);
            return checkDeleted(c);
        case Meeting::CopiedHomeSharesFolder:
            for (auto& e : edits_) e.clear();
            copyHome(A, B);
            become(B, false);
            shareNewFolder("Gamma", "G1", c.bAt);
            become(A);
            shareNewFolder("Alpha", "A1", c.aAt);
            syncSettles();
            for (int side = 0; side < sides_; ++side) {
                SCOPED_TRACE(std::string(c.name) + ", side " + kSideName[side]);
                become(side);
                EXPECT_EQ(sharedFolderContent("Alpha"), std::vector<std::string>{"A1"});
                EXPECT_EQ(sharedFolderContent("Gamma"), std::vector<std::string>{"G1"});
            }
            break;
        case Meeting::AbsentAtStart: {
            const int last = sides_ - 1;
            for (auto& e : edits_) e.clear();
            edits_[A] = {"A2"};
            // Not delivered yet when the side starts; then it arrives.
            copier_->remove(last, document_);
            become(last);
            copier_->put(last, document_, copier_->bytes(A, document_));
            settle();
            EXPECT_EQ(folder()->syncMode(), SyncModeVersion) << "the folder shares again once its document is back";
            EXPECT_TRUE(fs::exists(copier_->document(last, document_))) << "and its document stays";
            // Delivered once more, it changes nothing and says nothing again.
            copier_->put(last, document_, copier_->bytes(A, document_));
            settle();
            for (const char* said : {"is no longer in the cloud folder", "is shared again"}) {
                const auto told = reported();
                EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                        [&](const std::string& t) { return t.find(said) != std::string::npos; }),
                          1)
                    << "the user is told once that the folder " << said;
            }
            become(A);
            edit("A2", c.aAt);
            save();
            syncSettles();
            checkBoth(c);
            return checkShared();
        }
        case Meeting::Reshared:
            for (auto& e : edits_) e.clear();
            edits_[A] = {"A2"};
            become(A);
            folder()->setSyncMode(SyncModeNone);
            save();
            quit();
            // The sync tool carries the deletion.
            for (int side = B; side < sides_; ++side) copier_->remove(side, document_);
            syncSettles();
            for (int side = B; side < sides_; ++side) {
                become(side);
                EXPECT_EQ(folder()->syncMode(), SyncModeNone) << "stopped on " << kSideName[side];
            }
            become(A);
            folder()->setSyncMode(SyncModeVersion);
            edit("A2", c.aAt);
            save();
            syncSettles();
            checkBoth(c);
            return checkShared();
        case Meeting::DrillDownEditWithVersionsFull: {
            edits_[A] = {"Task A2"}, edits_[B] = {"Task A/Deep"};
            for (int side : {A, B}) {
                become(side);
                kivCloudCoordinator::coordinator().setVersionsCount(1);
            }
            become(A);
            auto inner = exchangetest::nest(folder()->drillDown()->kivObjects().front());
            addObject(inner, ObjectTypeDataProcess, "Inner", {100, 100, 150, 120});
            inner->objectChanged();
            save();
            syncSettles();
            // B keeps a version of its own already.
            become(A);
            renameTask("Task A", c.aAt);
            save();
            become(B);
            renameTask("Task B", c.bAt);
            save();
            lateCopies(Arrival::RenamedIntoPlace);
            syncSettles();
            // A saves three times: its state wins.
            become(A);
            for (int step = 0; step < 3; ++step) {
                renameTask("Task A" + std::to_string(step), c.aAt + 100 + step);
                save();
            }
            become(B);
            now_ = coretest::kNow + c.bAt + 100;
            platform::Clock::set(clockNow());
            auto deep = folder()->drillDown()->kivObjects().front()->drillDown();
            ASSERT_TRUE(deep);
            addObject(deep, ObjectTypeDataProcess, "Deep", {300, 100, 150, 120});
            deep->objectChanged();
            save();
            lateCopies(Arrival::RenamedIntoPlace);
            break;
        }
        case Meeting::ThreeEdits:
            for (int side = 0; side < sides_; ++side) {
                become(side);
                sideEdits(side, c.aAt + 10 * side);
                save();
            }
            break;
        case Meeting::SharedDirectory:
            break;
    }
    syncSettles();
    checkBoth(c);
}

// Every side still shares the folder, and every cloud folder holds its document.
void CloudTwoSidesTest::checkShared() {
    for (int side = 0; side < sides_; ++side) {
        become(side);
        ASSERT_TRUE(folder());
        EXPECT_EQ(folder()->syncMode(), SyncModeVersion) << kSideName[side] << " shares the folder";
        EXPECT_TRUE(fs::exists(copier_->document(side, document_))) << kSideName[side] << " holds its document";
    }
}

// A shares a new folder named `name` holding one object.
void CloudTwoSidesTest::shareNewFolder(const std::string& name, const std::string& object, double at) {
    now_ = coretest::kNow + at;
    platform::Clock::set(clockNow());
    auto root = delegate->rootDiagramm();
    auto f = std::static_pointer_cast<kivFolder>(addObject(root, ObjectTypeFolder, name, {600, 300, 150, 120}));
    root->save();
    auto inside = exchangetest::nest(f);
    inside->setName(name);
    addObject(inside, ObjectTypeDataProcess, object, {100, 100, 150, 120});
    inside->objectChanged();
    f->setSyncMode(SyncModeVersion);
    save();
}

// What the one folder named `name` (on the Desktop or among the shared folders) shows; "twice"
// when two folders have the name.
std::vector<std::string> CloudTwoSidesTest::sharedFolderContent(const std::string& name) {
    std::vector<std::shared_ptr<kivObject>> found;
    for (const auto& d : {delegate->rootDiagramm(), delegate->sharedFolderDiagramm()}) {
        if (!d) continue;
        for (const auto& o : d->kivObjects())
            if (o->kivType() == ObjectTypeFolder && o->name() == name) found.push_back(o);
    }
    if (found.size() != 1) return {found.empty() ? "none" : "twice"};
    return sortedNames(found.front()->drillDown());
}

// A deleted the shared folder, B kept adding to it: the folder is shared nowhere; B keeps
// it, unshared, with everything it made, and A does not get it back.
void CloudTwoSidesTest::checkDeleted(const Case& c) {
    syncSettles();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(std::string(c.name) + (round == 0 ? ", first start" : ", second start"));
        become(A);
        EXPECT_FALSE(folder()) << "the deleted folder stays deleted on A";
        EXPECT_EQ(count("SELECT count(*) FROM kiv_object WHERE kiv_type=501 AND diagramm_id IN "
                        "(SELECT drilldown_id FROM kiv_object WHERE object_guid='SGID-SharedFolders')"),
                  0)
            << "and comes back as no placeholder";
        become(B);
        ASSERT_TRUE(folder() && folder()->drillDown()) << "B keeps the folder";
        EXPECT_EQ(folder()->syncMode(), SyncModeNone) << "no longer shared";
        EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{"B2", "Task 1"}));
        for (int side : {A, B})
            EXPECT_FALSE(fs::exists(copier_->document(side, document_))) << "the document is gone on side " << side;
    }
}

// Where the running side holds an object named `made`: "current" (a folder's current diagram),
// "My version" (a version of its own) or "iCloud" (a version another side sent), over every
// folder of the Desktop and of the shared folders.
std::set<std::string> CloudTwoSidesTest::placesOf(const std::string& made) {
    std::set<std::string> places;
    auto holds = [&](const std::shared_ptr<kivDiagramm>& d) {
        const auto names = sortedNames(d);
        return std::find(names.begin(), names.end(), made) != names.end();
    };
    for (const auto& d : {delegate->rootDiagramm(), delegate->sharedFolderDiagramm()}) {
        if (!d) continue;
        for (const auto& o : d->kivObjects()) {
            auto f = std::dynamic_pointer_cast<kivFolder>(o);
            if (!f) continue;
            if (holds(f->drillDown())) places.insert("current");
            if (!f->versions()) continue;
            for (size_t i = 1; i < f->versions()->size(); ++i) {
                const auto& v = (*f->versions())[i];
                if (holds(v->diagramm())) places.insert(v->isLocalVersion() ? "My version" : "iCloud");
            }
        }
    }
    return places;
}

// A's home is put back over itself after A shared Alpha, which the others took; with the cloud
// off A shares Beta, then comes online. Where the cloud folder lies outside the home, A knows
// at its start that its store would give published GUIDs again, and both folders are shared
// apart; where it went back with the home, the first merge of Alpha's document tells, and
// neither state is lost: the one replaced stays as a version of the side that made it.
void CloudTwoSidesTest::restoredSharesFolder(const Case& c) {
    for (auto& e : edits_) e.clear();
    backUp(A);
    become(A);
    // Two states of Alpha: its counts go past the one Beta's first write takes.
    shareNewFolder("Alpha", "Alpha1", c.aAt);
    now_ = coretest::kNow + c.aAt + 5;
    platform::Clock::set(clockNow());
    for (const auto& o : delegate->rootDiagramm()->kivObjects()) {
        if (o->name() != "Alpha" || !o->haveDrillDown()) continue;
        addObject(o->drillDown(), ObjectTypeDataProcess, "AlphaOnly", {300, 100, 150, 120});
        o->drillDown()->objectChanged();
    }
    save();
    syncSettles();
    restore(A, Restore::CopyingOver);
    become(A, false);
    shareNewFolder("Beta", "BetaOnly", c.aAt + 30);
    become(A);
    syncSettles();
    for (int side = 0; side < sides_; ++side) {
        SCOPED_TRACE(std::string(c.name) + ", side " + sideName(side));
        become(side);
        if (!cloudInHome_) {
            EXPECT_EQ(sharedFolderContent("Alpha"), (std::vector<std::string>{"Alpha1", "AlphaOnly"}));
            EXPECT_EQ(sharedFolderContent("Beta"), std::vector<std::string>{"BetaOnly"});
        }
        for (const char* made : {"Alpha1", "AlphaOnly", "BetaOnly"}) {
            const auto places = placesOf(made);
            EXPECT_FALSE(places.empty()) << made << " is here";
            if (side == A) {
                EXPECT_TRUE(places.count("current") || places.count("My version"))
                    << made << " is current or a version of A's own";
            }
        }
    }
    checkBoth(c);
}

// One directory: B's write lands while A runs with its own edit not yet saved.
void CloudTwoSidesTest::runShared(const Case& c) {
    const auto before = copier_->bytes(A, document_);
    become(B);
    sideEdits(B, c.bAt);
    save();
    quit();
    const auto written = copier_->bytes(B, document_);
    // Not landed yet: A starts from the state both had.
    copier_->put(A, document_, before);
    become(A);
    sideEdits(A, c.aAt);
    copier_->put(A, document_, written);
    settle();
    save();
    syncSettles();
    checkBoth(c);
}


// Conflict copies a sync tool left while the installation was not running are merged at its
// start and removed, once: the next start merges nothing of them again.
TEST_F(CloudTwoSidesTest, ConflictCopiesFoundAtStartAreHandledOnce) {
    start();
    become(A);
    auto root = delegate->rootDiagramm();
    auto other = std::static_pointer_cast<kivFolder>(addObject(root, ObjectTypeFolder, "Other", {600, 300, 150, 120}));
    exchangetest::nest(other);
    other->setSyncMode(1);
    save();
    const std::string otherGUID = *other->kivGUID();
    const auto catalog = copier_->bytes(A, "SGID-Desktop.fpvn");
    quit();
    const std::string copyName = CloudCopier::conflictName("SGID-Desktop.fpvn", "SIDE0");
    copier_->put(B, copyName, catalog);
    copier_->put(B, "SGID-Desktop (copy 2).fpvn", catalog);
    become(B);
    auto arrived = delegate->rootDiagramm()->objectByGUID(otherGUID);
    ASSERT_TRUE(arrived) << "the copy's content is merged";
    auto expected = std::vector<std::string>{"SGID-Desktop.fpvn", document_};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copier_->names(B), expected) << "and the copies removed";
    // Deleted here; the next start does not bring it back.
    delegate->rootDiagramm()->deleteObject(arrived);
    save();
    become(B);
    EXPECT_FALSE(delegate->rootDiagramm()->objectByGUID(otherGUID));
    // A copy brought back by the sync tool holds nothing new either.
    copier_->put(B, copyName, catalog);
    settle();
    EXPECT_FALSE(delegate->rootDiagramm()->objectByGUID(otherGUID));
    EXPECT_FALSE(fs::exists(copier_->document(B, copyName)));
}

// A newer document arriving while the side runs replaces the folder's diagram also when the
// folder holds versions already: the folder shows the newer diagram at once, its row names a
// diagram that exists, and the side's next edit lands in the diagram shown.
TEST_F(CloudTwoSidesTest, NewerDocumentWhileRunningReplacesTheDiagramOfAFolderWithVersions) {
    start();
    if (HasFatalFailure()) return;
    // B keeps its own state as a version: both edit, A's document (newer) reaches B later.
    become(B);
    edit("B1", 10);
    save();
    become(A);
    edit("A1", 20);
    save();
    become(B);
    copier_->put(B, document_, copier_->bytes(A, document_));
    settle();
    ASSERT_TRUE(folder()->versions() && folder()->versions()->size() > 1) << "B kept a version";
    // A edits again; B, running, gets the document after its gather.
    become(A);
    edit("A2", 30);
    save();
    become(B);
    copier_->put(B, document_, copier_->bytes(A, document_));
    settle();
    const std::vector<std::string> expected{"A1", "A2", "Task 1"};
    EXPECT_EQ(sortedNames(folder()->drillDown()), expected);
    EXPECT_EQ(count("SELECT count(*) FROM kiv_object f WHERE f.kiv_type=501 AND f.drilldown_id<>0 AND NOT EXISTS "
                    "(SELECT 1 FROM kiv_object d WHERE d.object_id=f.drilldown_id)"),
              0)
        << "the folder names a diagram that exists";
    edit("B2", 40);
    save();
    become(B);
    auto names = sortedNames(folder()->drillDown());
    EXPECT_NE(std::find(names.begin(), names.end(), "B2"), names.end()) << "B's edit is in the diagram shown";
    EXPECT_NE(std::find(names.begin(), names.end(), "A2"), names.end());
}

// With the side names pinned, of two states made without seeing each other A's wins (its own
// count is the higher one); a state made after seeing another's wins over it. The clocks,
// however far apart within an hour, change neither.
constexpr double kHour = 3600, kTenMinutes = 600;
const Case kCases[] = {
    {"late copies, B newer", Meeting::LateCopies, 10, 20},
    {"late copies, A newer", Meeting::LateCopies, 20, 10},
    {"half-written copies, B newer", Meeting::HalfWritten, 10, 20},
    {"half-written copies, A newer", Meeting::HalfWritten, 20, 10},
    {"conflict copy on A first, B newer", Meeting::ConflictOnA, 10, 20, ConflictOrder::CopyFirst},
    {"conflict copy on A after the winner, B newer", Meeting::ConflictOnA, 10, 20, ConflictOrder::WinnerFirst},
    {"conflict copy on A first, A newer", Meeting::ConflictOnA, 20, 10, ConflictOrder::CopyFirst},
    {"conflict copy on A after the winner, A newer", Meeting::ConflictOnA, 20, 10, ConflictOrder::WinnerFirst},
    {"conflict copy on B first, B newer", Meeting::ConflictOnB, 10, 20, ConflictOrder::CopyFirst},
    {"conflict copy on B after the winner, A newer", Meeting::ConflictOnB, 20, 10, ConflictOrder::WinnerFirst},
    {"a removed conflict copy comes back", Meeting::ConflictCopyComesBack, 10, 20},
    {"one directory, B newer", Meeting::SharedDirectory, 10, 20},
    {"one directory, A newer", Meeting::SharedDirectory, 20, 10},
    // Both sides change the same object.
    {"same task renamed, late copies", Meeting::LateCopies, 10, 20, {}, Edit::Rename, 0, "Task A"},
    {"same task renamed, late copies, B's clock an hour ahead", Meeting::LateCopies, 10, 20, {}, Edit::Rename, kHour,
     "Task A"},
    // A's document lands on B (running) with the date B's own write left: it is still A's.
    {"same task renamed, late copies with the replaced file's date", Meeting::SameDate, 10, 20, {}, Edit::Rename, 0,
     "Task A"},
    {"same task renamed, conflict copy on A", Meeting::ConflictOnA, 10, 20, ConflictOrder::WinnerFirst, Edit::Rename, 0,
     "Task A"},
    {"same task renamed, conflict copy on B, B's clock an hour behind", Meeting::ConflictOnB, 20, 10,
     ConflictOrder::CopyFirst, Edit::Rename, -kHour, "Task A"},
    {"same task renamed, one directory", Meeting::SharedDirectory, 10, 20, {}, Edit::Rename, 0, "Task A"},
    // Clocks apart: what a side saw decides.
    {"late copies, B's clock an hour ahead", Meeting::LateCopies, 10, 20, {}, Edit::Add, kHour},
    {"conflict copy on A, B's clock an hour ahead", Meeting::ConflictOnA, 20, 10, {}, Edit::Add, kHour},
    {"renamed after seeing the other's rename, B's clock behind", Meeting::SeenThenRenamed, 10, 20, {}, Edit::Add,
     -kTenMinutes, "A3|Y"},
    {"renamed after seeing the other's rename, B's clock ahead", Meeting::SeenThenRenamed, 10, 20, {}, Edit::Add,
     kTenMinutes, "A3|Y"},
    {"added after seeing the other's edit, B's clock behind", Meeting::SeenThenAdded, 10, 20, {}, Edit::Add,
     -kTenMinutes, "A2|B2|Task 1"},
    {"added after seeing the other's edit, B's clock an hour behind", Meeting::SeenThenAdded, 10, 20, {}, Edit::Add,
     -kHour, "A2|B2|Task 1"},
    // A side holding a newer state sends it.
    {"an older file put back over the newer one", Meeting::OlderFilePutBack, 10, 20, {}, Edit::Add, 0, "A2|B2|Task 1"},
    {"an edit made with the cloud off", Meeting::OffAndOn, 10, 20},
    {"an edit made with the cloud off, B's clock an hour ahead", Meeting::OffAndOn, 10, 20, {}, Edit::Add, kHour},
    // No empty version, no early alarm, no silent duplicate.
    {"the shared folder renamed on both sides", Meeting::FolderRenamed, 10, 20},
    {"a document half-written a while", Meeting::HalfWrittenStays, 10, 20},
    {"the same document again", Meeting::SameDocumentAgain, 10, 20},
    // Forked histories, states alike in their counts, counts beyond reason.
    {"a home copied, each sharing a new folder", Meeting::CopiedHomeSharesFolder, 10, 20, {}, Edit::Add, 0, "Task 1"},
    {"a home copied, each sharing a new folder, a third side", Meeting::CopiedHomeSharesFolder, 10, 20, {}, Edit::Add,
     0, "Task 1", 3},
    {"a home restored by copying the backup over it", Meeting::RestoredOverHome, 10, 20, {}, Edit::Add, 0, nullptr},
    {"a home put back from a backup", Meeting::RestoredHome, 10, 20, {}, Edit::Add, 0, nullptr},
    // A restore over the home that nothing in the home tells: the cloud folder does, or, put
    // back too, the documents.
    {"a home restored over itself, a new folder shared offline", Meeting::RestoredOverHomeSharesFolder, 10, 20, {},
     Edit::Add, 0, "Task 1"},
    {"a home restored over itself, a new folder shared offline, a third side", Meeting::RestoredOverHomeSharesFolder,
     10, 20, {}, Edit::Add, 0, "Task 1", 3},
    {"a home and its cloud folder restored, a new folder shared offline", Meeting::RestoredWithCloudSharesFolder, 10,
     20, {}, Edit::Add, 0, "Task 1"},
    {"a home and its cloud folder restored, a new folder shared offline, a third side",
     Meeting::RestoredWithCloudSharesFolder, 10, 20, {}, Edit::Add, 0, "Task 1", 3},
    {"a home put back keeping its name file", Meeting::RestoredKeepingNameFile, 10, 20, {}, Edit::Add, 0, nullptr},
    {"a home copied, the copy editing with the cloud off", Meeting::CopiedHome, 10, 20, {}, Edit::Add, 0, nullptr},
    {"equal counts with other bytes", Meeting::EqualCountsOtherBytes, 10, 20, {}, Edit::Add, 0, nullptr},
    {"an absurd count", Meeting::AbsurdCount, 10, 20, {}, Edit::Add, 0, "B2|Task 1"},
    {"twenty conflicts in a row", Meeting::TwentyConflicts, 10, 20, {}, Edit::Rename, 0, nullptr},
    {"a save that changes nothing", Meeting::UnchangedSave, 10, 20},
    // A shared folder deleted on one side while the other adds to it.
    {"a delete against an edit", Meeting::DeletedAgainstEdit, 10, 20},
    {"a delete while the other side edits with the cloud off", Meeting::DeletedWhileOff, 10, 20},
    // A document missing for a while, and a share begun again: no side ends the share for good.
    {"a document absent at a start, then back", Meeting::AbsentAtStart, 10, 20, {}, Edit::Add, 0, "A2|Task 1"},
    {"a document absent at a start, then back, a third side", Meeting::AbsentAtStart, 10, 20, {}, Edit::Add, 0,
     "A2|Task 1", 3},
    {"a share ended and begun again", Meeting::Reshared, 10, 20, {}, Edit::Add, 0, "A2|Task 1"},
    {"a share ended and begun again, a third side", Meeting::Reshared, 10, 20, {}, Edit::Add, 0, "A2|Task 1", 3},
    // A losing state that differs only where no screen of the canvas shows it is kept.
    {"a losing bonus", Meeting::LateCopies, 10, 20, {}, Edit::Bonus, 0, "Task 1@30"},
    {"a losing bonus, three sides", Meeting::ThreeEdits, 10, 20, {}, Edit::Bonus, 0, nullptr, 3},
    // The state just kept is never the one pruned.
    {"a losing edit inside a drill-down, versions full", Meeting::DrillDownEditWithVersionsFull, 10, 20, {}, Edit::Add,
     0, nullptr},
};

// One test per timing, so the test processes share them out.
class CloudTwoSidesTiming : public CloudTwoSidesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CloudTwoSidesTiming, ConcurrentEditsKeepEverySidesWork) { run(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Timings, CloudTwoSidesTiming, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

}  // namespace cloudtwosidestest
