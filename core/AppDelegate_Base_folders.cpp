// The system folders of the root diagram (found by their fixed GUIDs, made when missing), the
// user guide restored from the bundle, and the rescue of objects whose owner is gone.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace {

constexpr const char* kUserGuideName = "User Guide";
constexpr const char* kImportFolderName = "Import folder";
constexpr const char* kSharedFoldersName = "Shared folders";
constexpr const char* kSystemFolderName = "System folder";
constexpr const char* kLostObjectsName = "Lost objects";
constexpr const char* kLostDiagramName = "Lost diagramm: %i";
constexpr const char* kUserGuideResource = "userGuide";
constexpr const char* kUserGuideType = "pvn";
// The 2 here must stay equal to kUserGuideID, because safeUserGuideFolder sets that constant on
// the record once this statement has run.
constexpr const char* kSetUserGuideID = "update kiv_object set object_id=2 where object_id=%lu;";
// Takes every row that is not a diagram (kiv_type 1) and whose diagramm_id names no diagram row.
// Members of the root diagram, whose identifier is 1, are left out, and a null diagramm_id fails
// the comparison, so such a row stays where it is.
constexpr const char* kMoveLostObjects =
    "update kiv_object set diagramm_id=%li where kiv_type<>1 and diagramm_id<>1 and diagramm_id not in "
    "(select object_id from kiv_object where kiv_type=1)";
// For a diagram row, diagramm_id names the object that holds it, so a diagram is lost when no row
// of another type has that identifier. The root has no holder and is excluded by its identifier.
constexpr const char* kSelectLostDiagrams =
    "select object_id,name from kiv_object where kiv_type=1 and object_id!=1 and diagramm_id not in "
    "(select object_id from kiv_object where kiv_type<>1)";

constexpr uint64_t kUserGuideID = 2;
constexpr double kFolderHeight = 120;
constexpr double kFolderWidth = 150;
constexpr double kWideFolderWidth = 160;
constexpr std::size_t kLongNameLength = 14;
const platform::Rect kLostObjectsRect{62, 492, 150, 120};
const platform::Rect kLostDiagramRect{52, 52, 150, 120};

struct FolderPlace {
    const char* name;
    platform::Point origin;
};

// A GUID that matches none of the three gets the general system folder name and place. The import
// and shared folders wish for the same spot, so the caller has to pass the origin through
// safeRectForRect.
FolderPlace placeFor(const std::string& guid) {
    if (guid == SystemGUIDUserGuide) return {kUserGuideName, {62, 312}};
    if (guid == SystemGUIDDownloads) return {kImportFolderName, {62, 492}};
    if (guid == SystemGUIDSharedFolders) return {kSharedFoldersName, {62, 492}};
    return {kSystemFolderName, {62, 92}};
}

// Length in characters (code points), as the name is shown.
std::size_t characterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character
        // counts once at its lead byte: "é" is C3 A9 and counts as 1.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The overload is picked by the argument's type, which has to agree with the format: unsigned long
// for %lu here, long for %li below. Callers cast for that reason. Text beyond 255 characters would
// be cut off.
std::string formatted(const char* format, unsigned long value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string formatted(const char* format, long value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}


std::shared_ptr<kivDiagramm> openedDrillDownOf(const std::shared_ptr<kivObject>& folder) {
    if (!folder) return nullptr;
    if (!folder->haveDrillDown()) folder->addDrillDownUsing(0);
    return folder->drillDown();
}

// An empty file gives an empty vector; nullopt means the file could not be opened or reading it
// broke off.
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

}  // namespace

// Returns the folder that holds the GUID, or makes one in the root diagram, so a call can write to
// the store. Null comes back only when there is no root diagram.
std::shared_ptr<kivObject> AppDelegate_Base::systemFolder(const std::string& guid) {
    if (!rootDiagramm_) return nullptr;
    if (uint64_t id = kivObject::kivIDbyObjectGID(guid); id != 0) {
        if (auto holder = kivObject::objectByID(id)) {
            if (holder->kivType() == ObjectTypeFolder) return holder;
            // A stray holder of a system GUID gives it up; a proper folder takes it.
            holder->setKivGUID(std::nullopt);
            holder->setIsNeedSave(true);
            holder->save();
        }
    }
    const FolderPlace place = placeFor(guid);
    const std::string name = platform::localized(place.name);
    // A localized name of 14 characters still gets width 150; one of 15 gets 160.
    const double width = characterCount(name) > kLongNameLength ? kWideFolderWidth : kFolderWidth;
    const platform::Rect wished{place.origin.x, place.origin.y, width, kFolderHeight};
    auto folder = makeRecordOfType(ObjectTypeFolder, name, rootDiagramm_->safeRectForRect(wished));
    folder->setKivGUID(guid);
    rootDiagramm_->addObject(folder);
    rootDiagramm_->save();
    rootDiagramm_->extendSize();
    kivObject::makeObjectChangedNotification(rootDiagramm_);
    return folder;
}

std::shared_ptr<kivObject> AppDelegate_Base::importFolder() { return systemFolder(SystemGUIDDownloads); }

std::shared_ptr<kivDiagramm> AppDelegate_Base::importFolderDiagramm() { return openedDrillDownOf(importFolder()); }

std::shared_ptr<kivDiagramm> AppDelegate_Base::sharedFolderDiagramm() {
    return openedDrillDownOf(systemFolder(SystemGUIDSharedFolders));
}

// Hands back the guide folder without its drill-down and, where the store allows it, under
// identifier 2. A folder with identifier 57 has its row changed to 2 first and the record in
// memory only after that succeeded, so the two do not drift apart; otherwise it keeps 57.
std::shared_ptr<kivObject> AppDelegate_Base::safeUserGuideFolder() {
    auto folder = systemFolder(SystemGUIDUserGuide);
    if (!folder) return nullptr;
    if (folder->haveDrillDown()) folder->deleteDrillDown();
    if (folder->kivID() != kUserGuideID && folder->kivID() != 0) {
        if (executeSQL(formatted(kSetUserGuideID, static_cast<unsigned long>(folder->kivID())))) {
            folder->setKivID(kUserGuideID);
            if (rootDiagramm_) rootDiagramm_->memberIdentityChanged();
        }
    }
    return folder;
}

std::shared_ptr<kivObject> AppDelegate_Base::restoreUserGuide() {
    // One transaction from emptying the folder to the last row of the guide: a restore killed
    // at any moment leaves the folder as it was, and the folder holds a drill-down only once the
    // whole guide is in (isUserGuideOwed).
    SaveJournal journal(database_);
    // The program's own content: a store in memory takes it as it took the launch's.
    isRestoringGuide_ = true;
    // Clears the flag on every way out, the early return included. Being declared after the
    // journal, it is destroyed first, so the flag is already down when the journal ends.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{isRestoringGuide_};
    auto folder = safeUserGuideFolder();
    if (!folder) return nullptr;
    std::shared_ptr<kivDiagramm> guide;
    if (auto path = platform::Bundle::pathForResource(kUserGuideResource, kUserGuideType)) {
        if (auto data = readFile(*path)) guide = kivDiagramm::unarchiveDiagramm(*data);
        if (!guide) platform::log::warning("the user guide in " + *path + " cannot be read; the folder stays empty");
    } else {
        platform::log::warning("the bundle holds no user guide; the folder stays empty");
    }
    if (guide) {
        guide->hierarchyLinkObject(guide);
        guide->clearID();
        guide->setIsTransientObject(false);
        guide->hierarchySetFlag(ObjectFlagSystemObject);
        folder->addDrillDown(guide);
        guide->diagrammRollback(TimingModePlan);
        guide->diagrammRollback(TimingModeReal);
        guide->diagrammRun(TimingModePlan);
        guide->diagrammRun(TimingModeReal);
        folder->setIsUseTiming(true);
        folder->hierarchySave();
    }
    folder->setIsNeedSave(true);
    folder->save();
    // Has to come before the commit, so that what it writes belongs to the same transaction as the
    // folder and the guide.
    kivDiagramm::saveDiagramms();
    // Not committed: the records keep their need to be saved, and the next save writes them.
    if (auto r = journal.commit(); !r) ReportError(unsavedMessage(r));
    return folder;
}

// Looks the folder up by GUID instead of calling systemFolder, so that asking creates nothing. A
// store without the folder is therefore owed no guide.
bool AppDelegate_Base::isUserGuideOwed() {
    if (isReadOnly() || !platform::Bundle::pathForResource(kUserGuideResource, kUserGuideType)) return false;
    const uint64_t id = kivObject::kivIDbyObjectGID(SystemGUIDUserGuide);
    if (id == 0) return false;
    auto folder = kivObject::objectByID(id);
    return folder && folder->kivType() == ObjectTypeFolder && !folder->haveDrillDown();
}

// Works in two passes: loose objects are moved by one SQL update into a new diagram, then each
// diagram without a holder gets a folder of its own there. Returns the new diagram's identifier,
// or 0 when it could not be made.
uint64_t AppDelegate_Base::restoreLostObject() {
    if (!rootDiagramm_) return 0;
    auto folder = makeRecordOfType(ObjectTypeFolder, platform::localized(kLostObjectsName),
                                        rootDiagramm_->safeRectForRect(kLostObjectsRect));
    rootDiagramm_->addObject(folder);
    folder->save();
    folder->addDrillDownUsing(0);
    auto lost = folder->drillDown();
    if (!lost) return 0;
    lost->save();
    const uint64_t lostID = lost->kivID();
    if (lostID == 0) return 0;

    executeSQL(formatted(kMoveLostObjects, static_cast<long>(lostID)));
    // The moved rows are read again on the next access.
    folder->setKivDrillDownGUID(lost->kivGUID());
    // This diagram was built before the update and knows nothing of the moved rows. The folder
    // keeps only its identifier, and loadByID below supplies the diagram that takes the wrappers.
    kivDiagramm::removeDiagramm(lost);
    folder->setDrillDown(nullptr);
    folder->setDrillDownID(lostID);
    folder->save();
    auto holder = kivDiagramm::loadByID(lostID);
    if (!holder) return lostID;

    // Gathered in full first, so that the lock and the statement are released before the loop
    // below adds rows to the very table the query reads.
    std::vector<std::pair<uint64_t, OptString>> orphans;
    {
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(kSelectLostDiagrams);
        if (!st) {
            reportPrepare(st);
            return lostID;
        }
        platform::SqlResult r;
        while ((r = st.step()).isRow()) {
            orphans.emplace_back(static_cast<uint64_t>(st.columnInt64(0)), st.columnText(1));
        }
        if (!r.isDone()) ReportError(errortext::make(errortext::kExecute, r.message()));
    }
    for (const auto& [id, rowName] : orphans) {
        // Wrapping the new diagram itself would place it in a folder that stands inside it.
        if (id == lostID) continue;
        // A diagram with no stored name is called by its identifier, for example "Lost diagramm:
        // 73" where the text is not translated.
        const std::string name = rowName ? *rowName : platform::format(platform::localized(kLostDiagramName), static_cast<int64_t>(id));
        auto wrapper = makeRecordOfType(ObjectTypeFolder, name, holder->safeRectForRect(kLostDiagramRect));
        holder->addNewObject(wrapper);
        wrapper->setDrillDown(nullptr);
        wrapper->setDrillDownID(id);
        // Saved before its kivID() goes into the diagram's diagramm_id. From then on that column
        // names an existing folder row, so a later run no longer counts the diagram as lost.
        wrapper->save();
        if (auto d = wrapper->drillDown()) {
            d->setParent(wrapper);
            d->setDiagrammID(wrapper->kivID());
            d->setIsNeedSave(true);
            d->save();
            // The folder finds its drill-down by GUID from now on.
            wrapper->setKivDrillDownGUID(d->kivGUID());
            wrapper->save();
        }
    }
    return lostID;
}
