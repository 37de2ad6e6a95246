// A shared folder deleted, or no longer shared, on one side while another side works in it.
//
// Only the user's own delete or unshare withdraws a folder: the side where the user did it
// takes the folder's documents out of the container and remembers them as withdrawn
// (CloudDocumentStates.h). The share then ends on every side, and nothing another side made is
// lost:
//   - a side that finds the document of a folder's current diagram gone, one it had exchanged
//     there, stops sharing the folder here and keeps it, with everything it holds, as an
//     unshared folder (told once). It withdraws nothing and deletes no document: the document
//     may only be missing for a while (a sync tool that has not delivered it yet, a fresh
//     download, a folder linked anew), and when it comes back the folder shares again and takes
//     it in (told once too). A document gone only for a moment (a sync tool replacing the file) is looked for
//     again after kStandStill seconds before the side says so;
//   - the withdrawing side never gets the folder back: a document of a withdrawn diagram that
//     turns up again (another side wrote it before it learnt of the deletion, or a sync tool
//     kept the changed file against the deletion) is not merged but taken out again, so the
//     other side learns of it; a catalog does not bring the folder back either;
//   - a side that shares the diagram again writes its document and forgets the withdrawal; the
//     others take it back, as they stopped only here.
#include <algorithm>
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudLocalCopy.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"

namespace cloudwithdrawn {

constexpr const char* kDocumentSuffix = ".fpvn";
constexpr const char* kStoppedSharing =
    "The shared folder \"%@\" is no longer in the cloud folder: it was deleted or is no longer shared on another "
    "installation, or it has not arrived here yet. It is kept here with everything it holds, no longer shared, and "
    "shares again when its document comes back.";
constexpr const char* kSharedAgain = "The shared folder \"%@\" is back in the cloud folder: it is shared again.";
// A model change that finds the model lock held by a job tries again after this many seconds.
constexpr double kRetryDelay = 0.5;

}  // namespace cloudwithdrawn

bool kivCloudCoordinator::isWithdrawnHere(const OptString& guid, const OptString& ref) {
    namespace cs = cloudstates;
    return (guid && cs::isMarked(cs::Mark::Withdrawn, *guid)) || (ref && cs::isMarked(cs::Mark::Withdrawn, *ref));
}

bool kivCloudCoordinator::takeOutIfWithdrawn(const std::string& url) {
    const std::string name = std::filesystem::path(url).filename().string();
    if (!platform::hasSuffix(name, cloudwithdrawn::kDocumentSuffix)) return false;
    const std::string guid = name.substr(0, name.size() - std::string(cloudwithdrawn::kDocumentSuffix).size());
    if (!cloudstates::isMarked(cloudstates::Mark::Withdrawn, guid)) return false;
    auto local = cloudlocalcopy::localCopyOf(guid);
    if (local && local->syncMode() != SyncModeNone) return false;
    platform::log::info("A cloud document of a folder deleted here turned up again: taken out " + platform::log::quoted(url));
    deleteDocumentAt(url);
    return true;
}

void kivCloudCoordinator::followGoneDocuments(const std::vector<std::string>& present) {
    namespace cw = cloudwithdrawn;
    if (!containerHoldsRecords_) return;
    std::vector<std::string> gone;
    for (const auto& guid : cloudstates::exchangedDocuments()) {
        if (std::find(present.begin(), present.end(), guid + cw::kDocumentSuffix) == present.end()) gone.push_back(guid);
    }
    if (gone.empty()) return;
    std::weak_ptr<int> alive = alive_;
    platform::runOrDefer(
        [this, alive, gone] {
            if (!alive.lock()) return;
            for (const auto& guid : gone) stopSharingGone(guid);
        },
        cw::kRetryDelay);
}

void kivCloudCoordinator::documentGone(const std::string& url) {
    const std::string name = std::filesystem::path(url).filename().string();
    if (!platform::hasSuffix(name, cloudwithdrawn::kDocumentSuffix)) return;
    const std::string guid = name.substr(0, name.size() - std::string(cloudwithdrawn::kDocumentSuffix).size());
    // Any thread: the look goes to the main loop, once the file may have come back.
    platform::dispatchMain([this, alive = std::weak_ptr<int>(alive_), guid] {
        if (!alive.lock()) return;
        platform::RunLoop::main().performAfterDelay(kStandStill, [this, alive, guid] {
            if (!alive.lock()) return;
            const auto exchanged = cloudstates::exchangedDocuments();
            if (std::find(exchanged.begin(), exchanged.end(), guid) == exchanged.end()) return;
            platform::runOrDefer(
                [this, alive, guid] {
                    if (alive.lock()) stopSharingGone(guid);
                },
                cloudwithdrawn::kRetryDelay);
        });
    });
}

void kivCloudCoordinator::stopSharingGone(const std::string& guid) {
    if (status_ != StatusActive || !isCloudEnabled_) return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto d = cloudlocalcopy::localCopyOf(guid);
    if (!d || d->syncMode() == SyncModeNone || isKeptOnThisSide(d)) return;
    // Back in the meantime, or written again here since: still shared.
    if (auto url = urlFor(d); !url || platform::FileManager::fileExists(*url)) return;
    auto folder = std::dynamic_pointer_cast<kivFolder>(d->parent());
    // Only the folder's current diagram speaks for the folder: a version's document goes when
    // that version is deleted.
    if (!folder || (folder->drillDown() != d && folder->kivDrillDownGUID() != guid)) return;
    platform::log::info("The cloud document of " + platform::log::quoted(guid) + " is gone: the folder stops sharing here");
    // Here only: nothing is withdrawn and no document deleted (removeFromCloud asks).
    cloudstates::mark(cloudstates::Mark::StoppedHere, guid);
    stoppingHere_ = true;
    folder->setSyncMode(SyncModeNone);
    stoppingHere_ = false;
    folder->save();
    AppDelegate_Base::reportShared(platform::format(platform::localized(cloudwithdrawn::kStoppedSharing),
                                                    folder->name().value_or("")));
}

void kivCloudCoordinator::followReturn(const std::shared_ptr<kivFolder>& folder, const OptString& guid) {
    if (!guid || !cloudstates::isMarked(cloudstates::Mark::StoppedHere, *guid)) return;
    cloudstates::unmark(cloudstates::Mark::StoppedHere, *guid);
    platform::log::info("The cloud document of " + platform::log::quoted(*guid) + " is back: the folder shares again");
    AppDelegate_Base::reportShared(
        platform::format(platform::localized(cloudwithdrawn::kSharedAgain), folder->name().value_or("")));
}
