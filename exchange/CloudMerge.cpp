// The diagram's part of the cloud merge: the catalog merge of a diagram's folders, the
// replacement of a diagram by a newer incoming one, the replacement map for the screens, the
// diagram cache of an incoming tree, and handing a shared-folders placeholder's diagram to the
// real folder once that arrives.
#include <algorithm>
#include <unordered_map>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/CloudMerge.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace cloudmerge {

// The folder's current drill-down GUID; a cloud document carries it for a folder with versions
// only in the first version.
OptString drillDownGUIDOf(const std::shared_ptr<kivFolder>& f) {
    if (!f) return std::nullopt;
    if (auto g = f->kivDrillDownGUID()) return g;
    if (f->versions() && !f->versions()->empty()) return f->versions()->front()->linkGUID();
    return std::nullopt;
}

bool isLater(const OptDate& a, const OptDate& b) { return a && (!b || *a > *b); }

// Whether `o` shows `d` as its drill-down, or `v` names `d`: by row as well as by pointer. A
// replaced diagram leaves the cache first, so an object or version that had not loaded it yet
// would load a second copy of its rows, keep showing that copy and name the rows the
// replacement then deletes.
bool showsDiagram(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivDiagramm>& d) {
    if (d->kivID() != 0 && o->drillDownID() == d->kivID()) return true;
    return o->drillDown() == d;
}

bool namesDiagram(const std::shared_ptr<kivFolderVersion>& v, const std::shared_ptr<kivDiagramm>& d) {
    return v->loadedDiagramm() == d || (d->kivID() != 0 && v->linkID() == d->kivID());
}

// Copies the attributes a catalog document carries for a folder.
void copyFolderAttributes(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to) {
    to->setName(from->name());
    to->setDescription(from->description());
    to->setLinkRefDirect(from->linkRef());
    to->setLinkTitleDirect(from->linkTitle());
    to->setColorRed(from->colorRed());
    to->setColorGreen(from->colorGreen());
    to->setColorBlue(from->colorBlue());
    to->setColorAlpha(from->colorAlpha());
    to->setNameFontFace(from->nameFontFace());
    to->setNameFontSize(from->nameFontSize());
    to->setDescriptionFontFace(from->descriptionFontFace());
    to->setDescriptionFontSize(from->descriptionFontSize());
    to->setDescriptionLabelFontFace(from->descriptionLabelFontFace());
    to->setDescriptionLabelFontSize(from->descriptionLabelFontSize());
    to->setImage(from->image());
    to->setCalendarID(from->calendarID());
    if (from->assignments()) {
        const auto own = to->assignments().value_or(kivObject::AssignmentList{});
        for (const auto& a : own) to->removeAssignment(a);
        from->copyAssignmentsTo(to);
    }
    if (from->materialUsagesDirect()) {
        const auto own = to->materialUsagesDirect().value_or(kivObject::MaterialUsageList{});
        for (const auto& u : own) to->removeMaterialUsage(u);
        from->copyMaterialUsagesTo(to);
    }
    to->setIsNeedSave(true);
}

// Entries a catalog merge of an older installation added for versions it kept for itself:
// no diagram of theirs is stored here, none will come. Entries of this side's own keep theirs.
void dropEmptyKeptVersions(const std::shared_ptr<kivFolder>& f) {
    if (!f->versions()) return;
    std::vector<std::shared_ptr<kivFolderVersion>> empty;
    // The first entry is the folder's current content, whatever its name.
    for (size_t i = 1; i < f->versions()->size(); ++i) {
        const auto& v = (*f->versions())[i];
        if (!v->isKeptOnThisSide() || v->loadedDiagramm()) continue;
        if (v->linkID() == 0 && kivObject::kivIDbyObjectGID(v->linkGUID()) == 0) empty.push_back(v);
    }
    for (const auto& v : empty) f->deleteVersion(v);
}

}  // namespace cloudmerge

void CloudMerge::inCache(kivDiagramm& diagramm, bool add) {
    auto self = std::static_pointer_cast<kivDiagramm>(diagramm.shared_from_this());
    if (add) kivDiagramm::addDiagrammToCache(self);
    else kivDiagramm::removeDiagramm(self);
    for (const auto& o : diagramm.kivObjects()) {
        // Folders' contents are documents of their own.
        if (o->kivType() == ObjectTypeFolder || !o->haveDrillDown()) continue;
        if (auto d = o->drillDown(); d && d.get() != &diagramm) inCache(*d, add);
    }
}

bool CloudMerge::isFolderFromSharedFolders(const std::shared_ptr<kivObject>& folder) {
    if (!folder) return false;
    auto holder = folder->diagramm();
    auto p = holder ? holder->parent() : nullptr;
    return p && p->kivGUID() == SystemGUIDSharedFolders;
}

bool CloudMerge::sameCatalogAttributes(const std::shared_ptr<kivObject>& a, const std::shared_ptr<kivObject>& b) {
    if (!a || !b) return false;
    // Each copied onto a new folder, so that only what the catalog merge copies can differ.
    auto carried = [](const std::shared_ptr<kivObject>& from) {
        auto probe = kivObject::kivObjectByType(ObjectTypeFolder);
        if (!probe) return std::string();
        cloudmerge::copyFolderAttributes(from, probe);
        return cloudstates::objectContentOf(probe);
    };
    const std::string held = carried(a);
    return !held.empty() && held == carried(b);
}

void CloudMerge::syncAsCatalogWith(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming) {
    if (!incoming) return;
    // The receiver's objects by GUID, kept here as folders are added: asking the diagram
    // after each addition would rebuild its look-ups every time.
    std::unordered_map<std::string, std::shared_ptr<kivObject>> byGUID;
    for (const auto& o : diagramm.kivObjects()) {
        if (auto g = o->kivGUID()) byGUID.emplace(*g, o);
    }
    std::vector<OptString> handOver;
    for (const auto& o : incoming->kivObjects()) {
        auto of = std::dynamic_pointer_cast<kivFolder>(o);
        if (!of || o->kivType() != ObjectTypeFolder) continue;
        auto guid = o->kivGUID();
        if (!guid) continue;
        auto found = byGUID.find(*guid);
        auto x = found != byGUID.end() ? found->second : nullptr;
        if (x && x->kivType() != ObjectTypeFolder) continue;
        auto xf = std::dynamic_pointer_cast<kivFolder>(x);
        if (x && !xf) continue;
        if (of->syncMode() == SyncModeNone && !(xf && xf->syncMode() != SyncModeNone)) continue;
        const OptString drillGUID = cloudmerge::drillDownGUIDOf(of);
        // A shared folder deleted here does not come back with another side's catalog.
        if (!xf && drillGUID && cloudstates::isMarked(cloudstates::Mark::Withdrawn, *drillGUID)) continue;
        if (!xf) {
            xf = std::dynamic_pointer_cast<kivFolder>(o->clone(ObjectTypeFolder, false));
            if (!xf) continue;
            xf->setRect(diagramm.safeRectForRect(o->rect()));
            xf->setKivGUID(guid);
            xf->setKivDrillDownGUID(drillGUID);
            xf->setAltCount(static_cast<uint64_t>(of->syncMode()));
            diagramm.addObject(xf);
            diagramm.extendSize();
            xf->save();
            byGUID.emplace(*guid, xf);
        } else if (cloudmerge::isLater(o->objectTimestamp(), xf->objectTimestamp()) || !xf->objectTimestamp()) {
            cloudmerge::copyFolderAttributes(o, xf);
        }
        cloudmerge::dropEmptyKeptVersions(xf);
        if (of->versions()) {
            const OptString current = cloudmerge::drillDownGUIDOf(xf);
            for (const auto& v : *of->versions()) {
                // The sender's own records (an older installation lists them): their diagrams
                // never come, so here they would only be empty entries.
                if (v->linkGUID() == current || v->isKeptOnThisSide()) continue;
                bool have = false;
                if (xf->versions()) {
                    for (const auto& mine : *xf->versions()) have |= mine->linkGUID() == v->linkGUID();
                }
                if (have) continue;
                auto nv = kivFolderVersion::create();
                nv->setLinkGUID(v->linkGUID());
                nv->setVersionDate(v->versionDate());
                nv->setName(v->name());
                xf->insertVersion(nv);
            }
        }
        xf->save();
        handOver.push_back(drillGUID);
    }
    // After every folder is in: each look-up of the folders would otherwise index the
    // receiver again after each addition.
    for (const auto& g : handOver) checkSharedFoldersForDiagram(g);
}

void CloudMerge::syncAsVersionWith(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming) {
    if (!incoming || !incoming->objectTimestamp()) return;
    if (diagramm.objectTimestamp() && !(*incoming->objectTimestamp() > *diagramm.objectTimestamp())) return;
    replaceWithCloudCopy(diagramm, incoming);
}

void CloudMerge::replaceWithCloudCopy(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming) {
    if (!incoming) return;
    auto self = std::static_pointer_cast<kivDiagramm>(diagramm.shared_from_this());
    const OptDate stamp = incoming->objectTimestamp();
    const OptString guid = diagramm.kivGUID();
    // The folders are looked up while this diagram still holds its rows.
    const auto folders = kivDiagramm::foldersForDiagram(guid);

    diagramm.setIsTransientObject(true);
    incoming->setIsTransientObject(false);
    auto p = diagramm.parent();
    incoming->setParent(p);
    incoming->setDiagrammID(p ? p->kivID() : 0);
    // Saved first, so the parent and the folders name it by its own row.
    incoming->setIsNeedSave(true);
    incoming->save();
    if (p && cloudmerge::showsDiagram(p, self)) {
        p->setDrillDown(incoming);
        p->setDrillDownID(incoming->kivID());
        p->setIsNeedSave(true);
        p->save();
    }
    diagramm.setParent(nullptr);
    diagramm.setDiagrammID(0);
    incoming->setObjectTimestamp(stamp);

    for (const auto& o : folders) {
        auto f = std::dynamic_pointer_cast<kivFolder>(o);
        if (!f) continue;
        if (cloudmerge::showsDiagram(f, self) || !f->versions()) {
            f->setDrillDown(incoming);
            f->setDrillDownID(incoming->kivID());
            f->setKivDrillDownGUID(incoming->kivGUID());
            f->setIsNeedSave(true);
            kivTaskQueueManager::queueManager().addFolderDiagramm(incoming);
        }
        if (f->versions()) {
            for (const auto& v : *f->versions()) {
                if (!cloudmerge::namesDiagram(v, self)) continue;
                v->setDiagramm(incoming);
                v->save();
            }
        }
        f->save();
    }

    ReplaceMap map;
    map.reserve(10);
    findRepacePairs(diagramm, incoming, map);
    diagramm.deleteTransientDiagramm();
    incoming->setIsNeedSave(true);
    incoming->setObjectTimestamp(stamp);
    incoming->hierarchySave();
    inCache(*incoming, true);
    makeReplaceNotification(map);
}

void CloudMerge::findRepacePairs(kivDiagramm& diagramm, const std::shared_ptr<kivDiagramm>& incoming, ReplaceMap& map) {
    if (!incoming) return;
    map[diagramm.kivID()] = incoming;
    for (const auto& s : diagramm.kivObjects()) {
        // A folder's contents are not part of this document: they stay.
        if (s->kivType() == ObjectTypeFolder || !s->haveDrillDown()) continue;
        auto inner = s->drillDown();
        if (!inner) continue;
        std::shared_ptr<kivObject> match;
        for (const auto& o : incoming->kivObjects()) {
            if (o->kivGUID() && o->kivGUID() == s->kivGUID()) {
                match = o;
                break;
            }
            auto ref = s->kivRefGUID();
            if (ref && (o->kivGUID() == ref || o->kivRefGUID() == ref)) match = o;
        }
        auto matchInner = match && match->kivType() != ObjectTypeFolder ? match->drillDown() : nullptr;
        if (matchInner) findRepacePairs(*inner, matchInner, map);
        else map[inner->kivID()] = incoming;
    }
}

void CloudMerge::makeReplaceNotification(const ReplaceMap& map) {
    platform::UserInfo info;
    for (const auto& [id, d] : map) info[std::to_string(id)] = d;
    // From the main queue, delivered when idle.
    platform::dispatchMain([info] {
        platform::NotificationQueue::defaultQueue().enqueueWhenIdle(DiagramReplacedNotification, nullptr, info);
    });
}

void CloudMerge::checkSharedFoldersForDiagram(const OptString& guid) {
    if (!guid) return;
    const auto folders = kivDiagramm::foldersForDiagram(guid);
    if (folders.size() < 2) return;
    std::shared_ptr<kivFolder> placeholder, real;
    for (const auto& o : folders) {
        auto f = std::dynamic_pointer_cast<kivFolder>(o);
        if (!f) continue;
        if (isFolderFromSharedFolders(f)) placeholder = f;
        else real = f;
        if (placeholder && real) break;
    }
    if (!placeholder || !real) return;
    std::shared_ptr<kivDiagramm> handed;
    if (!placeholder->versions()) {
        auto holder = placeholder->diagramm();
        if (!holder) return;
        auto d = placeholder->drillDown();
        if (d && d->parent() == placeholder) handed = d;
        // Given up first, so deleting the placeholder leaves the diagram alone.
        if (handed) {
            handed->setParent(real);
            handed->setDiagrammID(real->kivID());
        }
        holder->deleteObject(placeholder);
    } else {
        std::shared_ptr<kivFolderVersion> version;
        for (const auto& v : *placeholder->versions()) {
            if (v->linkGUID() == guid) {
                version = v;
                break;
            }
        }
        if (!version) return;
        auto d = version->diagramm();
        if (d && d->parent() == placeholder) handed = d;
        if (handed) {
            handed->setParent(real);
            handed->setDiagrammID(real->kivID());
        }
        placeholder->deleteVersion(version);
        placeholder->save();
    }
    if (!handed) return;
    handed->setDiagrammID(real->kivID());
    handed->setParent(real);
    if (!handed->isNeedSave()) {
        handed->setIsNeedSave(true);
        handed->setIsBlockSync(true);
    }
    if (real->kivDrillDownGUID() == guid && !real->versions()) {
        real->setDrillDownID(handed->kivID());
        real->setDrillDown(handed);
    } else if (real->versions()) {
        for (const auto& v : *real->versions()) {
            if (v->linkGUID() == guid) v->setDiagramm(handed);
        }
    }
    real->setIsNeedSave(true);
    real->save();
    handed->save();
    kivDiagramm::addDiagrammToCache(handed);
}
