#include "objects/kivFolder.h"

#include <algorithm>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/DiagramSharing.h"
#include "core/ObjectTypes.h"
#include "core/OrderedLinks.h"
#include "platform/foundation/runtime/ReentryGuard.h"
#include "core/TreeWalk.h"
#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivFolderVersion.h"
#include "platform/foundation/runtime/CutShort.h"
#include "execution/kivCompleteManager.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"

namespace {

constexpr const char* kVersionsKey = "kivFolder-versions";
constexpr const char* kDrillDownGUIDKey = "kivFolder-kivDrillDownGUID";
constexpr const char* kSystemGUIDPrefix = "SGID";

const char* const kSyncModeDesc[] = {"Sharing disabled", "Share as catalog", "Share by versions"};
const char* const kSyncModeDetail[] = {"Sharing disabled detail", "Share as catalog detail",
                                       "Share by versions detail"};

}  // namespace

void kivFolder::registerType() {
    objecttypes::addClass<kivFolder>("kivFolder", {
        {ObjectTypeFolder, "Folder", LinkClassDescription, true},
    });
}

void kivFolder::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeFolder;
    versions_.reset();
    gR_ = 15;
    gH_ = 0;
}

void kivFolder::setKivType(int32_t) { kivType_ = ObjectTypeFolder; }

// ---- identity and drill-down ----

void kivFolder::copyFinished(const std::shared_ptr<kivObject>& made) {
    kivObject::copyFinished(made);
    auto folder = std::dynamic_pointer_cast<kivFolder>(made);
    if (folder && folder->isShowTiming()) {
        if (auto d = folder->drillDown()) {
            // The copied proxies inside stand for the copies of their masters before the run;
            // the copy of the diagram around links the rest once it is complete.
            d->hierarchyLinkObject(d);
            d->diagrammRun(kivTiming::kPlan);
            d->diagrammRun(kivTiming::kReal);
        }
    }
}

OptString kivFolder::kivDrillDownGUID() {
    if (drillDown_) {
        if (auto g = drillDown_->kivGUID()) return g;
    }
    return rareField(&RareFields::stringA);
}

void kivFolder::setKivDrillDownGUID(const OptString& guid) {
    setStringA(guid);
    setIsNeedSave(true);
}

uint64_t kivFolder::drillDownID() {
    if (drillDownID_ != 0) return drillDownID_;
    drillDownID_ = kivIDbyObjectGID(kivDrillDownGUID());
    return drillDownID_;
}

OptString kivFolder::kivRefGUID() {
    if (!storedRefGUID()) setKivRefGUID(kivGUID());
    return storedRefGUID();
}

// ---- sharing ----

std::string kivFolder::folderSyncModeDesc(int32_t mode) { return platform::localized(kSyncModeDesc[knownSyncMode(mode)]); }

std::string kivFolder::folderSyncModeDetail(int32_t mode) {
    return platform::localized(kSyncModeDetail[knownSyncMode(mode)]);
}

void kivFolder::setSyncMode(int32_t mode) {
    if (mode == syncMode()) return;
    auto guid = kivGUID();
    if (mode != SyncModeNone && guid && platform::hasPrefix(*guid, kSystemGUIDPrefix)) {
        // System folders have fixed modes.
        if (*guid == SystemGUIDUserGuide || *guid == SystemGUIDSharedFolders) mode = SyncModeNone;
        else if (*guid == SystemGUIDDownloads) mode = SyncModeCatalog;
        if (mode == syncMode()) return;
    }
    auto& sharing = diagramSharing();
    const bool active = sharing.isActive();
    std::vector<std::shared_ptr<kivDiagramm>> shared;
    // Stopping, with the cloud off too: the cloud remembers what was taken out here.
    if (active || mode == SyncModeNone) {
        if (versions_) {
            for (const auto& v : *versions_) {
                if (auto d = v->diagramm()) shared.push_back(d);
            }
        } else if (auto d = drillDown()) {
            shared.push_back(d);
        }
    }
    // The cloud removes only the documents of a folder that shares: remove them while the
    // folder still holds its old mode.
    if (mode == SyncModeNone)
        for (const auto& d : shared) sharing.unshareDiagram(d);
    altCount_ = static_cast<uint64_t>(mode);
    setIsNeedSave(true);
    if (!active || mode == SyncModeNone) return;
    for (const auto& d : shared) sharing.shareDiagram(d);
    objectChanged();
}

// ---- the folder's own timing ----

void kivFolder::setIsShowTiming(bool v) {
    if (v == isShowTiming()) return;
    isFlagA_ = !v;
    setIsNeedSave(true);
}

bool kivFolder::isTimingPress(const platform::Point& p, const platform::Rect& r) {
    return isShowTiming() && kivObject::isTimingPress(p, r);
}

platform::Rect kivFolder::timingRectFor(const platform::Rect& r) {
    return isShowTiming() ? kivObject::timingRectFor(r) : platform::Rect{};
}

bool kivFolder::isTiming() const {
    return (kivTimings_ && !kivTimings_->empty()) || realTiming_ || planTiming_;
}

void kivFolder::setIsTiming(bool v) {
    auto self = shared_from_this();
    if (v) {
        for (int32_t mode : {kivTiming::kPlan, kivTiming::kReal}) {
            if (mode == kivTiming::kPlan ? planTiming_ : realTiming_) continue;
            if (auto t = kivTiming::newTimingFor(self)) setTiming(t, mode);
        }
        if (auto d = drillDown()) {
            d->setIsNeedCheckStatus(true);
            d->checkCompleteStatusFull();
            for (const auto& o : d->kivObjects()) {
                if (cutshort::isCut()) break;
                if (o->isSkipClass() || o->numInputs() != 0) continue;
                if (planTiming_ && !o->timing(kivTiming::kPlan)) o->runOn(planTiming_->start(), kivTiming::kPlan);
                if (realTiming_ && !o->timing(kivTiming::kReal)) o->runOn(realTiming_->start(), kivTiming::kReal);
            }
        }
    } else {
        deleteAllTimings();
    }
    setIsNeedSave(true);
}

void kivFolder::setIsUseTiming(bool v) {
    setIsNeedSave(true);
    auto d = drillDown();
    if (!v) {
        setIsTiming(false);
        if (d && d->isHaveTimings()) {
            d->diagrammRollback(kivTiming::kReal);
            d->diagrammRollback(kivTiming::kPlan);
        }
        return;
    }
    if (d && !d->isHaveTimings()) {
        d->diagrammRun(kivTiming::kPlan);
        d->diagrammRun(kivTiming::kReal);
    }
    setIsTiming(true);
}

// ---- versions ----

bool kivFolder::loadObjectLink(const std::shared_ptr<kivObjectLink>& link) {
    if (kivObject::loadObjectLink(link)) return true;
    auto v = std::dynamic_pointer_cast<kivFolderVersion>(link);
    if (!v) return false;
    insertByOrderNo(versions_, v);
    v->setObject(shared_from_this());
    return true;
}

void kivFolder::insertVersion(const std::shared_ptr<kivFolderVersion>& v) {
    auto self = shared_from_this();
    if (!versions_) {
        versions_.emplace();
        versions_->reserve(10);
        auto original = kivFolderVersion::create();
        original->setOrderNo(0);
        original->setVersionDate(std::nullopt);
        original->setObject(self);
        original->setLinkGUID(kivDrillDownGUID());
        original->setDiagramm(drillDown());
        versions_->push_back(original);
    }
    v->setOrderNo(static_cast<int64_t>(versions_->size()));
    v->setObject(self);
    versions_->push_back(v);
    setIsNeedSave(true);
}

std::shared_ptr<kivFolderVersion> kivFolder::addVersion() {
    auto current = drillDown();
    if (!current) return nullptr;
    auto v = kivFolderVersion::create();
    insertVersion(v);
    if (auto copy = current->copyDiagramm()) {
        v->setDiagramm(copy);
        copy->setParent(shared_from_this());
        copy->setDiagrammID(kivID_);
        copy->setKivRefGUID(kivRefGUID());
        copy->setIsNeedSave(true);
    }
    setIsNeedSave(true);
    // The copy, the folder and every cached diagram, in one transaction: a store that refuses
    // them leaves them all owed, told once.
    AppDelegate_Base::saveShared();
    return v;
}

void kivFolder::moveVersionFrom(int64_t from, int64_t to) {
    if (!versions_ || versions_->size() < 2) return;
    const auto n = static_cast<int64_t>(versions_->size());
    if (from < 0 || to < 0 || from >= n || to >= n) return;
    auto v = (*versions_)[static_cast<size_t>(from)];
    versions_->erase(versions_->begin() + from);
    versions_->insert(versions_->begin() + to, v);
    for (int64_t i = 0; i < n; ++i) {
        auto& item = (*versions_)[static_cast<size_t>(i)];
        if (item->orderNo() != i) item->setOrderNo(i);
    }
    if (from == 0 || to == 0) resetDrillDown();
    setIsNeedSave(true);
}

void kivFolder::resetDrillDown() {
    if (!versions_ || versions_->empty()) return;
    auto self = shared_from_this();
    auto first = versions_->front()->diagramm();
    auto& queues = kivTaskQueueManager::queueManager();
    const bool changed = first != drillDown_;
    if (changed && drillDown_) queues.removeFolderDiagramm(drillDown_);

    drillDown_ = first;
    drillDownID_ = first ? first->kivID() : 0;
    setKivDrillDownGUID(first ? first->kivGUID() : std::nullopt);
    if (first) {
        first->setParent(self);
        first->setDiagrammID(kivID_);
        first->setIsNeedSave(true);
    }
    if (versions_->size() < 2) {
        versions_->front()->deleteFromBase();
        versions_.reset();
    }

    auto& completion = kivCompleteManager::sharedManager();
    completion.setEnabled(false);
    const bool timed = first && (first->isHaveTimings() || first->kivObjects().empty());
    if (timed != isUseTiming()) {
        setIsUseTiming(timed);
    } else if (timed) {
        first->checkCompleteStatus(kivTiming::kPlan);
        first->checkCompleteStatus(kivTiming::kReal);
    }
    completion.setEnabled(true);
    if (changed && first && timed) queues.addFolderDiagramm(first);
    setIsNeedSave(true);
}

void kivFolder::deleteVersionAtIndex(int64_t index) {
    if (!versions_ || index < 0 || index >= static_cast<int64_t>(versions_->size())) return;
    deleteVersion((*versions_)[static_cast<size_t>(index)]);
}

void kivFolder::handOver(const std::shared_ptr<kivDiagramm>& d) {
    // Another folder that shows the diagram becomes its holder; without one it is let go.
    auto self = shared_from_this();
    std::shared_ptr<kivObject> other;
    for (const auto& f : kivDiagramm::foldersForDiagram(d->kivGUID())) {
        if (f != self && f->kivID() != kivID_) {
            other = f;
            break;
        }
    }
    if (other) {
        d->setDiagrammID(other->kivID());
        d->setParent(other);
        other->setIsNeedSave(true);
    } else {
        d->setDiagrammID(0);
        d->setParent(nullptr);
    }
    d->setIsNeedSave(true);
}

void kivFolder::deleteVersion(const std::shared_ptr<kivFolderVersion>& version) {
    // The caller's reference may be an element of the list this erases.
    const auto v = version;
    if (!versions_ || !v) return;
    auto it = std::find(versions_->begin(), versions_->end(), v);
    if (it == versions_->end()) return;
    if (it == versions_->begin()) {
        deleteDrillDown();
        return;
    }
    if (auto d = v->diagramm()) {
        auto folders = kivDiagramm::foldersForDiagram(d->kivGUID());
        const bool onlyThis = folders.size() == 1 && folders.front()->kivID() == kivID_;
        if (onlyThis || folders.empty()) {
            if (syncMode() != SyncModeNone) diagramSharing().unshareDiagram(d);
            d->deleteDiagramm();
        } else if (d->diagrammID() != kivID_) {
            v->setDiagramm(nullptr);
        } else {
            handOver(d);
            if (d->diagrammID() == 0) d->deleteDiagramm();
            v->setDiagramm(nullptr);
        }
    }
    versions_->erase(std::find(versions_->begin(), versions_->end(), v));
    v->deleteFromBase();
    if (versions_->size() == 1) {
        versions_->front()->deleteFromBase();
        versions_->clear();
    }
    if (versions_->empty()) versions_.reset();
    setIsNeedSave(true);
}

void kivFolder::deleteDrillDown() {
    if (versions_ && !versions_->empty()) {
        versions_->front()->deleteFromBase();
        versions_->erase(versions_->begin());
        if (versions_->empty()) versions_.reset();
    }
    auto current = drillDown();
    if (!current) {
        drillDownID_ = 0;
        if (versions_) resetDrillDown();
        return;
    }
    auto folders = kivDiagramm::foldersForDiagram(kivDrillDownGUID());
    const bool onlyThis = folders.empty() || (folders.size() == 1 && folders.front()->kivID() == kivID_);
    if (onlyThis) {
        if (syncMode() != SyncModeNone) diagramSharing().unshareDiagram(current);
        kivObject::deleteDrillDown();
        setKivDrillDownGUID(std::nullopt);
    } else {
        // Another folder shows it: give it up without deleting it. The GUID goes too, or the
        // folder would find the diagram again and count as showing it.
        if (current->diagrammID() == kivID_) handOver(current);
        drillDown_.reset();
        drillDownID_ = 0;
        isExpandedInGantt_ = false;
        setKivDrillDownGUID(std::nullopt);
    }
    if (versions_) resetDrillDown();
}

std::shared_ptr<kivDiagramm> kivFolder::diagrammForVersion(int64_t index) {
    if (!versions_ || index < 0 || index >= static_cast<int64_t>(versions_->size())) return nullptr;
    return (*versions_)[static_cast<size_t>(index)]->diagramm();
}

// ---- persistence ----

void kivFolder::save() {
    // Reached again through a version's diagram: the save under way writes it.
    platform::ReentryGuard underWay(this);
    if (!underWay) return;
    kivObject::save();
    const bool written = !isNeedSave();
    // A version's save may change the list (a version taken, or deleted, from inside it). Each
    // step saves the first version this walk has not saved, looking on from the last one and
    // round to the start, on the list as it is now: one taken meanwhile is saved too, one
    // deleted is not written back, and none is passed over when those before it go. The saved
    // stay held, so no address is reused meanwhile.
    std::unordered_set<const kivFolderVersion*> done;
    std::vector<std::shared_ptr<kivFolderVersion>> held;
    size_t at = 0;
    for (;;) {
        std::shared_ptr<kivFolderVersion> next;
        const size_t n = versions_ ? versions_->size() : 0;
        for (size_t k = 0; k < n && !next; ++k) {
            const size_t i = (at + k) % n;
            if (!done.count((*versions_)[i].get())) {
                next = (*versions_)[i];
                at = i + 1;
            }
        }
        if (!next) break;
        done.insert(next.get());
        held.push_back(next);
        next->save();
    }
    // Marked again meanwhile (a version's new diagram is its drill-down, a version was taken):
    // the row once more, alone.
    if (written && isNeedSave()) kivObject::save();
}

int64_t kivFolder::unsavedRowCount() const {
    int64_t n = kivObject::unsavedRowCount();
    if (versions_) {
        n += std::count_if(versions_->begin(), versions_->end(),
                           [](const auto& v) { return v && (v->isNeedSave() || v->kivID() == 0); });
    }
    return n;
}

void kivFolder::deleteFromBase() {
    while (versions_ && versions_->size() >= 2) deleteVersion(versions_->back());
    kivObject::deleteFromBase();
}

void kivFolder::encodeDrillDownWithCoder(platform::KeyedArchiver& coder) {
    const int32_t mode = kivDiagrammStore::sharingModeOf(coder.delegate());
    if (versions_) {
        // A cloud document leaves out the versions this installation keeps for itself (its own
        // state, or states that came in beside a newer one): their diagrams never travel, so
        // another side would show them empty. Fewer than two left: the folder travels as one
        // without versions.
        VersionList shared;
        for (const auto& v : *versions_)
            if (mode == SyncModeNone || !v->isKeptOnThisSide()) shared.push_back(v);
        if (shared.size() >= 2) {
            coder.encodeObjects(kVersionsKey, shared);
            return;
        }
    }
    coder.encodeOptionalString(kDrillDownGUIDKey, kivDrillDownGUID());
    // Cloud files carry the GUID only; the diagram travels in its own file.
    if (mode == SyncModeNone) kivObject::encodeDrillDownWithCoder(coder);
}

void kivFolder::decodeDrillDownWithCoder(platform::KeyedUnarchiver& coder) {
    auto self = shared_from_this();
    auto versions = coder.decodeObjects<kivFolderVersion>(kVersionsKey);
    if (versions && versions->empty()) versions.reset();
    versions_ = std::move(versions);
    setKivDrillDownGUID(coder.decodeOptionalString(kDrillDownGUIDKey));
    if (!versions_) {
        // The diagram the archive gave this folder went to another object: the GUID names
        // that one's (or, once the import renews the GUIDs, a diagram outside the file).
        if (!takeDecodedDrillDown(coder)) setKivDrillDownGUID(std::nullopt);
        return;
    }
    // A version whose diagram another object took, or an earlier version of this folder
    // names too, goes: each diagram is held once.
    std::unordered_set<const kivDiagramm*> held;
    std::erase_if(*versions_, [&](const auto& v) {
        const auto& d = v->loadedDiagramm();
        return d && (!mayTakeDecoded(*d) || !held.insert(d.get()).second);
    });
    if (versions_->empty()) versions_.reset();
    if (!versions_) return;
    for (const auto& v : *versions_) {
        v->setObject(self);
        auto d = v->loadedDiagramm();
        if (!d) continue;
        d->setParent(self);
        if (!drillDown_) drillDown_ = d;
    }
}

void kivFolder::clearIDFullStep(bool full, TreeWalk& walk) {
    // The version diagrams are loaded while their ids are still known.
    auto others = otherVersionDiagramms();
    kivObject::clearIDFullStep(full, walk);
    walk.then([self = std::static_pointer_cast<kivFolder>(shared_from_this()), others, full](TreeWalk& w) {
        if (!self->versions_) return;
        for (const auto& v : *self->versions_) {
            v->setKivObjectID(0);
            v->setLinkID(0);
        }
        for (const auto& d : others) w.then([d, full](TreeWalk& inner) { d->clearIDFullStep(full, inner); });
    });
}

// ---- walks ----

std::vector<std::shared_ptr<kivDiagramm>> kivFolder::otherVersionDiagramms() {
    std::vector<std::shared_ptr<kivDiagramm>> out;
    if (!versions_) return out;
    for (const auto& v : *versions_) {
        auto d = v->diagramm();
        if (d && d != drillDown_) out.push_back(d);
    }
    return out;
}

namespace kivFolder_walks {

// Schedules, after what is scheduled so far, the step on every version diagram but the
// drill-down, listed when it runs (after the base walk has gone through the drill-down).
template <class Step>
void thenOtherVersions(kivFolder& folder, TreeWalk& walk, Step step) {
    auto self = std::static_pointer_cast<kivFolder>(folder.shared_from_this());
    walk.then([self, step](TreeWalk& w) {
        for (const auto& d : self->otherVersionDiagramms()) w.then([d, step](TreeWalk& inner) { step(d, inner); });
    });
}

}  // namespace kivFolder_walks

void kivFolder::hierarchySaveStep(TreeWalk& walk) {
    kivObject::hierarchySaveStep(walk);
    kivFolder_walks::thenOtherVersions(*this, walk, [](const auto& d, TreeWalk& w) { d->hierarchySaveStep(w); });
}

void kivFolder::hierarchySetFlagStep(uint64_t flags, TreeWalk& walk) {
    kivObject::hierarchySetFlagStep(flags, walk);
    kivFolder_walks::thenOtherVersions(*this, walk,
                                       [flags](const auto& d, TreeWalk& w) { d->hierarchySetFlagStep(flags, w); });
}

void kivFolder::hierarchyFindObjectStep(uint64_t id, std::shared_ptr<kivObject>& found, TreeWalk& walk) {
    kivObject::hierarchyFindObjectStep(id, found, walk);
    kivFolder_walks::thenOtherVersions(
        *this, walk, [id, &found](const auto& d, TreeWalk& w) { d->hierarchyFindObjectStep(id, found, w); });
}

void kivFolder::hierarchyFindCopyStep(const std::shared_ptr<kivObject>& source, std::shared_ptr<kivObject>& found,
                                      TreeWalk& walk) {
    kivObject::hierarchyFindCopyStep(source, found, walk);
    kivFolder_walks::thenOtherVersions(
        *this, walk, [&source, &found](const auto& d, TreeWalk& w) { d->hierarchyFindCopyStep(source, found, w); });
}

void kivFolder::hierarchyLinkObjectStep(const std::shared_ptr<kivObject>& root, TreeWalk& walk) {
    kivObject::hierarchyLinkObjectStep(root, walk);
    kivFolder_walks::thenOtherVersions(*this, walk,
                                       [&root](const auto& d, TreeWalk& w) { d->hierarchyLinkObjectStep(root, w); });
}

void kivFolder::addFolderDiagrammToStep(std::vector<std::shared_ptr<kivDiagramm>>& list, TreeWalk& walk) {
    std::vector<std::shared_ptr<kivDiagramm>> own;
    if (versions_) {
        for (const auto& v : *versions_) {
            if (auto d = v->diagramm()) own.push_back(d);
        }
    } else if (auto d = drillDown()) {
        own.push_back(d);
    }
    for (const auto& d : own) list.push_back(d);
    for (const auto& d : own) walk.then([d, &list](TreeWalk& w) { d->addFolderDiagrammToStep(list, w); });
}

void kivFolder::hierarchyReassignStep(TreeWalk& walk) {
    kivObject::hierarchyReassignStep(walk);
    kivFolder_walks::thenOtherVersions(*this, walk, [](const auto& d, TreeWalk& w) { d->hierarchyReassignStep(w); });
}

void kivFolder::hierarchyReplaceIDsStep(int32_t kind, const RegistryIDMap& map, TreeWalk& walk) {
    kivObject::hierarchyReplaceIDsStep(kind, map, walk);
    kivFolder_walks::thenOtherVersions(
        *this, walk, [kind, &map](const auto& d, TreeWalk& w) { d->hierarchyReplaceIDsStep(kind, map, w); });
}

void kivFolder::usedCalendarsStep(RecordSet<kivCalendar>& set, TreeWalk& walk) {
    kivObject::usedCalendarsStep(set, walk);
    kivFolder_walks::thenOtherVersions(*this, walk, [&set](const auto& d, TreeWalk& w) { d->usedCalendarsStep(set, w); });
}

void kivFolder::usedWorkResourcesStep(RecordSet<kivWorkResource>& set, TreeWalk& walk) {
    kivObject::usedWorkResourcesStep(set, walk);
    kivFolder_walks::thenOtherVersions(*this, walk,
                                       [&set](const auto& d, TreeWalk& w) { d->usedWorkResourcesStep(set, w); });
}

void kivFolder::usedMaterialResourcesStep(RecordSet<kivMaterialResource>& set, TreeWalk& walk) {
    kivObject::usedMaterialResourcesStep(set, walk);
    kivFolder_walks::thenOtherVersions(*this, walk,
                                       [&set](const auto& d, TreeWalk& w) { d->usedMaterialResourcesStep(set, w); });
}

void kivFolder::usedLocationsStep(RecordSet<kivLocation>& set, TreeWalk& walk) {
    kivObject::usedLocationsStep(set, walk);
    kivFolder_walks::thenOtherVersions(*this, walk, [&set](const auto& d, TreeWalk& w) { d->usedLocationsStep(set, w); });
}
