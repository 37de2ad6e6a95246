// Two installations sharing a folder, each in its own PLENVIO_HOME, taking turns in this process
// (each turn is a restart of that side). Their cloud folders are kept in step by a copier standing
// in for a sync tool (late copies, half-written files, renames into place, a copy with the date of
// the file it replaces, conflict copies before or after the winning file, a deleted file that comes
// back, an older file put back), or they are one shared directory. In a table of timings the sides
// edit the shared diagram before either sees the other's edit (adding objects, or renaming the same
// one), or one edits after seeing the other's, with clocks up to an hour apart; a side edits with
// the cloud off, renames the shared folder, gets a half-written document or the same document
// again. Then the sync tool settles (each differing document goes from the folder written last to
// the other, whose side runs, until the folders agree), and each side, restarted twice, shows the
// folder with a diagram, the same current diagram as the other side (the one the case expects: the
// side names are pinned, so which of two states made without seeing each other wins is fixed, and
// the clocks do not change it), has every edit it made in the current diagram or in a version of
// its own, holds no empty version and nothing twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "exchange/DiagramFile.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/exchange/CloudCopier.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace cloudtwosidestest {
namespace fs = std::filesystem;
using cloudtest::Arrival;
using cloudtest::CloudCopier;
using cloudtest::ConflictOrder;
using exchangetest::addObject;

constexpr int A = 0, B = 1;
// Versions of each kind a folder keeps in the rounds of conflicts.
constexpr int64_t kVersionsKept = 5;
const char* const kSideName[2] = {"SIDEA", "SIDEB"};

// How the sides' documents meet.
enum class Meeting {
    LateCopies,           // each side's document reaches the other late: B while running, A at its start
    HalfWritten,          // the same, the copy visible half-written first
    SameDate,             // the same, A's reaching B with the date B's own write left
    ConflictOnA,          // A's folder: B's document wins, A's own is kept as a conflict copy
    ConflictOnB,          // B's folder: B's own document stays, A's arrives as a conflict copy
    ConflictCopyComesBack,  // ConflictOnA, and the removed conflict copy is brought back
    SharedDirectory,      // one directory: B's write lands while A runs with its edit unsaved
    // One after the other: A renames Task 1 to X, B sees X and renames it to Y, A sees Y and adds A3.
    SeenThenRenamed,
    SeenThenAdded,        // A adds A2, B sees it and adds B2, A starts again
    OlderFilePutBack,     // A adds A2, B sees it and adds B2; a copying tool puts A's file back on B
    OffAndOn,             // A adds A2 while B, its cloud off, adds B2; B's cloud goes on again
    FolderRenamed,        // late copies, then each side in turn renames the shared folder
    HalfWrittenStays,     // late copies, A's document staying half-written a while on B first
    SameDocumentAgain,    // late copies, then the sync tool brings B the same document again
    // A's home put back from a copy made before A added A2 (B took A2); A adds A9 with the
    // cloud off; both start; B adds B3.
    RestoredHome,
    RestoredKeepingNameFile,  // the same, the side's name file left as it was (a snapshot put back)
    CopiedHome,           // B's home is a copy of A's: B adds C2 with the cloud off, A adds A2 online
    // B holds A's Alpha; another program turns it into Omega in B's folder: same size, same date.
    EqualCountsOtherBytes,
    AbsurdCount,          // a document counting 2^63-1 states of B's reaches B; then B adds B2
    TwentyConflicts,      // 20 rounds of both renaming the task before seeing each other, 5 versions kept
    UnchangedSave,        // B, holding A's state, saves the diagram without changing it
    DeletedAgainstEdit,   // B adds B2 while A deletes the shared folder
    DeletedWhileOff,      // A deletes the shared folder; B, its cloud off, adds B2, then comes back
};

enum class Edit {
    Add,     // each side adds an object (A2, B2)
    Rename,  // each side renames Task 1 (Task A, Task B)
};

struct Case {
    const char* name;
    Meeting meeting;
    double aAt, bAt;  // when each side makes its edit (seconds after the start)
    ConflictOrder order = ConflictOrder::CopyFirst;
    Edit edit = Edit::Add;
    double bClock = 0;  // how far B's clock is ahead of A's (seconds; negative: behind)
    // The current diagram both sides end with; nothing: either state, so long as both agree (a
    // side whose home was copied or put back takes a name of chance).
    const char* current = "A2|Task 1";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One version entry (or the current diagram) as the user sees it.
struct Entry {
    std::string name;
    std::vector<std::string> objects;
    double date = 0;
    auto operator<=>(const Entry&) const = default;
};

std::vector<std::string> sortedNames(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> names;
    if (d)
        for (const auto& o : d->kivObjects()) names.push_back(o->name().value_or(""));
    std::sort(names.begin(), names.end());
    return names;
}

class CloudTwoSidesTest : public exchangetest::ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        top_ = plenvio_test::home();
    }

    void TearDown() override {
        log_.reset();
        ExchangeTest::TearDown();
    }

    fs::path cloudRoot(int side) const {
        if (shared_) return top_ / "cloud";
        return top_ / (side == A ? "cloudA" : "cloudB");
    }

    // Quits the running side (if any) and starts `side` with the cloud on.
    void quit() {
        if (!delegate) return;
        delegate->applicationWillTerminate();
        settle();
        delegate.reset();
    }

    fs::path homeOf(int side) const { return top_ / (side == A ? "a" : "b"); }

    // A copy of the side's home, as a backup takes it (the side not running).
    void backUp(int side) {
        quit();
        fs::copy(homeOf(side), top_ / "backup", fs::copy_options::recursive);
    }

    // The side's home put back from the backup; with `keepNameFile` its side name file stays the
    // file it was (a file system's snapshot put back keeps it).
    void restore(int side, bool keepNameFile) {
        quit();
        fs::path nameFile;
        for (const auto& e : fs::recursive_directory_iterator(homeOf(side)))
            if (e.path().filename() == cloudstates::kSideFileName) nameFile = e.path();
        ASSERT_FALSE(nameFile.empty()) << "the side's name file";
        const fs::path relative = nameFile.lexically_relative(homeOf(side));
        const fs::path aside = top_ / "name-file-aside";
        if (keepNameFile) fs::rename(nameFile, aside);
        fs::remove_all(homeOf(side));
        fs::copy(top_ / "backup", homeOf(side), fs::copy_options::recursive);
        if (keepNameFile) fs::rename(aside, homeOf(side) / relative);
    }

    // `to`'s home becomes a copy of `from`'s, as a data folder copied to a second machine.
    void copyHome(int from, int to) {
        quit();
        fs::remove_all(homeOf(to));
        fs::copy(homeOf(from), homeOf(to), fs::copy_options::recursive);
    }

    void become(int side, bool cloudOn = true) {
        quit();
        const fs::path home = homeOf(side);
        fs::create_directories(home);
        setenv("PLENVIO_HOME", home.c_str(), 1);
        // The earlier capture goes first, so that it does not put its own earlier sink back.
        log_.reset();
        platform::resetProcessState();
        if (!getenv("TWO_SIDES_LOG")) log_ = std::make_unique<platform::log::Capture>();
        fs::create_directories(cloudRoot(side));
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBool(cloudOn, kCloudEnabledKey);
        defaults.setObject(cloudRoot(side).string(), platform::services::kCloudFolderKey);
        // Pinned once: a side whose home was copied or put back may take a new name.
        if (!defaults.stringForKey(cloudstates::kSideKey)) defaults.setObject(std::string(kSideName[side]), cloudstates::kSideKey);
        running_ = side;
        launch();
        platform::Clock::set(clockNow());
        kivCloudCoordinator::coordinator();
        settle();
        ASSERT_EQ(kivCloudCoordinator::cloudStatus(), cloudOn ? kivCloudCoordinator::StatusActive : kivCloudCoordinator::StatusOff);
    }

    // The running side's clock: B's runs `bClock_` ahead of A's.
    double clockNow() const { return now_ + (running_ == B ? bClock_ : 0); }

    // Lets every reported change, queued write and merge run to its end.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            auto folder = std::dynamic_pointer_cast<platform::services::FolderCloudContainer>(
                platform::services::CloudContainer::shared());
            if (folder) folder->flushChanges();
            kivCloudCoordinator::coordinator().waitForCloudQueue();
            platform::RunLoop::main().runUntilIdle();
        }
    }

    void save() {
        delegate->save();
        settle();
    }

    std::shared_ptr<kivFolder> folder() {
        auto root = delegate->rootDiagramm();
        return root ? std::dynamic_pointer_cast<kivFolder>(root->objectByGUID(folderGUID_)) : nullptr;
    }

    void edit(const std::string& name, double at) {
        now_ = coretest::kNow + at;
        platform::Clock::set(clockNow());
        ASSERT_TRUE(folder() && folder()->drillDown());
        auto d = folder()->drillDown();
        addObject(d, ObjectTypeDataProcess, name, {100 + 200 * double(d->kivObjects().size()), 100, 150, 120});
        d->objectChanged();
    }

    // Renames the folder diagram's first object, whatever its name.
    void renameTask(const std::string& to, double at) {
        now_ = coretest::kNow + at;
        platform::Clock::set(clockNow());
        ASSERT_TRUE(folder() && folder()->drillDown() && !folder()->drillDown()->kivObjects().empty());
        auto task = folder()->drillDown()->kivObjects().front();
        task->setName(to);
        task->objectChanged();
    }

    void rename(const std::string& from, const std::string& to, double at) {
        now_ = coretest::kNow + at;
        platform::Clock::set(clockNow());
        ASSERT_TRUE(folder() && folder()->drillDown());
        for (const auto& o : folder()->drillDown()->kivObjects()) {
            if (o->name() != from) continue;
            o->setName(to);
            o->objectChanged();
            return;
        }
        FAIL() << "no " << from << " to rename";
    }

    // The edit of the case's kind that `side` makes (edits_ says what it made).
    void sideEdits(int side, double at) {
        if (edit_ == Edit::Rename) return rename("Task 1", edits_[side].front(), at);
        edit(edits_[side].front(), at);
    }

    // A shares a folder with one task; B gathers it; both have quit.
    void start() {
        copier_ = std::make_unique<CloudCopier>(cloudRoot(A) / "Documents", cloudRoot(B) / "Documents");
        now_ = coretest::kNow;
        become(A);
        auto root = delegate->rootDiagramm();
        auto f = std::static_pointer_cast<kivFolder>(addObject(root, ObjectTypeFolder, "Team", {300, 300, 150, 120}));
        root->save();
        auto inside = exchangetest::nest(f);
        inside->setName("Team");
        addObject(inside, ObjectTypeDataProcess, "Task 1", {100, 100, 150, 120});
        inside->objectChanged();
        f->setSyncMode(2);
        save();
        folderGUID_ = *f->kivGUID();
        document_ = *inside->kivGUID() + ".fpvn";
        if (!shared_) copier_->copyAll(A, B);
        become(B);
        ASSERT_TRUE(folder() && folder()->drillDown());
        ASSERT_EQ(sortedNames(folder()->drillDown()), std::vector<std::string>{"Task 1"});
    }

    // What the running side shows of the folder: the current diagram first, then each version.
    std::vector<Entry> shown() {
        std::vector<Entry> entries;
        auto f = folder();
        if (!f) return entries;
        entries.push_back({"current", sortedNames(f->drillDown()), f->drillDown() ? f->drillDown()->objectTimestamp().value_or(0) : 0});
        if (f->versions())
            for (size_t i = 1; i < f->versions()->size(); ++i) {
                const auto& v = (*f->versions())[i];
                entries.push_back({v->name().value_or(""), sortedNames(v->diagramm()), v->versionDate().value_or(0)});
            }
        return entries;
    }

    // The name of a version a side keeps of its own state, dated to the second (a number may follow).
    static std::string ownVersionName(double date) {
        return "My version: " +
               platform::DateFormatter::localizedString(date, platform::DateStyle::Short, platform::DateStyle::Medium);
    }

    int64_t count(const std::string& sql) {
        auto st = delegate->database().prepare(sql);
        return st && st.step().isRow() ? st.columnInt64(0) : -1;
    }

    // The promises, checked on the running side.
    void checkSide(int side, const std::string& label) {
        SCOPED_TRACE(label + (side == A ? ", side A" : ", side B"));
        auto f = folder();
        ASSERT_TRUE(f) << "the shared folder is there";
        ASSERT_TRUE(f->drillDown()) << "and shows a diagram";
        const auto entries = shown();
        for (const auto& e : entries) {
            EXPECT_EQ(std::set<std::string>(e.objects.begin(), e.objects.end()).size(), e.objects.size()) << e.name;
            EXPECT_FALSE(e.objects.empty()) << e.name << ": a version without content";
            EXPECT_FALSE(e.name.empty()) << "a version without a name";
        }
        auto holds = [](const Entry& e, const std::string& made) {
            return std::find(e.objects.begin(), e.objects.end(), made) != e.objects.end();
        };
        for (const auto& made : edits_[side]) {
            // Replaced here, it is in a version of this side's own, named with its date.
            if (holds(entries.front(), made)) continue;
            bool own = false;
            for (const auto& e : entries) own |= holds(e, made) && e.name.rfind(ownVersionName(e.date), 0) == 0;
            EXPECT_TRUE(own) << "the side's own edit " << made << " is kept in a version named as this side's own";
        }
        // The other side's edits are here too, in the current diagram or a version, whichever
        // state won (a side whose home was copied or put back made its edits as another side).
        auto others = edits_[1 - side];
        others.insert(others.end(), everywhere_.begin(), everywhere_.end());
        for (const auto& made : others)
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return holds(e, made); }))
                << "the other side's edit " << made << " reached this side";
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j) {
                EXPECT_FALSE(entries[i].objects == entries[j].objects)
                    << entries[i].name << " and " << entries[j].name << " hold the same";
                EXPECT_NE(entries[i].name, entries[j].name) << "two versions of one name";
            }
        // Each kind of version within the number kept.
        const int64_t kept = kivCloudCoordinator::coordinator().versionsCount();
        for (bool (kivFolderVersion::*kind)() const : {&kivFolderVersion::isLocalVersion, &kivFolderVersion::isCloudVersion})
            EXPECT_LE(f->versions() ? std::count_if(f->versions()->begin(), f->versions()->end(),
                                                    [&](const auto& v) { return ((*v).*kind)(); })
                                    : 0,
                      kept);
        // The store: one diagram with the document's GUID, and the folder names a diagram that exists.
        const std::string guid = document_.substr(0, document_.size() - 5);
        EXPECT_EQ(count("SELECT count(*) FROM kiv_object WHERE kiv_type=1 AND object_guid='" + guid + "'"), 1);
        EXPECT_EQ(count("SELECT count(*) FROM kiv_object f WHERE f.kiv_type=501 AND f.drilldown_id<>0 AND NOT EXISTS "
                        "(SELECT 1 FROM kiv_object d WHERE d.object_id=f.drilldown_id)"),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM kiv_object WHERE kiv_type=501 AND diagramm_id IN "
                        "(SELECT drilldown_id FROM kiv_object WHERE object_guid='SGID-SharedFolders')"),
                  0)
            << "no placeholder folder left";
        for (const auto& name : copier_->names(side))
            EXPECT_EQ(name.find("sync-conflict"), std::string::npos) << name << " is left";
    }

    // Both sides edit, neither having seen the other's edit: A writes, then B does.
    void bothEdit(const Case& c) {
        become(A);
        sideEdits(A, c.aAt);
        save();
        become(B);
        sideEdits(B, c.bAt);
        save();
    }

    // Each side's document reaches the other late: B while running, A at its start.
    void lateCopies(Arrival how) {
        const auto mine = copier_->bytes(B, document_);
        copier_->put(B, document_, copier_->bytes(A, document_), how);  // B running
        settle();
        // B's document reaches A while A is down; the catalogs cross too.
        copier_->put(A, document_, mine, how == Arrival::SameDate ? Arrival::RenamedIntoPlace : how);
        copier_->put(B, "SGID-Desktop.fpvn", copier_->bytes(A, "SGID-Desktop.fpvn"));
    }

    // What the running side was told: texts reported to the user, and whether its log has `line`.
    std::vector<std::string> reported() { return delegate->reportedErrors(); }
    bool logged(const std::string& line) { return log_ && log_->contains(line); }

    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        shared_ = c.meeting == Meeting::SharedDirectory;
        bClock_ = c.bClock;
        edit_ = c.edit;
        if (c.edit == Edit::Rename) edits_[A] = {"Task A"}, edits_[B] = {"Task B"};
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
                edits_[A] = {"A9"}, edits_[B] = {"B3"}, everywhere_ = {"A2"};
                backUp(A);
                become(A);
                edit("A2", c.aAt);
                save();
                copier_->copy(A, B, document_);
                become(B);
                restore(A, c.meeting == Meeting::RestoredKeepingNameFile);
                become(A, false);
                edit("A9", c.aAt + 30);
                save();
                quit();
                syncSettles();
                become(B);
                edit("B3", c.bAt + 60);
                save();
                break;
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
                                        [](const std::string& t) { return t.find("change count") != std::string::npos; }),
                          1)
                    << "and the user told once why";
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
            case Meeting::SharedDirectory:
                break;
        }
        syncSettles();
        checkBoth(c);
    }

    // A deleted the shared folder, B kept adding to it: the folder is shared nowhere; B keeps
    // it, unshared, with everything it made, and A does not get it back.
    void checkDeleted(const Case& c) {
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

    // A document's bytes with its diagram's `from` turned into `to` (as long), as a program that
    // changes the file in place does.
    static void replaceText(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
        for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); at != bytes.end();
             at = std::search(at, bytes.end(), from.begin(), from.end()))
            at = std::copy(to.begin(), to.end(), at);
    }

    // A document read back, its first object renamed `name`, written again carrying `counts`.
    static std::vector<uint8_t> withCounts(const std::vector<uint8_t>& bytes, const std::string& name,
                                           const std::string& counts) {
        auto store = DiagramFile::loadDiagramFromPVNData(bytes);
        if (!store || !store->storedDiagramm() || store->storedDiagramm()->kivObjects().empty()) return {};
        store->storedDiagramm()->kivObjects().front()->setName(name);
        store->setChangeCounts(counts);
        return platform::KeyedArchiver::archivedData(platform::ArchiveValue(store), store.get());
    }

    // One directory: B's write lands while A runs with its own edit not yet saved.
    void runShared(const Case& c) {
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

    // The documents a sync tool keeps in step (conflict copies are each side's own business).
    std::set<std::string> documentNames() const {
        std::set<std::string> names;
        for (int side : {A, B})
            for (const auto& n : copier_->names(side))
                if (n.find("sync-conflict") == std::string::npos && n.find(' ') == std::string::npos) names.insert(n);
        return names;
    }

    // The side whose copy of `name` was written last (a missing copy is the oldest).
    int writtenLast(const std::string& name) const {
        std::error_code ec;
        const auto a = fs::last_write_time(copier_->document(A, name), ec);
        if (ec) return B;
        const auto b = fs::last_write_time(copier_->document(B, name), ec);
        if (ec) return A;
        return b > a ? B : A;
    }

    // The sync tool settles: a document that differs goes from the folder written last to the
    // other, and that side runs (merging it, perhaps writing its own state back), until the two
    // folders agree; a document both folders held, gone from one, goes from the other too. In
    // one directory, the sides run in turn until neither writes.
    void syncSettles() {
        for (int round = 0; round < 6; ++round) {
            if (shared_) {
                const auto before = copier_->bytes(A, document_);
                become(A);
                become(B);
                quit();
                if (copier_->bytes(A, document_) == before) return;
                continue;
            }
            quit();
            std::set<int> behind;
            for (const auto& name : documentNames()) {
                const bool inA = fs::exists(copier_->document(A, name)), inB = fs::exists(copier_->document(B, name));
                if (inA && inB) bothHeld_.insert(name);
                if (inA != inB && bothHeld_.count(name)) {
                    const int holder = inA ? A : B;
                    copier_->remove(holder, name);
                    behind.insert(holder);
                    continue;
                }
                if (copier_->bytes(A, name) == copier_->bytes(B, name)) continue;
                const int from = writtenLast(name);
                copier_->copy(from, 1 - from, name);
                behind.insert(1 - from);
            }
            if (behind.empty()) return;
            for (int side : behind) become(side);
        }
        ADD_FAILURE() << "the cloud folders never agree";
    }

    void checkBoth(const Case& c) {
        std::vector<std::string> current[2];
        for (int side : {A, B}) {
            become(side);
            checkSide(side, std::string(c.name) + ", first start");
            const auto first = shown();
            if (!first.empty()) current[side] = first.front().objects;
            become(side);
            checkSide(side, std::string(c.name) + ", second start");
            EXPECT_EQ(shown().size(), first.size()) << "a second start adds nothing";
        }
        EXPECT_EQ(current[A], current[B]) << "both sides show the same current diagram";
        if (!c.current) return;
        std::vector<std::string> expected;
        for (std::string_view rest = c.current; !rest.empty();) {
            const size_t bar = rest.find('|');
            expected.emplace_back(rest.substr(0, bar));
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        }
        EXPECT_EQ(current[A], expected) << "the current diagram is the one the sides' counts decide";
    }

    fs::path top_;
    bool shared_ = false;
    int running_ = -1;
    double now_ = coretest::kNow;
    double bClock_ = 0;
    Edit edit_ = Edit::Add;
    std::vector<std::string> edits_[2] = {{"A2"}, {"B2"}};
    std::vector<std::string> everywhere_;  // edits every side holds, whoever made them
    std::set<std::string> bothHeld_;       // documents both cloud folders held once
    std::unique_ptr<platform::log::Capture> log_;
    std::unique_ptr<CloudCopier> copier_;
    std::string folderGUID_, document_;
};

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
    {"a home put back from a backup", Meeting::RestoredHome, 10, 20, {}, Edit::Add, 0, nullptr},
    {"a home put back keeping its name file", Meeting::RestoredKeepingNameFile, 10, 20, {}, Edit::Add, 0, nullptr},
    {"a home copied, the copy editing with the cloud off", Meeting::CopiedHome, 10, 20, {}, Edit::Add, 0, nullptr},
    {"equal counts with other bytes", Meeting::EqualCountsOtherBytes, 10, 20, {}, Edit::Add, 0, nullptr},
    {"an absurd count", Meeting::AbsurdCount, 10, 20, {}, Edit::Add, 0, "B2|Task 1"},
    {"twenty conflicts in a row", Meeting::TwentyConflicts, 10, 20, {}, Edit::Rename, 0, nullptr},
    {"a save that changes nothing", Meeting::UnchangedSave, 10, 20},
    // A shared folder deleted on one side while the other adds to it.
    {"a delete against an edit", Meeting::DeletedAgainstEdit, 10, 20},
    {"a delete while the other side edits with the cloud off", Meeting::DeletedWhileOff, 10, 20},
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
