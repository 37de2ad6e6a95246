// What holds of the cloud coordinator between the steps of the main loop, checked where a step
// settles (the end of a sync, of a merge, of the container look-up, of a halt):
// - the status is one of the machine's six; only an active cloud (status 1) is switched on,
//   knows its identity and its container, has its presenter registered (a pause may take it
//   away) and runs a search; the status is off (0) only while the switch is off;
// - the presenter, the container it is registered with and the registered flag agree, and the
//   search's observers live exactly as long as the search;
// - the upload queue names each diagram once; the skip list names none that is gone;
// - at rest, no merge or document build is under way: the skip list is empty, and so is what
//   a merge hands on to its end (the state to send back, the own versions to publish, a
//   refusal, a take-out) and the stop of a folder's sharing here.
#include <string>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "exchange/kivCloudCoordinator.h"

std::string kivCloudCoordinator::verify(bool atRest) const {
    // Each list copied under its own lock alone: the locks are never nested here.
    std::vector<std::shared_ptr<kivDiagramm>> queued, skipped;
    {
        std::lock_guard<std::mutex> guard(listLock_);
        queued = syncList_;
    }
    {
        std::lock_guard<std::mutex> guard(skipLock_);
        skipped = skipSyncList_;
    }
    const int32_t status = status_.load();
    if (status < StatusOff || status > StatusHalted) return "status " + std::to_string(status) + " is none of the machine's";
    const bool active = status == StatusActive;
    if (status == StatusOff && isCloudEnabled_) return "status off while the cloud is switched on";
    if (active && !isCloudEnabled_) return "active while the cloud is switched off";
    if (active && !iCloudToken_) return "active without an identity";
    if (active && !ubiquityContainer()) return "active without a container";
    if (presenterRegistered_ != (presenter_ != nullptr) || presenterRegistered_ != (presentedIn_ != nullptr))
        return "the presenter, its container and its registration disagree";
    if (presenterRegistered_ && !active) return "a presenter registered in status " + std::to_string(status);
    if (metadataSearch_ && !active) return "a search runs in status " + std::to_string(status);
    if (queryObservers_.empty() == (metadataSearch_ != nullptr)) return "the search's observers outlive it or miss";

    std::unordered_set<const kivDiagramm*> seen;
    for (const auto& d : queued) {
        if (!d) return "an empty entry in the upload queue";
        if (!seen.insert(d.get()).second) return "a diagram queued for upload twice";
    }
    for (const auto& d : skipped)
        if (!d) return "an empty entry in the skip list";

    if (!atRest) return {};
    if (!skipped.empty()) return std::to_string(skipped.size()) + " diagrams left in the skip list";
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (sendAfterMerge_ || !publishAfterMerge_.empty()) return "a merge's states to send are left over";
    if (!refusal_.empty() || !refusedFolder_.empty()) return "a merge's refusal is left over";
    if (takeOut_) return "a merge's take-out is left over";
    if (stoppingHere_) return "a folder is left stopping its sharing";
    return {};
}
