// The merge of one cloud document into the local model, under the coordinator lock on the main
// loop. Catalog mode reconciles a diagram's folders; version mode replaces an older local copy,
// or adds the incoming diagram as a dated cloud version beside a newer one (which is then
// written back). Older and newer follow the change counts where the document carries them (a
// local state never counted takes part as what it goes up with: CloudDocumentStates.h), else the
// change dates. A document no local folder refers to gets a placeholder folder in the
// shared-folders folder.
//
// Every diagram the merge changes sits in the skip list from before its first change until
// after its last save, so the merge never queues what it wrote for upload; the incoming
// diagram ends with its block-sync flag set. What the merge leaves unsaved (a folder's holder
// marked changed) is marked not to be uploaded until the user changes it, and nothing the
// merge put in the upload queue stays there.
#include <algorithm>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudLocalCopy.h"
#include "exchange/CloudMerge.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace cloudfoldermerge {

constexpr const char* kNoGUID = "The document names no diagram.";
constexpr const char* kOtherFolder = "its diagram has the GUID of the diagram of the folder \"%@\" here.";
// Where a placeholder folder is asked for in the shared-folders folder.
const platform::Rect kPlaceholderRect{62, 82, 150, 120};
// Folder change notices of a version merge come after the merge has settled.
constexpr double kFolderNoticeDelay = 1.0;

using FolderList = std::vector<std::shared_ptr<kivFolder>>;

FolderList foldersOf(const OptString& guid) {
    FolderList list;
    for (const auto& o : kivDiagramm::foldersForDiagram(guid)) {
        if (auto f = std::dynamic_pointer_cast<kivFolder>(o)) list.push_back(f);
    }
    return list;
}

std::shared_ptr<kivFolder> makePlaceholder(const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid) {
    auto app = AppDelegate_Base::sharedDelegate();
    auto shared = app ? app->sharedFolderDiagramm() : nullptr;
    if (!shared) return nullptr;
    auto folder = makeRecord<kivFolder>(incoming->name(), shared->safeRectForRect(kPlaceholderRect));
    folder->setKivDrillDownGUID(guid);
    shared->addObject(folder);
    folder->save();
    shared->fitSize();
    return folder;
}

// An incoming state is here already when no folder has an empty place for it (its drill-down
// slot or a version entry waiting for its diagram) and a folder shows or keeps a diagram that
// stores the same: equal states are kept once, whatever their dates and GUIDs (the incoming
// diagram is given new GUIDs when it lands beside a newer local copy), and two states that
// differ in anything stored (one date, or one field no screen shows) are two.
bool isDuplicate(const FolderList& folders, const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid) {
    for (const auto& f : folders) {
        if (f->kivDrillDownGUID() == guid && !f->haveDrillDown()) return false;
        if (!f->versions()) continue;
        for (const auto& v : *f->versions())
            if (v->linkGUID() == guid && !v->diagramm()) return false;
    }
    const std::string stored = cloudstates::contentOf(incoming);
    auto same = [&](const std::shared_ptr<kivDiagramm>& d) { return d && cloudstates::contentOf(d) == stored; };
    for (const auto& f : folders) {
        if (f->haveDrillDown() && same(f->drillDown())) return true;
        if (!f->versions()) continue;
        for (const auto& v : *f->versions())
            if (same(v->diagramm())) return true;
    }
    return false;
}

void postFolderChangedLater(const std::shared_ptr<kivFolder>& f) {
    std::weak_ptr<kivObject> weak = f;
    platform::RunLoop::main().performAfterDelay(kFolderNoticeDelay, [weak] {
        if (auto o = weak.lock()) o->makeChangedNotification();
    });
}

// The mode the merge follows: catalog when either side shares as a catalog, else versions
// when either side does, else none.
int32_t mergeMode(int32_t localMode, int32_t incomingMode) {
    if (localMode == SyncModeCatalog || incomingMode == SyncModeCatalog) return SyncModeCatalog;
    if (localMode == SyncModeVersion || incomingMode == SyncModeVersion) return SyncModeVersion;
    return SyncModeNone;
}

// `d` becomes the diagram of the folder's version entries for the document (with
// `emptyEntriesOnly`, of those without one, each saved); it is saved in the folder first when
// it has no row yet. YES when an entry took it.
bool holdInVersions(const std::shared_ptr<kivFolder>& f, const std::shared_ptr<kivDiagramm>& d,
                    const OptString& guid, bool emptyEntriesOnly) {
    bool held = false;
    if (!f->versions()) return held;
    for (const auto& v : *f->versions()) {
        if (v->linkGUID() != guid || (emptyEntriesOnly && v->diagramm())) continue;
        if (d->kivID() == 0) {
            d->setParent(f);
            d->setDiagrammID(f->kivID());
            d->objectChanged();
            d->hierarchySave();
        }
        v->setDiagramm(d);
        if (emptyEntriesOnly) v->save();
        held = true;
    }
    return held;
}

// The placeholder folder made for a document that another folder now holds goes: its version
// entry for the document, or the folder itself.
void dropPlaceholder(const std::shared_ptr<kivFolder>& placeholder, const OptString& guid) {
    if (placeholder->versions()) {
        std::shared_ptr<kivFolderVersion> entry;
        for (const auto& v : *placeholder->versions()) {
            if (v->linkGUID() == guid) {
                entry = v;
                break;
            }
        }
        if (entry) placeholder->deleteVersion(entry);
        placeholder->save();
    } else if (auto holder = placeholder->diagramm()) {
        holder->deleteObject(placeholder);
        holder->save();
    }
}

// Whether `local` is the diagram of the folder `folderGUID` here: a folder of that GUID shows or
// keeps it, or it waits in a placeholder folder, or no folder holds it. Otherwise two stores
// made one GUID for the diagrams of two folders, and the document is not this diagram's.
bool isOfFolder(const std::shared_ptr<kivDiagramm>& local, const std::string& folderGUID) {
    FolderList holders = foldersOf(local->kivGUID());
    if (auto parent = std::dynamic_pointer_cast<kivFolder>(local->parent())) holders.push_back(parent);
    if (holders.empty()) return true;
    return std::any_of(holders.begin(), holders.end(), [&](const std::shared_ptr<kivFolder>& f) {
        return f->kivGUID() == folderGUID || CloudMerge::isFolderFromSharedFolders(f);
    });
}

}  // namespace cloudfoldermerge

// Keeps a diagram in the skip list while it lives, so the merge never queues what it writes;
// with `blockSync` the diagram also ends marked not to be uploaded until it is edited.
class kivCloudCoordinator::SkipListed {
public:
    SkipListed(kivCloudCoordinator& owner, std::shared_ptr<kivDiagramm> d, bool blockSync = false)
        : owner_(owner), d_(std::move(d)), blockSync_(blockSync) {
        owner_.addToSkipList(d_);
    }
    ~SkipListed() {
        if (blockSync_) d_->setIsBlockSync(true);
        owner_.removeFromSkipList(d_);
    }
    SkipListed(const SkipListed&) = delete;
    SkipListed& operator=(const SkipListed&) = delete;

private:
    kivCloudCoordinator& owner_;
    std::shared_ptr<kivDiagramm> d_;
    bool blockSync_;
};

// Nothing the merge changes is uploaded by it: what it queued leaves the queue, and what it
// leaves needing a save (that did not need one before) waits for the user's next change.
class kivCloudCoordinator::QuietMerge {
public:
    explicit QuietMerge(kivCloudCoordinator& owner) : c_(owner) {
        {
            std::lock_guard<std::mutex> guard(c_.listLock_);
            queued_ = c_.syncList_;
        }
        for (const auto& d : kivDiagramm::diagrammCache())
            if (d->isNeedSave()) pending_.insert(d.get());
    }
    ~QuietMerge() {
        for (const auto& d : kivDiagramm::diagrammCache())
            if (d->isNeedSave() && !pending_.count(d.get())) d->setIsBlockSync(true);
        std::lock_guard<std::mutex> guard(c_.listLock_);
        // A diagram with a change of the user's own from before the merge stays queued.
        std::erase_if(c_.syncList_, [&](const auto& d) {
            return !pending_.count(d.get()) && std::find(queued_.begin(), queued_.end(), d) == queued_.end();
        });
    }
    QuietMerge(const QuietMerge&) = delete;
    QuietMerge& operator=(const QuietMerge&) = delete;

private:
    kivCloudCoordinator& c_;
    std::vector<std::shared_ptr<kivDiagramm>> queued_;
    std::unordered_set<const kivDiagramm*> pending_;
};

bool kivCloudCoordinator::mergeDocument(const std::vector<uint8_t>& bytes, const std::string& body,
                                        std::string* readError) {
    namespace cm = cloudfoldermerge;
    auto store = DiagramFile::loadDiagramFromPVNData(bytes);
    auto incoming = store ? store->storedDiagramm() : nullptr;
    const OptString guid = store ? store->rootGUID() : std::nullopt;
    if (!incoming || !guid || guid->empty()) {
        const std::string why = store && !store->readError().empty() ? store->readError() : cm::kNoGUID;
        // Not reported here: the caller waits for the file to stand still before it says so.
        platform::log::debug("Cloud document: " + why);
        if (readError) *readError = why;
        return false;
    }
    QuietMerge quiet(*this);
    CloudMerge::inCache(*incoming, false);
    // The end of every path: the incoming diagram is not uploaded again until edited.
    SkipListed finish(*this, incoming, true);
    incoming->clearIDFull(false);

    auto local = cloudlocalcopy::localCopyOf(guid);
    if (local == incoming) local.reset();
    if (local && store->folderGUID() && !cm::isOfFolder(local, *store->folderGUID())) {
        auto holder = std::dynamic_pointer_cast<kivFolder>(local->parent());
        refusal_ = platform::format(platform::localized(cm::kOtherFolder), holder ? holder->name().value_or("") : "");
        refusedFolder_ = incoming->name().value_or("");
        return true;
    }
    const int32_t localMode = local ? local->syncMode() : SyncModeNone;
    const int32_t mode = cm::mergeMode(localMode, store->syncMode());
    if (local && localMode == SyncModeNone && !shareLocalFolder(local, mode)) return true;
    if (mode == SyncModeCatalog) mergeAsCatalog(local, incoming, guid, store->syncMode(), body);
    else if (mode == SyncModeVersion) mergeAsVersion(*store, local, incoming, guid, body);
    return true;
}

bool kivCloudCoordinator::shareLocalFolder(const std::shared_ptr<kivDiagramm>& local, int32_t mode) {
    auto holder = std::dynamic_pointer_cast<kivFolder>(local->parent());
    if (!holder || holder->kivType() != ObjectTypeFolder) return false;
    // Stopped sharing here on purpose: the document goes out again instead.
    if (isWithdrawnHere(local->kivGUID(), std::nullopt)) {
        takeOut_ = true;
        return false;
    }
    SkipListed listed(*this, local);
    holder->setSyncMode(mode);
    holder->save();
    followReturn(holder, local->kivGUID());
    return true;
}

// As a catalog: the local copy takes the incoming objects; without one, a diagram made for
// the document takes them, in every folder that refers to it (or a placeholder).
void kivCloudCoordinator::mergeAsCatalog(const std::shared_ptr<kivDiagramm>& local,
                                         const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid,
                                         int32_t incomingMode, const std::string& body) {
    namespace cm = cloudfoldermerge;
    // Of a versions document (the folder shares as a catalog here) only the folders are taken:
    // its body is not noted as merged, so that it is merged whole once this side shares by
    // versions too, and its state, coming back in that body, is not skipped as known.
    const bool whole = incomingMode == SyncModeCatalog;
    if (!whole) takenInPart_ = true;
    if (local) {
        {
            SkipListed listed(*this, local);
            CloudMerge::syncAsCatalogWith(*local, incoming);
        }
        if (whole) noteCatalog(guid, body, false);
        local->makeSafeChangedNotification();
        return;
    }
    auto folders = cm::foldersOf(guid);
    if (folders.empty() && isWithdrawnHere(guid, std::nullopt)) {
        takeOut_ = true;
        return;
    }
    if (folders.empty()) {
        if (auto made = cm::makePlaceholder(incoming, guid)) folders.push_back(made);
    }
    std::shared_ptr<kivDiagramm> made;
    std::optional<SkipListed> madeListed;
    for (const auto& f : folders) {
        SkipListed holderListed(*this, f->diagramm());
        if (!made) {
            made = kivDiagramm::diagrammWithName(incoming->name(), incoming->rect());
            madeListed.emplace(*this, made);
            made->setKivRefGUID(incoming->kivRefGUID());
            made->setKivGUID(guid);
        }
        if (f->kivDrillDownGUID() == guid) {
            f->addDrillDown(made, false);
            f->setIsNeedSave(true);
        }
        cm::holdInVersions(f, made, guid, false);
        if (f->syncMode() == SyncModeNone) f->setSyncMode(incomingMode);
        f->setIsNeedSave(true);
        f->save();
    }
    if (!made) return;
    CloudMerge::syncAsCatalogWith(*made, incoming);
    if (whole) noteCatalog(guid, body, false);
    made->hierarchySave();
    kivDiagramm::addDiagrammToCache(made);
    madeListed.reset();
    made->makeSafeChangedNotification();
}

// As versions: the newer state stays current. An older local copy is replaced (keeping its
// own work as a version where it has some); a newer one stays, goes up after the merge, and
// the incoming diagram becomes a dated version beside it.
void kivCloudCoordinator::mergeAsVersion(const kivDiagrammStore& store, const std::shared_ptr<kivDiagramm>& local,
                                         const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid,
                                         const std::string& body) {
    // Counts past any a side writes: the document is refused as it stands, and said so.
    if (const auto& counts = store.changeCounts()) {
        if (auto why = cloudstates::outOfBounds(*counts)) {
            refusal_ = *why;
            // Told by the folder the user knows it as.
            auto folder = local ? std::dynamic_pointer_cast<kivFolder>(local->parent()) : nullptr;
            if (!folder) {
                const auto folders = cloudfoldermerge::foldersOf(guid);
                if (!folders.empty()) folder = folders.front();
            }
            refusedFolder_ = folder ? folder->name().value_or("") : incoming->name().value_or("");
            return;
        }
    }
    bool keepsLocal = false;
    if (local) {
        const Verdict verdict = judgeIncoming(local, incoming, store.changeCounts(), store.seenCounts(), body);
        if (verdict == Verdict::Same) {
            platform::log::info(kSkippedDuplicateLog);
            return;
        }
        const bool byDates = verdict == Verdict::ByDates || verdict == Verdict::ByDatesChangedHere;
        keepsLocal = verdict == Verdict::Keep;
        if (byDates)
            keepsLocal = incoming->objectTimestamp() && local->objectTimestamp() &&
                         *local->objectTimestamp() > *incoming->objectTimestamp();
        if (!keepsLocal) {
            replaceLocalCopy(verdict, local, incoming);
            // Replaced (with equal dates it stays): the incoming state is current here now.
            if (local->isTransientObject()) noteTaken(incoming, store.changeCounts(), store.seenCounts(), body);
            return;
        }
        // This side's state is newer than the document's: it goes up once the merge is done.
        sendAfterMerge_ = local;
    }
    placeVersion(store, incoming, guid, keepsLocal, body);
}

void kivCloudCoordinator::replaceLocalCopy(Verdict verdict, const std::shared_ptr<kivDiagramm>& local,
                                           const std::shared_ptr<kivDiagramm>& incoming) {
    SkipListed listed(*this, local);
    if (verdict == Verdict::ByDates || verdict == Verdict::ByDatesChangedHere) {
        keepOwnVersion(local, incoming, verdict == Verdict::ByDates ? OwnWork::Compared : OwnWork::ChangedHere);
        CloudMerge::syncAsVersionWith(*local, incoming);
    } else {
        if (verdict == Verdict::TakeKeepingOwn) keepOwnVersion(local, incoming, OwnWork::Counted);
        if (verdict == Verdict::TakeKeepingOther) keepOwnVersion(local, incoming, OwnWork::OtherSide);
        CloudMerge::replaceWithCloudCopy(*local, incoming);
    }
}

// The incoming diagram becomes a version in the folders that refer to it (or a placeholder),
// unless one of them holds it already.
void kivCloudCoordinator::placeVersion(const kivDiagrammStore& store, const std::shared_ptr<kivDiagramm>& incoming,
                                       const OptString& guid, bool keepsLocal, const std::string& body) {
    namespace cm = cloudfoldermerge;
    auto folders = cm::foldersOf(guid);
    if (folders.empty()) folders = cm::foldersOf(incoming->kivRefGUID());
    // Of a folder deleted here: it does not come back.
    if (folders.empty() && !keepsLocal && isWithdrawnHere(guid, incoming->kivRefGUID())) {
        takeOut_ = true;
        return;
    }
    const OptDate stamp = incoming->objectTimestamp();
    if (stamp && !folders.empty() && cm::isDuplicate(folders, incoming, guid)) {
        platform::log::info(kSkippedDuplicateLog);
        return;
    }
    if (keepsLocal) incoming->clearIDFull(true);
    if (folders.empty()) {
        if (auto made = cm::makePlaceholder(incoming, guid)) folders.push_back(made);
    }
    incoming->setIsTransientObject(false);
    CloudMerge::inCache(*incoming, true);
    std::shared_ptr<kivFolder> placeholder;
    for (const auto& f : folders) {
        if (folders.size() >= 2 && CloudMerge::isFolderFromSharedFolders(f)) {
            placeholder = f;
            continue;
        }
        placeInFolder(f, incoming, guid, stamp, store.syncMode());
        cm::postFolderChangedLater(f);
    }
    if (incoming->objectTimestamp() != stamp) {
        incoming->objectChanged();
        incoming->setObjectTimestamp(stamp);
    }
    incoming->setIsBlockSync(true);
    incoming->hierarchySave();
    // Without a local copy the incoming diagram is the document's diagram here now.
    if (!keepsLocal) noteTaken(incoming, store.changeCounts(), store.seenCounts(), body);
    if (placeholder) cm::dropPlaceholder(placeholder, guid);
}

// Into one folder: its empty drill-down slot for the document, its empty version entries for
// it, or else a new dated cloud version.
void kivCloudCoordinator::placeInFolder(const std::shared_ptr<kivFolder>& f, const std::shared_ptr<kivDiagramm>& incoming,
                                        const OptString& guid, const OptDate& stamp, int32_t incomingMode) {
    namespace cm = cloudfoldermerge;
    SkipListed holderListed(*this, f->diagramm());
    bool placed = false;
    if (f->kivDrillDownGUID() == guid && !f->haveDrillDown()) {
        incoming->objectChanged();
        f->addDrillDown(incoming, false);
        kivTaskQueueManager::queueManager().addFolderDiagramm(incoming);
        placed = true;
    }
    if (cm::holdInVersions(f, incoming, guid, true)) placed = true;
    if (!placed) {
        auto v = kivFolderVersion::create();
        if (incoming->kivID() == 0) {
            incoming->setParent(f);
            incoming->setDiagrammID(f->kivID());
            incoming->objectChanged();
            incoming->setObjectTimestamp(stamp);
            incoming->hierarchySave();
        }
        v->setDiagramm(incoming);
        v->setVersionDate(incoming->objectTimestamp());
        v->setName(versionName(f, kCloudVersionNameFormat, stamp));
        f->insertVersion(v);
        // The state just filed stays, whatever its date.
        pruneVersions(f, &kivFolderVersion::isCloudVersion, v);
    }
    if (f->syncMode() == SyncModeNone) f->setSyncMode(incomingMode);
    f->setIsNeedSave(true);
    f->save();
}
