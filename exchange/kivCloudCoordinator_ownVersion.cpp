// The side whose diagram a newer cloud document replaces keeps its own last state; the
// versions a folder keeps of each kind stay within the number kept (the versions setting).
//
// A newer whole diagram may replace the older one, but the older one may hold work the newer
// lacks: an edit made here while the other side edited too. Where both states carry change
// counts, the counts tell: the local state holds a count of this side's own that the incoming
// one has not seen (the caller decides; any change, to any object, counts). Otherwise, for a
// document of an older installation, an edit made here since this side last wrote or took the
// diagram is its own work (the caller knows from the document's record); failing a record, the
// local diagram's tree (the diagram and the drill-downs that travel in its document) is
// compared with the incoming tree; when the local one holds
//   - an object the incoming tree lacks, or has only in an older state,
//   - a link between two objects that the incoming tree does not join,
//   - a diagram named or described otherwise than its counterpart, or
//   - the lack of an object or link the incoming tree has, older than the local diagram's last
//     change (so perhaps deleted here),
// a copy of it becomes a version of its folder, named "My version: DATE" with the date (to the
// second) it was kept: the date of the diagram's last change may be older than the state (an
// edit inside a drill-down leaves the diagram's own date), and the versions kept go oldest
// first. The version just kept is never the one pruned. When the counts say the local state holds another side's work
// the incoming state has not seen, the copy is a cloud version ("iCloud: DATE") instead. No
// copy is made when the incoming state, or a version the folder keeps, stores the same in
// everything (equal states are kept once), and a name taken already gets a number after it.
//
// The copy has GUIDs of its own (the local copy's look-up never finds it), the document's GUID
// as its reference GUID (another side finds the folder by it) and the date it was kept as its
// timestamp (another side dates its cloud version by it). "My version" goes up once, as a
// document of its own without counts, right after the merge: every other side files it as a
// cloud version of the folder, whatever order the sides come online in. It is never uploaded
// again, and a change to it stays here.
// A diagram unchanged since it came in from the cloud (block-sync set) holds no work of this
// side.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/kivLink.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"

namespace cloudownversion {

constexpr const char* kLocalVersionName = "My version: %@";
constexpr const char* kOtherVersionName = kCloudVersionNameFormat;
// A version name taken already, with a number after it.
constexpr const char* kNumberedName = "%@ (%d)";
constexpr const char* kKeptLog = "Kept this side's state of %@ as a local version";

// Whether the folder shows or keeps a state that stores what `local` does, or `incoming` (which is to
// replace it) does.
bool keptAlready(const std::shared_ptr<kivFolder>& folder, const std::shared_ptr<kivDiagramm>& local,
               const std::shared_ptr<kivDiagramm>& incoming) {
    const std::string stored = cloudstates::contentOf(local);
    if (cloudstates::contentOf(incoming) == stored) return true;
    if (!folder->versions()) return false;
    for (const auto& v : *folder->versions()) {
        auto d = v->diagramm();
        if (d && d != local && cloudstates::contentOf(d) == stored) return true;
    }
    return false;
}

// What a document's tree holds, by GUID.
struct TreeContent {
    std::unordered_map<std::string, double> objects;  // GUID -> change date (0: none)
    std::set<std::pair<std::string, std::string>> links;
    std::unordered_map<std::string, std::pair<std::string, std::string>> diagrams;  // name, description
    bool unsaved = false;  // an object or link end never saved (no GUID yet): new work

    void add(const std::shared_ptr<kivDiagramm>& d, std::unordered_set<const kivDiagramm*>& seen) {
        if (!d || !seen.insert(d.get()).second) return;
        if (auto g = d->kivGUID()) diagrams[*g] = {d->name().value_or(""), d->description().value_or("")};
        for (const auto& o : d->kivObjects()) {
            if (auto g = o->kivGUID()) objects[*g] = o->objectTimestamp().value_or(0);
            else unsaved = true;
            // A folder's contents are documents of their own.
            if (o->kivType() != ObjectTypeFolder && o->haveDrillDown()) add(o->drillDown(), seen);
        }
        for (const auto& l : d->kivLinks()) {
            if (!l->from() || !l->to()) continue;
            if (!l->from()->kivGUID() || !l->to()->kivGUID()) unsaved = true;
            links.emplace(l->from()->kivGUID().value_or(""), l->to()->kivGUID().value_or(""));
        }
    }

    static TreeContent of(const std::shared_ptr<kivDiagramm>& d) {
        TreeContent c;
        std::unordered_set<const kivDiagramm*> seen;
        c.add(d, seen);
        return c;
    }
};

bool holdsWorkMissingFrom(const std::shared_ptr<kivDiagramm>& local, const std::shared_ptr<kivDiagramm>& incoming) {
    if (local->isBlockSync()) return false;
    const TreeContent mine = TreeContent::of(local), theirs = TreeContent::of(incoming);
    if (mine.unsaved) return true;
    const double lastChange = local->objectTimestamp().value_or(0);
    for (const auto& [guid, date] : mine.objects) {
        auto there = theirs.objects.find(guid);
        if (there == theirs.objects.end() || there->second < date) return true;
    }
    for (const auto& [guid, date] : theirs.objects) {
        if (!mine.objects.count(guid) && date < lastChange) return true;
    }
    for (const auto& link : mine.links) {
        if (!theirs.links.count(link)) return true;
    }
    for (const auto& link : theirs.links) {
        if (mine.links.count(link)) continue;
        auto from = mine.objects.find(link.first), to = mine.objects.find(link.second);
        if (from != mine.objects.end() && to != mine.objects.end()) return true;
    }
    for (const auto& [guid, texts] : mine.diagrams) {
        auto there = theirs.diagrams.find(guid);
        if (there != theirs.diagrams.end() && there->second != texts) return true;
    }
    return false;
}

}  // namespace cloudownversion

void kivCloudCoordinator::keepOwnVersion(const std::shared_ptr<kivDiagramm>& local,
                                         const std::shared_ptr<kivDiagramm>& incoming, OwnWork how) {
    namespace ov = cloudownversion;
    if (!local || !incoming) return;
    const OptDate stamp = local->objectTimestamp();
    const bool counted = how == OwnWork::Counted || how == OwnWork::OtherSide;
    // By the dates, only a replacement: the incoming diagram is newer.
    if (!counted && (!incoming->objectTimestamp() || (stamp && !(*incoming->objectTimestamp() > *stamp)))) return;
    auto folder = std::dynamic_pointer_cast<kivFolder>(local->parent());
    if (!folder || (how == OwnWork::Compared && !ov::holdsWorkMissingFrom(local, incoming))) return;
    if (ov::keptAlready(folder, local, incoming)) return;
    auto copy = local->copyDiagramm();
    if (!copy) return;
    const bool own = how != OwnWork::OtherSide;
    const double kept = platform::Clock::now();
    addToSkipList(copy);
    copy->setParent(folder);
    copy->setDiagrammID(folder->kivID());
    // Another side finds the folder by the document's GUID.
    copy->setKivRefGUID(local->kivGUID() ? local->kivGUID() : local->kivRefGUID());
    copy->setIsNeedSave(true);
    copy->setObjectTimestamp(kept);
    copy->setIsBlockSync(true);
    copy->hierarchySave();
    auto v = kivFolderVersion::create();
    v->setDiagramm(copy);
    v->setVersionDate(kept);
    v->setName(own ? versionName(folder, ov::kLocalVersionName, kept, true)
                   : versionName(folder, ov::kOtherVersionName, kept));
    folder->insertVersion(v);
    folder->save();
    removeFromSkipList(copy);
    pruneVersions(folder, own ? &kivFolderVersion::isLocalVersion : &kivFolderVersion::isCloudVersion, v);
    platform::log::info(platform::format(ov::kKeptLog, local->kivGUID().value_or("")));
    // Still held once pruned: it goes up, so the other sides keep it too.
    if (own && v->object()) publishAfterMerge_.push_back(copy);
}

std::string kivCloudCoordinator::versionName(const std::shared_ptr<kivFolder>& folder, const char* format,
                                             const OptDate& date, bool seconds) {
    const std::string when =
        !date ? std::string()
              : platform::DateFormatter::localizedString(*date, platform::DateStyle::Short,
                                                         seconds ? platform::DateStyle::Medium : platform::DateStyle::Short);
    const std::string base = platform::format(platform::localized(format), when);
    auto taken = [&](const std::string& name) {
        if (!folder->versions()) return false;
        const auto& list = *folder->versions();
        return std::any_of(list.begin(), list.end(), [&](const auto& v) { return v->name() == name; });
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = platform::format(cloudownversion::kNumberedName, base, n);
    return name;
}

// ---- pruning: each kind of version within the number kept ----

void kivCloudCoordinator::removeOldCloudVersions(const std::shared_ptr<kivFolder>& folder) {
    pruneVersions(folder, &kivFolderVersion::isCloudVersion);
}

void kivCloudCoordinator::pruneVersions(const std::shared_ptr<kivFolder>& folder,
                                        bool (kivFolderVersion::*kind)() const,
                                        const std::shared_ptr<kivFolderVersion>& keep) {
    if (!folder || versionsCount_ < 1 || !folder->versions()) return;
    const auto& all = *folder->versions();
    if (static_cast<int64_t>(all.size()) <= versionsCount_) return;
    // Oldest first; versions without a date after every dated one, in the folder's order. The
    // first entry is the folder's current content, whatever its name.
    std::vector<std::shared_ptr<kivFolderVersion>> kept;
    int64_t held = 0;
    for (size_t i = 1; i < all.size(); ++i) {
        const auto& v = all[i];
        if (!((*v).*kind)()) continue;
        // Counted, never chosen.
        if (v == keep) {
            ++held;
            continue;
        }
        auto date = v->versionDate();
        if (!date) {
            kept.push_back(v);
            continue;
        }
        auto at = std::find_if(kept.begin(), kept.end(), [&](const auto& o) {
            auto other = o->versionDate();
            return !other || !(*other < *date);
        });
        kept.insert(at, v);
    }
    std::vector<std::shared_ptr<kivFolderVersion>> surplus;
    for (size_t i = 0; static_cast<int64_t>(kept.size() - i) + held > versionsCount_ && i < kept.size(); ++i)
        surplus.push_back(kept[i]);
    for (const auto& v : surplus) folder->deleteVersion(v);
}
