// The coordinator's side of the change counts (CloudDocumentStates.h): deciding which of the
// local and an incoming state is current, counting a write, keeping each document's record,
// writing a newer local state back, and sending at the start what a save changed while the
// cloud was off. Runs on the main loop under the coordinator lock, like the merge and the
// making of a document's bytes.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentLedger.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudLocalCopy.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"

namespace cloudcoordinatorstates {

constexpr const char* kDocumentSuffix = ".fpvn";

// The document GUID a file name names: the name without its suffix (a copy's name, holding a
// sync tool's mark or a space, names no document of a record).
std::optional<std::string> documentGUIDOf(const std::string& name) {
    if (!platform::hasSuffix(name, kDocumentSuffix)) return std::nullopt;
    return name.substr(0, name.size() - std::string(kDocumentSuffix).size());
}

}  // namespace cloudcoordinatorstates

kivCloudCoordinator::Verdict kivCloudCoordinator::judgeIncoming(const std::shared_ptr<kivDiagramm>& local,
                                                                const OptString& counts, const std::string& body) {
    namespace cs = cloudstates;
    const auto guid = local->kivGUID();
    const auto theirs = counts ? cs::parse(*counts) : std::nullopt;
    auto held = guid ? cs::record(*guid) : std::nullopt;
    const std::string signature = cs::signatureOf(local);
    // A state of an older installation, or a local one from before counts were kept. What the
    // record tells still counts: an edit made here since the last write or merge is this
    // side's own work, whatever the other side's tree holds.
    if (!theirs || theirs->empty() || !held || held->counts.empty()) {
        const bool changedHere = held && !held->signature.empty() && held->signature != signature;
        return changedHere ? Verdict::ByDatesChangedHere : Verdict::ByDates;
    }
    // An edit not counted yet takes part as what it will be written as.
    const cs::Counts mine = cs::currentCounts(*held, signature);
    // The same state in another body (the other side's writing of it): seen again, it is known.
    if (mine == *theirs) cs::addBody(*held, body, true);
    cs::setRecord(*guid, *held);
    if (mine == *theirs) return Verdict::Same;
    if (!cs::outranks(*theirs, mine)) return Verdict::Keep;
    const std::string me = cs::side();
    return cs::countOf(mine, me) > cs::countOf(*theirs, me) ? Verdict::TakeKeepingOwn : Verdict::Take;
}

void kivCloudCoordinator::noteTaken(const std::shared_ptr<kivDiagramm>& d, const OptString& counts,
                                    const std::string& body) {
    namespace cs = cloudstates;
    const auto guid = d->kivGUID();
    if (!guid) return;
    cs::Record r = cs::record(*guid).value_or(cs::Record{});
    r.counts = counts ? cs::parse(*counts).value_or(cs::Counts{}) : cs::Counts{};
    r.signature = cs::signatureOf(d);
    cs::addBody(r, body, false);
    r.changed = false;
    cs::setRecord(*guid, r);
}

std::vector<uint8_t> kivCloudCoordinator::makeDocument(const std::shared_ptr<kivDiagramm>& d, int32_t mode) {
    namespace cs = cloudstates;
    const auto guid = d->kivGUID();
    if (mode != 2 || !guid) return d->makeData(mode);
    cs::Record r = cs::record(*guid).value_or(cs::Record{});
    const cs::Counts before = r.counts;
    auto bytes = d->makeData(mode, [&]() -> OptString { return cs::text(cs::currentCounts(r, cs::signatureOf(d))); });
    // The same state written again (sent back, or after a save that changed nothing) is held
    // by this body as well as by those before.
    cs::addBody(r, clouddocuments::fingerprint(bytes), r.counts == before);
    r.changed = false;
    cs::setRecord(*guid, r);
    return bytes;
}

void kivCloudCoordinator::sendIfBehind(const std::string& name, const std::string& body) {
    const auto guid = cloudcoordinatorstates::documentGUIDOf(name);
    if (!guid) return;
    const auto held = cloudstates::record(*guid);
    // Every body seen before is no newer than the current state, which followed the newest.
    if (!held || held->counts.empty() || cloudstates::holdsBody(*held, body)) return;
    auto local = cloudlocalcopy::localCopyOf(*guid);
    if (!local || local->syncMode() != 2 || isKeptOnThisSide(local)) return;
    platform::log::debug("The cloud document " + name + " holds an older state: writing this side's");
    saveDiagrammToCloud(local);
}

void kivCloudCoordinator::queueChangedDocuments() {
    for (const auto& guid : cloudstates::changedDocuments()) {
        auto d = cloudlocalcopy::localCopyOf(guid);
        if (!d || d->syncMode() != 2 || isInSkipList(d.get()) || isKeptOnThisSide(d)) continue;
        std::lock_guard<std::mutex> guard(listLock_);
        if (std::find(syncList_.begin(), syncList_.end(), d) == syncList_.end()) syncList_.push_back(d);
    }
}

bool kivCloudCoordinator::isKeptOnThisSide(const std::shared_ptr<kivDiagramm>& d) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(d->parent());
    if (!folder || !folder->versions() || folder->versions()->size() < 2) return false;
    const auto guid = d->kivGUID();
    const auto& list = *folder->versions();
    // The first entry is the folder's current content.
    return std::any_of(list.begin() + 1, list.end(), [&](const auto& v) {
        return v->isKeptOnThisSide() && (v->loadedDiagramm() == d || (guid && v->linkGUID() == guid));
    });
}
