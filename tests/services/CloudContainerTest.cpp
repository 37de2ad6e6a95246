/*
 * Runs a folder-backed cloud container through its public calls: coordinated reads and writes,
 * presenters, versions, search, identity and, at the end, a metadata query over a fake container.
 * A test typically takes a container from make(), builds paths under containerURL() and hands a
 * block to coordinateWrite or coordinateRead; the block gets the path to work on, and its
 * FileStatus decides what the caller sees. Changes reach presenters and queries with a delay, so
 * those tests poll with runUntil before they check. The user folder, the notification center and
 * the main run loop belong to the whole process, and two tests fork to show that locking holds
 * between processes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/services/cloud/FolderCloudContainer.h"
#include "tests/common/TestHome.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

using namespace platform;
using namespace platform::services;
namespace fs = std::filesystem;

namespace {

// Appends one line to the shared file by read-modify-write, as a document update does.
FileStatus appendLine(CloudContainer& container, const std::string& file, const std::string& line) {
    // The read and the write share one coordinated block, so the lock covers both. With the read
    // outside it, two writers could start from the same text and the later write would drop the
    // other's line. A missing file counts as empty text, so the first writer creates it.
    return container.coordinateWrite(file, CloudContainer::WriteKind::Replacing, nullptr, [&](const std::string& path) {
        std::string text = FileManager::fileExists(path) ? plenvio_test::readText(path) : "";
        return AtomicFile::write(path, text + line + "\n");
    });
}

// Parent and child run the same loop as writers 0 and 1. Each appends 60 lines such as "1:17" to
// the shared file, so 120 distinct lines must be left at the end.
TEST(CloudContainer, TwoProcessesWritingOneFileLoseNothing) {
    auto container = FolderCloudContainer::make();
    std::string root = *container->containerURL();
    std::string shared = (fs::path(root) / "Documents" / "shared.txt").string();
    std::string own[2] = {(fs::path(root) / "Documents" / "a.txt").string(),
                          (fs::path(root) / "Documents" / "b.txt").string()};
    constexpr int kWrites = 60;
    std::string big(64 * 1024, 'x');  // whole-file writes large enough to tear if they interleaved

    // After the fork each process has its own copy of the container object, and only the file
    // system is common to both. A lock kept in memory alone could not keep them apart.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    int who = child == 0 ? 1 : 0;
    bool ok = true;
    // The loop stops at the first failure, so ok is true on entry to each pass and a plain
    // assignment on the next line cannot hide an earlier error.
    for (int i = 0; i < kWrites && ok; ++i) {
        ok = bool(appendLine(*container, shared, std::to_string(who) + ":" + std::to_string(i)));
        std::string body = std::to_string(who) + ":" + std::to_string(i) + ":" + big;
        // Both processes write a.txt on even passes and b.txt on odd ones, so they compete for the
        // same file, and each then reads the one it did not just write.
        ok = ok && bool(container->coordinateWrite(own[i % 2], CloudContainer::WriteKind::Replacing, nullptr,
                                                   [&](const std::string& path) { return AtomicFile::write(path, body); }));
        // A coordinated reader never sees a torn file.
        ok = ok && bool(container->coordinateRead(own[(i + 1) % 2], [&](const std::string& path) {
                 // On pass 0 the reader asks for b.txt, which may not have been written yet;
                 // absence is not a torn file.
                 if (!FileManager::fileExists(path)) return FileStatus::success();
                 std::string text = plenvio_test::readText(path);
                 // A body is a short prefix plus 65536 x's: "1:59:" gives 65541 bytes. Cut by 3
                 // bytes it would still pass the size test, but its last 65536 bytes would then
                 // begin inside the prefix and fail the comparison.
                 bool whole = text.size() > big.size() && text.compare(text.size() - big.size(), big.size(), big) == 0;
                 return whole ? FileStatus::success() : FileStatus::failure("torn");
             }));
    }
    // The child must leave here and not return into the test runner, which would go on to run the
    // remaining tests a second time. Its result travels in the exit code.
    if (child == 0) ::_exit(ok ? 0 : 1);
    int status = 0;
    // Waiting also ensures that the child's last append is done before the shared file is read
    // below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::set<std::string> lines;
    std::istringstream text(plenvio_test::readText(shared));
    // insert reports false for a line already present, so duplicates fail here and lost lines fail
    // in the count below.
    for (std::string line; std::getline(text, line);) EXPECT_TRUE(lines.insert(line).second) << line;
    EXPECT_EQ(lines.size(), 2u * kWrites);
}

TEST(CloudContainer, IdentityFollowsTheFolderAndAMissingFolderIsNoAccount) {
    auto container = FolderCloudContainer::make();
    auto first = container->ubiquityIdentityToken();
    ASSERT_TRUE(first);
    EXPECT_EQ(container->ubiquityIdentityToken(), first) << "stable while the folder stays";
    EXPECT_EQ(IdentityToken::fromData(first->data()), first);

    int changes = 0;
    NotificationCenter::defaultCenter().addObserver(kCloudIdentityDidChangeNotification, nullptr,
                                                    [&](const Notification&) { ++changes; });
    fs::path other = plenvio_test::home() / "Elsewhere";
    fs::create_directories(other);
    // The container made earlier must follow the new folder without being made again. No run loop
    // turns before the count is checked, so the notification has to be delivered before this call
    // returns.
    FolderCloudContainer::setUserFolder(other.string());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(container->containerURL(), other.string());
    auto second = container->ubiquityIdentityToken();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    // This folder is never created, unlike the one above, so both the token and the URL must come
    // back empty.
    FolderCloudContainer::setUserFolder((plenvio_test::home() / "missing").string());
    EXPECT_EQ(container->ubiquityIdentityToken(), std::nullopt);
    EXPECT_EQ(container->containerURL(), std::nullopt);
}

// Records what the container tells it.
struct Recorder : FilePresenter {
    explicit Recorder(std::string url) : url(std::move(url)) {}
    // The tests pass the container's root here, so files below it are reported through the subitem
    // callbacks.
    std::string presentedItemURL() const override { return url; }
    // Events are kept as a verb and a bare file name: a change to Documents/mine.fpvn becomes
    // "change mine.fpvn".
    void presentedSubitemDidChange(const std::string& u) override { add("change " + fs::path(u).filename().string()); }
    // Calls done before returning, so the request gets its answer at once.
    void accommodatePresentedSubitemDeletion(const std::string& u, std::function<void(const std::string&)> done) override {
        add("delete " + fs::path(u).filename().string());
        done({});
    }
    // The lock is released before add(), which takes the same non-recursive mutex and would
    // deadlock otherwise. Whoever sees the "version" event can then rely on gainedVersion() being
    // filled in.
    void presentedSubitemDidGainVersion(const std::string& u, const FileVersion& v) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            gained = v;  // before the event is seen, under the lock the reader takes
        }
        add("version " + fs::path(u).filename().string());
    }
    FileVersion gainedVersion() {
        std::lock_guard<std::mutex> lock(mutex);
        return gained;
    }
    void add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
    }
    bool has(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    std::string url;
    // Guards events and gained, which callbacks write while the test reads them. url is set in the
    // constructor and read without the lock.
    std::mutex mutex;
    std::vector<std::string> events;
    FileVersion gained;
};

TEST(CloudContainer, PresentersHearOthersButNotTheirOwnExcludedWrites) {
    auto container = FolderCloudContainer::make();
    fs::path docs = fs::path(*container->containerURL()) / "Documents";
    fs::create_directories(docs);
    auto self = std::make_shared<Recorder>(*container->containerURL());
    auto other = std::make_shared<Recorder>(*container->containerURL());
    container->addFilePresenter(self);
    container->addFilePresenter(other);

    std::string mine = (docs / "mine.fpvn").string();
    // Naming self as the writing presenter keeps this change from being reported to it, while
    // other, watching the same folder, must still hear of it.
    ASSERT_TRUE(container->coordinateWrite(mine, CloudContainer::WriteKind::Replacing, self.get(),
                                           [](const std::string& p) { return AtomicFile::write(p, "1"); }));
    // A sync tool brings a file and leaves a conflict copy of ours.
    ASSERT_TRUE(AtomicFile::write((docs / "theirs.fpvn").string(), "2"));
    // Written without coordination, so the container has to notice it by watching the folder. It
    // is reported as a version of mine.fpvn, the name left once the conflict marker is taken out.
    ASSERT_TRUE(AtomicFile::write((docs / "mine.sync-conflict-20240101-120000-ABC.fpvn").string(), "3"));
    // Waiting for all three events first gives the check that self did not hear its own write some
    // weight; made at once, it could pass merely because nothing had arrived yet.
    ASSERT_TRUE(services_test::runUntil([&] { return other->has("change mine.fpvn") && self->has("change theirs.fpvn") &&
                                                     self->has("version mine.fpvn"); }));
    EXPECT_FALSE(self->has("change mine.fpvn"));
    EXPECT_EQ(self->gainedVersion().originalPath, mine);
    for (const auto& item : container->search("Documents"))
        EXPECT_EQ(item.versionOf, item.name == "mine.sync-conflict-20240101-120000-ABC.fpvn" ? mine : "") << item.name;

    // No presenter is named this time, so self hears of the deletion although it was the excluded
    // writer before.
    ASSERT_TRUE(container->coordinateWrite(mine, CloudContainer::WriteKind::Deleting, nullptr,
                                           [](const std::string& p) { return FileManager::removeItem(p); }));
    ASSERT_TRUE(services_test::runUntil([&] { return self->has("delete mine.fpvn"); }));
    EXPECT_FALSE(fs::exists(container->lockPathFor(mine))) << "a deleted item's lock file goes with it";
    container->removeFilePresenter(self.get());
    container->removeFilePresenter(other.get());
}

// Another program rewrites a presenter's own write in place, the same size, within the same tick
// of the file system's clock (its date set back to show it): the file is not the presenter's
// any more, and it hears of it.
TEST(CloudContainer, AnotherWriteWithTheStampOfTheOwnIsHeard) {
    auto container = FolderCloudContainer::make();
    fs::path docs = fs::path(*container->containerURL()) / "Documents";
    fs::create_directories(docs);
    auto self = std::make_shared<Recorder>(*container->containerURL());
    container->addFilePresenter(self);
    const std::string mine = (docs / "mine.fpvn").string();
    ASSERT_TRUE(container->coordinateWrite(mine, CloudContainer::WriteKind::Replacing, self.get(),
                                           [](const std::string& p) { return AtomicFile::write(p, "ours"); }));
    // Deals with the events of the presenter's own write first, so that a change seen later can
    // only come from the second write.
    container->flushChanges();
    ASSERT_FALSE(self->has("change mine.fpvn"));
    // The date goes back before the file is closed, so the event comes with the old stamp.
    const auto date = fs::last_write_time(mine);
    // Truncating and rewriting keeps the same file, and "hers" has the four bytes of "ours", so
    // neither size nor date will tell the two writes apart.
    std::ofstream in(mine, std::ios::binary | std::ios::trunc);
    in << "hers" << std::flush;
    // The bytes were flushed just before this. Left in the stream's buffer, they would be written
    // at close and give the file a new date.
    fs::last_write_time(mine, date);
    in.close();
    container->flushChanges();
    EXPECT_TRUE(services_test::runUntil([&] { return self->has("change mine.fpvn"); }));
    container->removeFilePresenter(self.get());
}

// A sync tool shares the whole container folder: no lock file may be in it, or the tool copies
// it to the other side and swaps it by rename under a held lock.
TEST(CloudContainer, LockFilesStayOutOfTheSharedFolder) {
    auto container = FolderCloudContainer::make();
    const fs::path root = *container->containerURL();
    const std::string doc = (root / "Documents" / "doc.fpvn").string();
    ASSERT_TRUE(container->coordinateWrite(doc, CloudContainer::WriteKind::Replacing, nullptr, [&](const std::string& p) {
        EXPECT_TRUE(fs::exists(container->lockPathFor(doc))) << "held while writing";
        return AtomicFile::write(p, "1");
    }));
    // A read is coordinated too, so the listing below would also catch a lock file left by a
    // reader.
    ASSERT_TRUE(container->coordinateRead(doc, [](const std::string&) { return FileStatus::success(); }));
    std::vector<std::string> inside;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) inside.push_back(fs::relative(e.path(), root).string());
    std::sort(inside.begin(), inside.end());
    // The exact list is compared, so any stray regular file under the root fails the test,
    // whatever its name.
    EXPECT_EQ(inside, (std::vector<std::string>{"Documents/doc.fpvn"}));
    const fs::path lock = container->lockPathFor(doc);
    // Locks live beside the root, one directory level down: for a root /x/Cloud the lock is
    // /x/.Cloud.locks/<directory>/doc.fpvn.lock.
    EXPECT_EQ(lock.parent_path().parent_path(), root.parent_path() / ("." + root.filename().string() + ".locks"));
    EXPECT_EQ(lock.filename(), "doc.fpvn.lock");
}

TEST(CloudContainer, SearchOrderAndVersionStore) {
    auto container = FolderCloudContainer::make();
    fs::path docs = fs::path(*container->containerURL()) / "Documents";
    fs::create_directories(docs / "sub");
    struct File {
        const char* name;
        int age;
    };
    // Ages are in seconds, and the date is set after the write because writing would reset it. The
    // search must give the oldest first: 300, 100, 10. The hidden file is the oldest, so it would
    // head the list if it were not skipped.
    for (File f : {File{"new.fpvn", 10}, File{"old.fpvn", 300}, File{"sub/mid.fpvn", 100}, File{".hidden", 500}}) {
        ASSERT_TRUE(AtomicFile::write((docs / f.name).string(), "x"));
        fs::last_write_time(docs / f.name, fs::file_time_type::clock::now() - std::chrono::seconds(f.age));
    }
    std::vector<std::string> names;
    for (const auto& item : container->search("Documents")) names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"old.fpvn", "mid.fpvn", "new.fpvn"}));

    std::string file = (docs / "new.fpvn").string();
    auto kept = container->addVersion(file);
    ASSERT_TRUE(kept) << kept.error;
    ASSERT_TRUE(AtomicFile::write((docs / "new (Ann's conflicted copy 2024-01-01).fpvn").string(), "y"));
    auto versions = container->otherVersions(file);
    // One version comes from addVersion and the other is the conflict copy lying beside the file;
    // both are listed together and removed by the same call.
    ASSERT_EQ(versions.size(), 2u);
    for (const auto& v : versions) EXPECT_TRUE(container->removeVersion(v)) << v.url;
    EXPECT_TRUE(container->otherVersions(file).empty());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(container->removeVersion({file, file, 0, false})) << "the file itself is not a version";
    EXPECT_EQ(container->isDownloaded(file), true);
    EXPECT_EQ(container->isUbiquitousItem(file), true);
    // A missing item gives no answer at all, which is different from false.
    EXPECT_EQ(container->isDownloaded((docs / "gone").string()), std::nullopt);
}

TEST(CloudContainer, ConflictCopyNames) {
    struct Case {
        const char* name;
        std::optional<std::string> original;
    };
    // Only the conflict marker is cut out and the extension stays. Brackets alone are not enough:
    // "a (copy).fpvn" is an ordinary file.
    const Case cases[] = {
        {"SGID-Desktop.sync-conflict-20240101-120000-ABCDEFG.fpvn", "SGID-Desktop.fpvn"},
        {"a (Ann's conflicted copy 2024-01-01).fpvn", "a.fpvn"},
        {"a (conflicted copy 2024-01-01 120000).fpvn", "a.fpvn"},
        {"a (copy).fpvn", std::nullopt},
        {"plain.fpvn", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderCloudContainer::conflictOriginal(c.name), c.original) << c.name;
}

TEST(CloudContainer, BusyItemFailsAfterTheTimeoutWithoutRunningTheBlock) {
    auto container = FolderCloudContainer::make();
    // The nested write below can never get the lock, so the whole timeout is spent; a short one
    // keeps the test quick.
    container->setLockTimeout(0.05);
    std::string file = (fs::path(*container->containerURL()) / "busy.fpvn").string();
    bool inner = false;
    auto outer = container->coordinateWrite(file, CloudContainer::WriteKind::Replacing, nullptr, [&](const std::string&) {
        // The outer block still holds the lock on this same file, so a second request fails even
        // within one process. Its status is returned through the outer block, which is how the
        // "busy" error reaches outer.
        auto status = container->coordinateWrite(file, CloudContainer::WriteKind::Replacing, nullptr,
                                                 [&](const std::string&) {
                                                     inner = true;
                                                     return FileStatus::success();
                                                 });
        return status;
    });
    EXPECT_FALSE(outer);
    EXPECT_NE(outer.error.find("busy"), std::string::npos);
    EXPECT_FALSE(inner);
}

}  // namespace

namespace {

TEST(CloudContainer, ALockLeftByAProcessThatDiedDoesNotBlock) {
    auto container = FolderCloudContainer::make();
    container->setLockTimeout(5);
    std::string file = (fs::path(*container->containerURL()) / "doc.fpvn").string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit inside the block skips destructors and any unlocking code, so the lock is dropped only
    // by the death of the process. Status 3 proves the block ran; a block that was never called
    // would end in status 0.
    if (child == 0) {
        // Dies in the middle of a write, holding the lock.
        container->coordinateWrite(file, CloudContainer::WriteKind::Replacing, nullptr, [](const std::string&) -> FileStatus {
            ::_exit(3);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 3);
    // The lock file is still there, yet the next write must succeed: its existence alone does not
    // mean that the lock is held.
    EXPECT_TRUE(fs::exists(container->lockPathFor(file)));
    auto written = container->coordinateWrite(file, CloudContainer::WriteKind::Replacing, nullptr,
                                              [](const std::string& p) { return AtomicFile::write(p, "ok"); });
    EXPECT_TRUE(written) << written.error;
    EXPECT_EQ(plenvio_test::readText(file), "ok");
}

}  // namespace

#include "platform/services/cloud/FakeCloudContainer.h"
#include "platform/services/cloud/MetadataQuery.h"

namespace {

TEST(CloudContainer, MetadataQueryGathersThenFollowsChangesUntilStopped) {
    auto container = FakeCloudContainer::make();
    fs::path docs = fs::path(*container->containerURL()) / "Documents";
    fs::create_directories(docs);
    ASSERT_TRUE(AtomicFile::write((docs / "a.fpvn").string(), "a"));
    // Marked before the query starts, so the result must say NotDownloaded although the file is on
    // the disk.
    container->notDownloaded.insert((docs / "a.fpvn").string());

    auto query = MetadataQuery::make(container, "Documents");
    std::vector<std::string> posted;
    NotificationCenter::defaultCenter().addObserver({}, query.get(), [&](const Notification& n) { posted.push_back(n.name); });
    ASSERT_TRUE(query->start());
    EXPECT_TRUE(posted.empty()) << "gathering ends on the main loop";
    // start() returns before gathering is announced; the finish notification arrives only when the
    // main loop runs.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(posted, std::vector<std::string>{kMetadataQueryDidFinishGatheringNotification});
    ASSERT_EQ(query->results().size(), 1u);
    EXPECT_EQ(query->results()[0].downloadStatus, DownloadStatus::NotDownloaded);

    ASSERT_TRUE(AtomicFile::write((docs / "b.fpvn").string(), "b"));
    ASSERT_TRUE(services_test::runUntil([&] { return query->results().size() == 2; }));
    EXPECT_EQ(posted.back(), kMetadataQueryDidUpdateNotification);

    query->stop();
    auto count = posted.size();
    ASSERT_TRUE(AtomicFile::write((docs / "c.fpvn").string(), "c"));
    // Gives a late notification time to arrive; without this wait the unchanged count would prove
    // nothing.
    services_test::settle();
    EXPECT_EQ(posted.size(), count);

    container->containerAvailable = false;
    EXPECT_FALSE(MetadataQuery::make(container)->start()) << "no container, no search";
}

}  // namespace
