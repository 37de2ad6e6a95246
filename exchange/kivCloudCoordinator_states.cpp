// The coordinator's side of the change counts (CloudDocumentStates.h): deciding which of the
// local and an incoming state is current, counting a write, keeping each document's record,
// writing a newer local state back, and sending at the start what a save changed while the
// cloud was off. A catalog document (no counts) is noted as exchanged when written or merged;
// a folder shared as a catalog here and switched to versions takes the container's document
// before it writes its own, unless that is still the catalog this side wrote last. Runs on the
// main loop under the coordinator lock, like the merge and the making of a document's bytes.
#include <algorithm>
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentLedger.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudLocalCopy.h"
#include "exchange/CloudMerge.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"

namespace cloudcoordinatorstates {

namespace fs = std::filesystem;

constexpr const char* kDocumentSuffix = ".fpvn";

// The document GUID a file name names: the name without its suffix (a copy's name, holding a
// sync tool's mark or a space, names no document of a record).
std::optional<std::string> documentGUIDOf(const std::string& name) {
    if (!platform::hasSuffix(name, kDocumentSuffix)) return std::nullopt;
    return name.substr(0, name.size() - std::string(kDocumentSuffix).size());
}

// Whether `d` holds nothing but folders and no link: what catalog merges make of another side's
// diagram (they bring its folders alone). With `other`, each of them is one `other` holds too,
// with what a catalog carries of it, or changed no later there. The merges that place a folder
// or file its versions stamp it with this side's clock, so its date alone tells no edit.
bool holdsOnlyFolders(const std::shared_ptr<kivDiagramm>& d, const std::shared_ptr<kivDiagramm>& other = nullptr) {
    if (!d->kivLinks().empty()) return false;
    for (const auto& o : d->kivObjects()) {
        if (o->kivType() != ObjectTypeFolder) return false;
        if (!other) continue;
        auto there = o->kivGUID() ? other->objectByGUID(*o->kivGUID()) : nullptr;
        if (!there || there->kivType() != ObjectTypeFolder) return false;
        if (CloudMerge::sameCatalogAttributes(o, there)) continue;
        if (o->objectTimestamp() && (!there->objectTimestamp() || *o->objectTimestamp() > *there->objectTimestamp()))
            return false;
    }
    return true;
}

}  // namespace cloudcoordinatorstates

kivCloudCoordinator::Verdict kivCloudCoordinator::judgeIncoming(const std::shared_ptr<kivDiagramm>& local,
                                                                const std::shared_ptr<kivDiagramm>& incoming,
                                                                const OptString& counts, const OptString& seen,
                                                                const std::string& body) {
    namespace cs = cloudstates;
    const auto guid = local->kivGUID();
    const auto theirs = counts ? cs::parse(*counts) : std::nullopt;
    auto held = guid ? cs::record(*guid) : std::nullopt;
    if (held) cs::followSignature(*held, local);
    const std::string signature = cs::signatureOf(local);
    std::string me = cs::side();
    const bool counted = theirs && !theirs->empty();
    if (!counted) {
        // A state of an older installation: the dates decide, as they decide there. What the
        // record tells still counts: an edit made here since the last write or merge is this
        // side's own work, whatever the other side's tree holds.
        const bool changedHere = held && !held->signature.empty() && held->signature != signature;
        return changedHere ? Verdict::ByDatesChangedHere : Verdict::ByDates;
    }
    // What the incoming state has seen, a fold's sides each at its count where the document says.
    const cs::Counts theirSeen = cs::seenCounts(*theirs, seen);
    if (!held || held->counts.empty()) {
        // A diagram this side never wrote or took with counts: a folder shared as a catalog here
        // and switched to versions (also with the cloud off), or a state from before counts were
        // kept. Every other side judges it by the counts it goes up with, so it is judged by
        // them here too, as a state of this side's made without seeing the incoming one: judged
        // by the dates here, it could stay current on this side while every other side takes
        // the incoming one.
        if (isOwnUnknown(guid.value_or(""), theirSeen, held)) {
            // Another installation published this side's identity: this one's data was put back
            // (or copied) where nothing told at its start, and its store gave the GUID again.
            // Both states count as made without seeing each other, this side's under a new name
            // (and the store under a new base), so that the one the counts pick is current on
            // every side and the other is kept as a version.
            platform::log::info("A cloud document this side never exchanged carries its name or GUID: a new name is taken");
            me = cs::renewSide();
            if (!held) held.emplace();
            held->ownMax = 0;
        } else if (cloudcoordinatorstates::holdsOnlyFolders(local, incoming)) {
            // Only the incoming diagram's folders, as the catalog merges brought them: nothing in
            // it is this side's own, and the incoming state is taken.
            return Verdict::Take;
        }
        if (!held) held.emplace();
    }
    // A count of this side's name it never used for the diagram: another installation counts
    // under the name (a copy of this one, or this one before its data was put back). Counted on
    // from here, this side's next state would carry counts that state has.
    if (cs::countOf(theirSeen, me) > std::max(held->ownMax, cs::countOf(cs::seenOf(*held), me))) {
        platform::log::info("A cloud document counts further under this side's name: a new name is taken");
        me = cs::renewSide();
        held->ownMax = 0;
    }
    // An edit not counted yet takes part as what it will be written as.
    const cs::Counts mine = cs::currentCounts(*held, signature);
    const cs::Counts& mineSeen = cs::seenOf(*held);
    if (mine == *theirs || mineSeen == theirSeen) {
        const std::string theirSignature = cs::signatureOf(incoming);
        // The same state in another body (the other side's writing of it): seen again, it is known.
        if (theirSignature == signature) {
            cs::addBody(*held, body, true);
            cs::setRecord(*guid, *held);
            return Verdict::Same;
        }
        cs::setRecord(*guid, *held);
        // Two states under the same counts met: the content decides, the same way everywhere.
        const bool ownName = cs::countOf(mineSeen, me) > 0;
        // This side's name on a state it did not write: another installation counts under it.
        if (ownName) cs::renewSide();
        if (theirSignature < signature) return Verdict::Keep;
        return ownName ? Verdict::TakeKeepingOwn : Verdict::TakeKeepingOther;
    }
    cs::setRecord(*guid, *held);
    // Which state wins follows the written counts, which every installation reads; what each
    // has seen, the seen counts.
    if (!cs::outranks(*theirs, mine)) return Verdict::Keep;
    if (cs::countOf(mineSeen, me) > cs::countOf(theirSeen, me)) return Verdict::TakeKeepingOwn;
    // A state another side made that the incoming one has not seen either.
    return cs::covers(theirSeen, mineSeen) ? Verdict::Take : Verdict::TakeKeepingOther;
}

bool kivCloudCoordinator::isOwnUnknown(const std::string& guid, const cloudstates::Counts& theirs,
                                       const std::optional<cloudstates::Record>& held) {
    // Counts under this side's name that it never wrote or took.
    if (cloudstates::countOf(theirs, cloudstates::side()) > 0) return true;
    // A GUID this store made, of a diagram it never exchanged.
    const OptString base = AppDelegate_Base::kivGUID();
    return base && platform::hasPrefix(guid, *base + "-") && (!held || held->bodies.empty());
}

void kivCloudCoordinator::noteTaken(const std::shared_ptr<kivDiagramm>& d, const OptString& counts,
                                    const OptString& seen, const std::string& body) {
    namespace cs = cloudstates;
    const auto guid = d->kivGUID();
    if (!guid) return;
    cs::Record r = cs::record(*guid).value_or(cs::Record{});
    r.counts = counts ? cs::parse(*counts).value_or(cs::Counts{}) : cs::Counts{};
    r.seen = cs::seenCounts(r.counts, seen);
    r.signature = cs::signatureOf(d);
    cs::addBody(r, body, false);
    r.changed = false;
    cs::setRecord(*guid, r);
}

void kivCloudCoordinator::noteCatalog(const OptString& guid, const std::string& body, bool written) {
    namespace cs = cloudstates;
    if (!guid) return;
    cs::Record r = cs::record(*guid).value_or(cs::Record{});
    cs::addBody(r, body, false);
    // No state of counts is in the container now: written as versions again, the diagram is
    // a state of its own, whatever it held when it was last counted.
    r.signature.clear();
    // Written, it is owed no more; a change made here before a merge still is.
    if (written) r.changed = false;
    cs::setRecord(*guid, r);
    if (written) cs::keepFor(kCloudCatalogWrittenKey, *guid, body);
}

bool kivCloudCoordinator::takesDocumentFirst(const std::shared_ptr<kivDiagramm>& d) {
    namespace cs = cloudstates;
    const auto guid = d->kivGUID();
    if (!guid || d->syncMode() != SyncModeVersion || isKeptOnThisSide(d)) return false;
    auto held = cs::record(*guid);
    if (held && !held->counts.empty()) return false;
    if (!cloudcoordinatorstates::holdsOnlyFolders(d)) return false;
    const auto url = urlFor(d);
    if (!url || !platform::FileManager::fileExists(*url)) return false;
    if (const auto written = cs::keptFor(kCloudCatalogWrittenKey, *guid);
        written && clouddocuments::fileHolds(*url, *written)) {
        platform::log::info("A folder shared as a catalog here shares by versions now: its cloud document is the "
                            "catalog this side wrote, and its state goes up " + platform::log::quoted(*guid));
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        mergeAgain_.insert(cloudcoordinatorstates::fs::path(*url).filename().string());
    }
    platform::log::info("A folder shared as a catalog here shares by versions now: its cloud document is taken first " +
                        platform::log::quoted(*guid));
    // Nothing of this side's own is owed.
    if (held && held->changed) {
        held->changed = false;
        cs::setRecord(*guid, *held);
    }
    checkAndUpdateFromURL(*url);
    return true;
}

std::vector<uint8_t> kivCloudCoordinator::makeDocument(const std::shared_ptr<kivDiagramm>& d, int32_t mode) {
    namespace cs = cloudstates;
    const auto guid = d->kivGUID();
    if (guid) {
        cs::unmark(cs::Mark::Withdrawn, *guid);
        cs::unmark(cs::Mark::StoppedHere, *guid);
    }
    // A catalog carries no counts: written, it is exchanged and owed no more.
    if (mode == SyncModeCatalog) {
        auto bytes = DiagramFile::makeData(*d, mode);
        noteCatalog(guid, clouddocuments::fingerprint(bytes), true);
        return bytes;
    }
    // A version kept on this side goes up as it is: another side files it beside its state.
    if (mode != SyncModeVersion || !guid || isKeptOnThisSide(d)) return DiagramFile::makeData(*d, mode);
    cs::Record r = cs::record(*guid).value_or(cs::Record{});
    cs::followSignature(r, d);
    const cs::Counts before = r.counts;
    auto bytes = DiagramFile::makeData(*d, mode, [&](kivDiagrammStore& store) {
        store.setChangeCounts(cs::text(cs::currentCounts(r, cs::signatureOf(d))));
        if (cs::seenOf(r) != r.counts) store.setSeenCounts(cs::text(cs::seenOf(r)));
    });
    // The same state written again (sent back, or after a save that changed nothing) is held
    // by this body as well as by those before.
    cs::addBody(r, clouddocuments::fingerprint(bytes), r.counts == before);
    r.changed = false;
    cs::setRecord(*guid, r);
    return bytes;
}

void kivCloudCoordinator::sendIfBehind(const std::string& name, const std::string& body) {
    namespace cs = cloudstates;
    const auto guid = cloudcoordinatorstates::documentGUIDOf(name);
    if (!guid) return;
    auto held = cs::record(*guid);
    if (!held || held->counts.empty()) return;
    auto local = cloudlocalcopy::localCopyOf(*guid);
    if (!local || local->syncMode() != SyncModeVersion || isKeptOnThisSide(local)) return;
    if (cs::holdsBody(*held, body)) {
        // The document holds the state the record names. The store may hold a later one all the
        // same: an edit saved here whose write a kill cut short, before the record of the write
        // (or the note that the diagram changed) reached the disk. Never an earlier one: only a
        // save the store took sends a state (AppDelegate_Base::saveWith).
        cs::followSignature(*held, local);
        if (held->signature.empty() || held->signature == cs::signatureOf(local)) return;
        platform::log::info("The cloud document " + platform::log::quoted(name) +
                            " holds this side's state before its last edit: writing that");
    } else {
        // Every body seen before is no newer than the current state, which followed the newest.
        platform::log::debug("The cloud document " + platform::log::quoted(name) + " holds an older state: writing this side's");
    }
    saveDiagrammToCloud(local);
}

bool kivCloudCoordinator::isWrittenAlready(const std::shared_ptr<kivDiagramm>& d) {
    namespace cs = cloudstates;
    const auto guid = d->kivGUID();
    if (!guid || d->syncMode() != SyncModeVersion || isKeptOnThisSide(d)) return false;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto held = cs::record(*guid);
    if (held) cs::followSignature(*held, d);
    if (!held || held->counts.empty() || held->bodies.empty() || held->signature != cs::signatureOf(d)) return false;
    if (held->changed) {
        held->changed = false;
        cs::setRecord(*guid, *held);
    }
    platform::log::debug("Unchanged since its last write: " + platform::log::quoted(*guid));
    return true;
}

void kivCloudCoordinator::queueChangedDocuments() {
    for (const auto& guid : cloudstates::changedDocuments()) {
        auto d = cloudlocalcopy::localCopyOf(guid);
        if (!d || d->syncMode() == SyncModeNone || isInSkipList(d.get()) || isKeptOnThisSide(d)) continue;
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
