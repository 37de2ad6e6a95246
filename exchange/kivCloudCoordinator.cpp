// The cloud coordinator: status, settings, uploads, deletes, the container presenter, the
// search over the container and the pruning of cloud versions. The merge of a document is in
// kivCloudCoordinator_merge.cpp.
#include "exchange/kivCloudCoordinator.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentLedger.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudLocalCopy.h"
#include "exchange/CloudPublishedMark.h"
#include "exchange/DocumentLimits.h"
#include "objects/kivFolder.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Invariant.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Localization.h"
#include "platform/services/cloud/CloudContainer.h"
#include "platform/services/cloud/MetadataQuery.h"

namespace cloudcoordinator {

namespace fs = std::filesystem;
using platform::services::CloudContainer;

constexpr const char* kDocumentSuffix = ".fpvn";
constexpr const char* kDocumentsFolder = "Documents";
constexpr const char* kResetKey = "kivCloudCoordinator";

constexpr const char* kStatusTexts[] = {"iCloud disabled by user", "iCloud active", "iCloud account changed",
                                        "iCloud starting", "iCloud not avaible", "iCloud halted"};

std::unique_ptr<kivCloudCoordinator>& sharedSlot() {
    static std::unique_ptr<kivCloudCoordinator> made;
    return made;
}

std::shared_ptr<CloudContainer>& testContainer() {
    static std::shared_ptr<CloudContainer> c;
    return c;
}

// A document of the container, read whole under file coordination: only a regular file, and
// refused past the size a diagram archive may have (logged, with the name quoted).
bool readDocument(CloudContainer& container, const std::string& url, std::vector<uint8_t>& bytes) {
    auto read = container.coordinateRead(url, [&](const std::string& path) {
        auto got = platform::FileManager::contents(path, documentlimits::kDiagramArchiveBytes);
        if (!got) return platform::FileStatus::failure(got.error);
        bytes = std::move(*got.value);
        return platform::FileStatus::success();
    });
    if (!read) platform::log::warning("Cannot read the cloud document " + platform::log::quoted(url) + ": " +
                                      platform::log::escaped(read.error));
    return read.ok();
}

double modificationDateOf(const std::string& path) {
    auto attributes = platform::FileManager::attributesOfItem(path);
    return attributes ? attributes.value->modificationDate : 0;
}

}  // namespace cloudcoordinator

// ---- the presenter: the container's callbacks, on its delivery thread ----

// A delivery may still be under way when the coordinator lets the presenter go: detach()
// waits for it and keeps later ones from reaching the coordinator.
class kivCloudCoordinator::Presenter : public platform::services::FilePresenter {
public:
    Presenter(kivCloudCoordinator& owner, std::string url) : owner_(&owner), url_(std::move(url)) {}
    std::string presentedItemURL() const override { return url_; }
    void detach() {
        std::lock_guard<std::mutex> guard(mutex_);
        owner_ = nullptr;
    }
    void presentedSubitemDidChange(const std::string& url) override {
        platform::log::debug("presentedSubitemDidChangeAtURL: " + platform::log::quoted(url));
        std::lock_guard<std::mutex> guard(mutex_);
        if (owner_) owner_->checkAndUpdateFromURL(url);
    }
    void presentedSubitemDidAppear(const std::string& url) override {
        // Only created: its content is reported as a change once it is whole.
        platform::log::debug("presentedSubitemDidAppearAtURL: " + platform::log::quoted(url));
    }
    void presentedSubitemDidMove(const std::string& from, const std::string& to) override {
        platform::log::debug("presentedSubitemAtURL: " + platform::log::quoted(from) + " didMoveToURL: " + platform::log::quoted(to));
    }
    void accommodatePresentedSubitemDeletion(const std::string& url,
                                             std::function<void(const std::string&)> completion) override {
        platform::log::debug("accommodatePresentedSubitemDeletionAtURL: " + platform::log::quoted(url));
        completion({});
        std::lock_guard<std::mutex> guard(mutex_);
        if (owner_) owner_->documentGone(url);
    }
    void presentedSubitemDidGainVersion(const std::string& url, const platform::services::FileVersion& version) override {
        platform::log::debug("presentedSubitemAtURL: " + platform::log::quoted(url) + " didGainVersion: " + platform::log::quoted(version.url));
        // The version (a conflict copy) is merged like a document, and discarded only once
        // its content is in the model.
        std::lock_guard<std::mutex> guard(mutex_);
        if (!owner_) return;
        kivCloudCoordinator* owner = owner_;
        owner_->takeDocument(version.url, true, [owner, version] { owner->removeGainedVersion(version); });
    }
    void presentedSubitemDidLoseVersion(const std::string& url, const platform::services::FileVersion& version) override {
        platform::log::debug("presentedSubitemAtURL: " + platform::log::quoted(url) + " didLoseVersion: " + platform::log::quoted(version.url));
    }
    void presentedSubitemDidResolveConflictVersion(const std::string& url,
                                                   const platform::services::FileVersion& version) override {
        platform::log::debug("presentedSubitemAtURL: " + platform::log::quoted(url) + " didResolveConflictVersion: " + platform::log::quoted(version.url));
    }
    void presentedItemDidGainVersion(const platform::services::FileVersion& v) override {
        platform::log::debug("presentedItemDidGainVersion: " + platform::log::quoted(v.url));
    }
    void presentedItemDidLoseVersion(const platform::services::FileVersion& v) override {
        platform::log::debug("presentedItemDidLoseVersion: " + platform::log::quoted(v.url));
    }
    void presentedItemDidResolveConflictVersion(const platform::services::FileVersion& v) override {
        platform::log::debug("presentedItemDidResolveConflictVersion: " + platform::log::quoted(v.url));
    }

private:
    std::mutex mutex_;
    kivCloudCoordinator* owner_;
    std::string url_;
};

// ---- the shared coordinator ----

kivCloudCoordinator& kivCloudCoordinator::coordinator() {
    auto& slot = cloudcoordinator::sharedSlot();
    if (!slot) {
        slot.reset(new kivCloudCoordinator());
        platform::registerReset(cloudcoordinator::kResetKey, [] {
            auto gone = std::move(cloudcoordinator::sharedSlot());
            gone.reset();
            cloudcoordinator::testContainer().reset();
        });
        slot->init();
    }
    return *slot;
}

void kivCloudCoordinator::setContainerForTesting(std::shared_ptr<platform::services::CloudContainer> container) {
    cloudcoordinator::testContainer() = std::move(container);
}

std::shared_ptr<platform::services::CloudContainer> kivCloudCoordinator::container() const {
    // While the presenter is registered, the container it is registered with. Read on the main
    // loop, which alone changes it, or within a delivery, which unregistering waits for.
    if (presentedIn_) return presentedIn_;
    if (auto c = cloudcoordinator::testContainer()) return c;
    return platform::services::CloudContainer::shared();
}

int32_t kivCloudCoordinator::cloudStatus() { return coordinator().status(); }

std::string kivCloudCoordinator::cloudStatusDescription(int32_t code) {
    if (code < StatusOff || code > StatusHalted) code = StatusNotAvailable;
    return platform::localized(cloudcoordinator::kStatusTexts[code]);
}

void kivCloudCoordinator::iCloudPost() {
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle(CloudStatusNotification);
}

std::optional<std::string> kivCloudCoordinator::fileNameFor(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return std::nullopt;
    auto guid = d->kivGUID();
    if (!guid || guid->empty()) return std::nullopt;
    return *guid + cloudcoordinator::kDocumentSuffix;
}

bool kivCloudCoordinator::isCloudVersion(const std::shared_ptr<kivFolderVersion>& v) { return v && v->isCloudVersion(); }

kivCloudCoordinator::kivCloudCoordinator() = default;

kivCloudCoordinator::~kivCloudCoordinator() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    endSearch();
    unregisterPresenter();
    stopWorker();
}

void kivCloudCoordinator::init() {
    status_ = StatusStarting;
    auto& defaults = platform::UserDefaults::standard();
    isCloudEnabled_ = defaults.boolForKey(kCloudEnabledKey);
    versionsCount_ = defaults.integerForKey(kCloudVersionsCountKey);
    if (versionsCount_ <= 0) versionsCount_ = 10;
    // Before any count is made: a copied or restored installation counts under a new name.
    cloudstates::followHome();
    if (isCloudEnabled_) {
        if (auto data = defaults.dataForKey(kCloudTokenKey)) iCloudToken_ = platform::services::IdentityToken::fromData(*data);
    } else {
        status_ = StatusOff;
    }
    startCloud();
}

// ---- settings ----

void kivCloudCoordinator::setIsCloudEnabled(bool on) {
    if (on == isCloudEnabled_) return;
    isCloudEnabled_ = on;
    platform::UserDefaults::standard().setBool(on, kCloudEnabledKey);
    if (on) {
        startCloud();
        initiateSearch();
    } else {
        stopCloud(StatusOff);
    }
}

void kivCloudCoordinator::setVersionsCount(int64_t count) {
    if (count == versionsCount_) return;
    versionsCount_ = count;
    platform::UserDefaults::standard().setInteger(count, kCloudVersionsCountKey);
}

// ---- lifecycle ----

void kivCloudCoordinator::startCloud() {
    if (!isCloudEnabled_) return;
    auto current = container()->ubiquityIdentityToken();
    status_ = StatusStarting;
    auto& defaults = platform::UserDefaults::standard();
    if (!iCloudToken_) {
        iCloudToken_ = current;
        if (current) {
            defaults.setObject(current->data(), kCloudTokenKey);
            isNeedFullCloudSync_ = true;
        } else {
            defaults.removeObjectForKey(kCloudTokenKey);
            status_ = StatusNotAvailable;
        }
    } else if (current != iCloudToken_) {
        isNeedFullCloudSync_ = true;
    }
    if (!observingIdentity_) {
        observingIdentity_ = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            platform::services::kCloudIdentityDidChangeNotification, nullptr,
            [this](const platform::Notification& n) {
                // Posted on any thread; the status work belongs to the main loop.
                platform::dispatchMain([this, alive = std::weak_ptr<int>(alive_), n] {
                    if (alive.lock()) iCloudAccountAvailabilityChanged(n);
                });
            },
            this);
    }
    if (status_ == StatusStarting || status_ == StatusAccountChanged) {
        auto c = container();
        enqueueWork([this, c] {
            auto url = c->containerURL();
            platform::dispatchMain([this, alive = std::weak_ptr<int>(alive_), url] {
                if (alive.lock()) containerFound(url);
            });
        });
    }
    iCloudPost();
}

void kivCloudCoordinator::containerFound(const std::optional<std::string>& url) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        ubiquityContainer_ = url;
    }
    if (url) {
        // The records of the documents exchanged are about the container they were kept with.
        const auto identity = container()->ubiquityIdentityToken();
        containerHoldsRecords_ = !cloudstates::followContainer(identity ? identity->value() : *url);
    }
    // A stop or halt while the look-up ran is not undone by it.
    if (url && isCloudEnabled_ && (status_ == StatusStarting || status_ == StatusAccountChanged)) {
        status_ = StatusActive;
        activateFilePresenting();
        // What others wrote while this device was away is gathered now; what waited in the
        // queue goes up once that is merged, so it never overwrites what it has not seen.
        initiateSearch();
        if (!metadataSearch_) {
            queueChangedDocuments();
            syncDiagrams();
        }
    }
    iCloudPost();
    PV_CHECK_INVARIANT(verify(true));
}

std::optional<std::string> kivCloudCoordinator::ubiquityContainer() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ubiquityContainer_;
}

void kivCloudCoordinator::iCloudAccountAvailabilityChanged(const platform::Notification&) {
    if (status_ == StatusOff) return;
    auto current = container()->ubiquityIdentityToken();
    if (iCloudToken_ && current != iCloudToken_) {
        isNeedFullCloudSync_ = true;
        if (!current) haltCloud(StatusNotAvailable);
    } else if (!iCloudToken_ && current) {
        isNeedFullCloudSync_ = true;
        startCloud();
    } else if (!iCloudToken_ && !current) {
        haltCloud(StatusNotAvailable);
    }
}

void kivCloudCoordinator::haltCloud(int32_t code) {
    {
        std::lock_guard<std::mutex> guard(listLock_);
        syncList_.clear();
    }
    isNeedFullCloudSync_ = true;
    if (status_ == StatusActive) {
        status_ = code;
        // Nothing is merged any more: the presenter goes, and a running search with it.
        unregisterPresenter();
        endSearch();
        iCloudPost();
    }
    PV_CHECK_INVARIANT(verify(true));
}

void kivCloudCoordinator::stopCloud(int32_t code) {
    haltCloud(code);
    if (iCloudToken_) {
        iCloudToken_.reset();
        platform::UserDefaults::standard().removeObjectForKey(kCloudTokenKey);
    }
    PV_CHECK_INVARIANT(verify(true));
}

void kivCloudCoordinator::activateFilePresenting() {
    if (status_ != StatusActive || presenterRegistered_) return;
    auto url = ubiquityContainer();
    if (!url) return;
    presenter_ = std::make_shared<Presenter>(*this, *url);
    presentedIn_ = container();
    presentedIn_->addFilePresenter(presenter_);
    presenterRegistered_ = true;
}

void kivCloudCoordinator::pauseFilePresenting() {
    if (status_ != StatusActive) return;
    unregisterPresenter();
}

void kivCloudCoordinator::unregisterPresenter() {
    if (!presenterRegistered_ || !presenter_) return;
    if (presentedIn_) presentedIn_->removeFilePresenter(presenter_.get());
    // Waits for a delivery under way; only then may the container go.
    presenter_->detach();
    presenter_.reset();
    presentedIn_.reset();
    presenterRegistered_ = false;
}

// ---- the worker thread ----

void kivCloudCoordinator::enqueueWork(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(workMutex_);
    if (stopping_) return;
    work_.push_back(std::move(work));
    if (!worker_.joinable()) worker_ = std::thread([this] { workerMain(); });
    workCV_.notify_all();
}

void kivCloudCoordinator::workerMain() {
    std::unique_lock<std::mutex> guard(workMutex_);
    for (;;) {
        workCV_.wait(guard, [this] { return stopping_ || !work_.empty(); });
        if (work_.empty()) return;  // stopping with nothing left
        auto next = std::move(work_.front());
        work_.pop_front();
        working_ = true;
        guard.unlock();
        next();
        guard.lock();
        working_ = false;
        workCV_.notify_all();
    }
}

void kivCloudCoordinator::stopWorker() {
    {
        std::lock_guard<std::mutex> guard(workMutex_);
        stopping_ = true;
        workCV_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
}

void kivCloudCoordinator::waitForCloudQueue() {
    for (int round = 0; round < 100; ++round) {
        {
            std::unique_lock<std::mutex> guard(workMutex_);
            workCV_.wait(guard, [this] { return work_.empty() && !working_; });
        }
        platform::RunLoop::main().runUntilIdle();
        std::lock_guard<std::mutex> guard(workMutex_);
        if (work_.empty() && !working_) return;
    }
}

// ---- uploads ----

bool kivCloudCoordinator::isInSkipList(const kivDiagramm* d) {
    std::lock_guard<std::mutex> guard(skipLock_);
    return std::any_of(skipSyncList_.begin(), skipSyncList_.end(), [d](const auto& s) { return s.get() == d; });
}

void kivCloudCoordinator::addToSkipList(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    std::lock_guard<std::mutex> guard(skipLock_);
    skipSyncList_.push_back(d);
}

void kivCloudCoordinator::removeFromSkipList(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    std::lock_guard<std::mutex> guard(skipLock_);
    // One entry: a diagram added twice by nested steps stays until its last removal.
    auto it = std::find(skipSyncList_.begin(), skipSyncList_.end(), d);
    if (it != skipSyncList_.end()) skipSyncList_.erase(it);
}

std::vector<std::shared_ptr<kivDiagramm>> kivCloudCoordinator::syncList() {
    std::lock_guard<std::mutex> guard(listLock_);
    return syncList_;
}

std::vector<std::shared_ptr<kivDiagramm>> kivCloudCoordinator::skipSyncList() {
    std::lock_guard<std::mutex> guard(skipLock_);
    return skipSyncList_;
}

void kivCloudCoordinator::diagrammNeedSync(const std::shared_ptr<kivDiagramm>& d) {
    if (!d || isInSkipList(d.get())) return;
    auto f = d->folderDiagramm();
    // A nested diagram saved while its document is written or merged rides with it.
    if (!f || isInSkipList(f.get()) || isKeptOnThisSide(f)) return;
    // Remembered across launches: an edit made while the cloud is off goes up at its next start,
    // the Desktop's catalog too (which shares only while the cloud is on: a folder shared with
    // the cloud off reaches the other sides' Desktops with it).
    const auto guid = f->kivGUID();
    if (guid && (f->syncMode() == SyncModeVersion || *guid == SystemGUIDDesktop)) cloudstates::markChanged(*guid);
    if (f->syncMode() == SyncModeNone) return;
    std::lock_guard<std::mutex> guard(listLock_);
    if (std::find(syncList_.begin(), syncList_.end(), f) == syncList_.end()) syncList_.push_back(f);
}

void kivCloudCoordinator::syncDiagrams() {
    if (status_ != StatusActive) return;
    // The skip list is read first: the list lock is never held while waiting for another.
    const auto skipped = skipSyncList();
    std::vector<std::shared_ptr<kivDiagramm>> copy;
    {
        std::lock_guard<std::mutex> guard(listLock_);
        std::erase_if(syncList_, [&](const auto& d) {
            return std::find(skipped.begin(), skipped.end(), d) != skipped.end();
        });
        copy.swap(syncList_);
    }
    for (const auto& d : copy)
        if (!isWrittenAlready(d)) saveDiagrammToCloud(d);
    PV_CHECK_INVARIANT(verify(true));
}

void kivCloudCoordinator::syncAllDiagrams() {
    auto app = AppDelegate_Base::sharedDelegate();
    if (!app || !app->rootDiagramm()) return;
    std::vector<std::shared_ptr<kivDiagramm>> all;
    app->rootDiagramm()->addFolderDiagrammTo(all);
    {
        std::lock_guard<std::mutex> guard(listLock_);
        syncList_.clear();
    }
    for (const auto& d : all) diagrammNeedSync(d);
    syncDiagrams();
}

std::optional<std::string> kivCloudCoordinator::urlFor(const std::shared_ptr<kivDiagramm>& d) {
    auto name = fileNameFor(d);
    auto root = ubiquityContainer();
    if (!name || !root) return std::nullopt;
    return (cloudcoordinator::fs::path(*root) / cloudcoordinator::kDocumentsFolder / *name).string();
}

void kivCloudCoordinator::saveDiagrammToCloud(const std::shared_ptr<kivDiagramm>& d) {
    if (!d || status_ != StatusActive || d->syncMode() == SyncModeNone || takesDocumentFirst(d)) return;
    writeDiagramm(d);
}

void kivCloudCoordinator::writeDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    if (!d || status_ != StatusActive) return;
    const int32_t mode = d->syncMode();
    if (mode == SyncModeNone) return;
    // The bytes are made on the main loop (making them saves the diagram, which must not
    // queue it again); the file is written on the worker thread.
    std::vector<uint8_t> bytes;
    std::optional<cloudmark::Mark> mark;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        addToSkipList(d);
        bytes = makeDocument(d, mode == SyncModeCatalog ? SyncModeCatalog : SyncModeVersion);
        removeFromSkipList(d);
        // Made, the document may carry every identifier the store has given.
        if (auto root = ubiquityContainer()) mark = cloudmark::toPublish(*root);
    }
    writeDocument(d, std::move(bytes), std::move(mark));
}

void kivCloudCoordinator::writeDocument(const std::shared_ptr<kivDiagramm>& d, std::vector<uint8_t> bytes,
                                        std::optional<cloudmark::Mark> mark) {
    auto url = urlFor(d);
    if (!url) return;
    auto c = container();
    std::weak_ptr<kivDiagramm> weak = d;
    const std::string name = d->name().value_or("");  // read here: the model belongs to the main thread
    const OptString guid = d->kivGUID();
    const platform::services::FilePresenter* own = presenter_.get();
    enqueueWork([this, c, own, url = *url, bytes = std::move(bytes), weak, name, guid, mark = std::move(mark)] {
        // What the document may carry is noted first: a restore of this side's data is found at
        // its next start even when it comes right after this write.
        if (mark) cloudmark::write(*mark);
        auto written = c->coordinateWrite(url, platform::services::CloudContainer::WriteKind::Replacing, own,
                                          [&](const std::string& path) {
                                              std::lock_guard<std::recursive_mutex> guard(lock_);
                                              // Bytes the document holds already are not written
                                              // again: a rewrite would only race other writers.
                                              auto held = platform::FileManager::contents(path);
                                              const bool same = held && *held.value == bytes;
                                              platform::log::debug((same ? "Unchanged: " : "Writing: ") + platform::log::quoted(url));
                                              auto done = same ? platform::FileStatus::success()
                                                               : platform::AtomicFile::write(path, bytes);
                                              const std::string body = clouddocuments::fingerprint(bytes);
                                              if (done) clouddocuments::remember(body);
                                              rememberStamp(path, body);
                                              return done;
                                          });
        if (written) return;
        platform::log::warning("Cannot write the cloud document " + platform::log::quoted(url) + ": " + written.error);
        // Not in the container: the state stays owed, and its body is not known to be there.
        if (guid) cloudstates::unwritten(*guid, clouddocuments::fingerprint(bytes));
        // The user learns it once per failed write, with the reason (the folder full or
        // read-only) and what is kept.
        AppDelegate_Base::reportShared(
            errortext::make(errortext::kCloudNotWritten, name, errortext::reason(written.code, written.error)));
        // Queued again: the next save writes it when the folder takes writes again.
        platform::dispatchMain([this, alive = std::weak_ptr<int>(alive_), weak] {
            if (!alive.lock()) return;
            auto again = weak.lock();
            if (!again) return;
            std::lock_guard<std::mutex> guard(listLock_);
            if (std::find(syncList_.begin(), syncList_.end(), again) == syncList_.end()) syncList_.push_back(again);
        });
    });
}

void kivCloudCoordinator::rememberStamp(const std::string& path, const std::string& body) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::string name = cloudcoordinator::fs::path(path).filename().string();
    if (platform::FileManager::fileExists(path)) selfFilesStamps_[name] = {cloudcoordinator::modificationDateOf(path), body};
    else selfFilesStamps_.erase(name);
}

bool kivCloudCoordinator::isOwnLastWrite(const std::string& url, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto stamp = selfFilesStamps_.find(cloudcoordinator::fs::path(url).filename().string());
    // The date alone does not tell: files made within one tick of the clock share it, and a
    // sync tool may give its copy the sender's date.
    return stamp != selfFilesStamps_.end() && stamp->second.first == cloudcoordinator::modificationDateOf(url) &&
           stamp->second.second == clouddocuments::fingerprint(bytes);
}

void kivCloudCoordinator::removeFromCloud(const std::shared_ptr<kivDiagramm>& d) {
    // A folder that stops sharing because its document is gone stops here only.
    if (!d || d->syncMode() == SyncModeNone || stoppingHere_) return;
    // Taken out on purpose, with the cloud on or off: a copy that turns up again is not
    // shared here again.
    if (auto guid = d->kivGUID()) cloudstates::mark(cloudstates::Mark::Withdrawn, *guid);
    if (status_ != StatusActive) return;
    if (auto url = urlFor(d)) deleteDocumentAt(*url);
}

void kivCloudCoordinator::deleteDocumentAt(const std::string& url) {
    auto c = container();
    const platform::services::FilePresenter* own = presenter_.get();
    enqueueWork([this, c, own, url] {
        c->coordinateWrite(url, platform::services::CloudContainer::WriteKind::Deleting, own, [&](const std::string& path) {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            if (!platform::FileManager::fileExists(path)) return platform::FileStatus::success();
            return platform::FileManager::removeItem(path);
        });
    });
}

void kivCloudCoordinator::removeGainedVersion(const platform::services::FileVersion& version) {
    auto c = container();
    enqueueWork([this, c, version] {
        c->coordinateWrite(version.url, platform::services::CloudContainer::WriteKind::Deleting, nullptr, [&](const std::string&) {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            return c->removeVersion(version);
        });
    });
}

// ---- incoming documents ----

void kivCloudCoordinator::initiateSearch() {
    // Before the container is found the search has nothing to look at: finding it starts one.
    if (!isCloudEnabled_ || metadataSearch_ || status_ != StatusActive) return;
    auto query = platform::services::MetadataQuery::make(container(), cloudcoordinator::kDocumentsFolder);
    auto& center = platform::NotificationCenter::defaultCenter();
    queryObservers_.push_back(center.addObserver(platform::services::kMetadataQueryDidUpdateNotification, query.get(),
                                                 [](const platform::Notification&) {
                                                     platform::log::debug("A data batch has been received");
                                                 }));
    queryObservers_.push_back(center.addObserver(platform::services::kMetadataQueryDidFinishGatheringNotification,
                                                 query.get(),
                                                 [this](const platform::Notification&) { initalGatherComplete(); }));
    metadataSearch_ = query;
    if (!query->start()) endSearch();
}

void kivCloudCoordinator::endSearch() {
    if (metadataSearch_) metadataSearch_->stop();
    metadataSearch_.reset();
    // Observers of a query that is gone would answer the next one made at its address.
    for (auto token : queryObservers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
    queryObservers_.clear();
}

void kivCloudCoordinator::initalGatherComplete() {
    auto query = metadataSearch_;
    if (!query) return;
    query->stop();
    const auto results = query->results();
    endSearch();
    // The Desktop's catalog first: the shared folders exist before their contents arrive, so
    // no content waits in a placeholder folder only to be moved once the catalog comes.
    std::vector<platform::services::CloudItem> ordered;
    ordered.reserve(results.size());
    std::vector<std::string> present;
    for (const auto& item : results) present.push_back(item.name);
    const std::string catalog = std::string(SystemGUIDDesktop) + cloudcoordinator::kDocumentSuffix;
    for (const auto& item : results)
        if (item.name == catalog) ordered.push_back(item);
    for (const auto& item : results)
        if (item.name != catalog) ordered.push_back(item);
    for (const auto& item : ordered) {
        platform::log::debug("LP: " + platform::log::quoted(item.name));
        // A conflict copy a sync tool left, or a name with a space (a copy some tool made):
        // merged like any other, then removed once its content is in.
        if (!item.versionOf.empty()) {
            const platform::services::FileVersion version{item.url, item.versionOf, item.contentChangeDate, true};
            takeDocument(item.url, true, [this, version] { removeGainedVersion(version); });
        } else if (item.name.find(' ') != std::string::npos) {
            takeDocument(item.url, true, [this, url = item.url] { deleteDocumentAt(url); });
        } else {
            checkAndUpdateFromURL(item.url);
        }
    }
    // The documents are read on the worker thread, in order, each merge handed to the main
    // loop: what changed here while the cloud was off is queued, and the uploads run, after
    // those merges.
    // The sync reads and marks the model, so it waits while a job holds it.
    enqueueWork([this, alive = std::weak_ptr<int>(alive_), present] {
        platform::dispatchMain(
            [this, alive, present] {
                if (!alive.lock()) return;
                // A folder whose document another side took out stops sharing before anything
                // of it goes up again.
                followGoneDocuments(present);
                queueChangedDocuments();
                syncDiagrams();
            },
            true);
    });
}

bool kivCloudCoordinator::fileIsDownloaded(const std::string& url) {
    auto c = container();
    auto ubiquitous = c->isUbiquitousItem(url);
    auto downloaded = c->isDownloaded(url);
    return ubiquitous.value_or(false) && downloaded.value_or(false);
}

bool kivCloudCoordinator::downloadFileIfNotAvailable(const std::string& url) {
    auto c = container();
    auto ubiquitous = c->isUbiquitousItem(url);
    auto downloaded = c->isDownloaded(url);
    if (!ubiquitous || !downloaded) return true;
    if (*downloaded) return true;
    c->startDownloading(url);
    return false;
}

void kivCloudCoordinator::checkAndUpdateFromURL(const std::string& url) { takeDocument(url, false, {}); }

void kivCloudCoordinator::takeDocument(const std::string& url, bool isCopy, std::function<void()> afterMerge) {
    if (status_ != StatusActive || !isCloudEnabled_) return;
    // Only documents (conflict copies keep the suffix too).
    if (cloudcoordinator::fs::path(url).extension() != cloudcoordinator::kDocumentSuffix) return;
    if (!fileIsDownloaded(url)) {
        downloadFileIfNotAvailable(url);
        return;
    }
    // Read whole under coordination (a writer elsewhere is never seen half-way), never on the
    // main loop: a document may be large. The merge is handed to the main loop. The container
    // is taken here, on the calling thread: the worker never reads the presenter's container,
    // which the main loop lets go when the cloud stops, and the read holds its own reference.
    auto readThenMerge = [this, c = container(), url, isCopy, after = std::move(afterMerge)] {
        std::vector<uint8_t> bytes;
        if (!cloudcoordinator::readDocument(*c, url, bytes)) return;
        if (!isCopy && isOwnLastWrite(url, bytes)) {
            platform::log::debug("Skipped");
            // A take-first ask ends at the document's next read, also when it brings nothing.
            std::lock_guard<std::recursive_mutex> guard(lock_);
            mergeAgain_.erase(cloudcoordinator::fs::path(url).filename().string());
            return;
        }
        // A model item: it waits while a job holds the model, and keeps its place among the
        // other model items (the start's sync, queued after the reads, runs after the merges).
        platform::dispatchMain(
            [this, alive = std::weak_ptr<int>(alive_), url, bytes = std::move(bytes), after] {
                if (alive.lock()) mergeOnMain(url, bytes, after);
            },
            true);
    };
    if (platform::RunLoop::isMainThread()) enqueueWork(std::move(readThenMerge));
    else readThenMerge();
}

void kivCloudCoordinator::mergeOnMain(const std::string& url, const std::vector<uint8_t>& bytes,
                                      std::function<void()> afterMerge) {
    switch (mergeIfNew(url, bytes)) {
        case Outcome::Merged:
            if (afterMerge) afterMerge();
            break;
        case Outcome::NotWhole: readAgainLater(url, std::move(afterMerge)); break;
        case Outcome::Refused: break;
    }
    PV_CHECK_INVARIANT(verify(true));
}

void kivCloudCoordinator::updateFolderFrom(const std::string& url) {
    std::vector<uint8_t> bytes;
    if (cloudcoordinator::readDocument(*container(), url, bytes)) updateFolderFrom(url, bytes);
}

void kivCloudCoordinator::updateFolderFrom(const std::string& url, const std::vector<uint8_t>& bytes) {
    mergeIfNew(url, bytes);
    PV_CHECK_INVARIANT(verify(true));
}

kivCloudCoordinator::Outcome kivCloudCoordinator::mergeIfNew(const std::string& url, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::string name = cloudcoordinator::fs::path(url).filename().string();
    // A take-first ask is for the document's next read alone, whatever that brings (a body
    // merged before or not, one set aside, a folder stopped here): it never waits for a later one.
    const bool askedAgain = mergeAgain_.erase(name) > 0;
    // The switch may have gone off while the document waited for the main loop.
    if (status_ != StatusActive || !isCloudEnabled_) return Outcome::Refused;
    if (isSetAside(name, bytes)) {
        platform::log::debug("Set aside, not merged: " + platform::log::quoted(url));
        return Outcome::Refused;
    }
    const std::string fingerprint = clouddocuments::fingerprint(bytes);
    // A document back whose folder stopped sharing here while it was gone is taken in again.
    const std::string stem = cloudcoordinator::fs::path(name).stem().string();
    if (clouddocuments::isKnown(fingerprint) && !cloudstates::isMarked(cloudstates::Mark::StoppedHere, stem) &&
        !askedAgain) {
        forgetUnsettled(name);
        if (takeOutIfWithdrawn(url)) return Outcome::Merged;
        platform::log::debug("Merged already: " + platform::log::quoted(url));
        // A version state here already; a catalog files none.
        const auto local = cloudlocalcopy::localCopyOf(stem);
        platform::log::info(local && local->syncMode() == SyncModeCatalog ? kSkippedCatalogLog : kSkippedDuplicateLog);
        sendIfBehind(name, fingerprint);
        return Outcome::Merged;
    }
    platform::log::debug("Merging " + platform::log::quoted(url));
    std::string readError;
    const bool read = mergeDocument(bytes, fingerprint, &readError);
    // Only the folders of a versions document taken (a catalog here): its body is not remembered.
    const bool inPart = std::exchange(takenInPart_, false);
    if (!read) {
        // Cut short by a quit: nothing was merged, and the next start reads it again.
        if (platform::Jobs::shared().isStopping()) {
            platform::log::info("Merge stopped by the quit: " + url);
            return Outcome::Refused;
        }
        if (!hasStoodStill(name, bytes)) {
            platform::log::debug("Not whole yet, read again once it stands still: " + platform::log::quoted(url) + " (" + readError + ")");
            return Outcome::NotWhole;
        }
        setAside(name, bytes, readError);
        return Outcome::Refused;
    }
    forgetUnsettled(name);
    if (auto why = std::exchange(refusal_, {}); !why.empty()) {
        setAside(name, bytes, why, std::exchange(refusedFolder_, {}));
        return Outcome::Refused;
    }
    if (std::exchange(takeOut_, false)) {
        platform::log::info("A cloud document of a folder deleted here turned up again: taken out " + platform::log::quoted(url));
        deleteDocumentAt(url);
        return Outcome::Merged;
    }
    if (!inPart) clouddocuments::remember(fingerprint);
    // A local state newer than the document's goes up now that the merge is done, and so do
    // the states of this side's own the merge kept as versions.
    if (auto newer = std::exchange(sendAfterMerge_, nullptr)) writeDiagramm(newer);
    for (const auto& kept : std::exchange(publishAfterMerge_, {})) saveDiagrammToCloud(kept);
    return Outcome::Merged;
}
