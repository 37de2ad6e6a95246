// The merge of one cloud document into the local model, under the coordinator lock on the main
// loop. Catalog mode reconciles a diagram's folders; version mode replaces an older local copy,
// or adds the incoming diagram as a dated cloud version beside a newer one (which is then
// written back). Older and newer follow the change counts where both sides have them
// (CloudDocumentStates.h), else the change dates. A document no local folder refers to gets a
// placeholder folder in the shared-folders folder.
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
#include "exchange/CloudLocalCopy.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace cloudfoldermerge {

constexpr const char* kCloudVersionName = "iCloud: %@";
constexpr const char* kNoGUID = "The document names no diagram.";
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

// A version is already here when a diagram with the incoming one's reference GUID (or its
// GUID) and its timestamp sits in a folder's slot or versions: the incoming diagram is given
// new GUIDs when it lands beside a newer local copy, so the GUID alone does not tell.
bool isDuplicate(const FolderList& folders, const std::shared_ptr<kivDiagramm>& incoming, const OptString& guid,
                 double stamp) {
    const OptString ref = incoming->kivRefGUID();
    auto same = [&](const std::shared_ptr<kivDiagramm>& d, const OptDate& date) {
        if (!d || !date || *date != stamp) return false;
        return d->kivGUID() == guid || (ref && d->kivRefGUID() == ref);
    };
    for (const auto& f : folders) {
        if (f->kivDrillDownGUID() == guid && f->haveDrillDown()) {
            if (auto d = f->drillDown(); d && same(d, d->objectTimestamp())) return true;
        }
        if (!f->versions()) continue;
        for (const auto& v : *f->versions()) {
            auto d = v->diagramm();
            if (!d) continue;
            if (same(d, v->versionDate()) || same(d, d->objectTimestamp())) return true;
        }
    }
    return false;
}

void postFolderChangedLater(const std::shared_ptr<kivFolder>& f) {
    std::weak_ptr<kivObject> weak = f;
    platform::RunLoop::main().performAfterDelay(kFolderNoticeDelay, [weak] {
        if (auto o = weak.lock()) o->makeChangedNotification();
    });
}

}  // namespace cloudfoldermerge

bool kivCloudCoordinator::mergeDocument(const std::vector<uint8_t>& bytes, const std::string& body,
                                        std::string* readError) {
    namespace cm = cloudfoldermerge;
    auto store = kivDiagramm::loadDiagramFromPVNData(bytes);
    auto incoming = store ? store->storedDiagramm() : nullptr;
    const OptString guid = store ? store->rootGUID() : std::nullopt;
    if (!incoming || !guid || guid->empty()) {
        const std::string why = store && !store->readError().empty() ? store->readError() : cm::kNoGUID;
        // Not reported here: the caller waits for the file to stand still before it says so.
        platform::log::debug("Cloud document: " + why);
        if (readError) *readError = why;
        return false;
    }
    // Nothing the merge changes is uploaded by it: what it queued leaves the queue, and what
    // it leaves needing a save (that did not need one before) waits for the user's next change.
    struct Quiet {
        kivCloudCoordinator& c;
        std::vector<std::shared_ptr<kivDiagramm>> queued;
        std::unordered_set<const kivDiagramm*> pending;
        explicit Quiet(kivCloudCoordinator& owner) : c(owner) {
            {
                std::lock_guard<std::mutex> guard(c.listLock_);
                queued = c.syncList_;
            }
            for (const auto& d : kivDiagramm::diagrammCache())
                if (d->isNeedSave()) pending.insert(d.get());
        }
        ~Quiet() {
            for (const auto& d : kivDiagramm::diagrammCache())
                if (d->isNeedSave() && !pending.count(d.get())) d->setIsBlockSync(true);
            std::lock_guard<std::mutex> guard(c.listLock_);
            // A diagram with a change of the user's own from before the merge stays queued.
            std::erase_if(c.syncList_, [&](const auto& d) {
                return !pending.count(d.get()) && std::find(queued.begin(), queued.end(), d) == queued.end();
            });
        }
    } quiet{*this};
    incoming->inCache(false);
    addToSkipList(incoming);
    incoming->clearIDFull(false);
    // The end of every path: the incoming diagram is not uploaded again until edited.
    struct Finish {
        kivCloudCoordinator& c;
        std::shared_ptr<kivDiagramm> d;
        ~Finish() {
            d->setIsBlockSync(true);
            c.removeFromSkipList(d);
        }
    } finish{*this, incoming};

    auto local = cloudlocalcopy::localCopyOf(guid);
    if (local == incoming) local.reset();
    const int32_t lm = local ? local->syncMode() : 0;
    const int32_t rm = store->syncMode();
    const int32_t m = (lm == 1 || rm == 1) ? 1 : (lm == 2 || rm == 2) ? 2 : 0;

    if (local && lm == 0) {
        auto holder = std::dynamic_pointer_cast<kivFolder>(local->parent());
        if (!holder || holder->kivType() != ObjectTypeFolder) return true;
        addToSkipList(local);
        holder->setSyncMode(m);
        holder->save();
        removeFromSkipList(local);
    }

    if (m == 1 && local) {
        addToSkipList(local);
        local->syncAsCatalogWith(incoming);
        removeFromSkipList(local);
        local->makeSafeChangedNotification();
        return true;
    }

    if (m == 1) {
        auto folders = cm::foldersOf(guid);
        if (folders.empty()) {
            if (auto made = cm::makePlaceholder(incoming, guid)) folders.push_back(made);
        }
        std::shared_ptr<kivDiagramm> made;
        for (const auto& f : folders) {
            auto holder = f->diagramm();
            addToSkipList(holder);
            if (!made) {
                made = kivDiagramm::diagrammWithName(incoming->name(), incoming->rect());
                addToSkipList(made);
                made->setKivRefGUID(incoming->kivRefGUID());
                made->setKivGUID(guid);
            }
            if (f->kivDrillDownGUID() == guid) {
                f->addDrillDown(made, false);
                f->setIsNeedSave(true);
            }
            if (f->versions()) {
                for (const auto& v : *f->versions()) {
                    if (v->linkGUID() != guid) continue;
                    if (made->kivID() == 0) {
                        made->setParent(f);
                        made->setDiagrammID(f->kivID());
                        made->objectChanged();
                        made->hierarchySave();
                    }
                    v->setDiagramm(made);
                }
            }
            if (f->syncMode() == 0) f->setSyncMode(rm);
            f->setIsNeedSave(true);
            f->save();
            removeFromSkipList(holder);
        }
        if (made) {
            made->syncAsCatalogWith(incoming);
            made->hierarchySave();
            kivDiagramm::addDiagrammToCache(made);
            removeFromSkipList(made);
            made->makeSafeChangedNotification();
        }
        return true;
    }

    if (m != 2) return true;
    bool keepsLocal = false;
    if (local) {
        const Verdict verdict = judgeIncoming(local, store->changeCounts(), body);
        if (verdict == Verdict::Same) {
            platform::log::info(kSkippedDuplicateLog);
            return true;
        }
        const bool byDates = verdict == Verdict::ByDates || verdict == Verdict::ByDatesChangedHere;
        keepsLocal = verdict == Verdict::Keep;
        if (byDates)
            keepsLocal = incoming->objectTimestamp() && local->objectTimestamp() &&
                         *local->objectTimestamp() > *incoming->objectTimestamp();
        if (!keepsLocal) {
            addToSkipList(local);
            if (byDates) {
                keepOwnVersion(local, incoming,
                               verdict == Verdict::ByDates ? OwnWork::Compared : OwnWork::ChangedHere);
                local->syncAsVersionWith(incoming);
            } else {
                if (verdict == Verdict::TakeKeepingOwn) keepOwnVersion(local, incoming, OwnWork::Counted);
                local->replaceWithCloudCopy(incoming);
            }
            removeFromSkipList(local);
            // Replaced (with equal dates it stays): the incoming state is current here now.
            if (local->isTransientObject()) noteTaken(incoming, store->changeCounts(), body);
            return true;
        }
        // This side's state is newer than the document's: it goes up once the merge is done.
        sendAfterMerge_ = local;
    }

    // The incoming diagram becomes a version.
    auto folders = cm::foldersOf(guid);
    if (folders.empty()) folders = cm::foldersOf(incoming->kivRefGUID());
    const OptDate stamp = incoming->objectTimestamp();
    if (stamp && !folders.empty() && cm::isDuplicate(folders, incoming, guid, *stamp)) {
        platform::log::info(kSkippedDuplicateLog);
        return true;
    }
    if (keepsLocal) incoming->clearIDFull(true);
    if (folders.empty()) {
        if (auto made = cm::makePlaceholder(incoming, guid)) folders.push_back(made);
    }
    incoming->setIsTransientObject(false);
    incoming->inCache(true);
    std::shared_ptr<kivFolder> placeholder;
    for (const auto& f : folders) {
        if (folders.size() >= 2 && kivDiagramm::isFolderFromSharedFolders(f)) {
            placeholder = f;
            continue;
        }
        auto holder = f->diagramm();
        addToSkipList(holder);
        bool placed = false;
        if (f->kivDrillDownGUID() == guid && !f->haveDrillDown()) {
            incoming->objectChanged();
            f->addDrillDown(incoming, false);
            kivTaskQueueManager::queueManager().addFolderDiagramm(incoming);
            placed = true;
        }
        if (f->versions()) {
            for (const auto& v : *f->versions()) {
                if (v->linkGUID() != guid || v->diagramm()) continue;
                if (incoming->kivID() == 0) {
                    incoming->setParent(f);
                    incoming->setDiagrammID(f->kivID());
                    incoming->objectChanged();
                    incoming->hierarchySave();
                }
                v->setDiagramm(incoming);
                v->save();
                placed = true;
            }
        }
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
            v->setName(platform::format(platform::localized(cm::kCloudVersionName),
                                        kivObject::dateString(stamp, false).value_or("")));
            f->insertVersion(v);
            removeOldCloudVersions(f);
        }
        if (f->syncMode() == 0) f->setSyncMode(rm);
        f->setIsNeedSave(true);
        f->save();
        removeFromSkipList(holder);
        cm::postFolderChangedLater(f);
    }
    if (incoming->objectTimestamp() != stamp) {
        incoming->objectChanged();
        incoming->setObjectTimestamp(stamp);
    }
    incoming->setIsBlockSync(true);
    incoming->hierarchySave();
    // Without a local copy the incoming diagram is the document's diagram here now.
    if (!keepsLocal) noteTaken(incoming, store->changeCounts(), body);
    if (placeholder) {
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
    return true;
}
