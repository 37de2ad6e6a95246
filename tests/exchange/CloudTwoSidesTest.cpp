// Two installations sharing a folder, each in its own PLENVIO_HOME, taking turns in this
// process (each turn is a restart of that side). Their cloud folders are kept in step by a
// copier standing in for a sync tool (late copies, half-written files, renames into place,
// conflict copies before or after the winning file, a deleted file that comes back), or they
// are one shared directory. Both sides edit the shared diagram before either sees the other's
// edit, in a table of timings; after every case each side, restarted twice, shows the folder
// with a diagram, has every edit it made in the current diagram or in a version, and holds
// nothing twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "core/kivFolderVersion.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runtime/RunLoop.h"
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
const char* const kEdit[2] = {"A2", "B2"};

// How the sides' documents meet.
enum class Meeting {
    LateCopies,           // each side's document reaches the other late: B while running, A at its start
    HalfWritten,          // the same, the copy visible half-written first
    ConflictOnA,          // A's folder: B's document wins, A's own is kept as a conflict copy
    ConflictOnB,          // B's folder: B's own document stays, A's arrives as a conflict copy
    ConflictCopyComesBack,  // ConflictOnA, and the removed conflict copy is brought back
    SharedDirectory,      // one directory: B's write lands while A runs with its edit unsaved
};

struct Case {
    const char* name;
    Meeting meeting;
    double aAt, bAt;  // when each side makes its edit (seconds after the start)
    ConflictOrder order = ConflictOrder::CopyFirst;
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

    void become(int side) {
        quit();
        const fs::path home = top_ / (side == A ? "a" : "b");
        fs::create_directories(home);
        setenv("PLENVIO_HOME", home.c_str(), 1);
        platform::resetProcessState();
        fs::create_directories(cloudRoot(side));
        platform::UserDefaults::standard().setBool(true, kCloudEnabledKey);
        platform::UserDefaults::standard().setObject(cloudRoot(side).string(), platform::services::kCloudFolderKey);
        launch();
        platform::Clock::set(now_);
        kivCloudCoordinator::coordinator();
        settle();
        ASSERT_EQ(kivCloudCoordinator::cloudStatus(), kivCloudCoordinator::StatusActive);
        running_ = side;
    }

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
        platform::Clock::set(now_);
        ASSERT_TRUE(folder() && folder()->drillDown());
        auto d = folder()->drillDown();
        addObject(d, ObjectTypeDataProcess, name, {100 + 200 * double(d->kivObjects().size()), 100, 150, 120});
        d->objectChanged();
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
        bool edited = false;
        for (const auto& e : entries) {
            EXPECT_EQ(std::set<std::string>(e.objects.begin(), e.objects.end()).size(), e.objects.size()) << e.name;
            EXPECT_FALSE(e.objects.empty()) << e.name << ": a version without content";
            edited |= std::find(e.objects.begin(), e.objects.end(), kEdit[side]) != e.objects.end();
        }
        EXPECT_TRUE(edited) << "the side's own edit " << kEdit[side] << " is kept";
        // Replaced here, it is in a version of this side's own, named with its date.
        const auto& now = entries.front().objects;
        if (std::find(now.begin(), now.end(), kEdit[side]) == now.end()) {
            bool own = false;
            for (const auto& e : entries)
                own |= std::find(e.objects.begin(), e.objects.end(), kEdit[side]) != e.objects.end() &&
                       e.name == "My version: " + kivObject::dateString(e.date, false).value_or("?");
            EXPECT_TRUE(own) << kEdit[side] << " is in a version named as this side's own";
        }
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                EXPECT_FALSE(entries[i].objects == entries[j].objects && entries[i].date == entries[j].date)
                    << entries[i].name << " and " << entries[j].name << " hold the same";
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

    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        shared_ = c.meeting == Meeting::SharedDirectory;
        start();
        if (HasFatalFailure()) return;
        if (shared_) return runShared(c);
        // A edits and writes; then B does, neither having seen the other's edit.
        become(A);
        edit(kEdit[A], c.aAt);
        save();
        become(B);
        edit(kEdit[B], c.bAt);
        save();
        switch (c.meeting) {
            case Meeting::LateCopies:
            case Meeting::HalfWritten: {
                const Arrival how = c.meeting == Meeting::HalfWritten ? Arrival::HalfWritten : Arrival::RenamedIntoPlace;
                const auto mine = copier_->bytes(B, document_);
                copier_->put(B, document_, copier_->bytes(A, document_), how);  // B running
                settle();
                // B's document reaches A while A is down; the catalogs cross too.
                copier_->put(A, document_, mine, how);
                copier_->put(B, "SGID-Desktop.fpvn", copier_->bytes(A, "SGID-Desktop.fpvn"));
                break;
            }
            case Meeting::ConflictOnA:
            case Meeting::ConflictCopyComesBack: {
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
                const std::string copyName = copier_->conflict(B, document_, false, c.order);
                settle();
                // A's folder gets B's document as the winner and A's own as the copy.
                copier_->put(A, copyName, copier_->bytes(A, document_));
                copier_->put(A, document_, copier_->bytes(B, document_));
                break;
            }
            case Meeting::SharedDirectory:
                break;
        }
        checkBoth(c.name);
    }

    // One directory: B's write lands while A runs with its own edit not yet saved.
    void runShared(const Case& c) {
        const fs::path doc = cloudRoot(A) / "Documents" / document_;
        const auto before = copier_->bytes(A, document_);
        become(B);
        edit(kEdit[B], c.bAt);
        save();
        quit();
        const auto written = copier_->bytes(B, document_);
        // Not landed yet: A starts from the state both had.
        copier_->put(A, document_, before);
        become(A);
        edit(kEdit[A], c.aAt);
        copier_->put(A, document_, written);
        settle();
        save();
        checkBoth(c.name);
    }

    void checkBoth(const std::string& label) {
        for (int side : {A, B}) {
            become(side);
            checkSide(side, label + ", first start");
            const auto first = shown();
            become(side);
            checkSide(side, label + ", second start");
            EXPECT_EQ(shown().size(), first.size()) << "a second start adds nothing";
        }
    }

    fs::path top_;
    bool shared_ = false;
    int running_ = -1;
    double now_ = coretest::kNow;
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
