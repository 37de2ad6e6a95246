// Keyed coding of the diagram store. The sets are archived as sets of records; on reading, an
// entry that is not a record of the set's class fails the archive (as any damaged input does).
#include "core/kivDiagrammStore.h"

#include <mutex>

#include "core/WorkCalendars.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace diagrammstore {

// These texts are the archive's entry names, shared by encodeWithCoder and initWithCoder. Changing
// one means that entry of files already written is no longer found.
constexpr const char* kStoredDiagramm = "kivDiagrammStore-storedDiagramm";
constexpr const char* kUsedCalendars = "kivDiagrammStore-usedCalendars";
constexpr const char* kUsedMaterialResources = "kivDiagrammStore-usedMaterialResources";
constexpr const char* kUsedWorkResources = "kivDiagrammStore-usedWorkResources";
constexpr const char* kUsedLocations = "kivDiagrammStore-usedLocations";
constexpr const char* kSyncMode = "kivDiagrammStore-syncMode";
constexpr const char* kChangeCounts = "kivDiagrammStore-changeCounts";
constexpr const char* kFolderGUID = "kivDiagrammStore-folderGUID";
constexpr const char* kSeenCounts = "kivDiagrammStore-seenCounts";

// Converts by plain upcast, so T must be a complete type here. For calendars the non-template
// overload below wins, and it must stay above encodeSet, whose name lookup would not find it if
// declared later.
template <class T>
std::shared_ptr<platform::Coding> asCoding(const std::shared_ptr<T>& record) {
    return record;
}

// Gives null for a null record as well as for one of another class; decodeSet treats both as a
// failure.
template <class T>
std::shared_ptr<T> recordOf(const std::shared_ptr<platform::Coding>& record) {
    return std::dynamic_pointer_cast<T>(record);
}

// The calendars are not known here (core/WorkCalendars.h).
std::shared_ptr<platform::Coding> asCoding(const std::shared_ptr<kivCalendar>& c) { return workCalendars().asCoding(c); }

// A specialization rather than an overload, since T appears only in the result and callers name it
// explicitly. It must come before the first use of decodeSet with kivCalendar.
template <>
std::shared_ptr<kivCalendar> recordOf<kivCalendar>(const std::shared_ptr<platform::Coding>& record) {
    return workCalendars().calendarOf(record);
}

// A set that is absent writes no entry, while an empty one writes an empty set, so the two stay
// distinct in the archive.
template <class T>
void encodeSet(platform::KeyedArchiver& coder, const char* key, const RecordSet<T>& set) {
    if (!set) return;
    platform::ArchiveValue::Set value;
    value.items.reserve(set->size());
    for (const auto& r : *set) value.items.emplace_back(asCoding(r));
    coder.encodeValue(key, platform::ArchiveValue(std::move(value)));
}

// All or nothing: if the third of five items is of the wrong kind, the two already converted are
// dropped, the coder is failed and no set is returned.
template <class T>
RecordSet<T> decodeSet(platform::KeyedUnarchiver& coder, const char* key) {
    auto items = coder.decodeSet(key);
    if (!items) return std::nullopt;
    RecordSet<T> set;
    // Makes the optional hold a list before it is used, so a stored set without items comes back
    // as empty, not as absent.
    set.emplace();
    set->reserve(items->size());
    for (const auto& item : *items) {
        const auto* object = item.get<platform::ArchiveValue::Object>();
        // An entry that is no object at all also ends as null here, so one check covers both kinds
        // of mismatch.
        auto typed = object != nullptr ? recordOf<T>(*object) : nullptr;
        if (!typed) {
            coder.failWithError(std::string("set \"") + key + "\" holds an item of an unexpected kind");
            return std::nullopt;
        }
        set->push_back(std::move(typed));
    }
    return set;
}

}  // namespace diagrammstore

void kivDiagrammStore::registerCodingClass() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CodingRegistry::registerClass<kivDiagrammStore>("kivDiagrammStore", {"NSObject"}); });
}

std::vector<std::string> kivDiagrammStore::archiveClasses() {
    registerCodingClass();
    kivObject::registerCodingClasses();
    kivWorkResource::registerCodingClass();
    kivMaterialResource::registerCodingClass();
    kivLocation::registerCodingClass();
    std::vector<std::string> classes = kivDiagramm::archiveClasses();
    for (auto& c : workCalendars().codingClasses()) classes.push_back(std::move(c));
    // The store's name here must equal the one given to registerClass and returned by
    // codingClassName.
    for (const char* c : {"kivWorkResource", "kivMaterialResource", "kivLocation", "kivDiagrammStore"})
        classes.emplace_back(c);
    return classes;
}

void kivDiagrammStore::encodeWithCoder(platform::KeyedArchiver& coder) const {
    namespace ds = diagrammstore;
    if (!storedDiagramm_) return;
    coder.encodeObject(ds::kStoredDiagramm, storedDiagramm_);
    ds::encodeSet(coder, ds::kUsedCalendars, usedCalendars_);
    ds::encodeSet(coder, ds::kUsedMaterialResources, usedMaterialResources_);
    ds::encodeSet(coder, ds::kUsedWorkResources, usedWorkResources_);
    ds::encodeSet(coder, ds::kUsedLocations, usedLocations_);
    // Written after the diagram although read before it, which works because entries are fetched
    // by key. The value goes out as held; sharingModeOf does the filtering to known modes.
    coder.encodeInt32(ds::kSyncMode, syncMode_);
    if (changeCounts_) coder.encodeString(ds::kChangeCounts, *changeCounts_);
    if (folderGUID_) coder.encodeString(ds::kFolderGUID, *folderGUID_);
    if (seenCounts_) coder.encodeString(ds::kSeenCounts, *seenCounts_);
}

// Decoding runs on after a failure and the result is judged once at the end, so on false the
// fields may be partly filled. The root GUID and read error are left untouched.
bool kivDiagrammStore::initWithCoder(platform::KeyedUnarchiver& coder) {
    namespace ds = diagrammstore;
    // The mode first: the records below consult it.
    syncMode_ = coder.decodeInt32(ds::kSyncMode);
    platform::CoderDelegate* earlier = coder.delegate();
    // With no sharing mode the earlier delegate stays in place and keeps answering for the records
    // below.
    if (syncMode_ != SyncModeNone) coder.setDelegate(this);
    storedDiagramm_ = coder.decodeObjectOf<kivDiagramm>(ds::kStoredDiagramm);
    usedCalendars_ = ds::decodeSet<kivCalendar>(coder, ds::kUsedCalendars);
    usedMaterialResources_ = ds::decodeSet<kivMaterialResource>(coder, ds::kUsedMaterialResources);
    usedWorkResources_ = ds::decodeSet<kivWorkResource>(coder, ds::kUsedWorkResources);
    usedLocations_ = ds::decodeSet<kivLocation>(coder, ds::kUsedLocations);
    changeCounts_ = coder.decodeOptionalString(ds::kChangeCounts);
    folderGUID_ = coder.decodeOptionalString(ds::kFolderGUID);
    seenCounts_ = coder.decodeOptionalString(ds::kSeenCounts);
    // Reached after failed decodes too, as nothing above returns early; otherwise the coder would
    // keep a raw pointer to this store.
    coder.setDelegate(earlier);
    // A set that failed to decode looks the same as one never written, so only the coder's state
    // tells them apart.
    return !coder.failed();
}
