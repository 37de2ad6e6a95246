// The calendar registry: the class-wide list of calendars, stored as one keyed-archive blob
// in the settings row, with identifiers, the default calendar, the safe-calendar switch and
// the refresh and clearing of the calendars' users.
#include <algorithm>
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/runtime/Reset.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/LocalDay.h"

namespace {

const char* const kRegistryNaturalCalendarKey = "Natural calendar";
const char* const kGUIDFormat = "%@-CAL-%lu";
const char* const kCopyNameFormat = " %i";
const char* const kObjectsUsingCalendar = "SELECT diagramm_id,object_id FROM kiv_object WHERE calendar_id=?";
const char* const kMaxObjectCalendar = "SELECT MAX(calendar_id) FROM kiv_object";
const char* const kMaxResourceCalendar = "SELECT MAX(wr_calendar_id) FROM kiv_work_resource";
const char* const kUnreadableBlobKey = "The stored calendars could not be read. They were kept in the file %@.";
const char* const kUnkeptBlobKey = "The stored calendars could not be read or kept aside: %@";
const char* const kSideFileName = "calendars-unreadable";

using CalendarList = std::vector<std::shared_ptr<kivCalendar>>;

struct Registry {
    // Nothing here means not loaded yet, while an empty list means loaded without calendars;
    // calendars() loads only in the first case.
    std::optional<CalendarList> list;
    // Loading and assigning only ever raise this; 0 is left free to mean "no calendar".
    uint64_t nextID = 1;
    // Marks changes of the list itself, such as an added or deleted calendar; changes inside a
    // calendar are marked by its own flag.
    bool needSave = false;
    std::shared_ptr<kivCalendar> defaultCalendar;
    // The ID is what lasts; the pointer above is a cache of it that loadCalendars drops and
    // defaultCalendar() fills again.
    uint64_t defaultID = 0;
    bool safe = false;
    // The stored blob could not be read and could not be kept aside either: it is not
    // overwritten while the process lives.
    bool protectBlob = false;
};

// The object is created on first use and never deleted, so it stays usable while other statics are
// destroyed. A reset assigns fresh values in place, which keeps the returned reference valid, and
// drops the cached local days because the safe-calendar switch may have gone back to false.
Registry& registry() {
    static Registry* r = [] {
        auto* made = new Registry;
        platform::registerReset("kivCalendar.registry", [made] {
            *made = Registry{};
            LocalDay::invalidate();
        });
        return made;
    }();
    return *r;
}

void report(const std::string& message) { AppDelegate_Base::reportShared(message); }

// The greatest calendar identifier that a stored object or work resource uses.
uint64_t greatestStoredUse() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate || !delegate->database().isOpen()) return 0;
    platform::DatabaseLock lock;
    uint64_t greatest = 0;
    for (const char* sql : {kMaxObjectCalendar, kMaxResourceCalendar}) {
        platform::Statement st = delegate->database().prepare(sql);
        if (!st) {
            report(errortext::make(errortext::kPrepareRow, st.prepareResult().message()));
            continue;
        }
        // MAX over an empty table still gives one row, holding NULL, so having a row is not
        // enough.
        if (st.step().isRow() && !st.columnIsNull(0)) {
            int64_t v = st.columnInt64(0);
            if (v > 0) greatest = std::max(greatest, static_cast<uint64_t>(v));
        }
    }
    return greatest;
}

// Keeps an unreadable blob in a side file of the Documents folder; the file's path, or
// nothing when it could not be written.
std::optional<std::string> keepAside(const std::vector<uint8_t>& data, std::string& error) {
    std::filesystem::path folder = AppDelegate_Base::applicationDocumentsDirectory();
    std::filesystem::path path = folder / (std::string(kSideFileName) + ".plist");
    // Takes the first free name, "calendars-unreadable.plist", then "-1", "-2" and so on up to
    // "-9999", so that a blob kept earlier is not replaced while a free name remains.
    for (int i = 1; platform::FileManager::fileExists(path.string()) && i < 10000; ++i)
        path = folder / (std::string(kSideFileName) + "-" + std::to_string(i) + ".plist");
    platform::FileStatus status = platform::AtomicFile::write(path.string(), data);
    if (!status) {
        error = status.error;
        return std::nullopt;
    }
    return path.string();
}

// The calendars of an archived list; nothing when the archive is not a list of calendars.
std::optional<CalendarList> unarchiveList(const std::vector<uint8_t>& data, std::string& error) {
    auto result = platform::KeyedUnarchiver::unarchivedValue(data, kivCalendar::codingClasses());
    if (!result) {
        error = result.error();
        return std::nullopt;
    }
    const auto* array = result.value().get<platform::ArchiveValue::Array>();
    if (!array) {
        error = "the root is not a list";
        return std::nullopt;
    }
    CalendarList list;
    for (const auto& item : *array) {
        const auto* object = item.get<platform::ArchiveValue::Object>();
        auto calendar = object ? std::dynamic_pointer_cast<kivCalendar>(*object) : nullptr;
        // One foreign entry rejects the whole list. Skipping it would give a shortened list, and
        // the next save would write that over the stored blob.
        if (!calendar) {
            error = "the list holds something other than a calendar";
            return std::nullopt;
        }
        list.push_back(std::move(calendar));
    }
    return list;
}

}  // namespace

// ---- list, loading, saving ----

const std::vector<std::shared_ptr<kivCalendar>>& kivCalendar::calendars() {
    // Returns the live vector, loading it on first use. Adding, deleting, loading or releasing
    // calendars invalidates references and iterators into it, so a loop that may cause any of
    // these needs a copy, as in writeCalendars.
    Registry& r = registry();
    if (!r.list) return loadCalendars();
    return *r.list;
}

// Replaces the list with the stored one. A missing or empty blob is no error: a list already in
// memory stays, otherwise an empty one is made. An unreadable blob is first put in a side file,
// because the empty list that takes its place may be saved over it.
const std::vector<std::shared_ptr<kivCalendar>>& kivCalendar::loadCalendars() {
    registerCodingClasses();
    Registry& r = registry();
    auto delegate = AppDelegate_Base::sharedDelegate();
    std::optional<std::vector<uint8_t>> data = delegate ? delegate->loadCalendarsData() : std::nullopt;
    if (data && !data->empty()) {
        r.list.reset();
        std::string error;
        r.list = unarchiveList(*data, error);
        if (!r.list) {
            std::string kept;
            if (auto path = keepAside(*data, kept)) {
                report(platform::format(platform::localized(kUnreadableBlobKey), *path));
            } else {
                r.protectBlob = true;
                report(platform::format(platform::localized(kUnkeptBlobKey), kept));
            }
        }
    }
    if (!r.list) {
        r.list.emplace();
        r.list->reserve(10);
    }
    uint64_t greatest = greatestStoredUse();
    for (const auto& c : *r.list) greatest = std::max(greatest, c->kivID());
    // The next ID lies above every ID in the list and every ID that stored rows still use, so a
    // new calendar cannot inherit the users of one that is gone. With calendars up to 7 and a row
    // using 9, the next ID is 10.
    r.nextID = std::max(r.nextID, greatest + 1);
    r.defaultCalendar.reset();  // resolved again from the default ID
    r.needSave = false;
    return *r.list;
}

namespace {

// The cached diagrams, what the calendars' pending changes reach, and the registry's blob; run
// inside the application's save, so it is all one transaction.
void writeCalendars() {
    Registry& r = registry();
    // Without a loaded list there is nothing to archive, and writing an empty array would wipe the
    // stored calendars.
    if (!r.list) return;
    // Diagrams go first because updateObjects finds a calendar's users through their stored rows.
    kivDiagramm::saveDiagramms();
    bool changed = false;
    // Refreshing users may reach the registry again; walk a copy of the list.
    CalendarList list = *r.list;
    for (const auto& c : list) {
        // Users are refreshed for each calendar, even when the blob itself turns out to need no
        // writing.
        c->updateObjects();
        if (c->isNeedSave()) {
            // Cleared before the blob is written; if the write fails, needSave on the registry
            // takes over, so the change is still written later.
            c->setIsNeedSave(false);
            changed = true;
        }
    }
    if (!changed && !r.needSave) return;
    if (r.protectBlob) return;
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate) return;
    platform::ArchiveValue::Array array;
    for (const auto& c : *r.list) array.emplace_back(c);
    // A blob that was not written (or whose transaction does not commit) is written again
    // by the next save.
    if (!delegate->saveCalendarsData(platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::move(array))))) {
        r.needSave = true;
        return;
    }
    r.needSave = false;
    SaveJournal::remember([] { registry().needSave = true; });
}

}  // namespace

void kivCalendar::saveCalendars() {
    if (!registry().list) return;
    bool ran = false;
    AppDelegate_Base::saveShared([&ran] {
        ran = true;
        writeCalendars();
    });
    // No save ran (no store, a store that is not written, the launch): the users still follow
    // their calendars, and what the store refuses stays marked.
    if (!ran) writeCalendars();
}

// Drops only the list, without saving it. The next ID and the default ID stay, and the next call
// of calendars() loads the list again.
void kivCalendar::releaseCalendars() { registry().list.reset(); }

void kivCalendar::setCalendarsNeedSave() { registry().needSave = true; }

// Shows the next ID without reserving it: two calls in a row give the same number until assignID
// uses it. The list is loaded first because loading may raise the number.
uint64_t kivCalendar::nextCalendarId() {
    calendars();
    return registry().nextID;
}

// ---- adding, deleting, duplicating ----

void kivCalendar::assignID() {
    Registry& r = registry();
    // Replaces any ID the calendar had. The registry must be loaded before this, as addCalendar
    // sees to, or the number could already be in use.
    kivID_ = r.nextID++;
    isNeedSave_ = true;
}

void kivCalendar::addCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (!calendar) return;
    // Loading comes first: it fills r.list, which is dereferenced below, and sets the next ID.
    calendars();
    Registry& r = registry();
    calendar->assignID();
    r.list->push_back(calendar);
    r.needSave = true;
}

void kivCalendar::deleteCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (!calendar) return;
    calendars();
    Registry& r = registry();
    // The default is matched by pointer, so an equal copy of it does not count. Clearing it also
    // clears the default ID, which would otherwise point to a calendar that no longer exists.
    if (defaultCalendar() == calendar) setDefaultCalendar(nullptr);
    deleteCalendarUsage(calendar->kivID());
    std::erase(*r.list, calendar);
    // Set after the erase, since deleteCalendarUsage saves on the way: if that save reaches
    // writeCalendars, a flag set earlier would be cleared with the calendar still in the list.
    r.needSave = true;
}

void kivCalendar::duplicate(const std::shared_ptr<kivCalendar>& calendar) {
    if (!calendar) return;
    auto c = calendar->copy();
    c->setName(copyNameFor(calendar->name().value_or("")));
    addCalendar(c);
}

// Returns the name itself when it is free, otherwise the first free numbered one: with "Work" and
// "Work 1" taken, the answer is "Work 2".
std::string kivCalendar::copyNameFor(const std::string& name) {
    const auto& list = calendars();
    auto taken = [&](const std::string& candidate) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::shared_ptr<kivCalendar>& c) { return c->name() && *c->name() == candidate; });
    };
    if (!taken(name)) return name;
    for (int i = 1;; ++i) {
        std::string candidate = name + platform::format(kCopyNameFormat, i);
        if (!taken(candidate)) return candidate;
    }
}

// ---- look-ups ----

std::shared_ptr<kivCalendar> kivCalendar::calendarById(uint64_t id) {
    // 0 stands for "no calendar" and is also the ID of a calendar not yet registered, so it must
    // not match one.
    if (id == 0) return nullptr;
    for (const auto& c : calendars())
        if (c->kivID() == id) return c;
    return nullptr;
}

// Finds a registered calendar with the same schedule, preferring one that also has the same name;
// failing that, the first equal one in list order.
std::shared_ptr<kivCalendar> kivCalendar::equalCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (!calendar) return nullptr;
    std::shared_ptr<kivCalendar> first;
    for (const auto& c : calendars()) {
        if (!c->isEqualTo(calendar.get())) continue;
        if (c->name() == calendar->name()) return c;
        if (!first) first = c;
    }
    return first;
}

// ---- default calendar and the safe-calendar switch ----

std::shared_ptr<kivCalendar> kivCalendar::defaultCalendar() {
    Registry& r = registry();
    // Resolved only when asked for, which may load the list. An ID that matches no calendar gives
    // nullptr and is looked up again on the next call.
    if (!r.defaultCalendar && r.defaultID != 0) r.defaultCalendar = calendarById(r.defaultID);
    return r.defaultCalendar;
}

// Register the calendar first: one without an ID is stored as 0 and is forgotten at the next load,
// when only the ID is left to resolve.
void kivCalendar::setDefaultCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    Registry& r = registry();
    r.defaultCalendar = calendar;
    r.defaultID = calendar ? calendar->kivID() : 0;
}

uint64_t kivCalendar::defaultCalendarId() { return registry().defaultID; }

void kivCalendar::setDefaultCalendarId(uint64_t id) {
    Registry& r = registry();
    r.defaultID = id;
    r.defaultCalendar.reset();
    // Looked up at once only if the list is already loaded, so setting the ID never triggers a
    // load; otherwise defaultCalendar() resolves it later.
    if (r.list) r.defaultCalendar = calendarById(id);
}

std::string kivCalendar::defaultCalendarName() {
    auto c = defaultCalendar();
    if (c && c->name()) return *c->name();
    if (c) return "";
    // Reached when no default is set, and also when the default ID matches no calendar.
    return platform::localized(kRegistryNaturalCalendarKey);
}

bool kivCalendar::isSafeCalendar() { return registry().safe; }

void kivCalendar::setIsSafeCalendar(bool v) {
    Registry& r = registry();
    if (r.safe == v) return;
    r.safe = v;
    LocalDay::invalidate();  // days are split by another date system from now on
}

// ---- users of a calendar ----

std::set<std::pair<uint64_t, uint64_t>> kivCalendar::objectPathListForCalendar(uint64_t id) {
    // Collects the pairs of diagram ID and object ID in full before returning, so the lock and the
    // statement are released by the time callers load and change the objects. If a step fails, the
    // error is reported and the pairs read so far are returned.
    std::set<std::pair<uint64_t, uint64_t>> paths;
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate) return paths;
    platform::DatabaseLock lock;
    platform::Statement st = delegate->database().prepare(kObjectsUsingCalendar);
    if (!st) {
        delegate->ReportError(errortext::make(errortext::kPrepareRow, st.prepareResult().message()));
        return paths;
    }
    st.bindInt64(1, static_cast<int64_t>(id));
    for (;;) {
        platform::SqlResult step = st.step();
        if (!step.isRow()) {
            if (!step.isDone()) delegate->ReportError(errortext::make(errortext::kExecute, step.message()));
            break;
        }
        paths.emplace(static_cast<uint64_t>(st.columnInt64(0)), static_cast<uint64_t>(st.columnInt64(1)));
    }
    return paths;
}

namespace {
// Gives nullptr when the diagram or the object cannot be found, and callers skip such a path.
std::shared_ptr<kivObject> objectAt(const std::pair<uint64_t, uint64_t>& path) {
    auto diagram = kivDiagramm::loadByID(path.first);
    return diagram ? diagram->objectByID(path.second) : nullptr;
}
}  // namespace

// Passes a calendar change on to its users, resources first and then objects. It does nothing for
// an unregistered calendar or one without a pending change, so calling it on every save costs
// little.
void kivCalendar::updateObjects() {
    if (kivID_ == 0 || !isNeedUpdate_) return;
    for (const auto& resource : kivWorkResource::workResources()) {
        if (!resource || resource->calendarID() != kivID_) continue;
        resource->setActiveCalendar(nullptr);
        resource->setIsNeedUpdate(true);
        resource->updateObjects();
    }
    for (const auto& path : objectPathListForCalendar(kivID_))
        if (auto object = objectAt(path)) object->resetActualCalendar();
    // Cleared last, once all users have been reached.
    isNeedUpdate_ = false;
}

// Detaches the users of a calendar about to be deleted, resources before objects. The resources
// are saved here one by one.
void kivCalendar::deleteCalendarUsage(uint64_t id) {
    if (id == 0) return;
    for (const auto& resource : kivWorkResource::workResources()) {
        if (!resource || resource->calendarID() != id) continue;
        resource->setCalendar(nullptr);
        resource->save();
        resource->updateObjects();
    }
    // Objects are found through their stored rows: unsaved changes are written first.
    AppDelegate_Base::saveShared();
    for (const auto& path : objectPathListForCalendar(id))
        if (auto object = objectAt(path)) object->setCalendar(nullptr);
    if (auto delegate = AppDelegate_Base::sharedDelegate()) delegate->updateDiagrammView();
}

// A GUID of its own wins. Otherwise one is built on each call from the application's GUID and the
// calendar's ID, so ID 7 gives the application's GUID followed by "-CAL-7"; without an ID there is
// none.
OptString kivCalendar::kivGUID() const {
    if (kivGUID_) return kivGUID_;
    if (kivID_ == 0) return std::nullopt;
    return platform::format(kGUIDFormat, AppDelegate_Base::kivGUID().value_or(""), kivID_);
}
