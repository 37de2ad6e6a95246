#pragma once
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
//
// The fixture: the two sides, the copier between their folders, the checks. The timings and
// what happens in each are in CloudTwoSidesTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/kivCloudCoordinator.h"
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

constexpr int A = 0, B = 1, C = 2;
constexpr int kMostSides = 3;
// Versions of each kind a folder keeps in the rounds of conflicts.
constexpr int64_t kVersionsKept = 5;
const char* const kSideName[kMostSides] = {"SIDEA", "SIDEB", "SIDEC"};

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
    // B's home is a copy of A's: B, its cloud off, shares a new folder Gamma; A shares Alpha
    // (with three sides, C sees both).
    CopiedHomeSharesFolder,
    RestoredOverHome,     // RestoredHome, the backup copied over the home (the name file rewritten in place)
    // A shares Alpha (holding AlphaOnly) after its home was backed up; the backup is copied
    // over the home; with the cloud off A shares Beta (BetaOnly); then A comes online.
    RestoredOverHomeSharesFolder,
    // The same with A's cloud folder in its home (the default place), put back with it.
    RestoredWithCloudSharesFolder,
    // The last side's document is missing from its folder at its start (not delivered yet),
    // then arrives; A adds A2 afterwards.
    AbsentAtStart,
    // A stops sharing the folder, the others find its document gone; A shares it again.
    Reshared,
    // Versions kept: 1. Task 1 has a drill-down; B, holding a version of its own already, adds
    // an object inside the drill-down while A renames the task, neither seeing the other's edit.
    DrillDownEditWithVersionsFull,
    ThreeEdits,           // every side edits before seeing another's edit; then the sync tool settles
};

enum class Edit {
    Add,     // each side adds an object (A2, B2)
    Rename,  // each side renames Task 1 (Task A, Task B)
    Bonus,   // each side sets Task 1's completion bonus (30, 70, 50)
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
    int sides = 2;  // the installations sharing the folder (up to kMostSides)
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One version entry (or the current diagram) as the user sees it.
struct Entry {
    std::string name;
    std::vector<std::string> objects;
    double date = 0;
    auto operator<=>(const Entry&) const = default;
};

// The objects of a diagram by name ("NAME@BONUS" with a bonus set), those inside an object's
// drill-down as "OUTER/NAME".
inline void addNames(const std::shared_ptr<kivDiagramm>& d, const std::string& at, std::vector<std::string>& names) {
    if (!d) return;
    for (const auto& o : d->kivObjects()) {
        std::string name = at + o->name().value_or("");
        if (o->completeBonus() != 0) name += "@" + std::to_string(o->completeBonus());
        names.push_back(name);
        if (o->kivType() != ObjectTypeFolder && o->haveDrillDown()) addNames(o->drillDown(), name + "/", names);
    }
}

inline std::vector<std::string> sortedNames(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> names;
    addNames(d, "", names);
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
        // The default place: the folder "Cloud" in the home.
        if (side == A && cloudInHome_) return homeOf(A) / "Cloud";
        return top_ / ("cloud" + sideLetter(side, 'A'));
    }

    // A letter a side (a number past the alphabet).
    static std::string sideLetter(int side, char first) {
        return side < 26 ? std::string(1, char(first + side)) : std::to_string(side);
    }
    // The pinned side names: SIDEA, SIDEB, ...
    static std::string sideName(int side) { return side < kMostSides ? kSideName[side] : "SIDE" + sideLetter(side, 'A'); }

    // Quits the running side (if any) and starts `side` with the cloud on.
    void quit() {
        if (!delegate) return;
        delegate->applicationWillTerminate();
        settle();
        delegate.reset();
    }

    fs::path homeOf(int side) const { return top_ / sideLetter(side, 'a'); }

    // A copy of the side's home, as a backup takes it (the side not running).
    void backUp(int side) {
        quit();
        fs::copy(homeOf(side), top_ / "backup", fs::copy_options::recursive);
    }

    enum class Restore {
        Replacing,        // the home removed, the backup copied in its place
        KeepingNameFile,  // the same, the side's name file left as it was (a file system's snapshot keeps it)
        CopyingOver,      // the backup copied over the home (cp -a backup/. home/): files rewritten in place
    };

    // The side's home put back from the backup.
    void restore(int side, Restore how) {
        quit();
        if (how == Restore::CopyingOver) {
            fs::copy(top_ / "backup", homeOf(side), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            return;
        }
        fs::path nameFile;
        for (const auto& e : fs::recursive_directory_iterator(homeOf(side)))
            if (e.path().filename() == cloudstates::kSideFileName) nameFile = e.path();
        ASSERT_FALSE(nameFile.empty()) << "the side's name file";
        const fs::path relative = nameFile.lexically_relative(homeOf(side));
        const fs::path aside = top_ / "name-file-aside";
        const bool keep = how == Restore::KeepingNameFile;
        if (keep) fs::rename(nameFile, aside);
        fs::remove_all(homeOf(side));
        fs::copy(top_ / "backup", homeOf(side), fs::copy_options::recursive);
        if (keep) fs::rename(aside, homeOf(side) / relative);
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
        if (!defaults.stringForKey(cloudstates::kSideKey)) defaults.setObject(sideName(side), cloudstates::kSideKey);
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

    // The folder diagram's first object, the clock set to `at`; nothing when there is none.
    std::shared_ptr<kivObject> firstTask(double at) {
        now_ = coretest::kNow + at;
        platform::Clock::set(clockNow());
        auto f = folder();
        if (!f || !f->drillDown() || f->drillDown()->kivObjects().empty()) {
            ADD_FAILURE() << "the folder shows no object";
            return nullptr;
        }
        return f->drillDown()->kivObjects().front();
    }

    // Renames the folder diagram's first object, whatever its name.
    void renameTask(const std::string& to, double at) {
        if (auto task = firstTask(at)) {
            task->setName(to);
            task->objectChanged();
        }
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
        if (edit_ == Edit::Bonus) return setBonus(kBonus[side], at);
        edit(edits_[side].front(), at);
    }

    static constexpr int64_t kBonus[kMostSides] = {30, 70, 50};

    void setBonus(int64_t bonus, double at) {
        if (auto task = firstTask(at)) {
            task->setCompleteBonus(bonus);
            task->objectChanged();
        }
    }

    // A shares a folder with one task (by versions, or as a catalog: the others then hold the
    // folder without the task); the other sides gather it; all have quit.
    void start(int32_t mode = SyncModeVersion) {
        std::vector<fs::path> folders;
        for (int side = 0; side < sides_; ++side) folders.push_back(cloudRoot(side) / "Documents");
        copier_ = std::make_unique<CloudCopier>(folders);
        now_ = coretest::kNow;
        become(A);
        auto root = delegate->rootDiagramm();
        auto f = std::static_pointer_cast<kivFolder>(addObject(root, ObjectTypeFolder, "Team", {300, 300, 150, 120}));
        root->save();
        auto inside = exchangetest::nest(f);
        inside->setName("Team");
        addObject(inside, ObjectTypeDataProcess, "Task 1", {100, 100, 150, 120});
        inside->objectChanged();
        f->setSyncMode(mode);
        save();
        folderGUID_ = *f->kivGUID();
        document_ = *inside->kivGUID() + ".fpvn";
        const auto arrived = mode == SyncModeVersion ? std::vector<std::string>{"Task 1"} : std::vector<std::string>{};
        for (int side = B; side < sides_; ++side) {
            if (!shared_) copier_->copyAll(A, side);
            become(side);
            ASSERT_TRUE(folder() && folder()->drillDown());
            ASSERT_EQ(sortedNames(folder()->drillDown()), arrived);
        }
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
        auto others = everywhere_;
        for (int other = 0; other < sides_; ++other)
            if (other != side) others.insert(others.end(), edits_[other].begin(), edits_[other].end());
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

    // B takes A's state, which holds `made` beside Task 1, and adds B3: once the sync tool
    // settles, both sides show `current` (A's and B's edits), and neither keeps a version.
    void bEditsOnAState(const std::string& made, const char* label, const char* current) {
        copier_->copyAll(A, B);
        become(B);
        EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{made, "Task 1"}));
        edit("B3", 30);
        save();
        edits_[A] = {made}, edits_[B] = {"B3"};
        syncSettles();
        checkBoth({label, Meeting::LateCopies, 10, 30, {}, Edit::Add, 0, current});
        for (int side : {A, B}) {
            become(side);
            EXPECT_EQ(shown().size(), 1u) << kSideName[side] << " keeps no version";
        }
    }

    // What the running side was told: texts reported to the user, and whether its log has `line`.
    std::vector<std::string> reported() { return delegate->reportedErrors(); }
    bool logged(const std::string& line) { return log_ && log_->contains(line); }

    // What happens in a case (CloudTwoSidesTest.cpp): edits, meetings, then the checks.
    void run(const Case& c);
    void runShared(const Case& c);
    void checkDeleted(const Case& c);
    void checkShared();
    void shareNewFolder(const std::string& name, const std::string& object, double at);
    void restoredSharesFolder(const Case& c);
    std::set<std::string> placesOf(const std::string& made);
    std::vector<std::string> sharedFolderContent(const std::string& name);

    // The documents a sync tool keeps in step (conflict copies are each side's own business).
    std::set<std::string> documentNames() const {
        std::set<std::string> names;
        for (int side = 0; side < sides_; ++side)
            for (const auto& n : copier_->names(side))
                if (n.find("sync-conflict") == std::string::npos && n.find(' ') == std::string::npos) names.insert(n);
        return names;
    }

    // The side whose copy of `name` was written last; nothing when no side holds it.
    std::optional<int> writtenLast(const std::string& name) const {
        std::optional<int> last;
        fs::file_time_type when;
        for (int side = 0; side < sides_; ++side) {
            std::error_code ec;
            const auto t = fs::last_write_time(copier_->document(side, name), ec);
            if (ec || (last && t <= when)) continue;
            last = side;
            when = t;
        }
        return last;
    }

    // The sync tool settles: a document that differs goes from the folder written last to the
    // others, and those sides run (merging it, perhaps writing their own state back), until the
    // folders agree; a document every folder held, gone from one, goes from the others too. In
    // one directory, the sides run in turn until none writes.
    void syncSettles() {
        for (int round = 0; round < 6; ++round) {
            if (shared_) {
                const auto before = copier_->bytes(A, document_);
                for (int side = 0; side < sides_; ++side) become(side);
                quit();
                if (copier_->bytes(A, document_) == before) return;
                continue;
            }
            quit();
            const std::set<int> behind = deliver();
            if (behind.empty()) return;
            for (int side : behind) become(side);
        }
        ADD_FAILURE() << "the cloud folders never agree";
    }

    // The sync tool delivers what differs: each document from the folder written last to the
    // others (one every folder held, gone from one, goes from the others too). Answers the
    // sides whose folders changed.
    std::set<int> deliver() {
        std::set<int> behind;
        const auto names = documentNames();
        // Gone from every folder: written anew, it is a new document.
        std::erase_if(allHeld_, [&](const std::string& n) { return !names.count(n); });
        for (const auto& name : names) {
            std::vector<int> holders;
            for (int side = 0; side < sides_; ++side)
                if (fs::exists(copier_->document(side, name))) holders.push_back(side);
            if (static_cast<int>(holders.size()) == sides_) allHeld_.insert(name);
            if (static_cast<int>(holders.size()) < sides_ && allHeld_.count(name)) {
                for (int holder : holders) {
                    copier_->remove(holder, name);
                    behind.insert(holder);
                }
                continue;
            }
            const int from = *writtenLast(name);
            for (int side = 0; side < sides_; ++side) {
                if (side == from || copier_->bytes(side, name) == copier_->bytes(from, name)) continue;
                copier_->copy(from, side, name);
                behind.insert(side);
            }
        }
        return behind;
    }

    void checkBoth(const Case& c) {
        std::vector<std::string> current[kMostSides];
        for (int side = 0; side < sides_; ++side) {
            become(side);
            checkSide(side, std::string(c.name) + ", first start");
            const auto first = shown();
            if (!first.empty()) current[side] = first.front().objects;
            become(side);
            checkSide(side, std::string(c.name) + ", second start");
            EXPECT_EQ(shown().size(), first.size()) << "a second start adds nothing";
        }
        for (int side = B; side < sides_; ++side)
            EXPECT_EQ(current[side], current[A]) << "every side shows the same current diagram";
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
    bool cloudInHome_ = false;  // A's cloud folder lies in A's home
    int running_ = -1;
    double now_ = coretest::kNow;
    double bClock_ = 0;
    Edit edit_ = Edit::Add;
    int sides_ = 2;
    std::vector<std::string> edits_[kMostSides] = {{"A2"}, {"B2"}, {"C2"}};
    std::vector<std::string> everywhere_;  // edits every side holds, whoever made them
    std::set<std::string> allHeld_;        // documents every cloud folder held once
    std::unique_ptr<platform::log::Capture> log_;
    std::unique_ptr<CloudCopier> copier_;
    std::string folderGUID_, document_;
};

}  // namespace cloudtwosidestest
