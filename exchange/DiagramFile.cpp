// The single-diagram archive ("pvd" files and the body of cloud files) and the imports into the
// import folder.
//
// Writing: the tree is saved first (so links and drill-downs are named by their identifiers);
// the root is the bare diagram for a file that uses no calendar or registry record, otherwise a
// diagram store with the records the whole tree uses (materials too, as the exchange file does).
//
// Reading (loadDiagramFromPVNFile): only the classes of a diagram archive are allowed, and a
// file that is not one, is damaged, or whose root is neither a diagram nor a store gives a store
// without a diagram and its reason, leaving nothing behind (diagrams decoded before the fault
// leave the cache again). Then each registry of the store is merged into the local one and
// the whole old-to-new identifier map is built first; the tree's references are rewritten once
// through it. A reference to a record the file does not carry named a record of the writing
// store that was gone already: it is dropped rather than left to name an unrelated local one.
//
// Importing: nothing is created until the file gave a diagram; every row the import writes
// (registry records, the folder and the tree) goes in one transaction.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

#include "core/AppDelegate_Base.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "exchange/DiagramFile.h"
#include "exchange/DocumentLimits.h"
#include "exchange/RegistryRecords.h"
#include "exchange/kivLntArchiver.h"
#include "platform/foundation/runtime/CutShort.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivFolder.h"
#include "platform/foundation/archives/ArchiveRecordCount.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "scheduling/calendars/kivCalendar.h"

namespace pvnarchive {

constexpr const char* kPVDExtension = "pvd";
constexpr const char* kLNTExtension = "lnt";
constexpr const char* kLoadedFrom = "Loaded from: %@";
// The free place the new folder is asked for in the import folder.
const platform::Rect kFolderRect{62, 82, 150, 120};

// Kinds of hierarchyReplaceIDs.
constexpr int32_t kCalendarKind = 3;
constexpr int32_t kWorkResourceKind = 4;
constexpr int32_t kMaterialResourceKind = 5;
constexpr int32_t kLocationKind = 6;

// Reasons (the importer reports them after the file's path).
constexpr const char* kNoImportFolder = "There is no import folder.";
constexpr const char* kUnreadable = "The file cannot be read: %@";
constexpr const char* kNotArchive = "The file is not a readable diagram archive: %@";
constexpr const char* kForeignRoot = "The archive holds a \"%@\" where a diagram was expected.";
constexpr const char* kNoDiagram = "The archive holds no diagram.";
constexpr const char* kStopped = "The reading was stopped: the application is quitting.";
constexpr const char* kTooManyRecords = "The archive holds more than %li objects and links, more than an import takes.";

// Whether a reading goes on: a quit (the main loop asked to quit, the jobs shutting down)
// stops it.
bool keepImporting() { return !platform::Jobs::shared().isStopping(); }

// The diagrams the archive carries in full: the diagram and the drill-downs below it, except
// in the cloud modes those of folders (there a folder carries only its drill-down's GUID).
void collectArchived(const std::shared_ptr<kivDiagramm>& d, bool cloud,
                     std::vector<kivLntArchiver::LeveledDiagram>& list, std::unordered_set<const kivDiagramm*>& seen) {
    if (!d || !seen.insert(d.get()).second) return;
    list.push_back({d, 0});
    for (const auto& o : d->kivObjects()) {
        if (!o->haveDrillDown() || (cloud && o->kivType() == ObjectTypeFolder)) continue;
        collectArchived(o->drillDown(), cloud, list, seen);
    }
}

bool isEmpty(const auto& set) { return !set || set->empty(); }

// The records a bound on an import counts: objects (diagrams aside) and links.
bool isCountedRecord(std::string_view className) {
    auto entry = platform::CodingRegistry::find(std::string(className));
    if (!entry) return false;
    const auto& chain = entry->chain;
    if (std::find(chain.begin(), chain.end(), "kivLink") != chain.end()) return true;
    return className != "kivDiagramm" && std::find(chain.begin(), chain.end(), "kivObject") != chain.end();
}

// Why an archive cannot be imported as counted against `limit`; empty when it can.
std::string countRefusal(const platform::archive_format::RecordCount& count, uint64_t limit) {
    if (!count.ok()) return keepImporting() ? platform::format(kNotArchive, count.error) : std::string(kStopped);
    if (count.records > limit) return platform::format(kTooManyRecords, static_cast<int64_t>(limit));
    return {};
}

// Takes out of the diagram cache what a failed decoding put there (decoded diagrams are
// transient, and the cache only grows at its end while decoding).
void forgetDecoded(size_t cachedBefore) {
    auto& cache = kivDiagramm::diagrammCache();
    if (cache.size() <= cachedBefore) return;
    std::vector<std::shared_ptr<kivDiagramm>> added(cache.begin() + static_cast<std::ptrdiff_t>(cachedBefore),
                                                    cache.end());
    for (const auto& d : added) {
        if (d->isTransientObject()) kivDiagramm::removeDiagramm(d);
    }
}

std::shared_ptr<kivDiagrammStore> failedStore(const std::string& reason) {
    auto store = kivDiagrammStore::create();
    store->setReadError(reason);
    return store;
}

// Merges each record of a registry set and answers the map from the file's identifiers to
// the local records' ones.
template <class Record>
RegistryIDMap mergeRegistry(const RecordSet<Record>& set, std::shared_ptr<Record> (*equal)(const std::shared_ptr<Record>&),
                            void (*add)(const std::shared_ptr<Record>&)) {
    RegistryIDMap map;
    map.dropsUnlisted = true;
    if (!set) return map;
    for (const auto& read : *set) {
        const uint64_t oldID = read->kivID();
        auto local = registryrecords::mergeRecord(read, equal(read), add);
        if (oldID != 0) map.ids.emplace(oldID, local->kivID());
    }
    return map;
}

// The calendars of the store: an equal local calendar (same schedule, preferring the same
// name) stands for each; a calendar without one is added, described as loaded from the diagram.
RegistryIDMap mergeCalendars(const RecordSet<kivCalendar>& set, const std::string& diagramName) {
    RegistryIDMap map;
    map.dropsUnlisted = true;
    if (!set) return map;
    bool added = false;
    for (const auto& c : *set) {
        const uint64_t oldID = c->kivID();
        auto used = kivCalendar::equalCalendar(c);
        if (!used) {
            c->setDescription(platform::format(platform::localized(kLoadedFrom), diagramName));
            kivCalendar::addCalendar(c);
            used = c;
            added = true;
        }
        if (oldID != 0) map.ids.emplace(oldID, used->kivID());
    }
    if (added) kivCalendar::saveCalendars();
    return map;
}

}  // namespace pvnarchive

// ---- writing ----

std::vector<uint8_t> DiagramFile::makeData(kivDiagramm& diagramm, int32_t mode) { return makeData(diagramm, mode, {}); }

std::vector<uint8_t> DiagramFile::makeData(kivDiagramm& diagramm, int32_t mode,
                                          const std::function<void(kivDiagrammStore&)>& addCounts) {
    namespace pa = pvnarchive;
    const int32_t syncMode = knownSyncMode(mode);
    auto self = std::static_pointer_cast<kivDiagramm>(diagramm.shared_from_this());
    std::vector<kivLntArchiver::LeveledDiagram> archived;
    std::unordered_set<const kivDiagramm*> seen;
    pa::collectArchived(self, syncMode != SyncModeNone, archived, seen);
    kivLntArchiver::saveForIdentity(archived);

    auto workResources = diagramm.usedWorkResources(std::nullopt);
    auto materials = diagramm.usedMaterialResources(RecordSet<kivMaterialResource>{});
    auto calendars = diagramm.usedCalendars(std::nullopt);
    auto locations = diagramm.usedLocations(std::nullopt);
    if (syncMode == SyncModeNone && pa::isEmpty(workResources) && pa::isEmpty(materials) && pa::isEmpty(calendars) &&
        pa::isEmpty(locations)) {
        return platform::KeyedArchiver::archivedData(platform::ArchiveValue(self));
    }
    registryrecords::addResourceCalendars(calendars, workResources);
    auto store = kivDiagrammStore::create();
    store->setStoredDiagramm(self);
    store->setUsedCalendars(calendars);
    store->setUsedMaterialResources(materials);
    store->setUsedWorkResources(workResources);
    store->setUsedLocations(locations);
    store->setSyncMode(syncMode);
    if (syncMode != SyncModeNone && addCounts) addCounts(*store);
    if (auto folder = diagramm.parent(); syncMode != SyncModeNone && folder && folder->kivType() == ObjectTypeFolder)
        store->setFolderGUID(folder->kivGUID());
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(store), store.get());
}

std::vector<uint8_t> DiagramFile::makePVNData(kivDiagramm& diagramm) { return makeData(diagramm, SyncModeNone); }

// ---- reading ----

std::shared_ptr<kivDiagrammStore> DiagramFile::loadDiagramFromPVNFile(const std::string& path, uint64_t objectLimit) {
    namespace pa = pvnarchive;
    // Only a regular file, only up to the bound; a quit stops the reading.
    platform::OutsideFile file = platform::OutsideFile::open(path, documentlimits::kDiagramArchiveBytes);
    if (file && objectLimit != 0) {
        // Counted in place first: a file past the bound is refused without being held.
        kivDiagrammStore::archiveClasses();  // the classes known, to be counted
        const auto count = platform::archive_format::countRecordsInFile(file.descriptor(), file.size(),
                                                                         pa::isCountedRecord, objectLimit, pa::keepImporting);
        if (auto why = pa::countRefusal(count, objectLimit); !why.empty()) return pa::failedStore(why);
    }
    std::vector<uint8_t> bytes;
    if (auto read = file.readAll(bytes, pa::keepImporting); !read)
        return pa::failedStore(platform::format(pa::kUnreadable, read.error));
    return loadDiagramFromPVNData(bytes);
}

std::shared_ptr<kivDiagrammStore> DiagramFile::loadDiagramFromPVNData(const std::vector<uint8_t>& bytes,
                                                                      uint64_t objectLimit) {
    namespace pa = pvnarchive;
    if (objectLimit != 0) {
        kivDiagrammStore::archiveClasses();  // the classes known, to be counted
        const auto count = platform::archive_format::countRecords(bytes.data(), bytes.size(), pa::isCountedRecord, objectLimit);
        if (auto why = pa::countRefusal(count, objectLimit); !why.empty()) return pa::failedStore(why);
    }
    const size_t cachedBefore = kivDiagramm::diagrammCache().size();
    // A quit stops the decoding of a large archive too.
    auto read =
        platform::KeyedUnarchiver::unarchivedValue(bytes, kivDiagrammStore::archiveClasses(), nullptr, pa::keepImporting);
    if (!read) {
        pa::forgetDecoded(cachedBefore);
        if (!pa::keepImporting()) return pa::failedStore(pa::kStopped);
        return pa::failedStore(platform::format(pa::kNotArchive, read.error()));
    }
    // A quit during the decoding: nothing of the file reaches the registries.
    if (!pa::keepImporting()) {
        pa::forgetDecoded(cachedBefore);
        return pa::failedStore(pa::kStopped);
    }
    const auto* object = read.value().get<platform::ArchiveValue::Object>();
    const std::string className = object != nullptr && *object ? (*object)->codingClassName() : std::string();
    std::shared_ptr<kivDiagrammStore> store;
    if (className == "kivDiagramm") {
        store = kivDiagrammStore::create();
        store->setStoredDiagramm(std::static_pointer_cast<kivDiagramm>(*object));
    } else if (className == "kivDiagrammStore") {
        store = std::static_pointer_cast<kivDiagrammStore>(*object);
    } else {
        pa::forgetDecoded(cachedBefore);
        return pa::failedStore(className.empty() ? std::string(pa::kNoDiagram)
                                                 : platform::format(pa::kForeignRoot, className));
    }
    auto diagram = store->storedDiagramm();
    if (!diagram) {
        store->setReadError(pa::kNoDiagram);
        return store;
    }
    store->setRootGUID(diagram->kivGUID());
    diagram->hierarchyLinkObject(diagram);

    // Calendars first: the work resources name theirs by identifier too.
    const RegistryIDMap calendars = pa::mergeCalendars(store->usedCalendars(), diagram->name().value_or(""));
    diagram->hierarchyReplaceIDs(pa::kCalendarKind, calendars);
    if (const auto& people = store->usedWorkResources()) {
        for (const auto& r : *people) r->setCalendarID(calendars(r->calendarID()));
    }
    const RegistryIDMap locations =
        pa::mergeRegistry(store->usedLocations(), &kivLocation::equalLocation, &kivLocation::addLocation);
    diagram->hierarchyReplaceIDs(pa::kLocationKind, locations);
    const RegistryIDMap materials = pa::mergeRegistry(store->usedMaterialResources(), &kivMaterialResource::equalResource,
                                                      &kivMaterialResource::addMtResource);
    diagram->hierarchyReplaceIDs(pa::kMaterialResourceKind, materials);
    const RegistryIDMap people = pa::mergeRegistry(store->usedWorkResources(), &kivWorkResource::equalResource,
                                                   &kivWorkResource::addWorkResource);
    diagram->hierarchyReplaceIDs(pa::kWorkResourceKind, people);
    return store;
}

// ---- imports ----

uint64_t DiagramFile::importPVNFile(const std::string& path) {
    namespace pa = pvnarchive;
    auto app = AppDelegate_Base::sharedDelegate();
    auto importFolder = app ? app->importFolderDiagramm() : nullptr;
    if (!importFolder) {
        AppDelegate_Base::reportShared(path + ": " + pa::kNoImportFolder);
        return 0;
    }
    // Every row the import writes goes in one transaction.
    std::optional<SaveJournal> journal;
    if (app->database().isOpen()) journal.emplace(app->database());

    auto store = loadDiagramFromPVNFile(path, documentlimits::kImportedRecords);
    auto root = store->storedDiagramm();
    if (!root) {
        AppDelegate_Base::reportShared(path + ": " + store->readError());
        return 0;
    }
    platform::log::info("Read " + platform::log::quoted(path) + ": its tree now joins the import folder");
    const std::string fileName = std::filesystem::path(path).filename().string();
    auto folder = makeRecord<kivFolder>(fileName, importFolder->safeRectForRect(pa::kFolderRect));
    importFolder->addObject(folder);
    folder->save();
    importFolder->fitSize();
    root->clearID();
    if (pa::keepImporting()) {
        // The runs of the new tree stop at a quit; the tree is then dropped.
        cutshort::Scope runsMayBeCut;
        folder->addDrillDown(root);
    }
    // A tree read from a cloud file was kept out of the cache: now it has its place.
    std::vector<kivLntArchiver::LeveledDiagram> tree;
    std::unordered_set<const kivDiagramm*> seen;
    pa::collectArchived(root, false, tree, seen);
    for (const auto& e : tree) kivDiagramm::addDiagrammToCache(e.diagram);
    if (!pa::keepImporting()) {
        kivLntArchiver::dropImported(*importFolder, folder, root);
        AppDelegate_Base::reportShared(path + ": " + pa::kStopped);
        return 0;
    }
    kivTaskQueueManager::queueManager().addDiagramm(root, true);
    folder->hierarchySave();
    folder->setIsNeedSave(true);
    folder->save();
    importFolder->save();
    if (journal) {
        // Not committed: the records keep their need to be saved and the next save writes them.
        if (auto done = journal->commit(); !done) {
            AppDelegate_Base::reportShared(path + ": " + AppDelegate_Base::unsavedMessage(done));
            return 0;
        }
    }
    return root->kivID();
}

uint64_t DiagramFile::importFile(const std::string& path) {
    namespace pa = pvnarchive;
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == pa::kPVDExtension) return importPVNFile(path);
    if (extension != pa::kLNTExtension) return 0;
    kivLntArchiver archiver(path, true);
    auto root = archiver.importDiagram();
    if (!root) {
        AppDelegate_Base::reportShared(path + ": " + archiver.errorMessage());
        return 0;
    }
    return root->kivID();
}
