#include "platform/services/calendar/IcsCalendarStore.h"

#include <libical/ical.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <filesystem>
#include <vector>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/FolderWatcher.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/UUID.h"

namespace platform::services {

// What identifies one version of the file: a rename over it changes the inode.
struct IcsCalendarStore::Stamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static Stamp of(const std::string& path) {
        Stamp s;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return s;
        s.exists = true;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.modified = st.st_mtim;
        return s;
    }
    bool operator==(const Stamp& o) const {
        return exists == o.exists && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

namespace {

constexpr const char* kCalendarProperty = "X-PLENVIO-CALENDAR";
constexpr std::size_t kDefaultMaxCalendarFileBytes = std::size_t{16} << 20;

std::atomic<std::size_t>& maxCalendarFileBytes() {
    static std::atomic<std::size_t> bytes{kDefaultMaxCalendarFileBytes};
    return bytes;
}
constexpr const char* kProductId = "-//Plenvio//Calendar store//EN";

icaltimezone* utc() { return icaltimezone_get_utc_timezone(); }

icaltimetype utcTime(double instant) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(instant)), 0, utc());
}

// The fields of a floating time or date, as written.
DateComponents fieldsOf(icaltimetype t) {
    DateComponents c;
    c.year = t.year;
    c.month = t.month;
    c.day = t.day;
    if (!t.is_date) {
        c.hour = t.hour;
        c.minute = t.minute;
        c.second = t.second;
    }
    return c;
}

bool isFloating(icaltimetype t) { return !t.zone && !icaltime_is_utc(t); }

// Floating times and dates are local wall-clock times of the device.
std::optional<double> instantOf(icaltimetype t) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    if (icaltime_is_utc(t)) return static_cast<double>(icaltime_as_timet_with_zone(t, utc()));
    if (t.zone) return static_cast<double>(icaltime_as_timet_with_zone(t, t.zone));
    return platform::Calendar::gregorian().date(fieldsOf(t));
}

std::optional<DateComponents> componentsOf(icaltimetype t) {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    if (isFloating(t)) return fieldsOf(t);
    auto instant = instantOf(t);
    if (!instant) return std::nullopt;
    using U = CalendarUnit;
    return platform::Calendar::gregorian().components(U::Year | U::Month | U::Day | U::Hour | U::Minute | U::Second,
                                                      *instant);
}

std::optional<icaltimetype> floatingTime(const DateComponents& c) {
    if (!c.year || !c.month || !c.day) return std::nullopt;
    icaltimetype t = icaltime_null_time();
    t.year = static_cast<int>(*c.year);
    t.month = static_cast<int>(*c.month);
    t.day = static_cast<int>(*c.day);
    if (c.hour) {
        t.hour = static_cast<int>(*c.hour);
        t.minute = static_cast<int>(c.minute.value_or(0));
        t.second = static_cast<int>(c.second.value_or(0));
    } else {
        t.is_date = 1;
    }
    return t;
}

std::optional<std::string> text(const char* value) {
    if (!value) return std::nullopt;
    return std::string(value);
}

icalproperty* calendarProperty(icalcomponent* c) {
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name && std::string(name) == kCalendarProperty) return p;
    }
    return nullptr;
}

void removeAll(icalcomponent* c, icalproperty_kind kind) {
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// Whether libical writes the UID so that it reads back the same. Only whitespace and control
// bytes can be lost (a bare carriage return is dropped, an edge space trimmed), so other UIDs
// are not tried.
bool uidSurvivesWriting(const char* uid) {
    bool suspect = false;
    for (const char* p = uid; *p && !suspect; ++p) suspect = static_cast<unsigned char>(*p) <= ' ';
    if (!suspect) return true;
    icalcomponent* probe = icalcomponent_new_vevent();
    icalcomponent_set_uid(probe, uid);
    char* written = icalcomponent_as_ical_string_r(probe);
    icalcomponent* back = written ? icalparser_parse_string(written) : nullptr;
    const char* read = back ? icalcomponent_get_uid(back) : nullptr;
    const bool same = read && std::strcmp(read, uid) == 0;
    if (back) icalcomponent_free(back);
    std::free(written);
    icalcomponent_free(probe);
    return same;
}

// The events and reminders of the calendar, foreign ones (a UID that would not survive a
// write) among them; the store offers only the others.
std::vector<icalcomponent*> itemComponents(icalcomponent* calendar) {
    std::vector<icalcomponent*> found;
    for (auto kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT})
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c;
             c = icalcomponent_get_next_component(calendar, kind))
            found.push_back(c);
    return found;
}

// The item of a component, with its calendar among `calendars` (the type's first when the
// component names none that fits).
std::shared_ptr<CalendarItem> itemOf(icalcomponent* c, const std::vector<Calendar>& calendars) {
    std::shared_ptr<CalendarItem> item;
    bool isEvent = icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT;
    if (isEvent) {
        auto event = std::make_shared<Event>();
        event->startDate = instantOf(icalcomponent_get_dtstart(c));
        event->endDate = instantOf(icalcomponent_get_dtend(c));
        item = event;
    } else {
        auto reminder = std::make_shared<Reminder>();
        reminder->startDateComponents = componentsOf(icalcomponent_get_dtstart(c));
        reminder->dueDateComponents = componentsOf(icalcomponent_get_due(c));
        icalproperty* completed = icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
        if (completed) reminder->completionDate = instantOf(icalproperty_get_completed(completed));
        reminder->completed = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED || completed;
        item = reminder;
    }
    item->calendarItemExternalIdentifier = icalcomponent_get_uid(c);
    item->title = text(icalcomponent_get_summary(c)).value_or("");
    item->notes = text(icalcomponent_get_description(c)).value_or("");
    item->location = text(icalcomponent_get_location(c));
    if (icalproperty* url = icalcomponent_get_first_property(c, ICAL_URL_PROPERTY)) item->url = text(icalproperty_get_url(url));
    if (icalproperty* modified = icalcomponent_get_first_property(c, ICAL_LASTMODIFIED_PROPERTY))
        item->lastModifiedDate = instantOf(icalproperty_get_lastmodified(modified));
    EntityType type = item->entityType();
    std::string wanted;
    if (icalproperty* p = calendarProperty(c)) wanted = text(icalproperty_get_x(p)).value_or("");
    for (const auto& cal : calendars) {
        if (cal.type != type) continue;
        if (!item->calendar || cal.identifier == wanted) item->calendar = cal;
        if (cal.identifier == wanted) break;
    }
    return item;
}

// Writes the item's fields into its component; other properties stay.
void fill(icalcomponent* c, const CalendarItem& item) {
    for (auto kind : {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_LOCATION_PROPERTY, ICAL_URL_PROPERTY,
                      ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                      ICAL_DURATION_PROPERTY, ICAL_DUE_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_STATUS_PROPERTY})
        removeAll(c, kind);
    while (icalproperty* p = calendarProperty(c)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
    if (!icalcomponent_get_uid(c)) icalcomponent_set_uid(c, item.calendarItemExternalIdentifier.c_str());
    double modified = item.lastModifiedDate.value_or(0);
    icalcomponent_add_property(c, icalproperty_new_dtstamp(utcTime(modified)));
    icalcomponent_add_property(c, icalproperty_new_lastmodified(utcTime(modified)));
    icalcomponent_add_property(c, icalproperty_new_summary(item.title.c_str()));
    if (!item.notes.empty()) icalcomponent_add_property(c, icalproperty_new_description(item.notes.c_str()));
    if (item.location) icalcomponent_add_property(c, icalproperty_new_location(item.location->c_str()));
    if (item.url) icalcomponent_add_property(c, icalproperty_new_url(item.url->c_str()));
    if (item.calendar) {
        icalproperty* p = icalproperty_new_x(item.calendar->identifier.c_str());
        icalproperty_set_x_name(p, kCalendarProperty);
        icalcomponent_add_property(c, p);
    }
    if (auto* event = dynamic_cast<const Event*>(&item)) {
        if (event->startDate) icalcomponent_add_property(c, icalproperty_new_dtstart(utcTime(*event->startDate)));
        if (event->endDate) icalcomponent_add_property(c, icalproperty_new_dtend(utcTime(*event->endDate)));
        return;
    }
    const auto& reminder = static_cast<const Reminder&>(item);
    if (reminder.startDateComponents)
        if (auto t = floatingTime(*reminder.startDateComponents)) icalcomponent_add_property(c, icalproperty_new_dtstart(*t));
    if (reminder.dueDateComponents)
        if (auto t = floatingTime(*reminder.dueDateComponents)) icalcomponent_add_property(c, icalproperty_new_due(*t));
    icalcomponent_add_property(c, icalproperty_new_status(reminder.completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    if (reminder.completed && reminder.completionDate)
        icalcomponent_add_property(c, icalproperty_new_completed(utcTime(*reminder.completionDate)));
}

icalcomponent* emptyCalendar() {
    return icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                               icalproperty_new_prodid(kProductId), static_cast<void*>(nullptr));
}

struct Parsed {
    icalcomponent* calendar = nullptr;  // owned by the caller
    std::string error;
};

Parsed parseText(const std::string& data);

// The file's calendar; an empty or missing file is an empty calendar.
Parsed parse(const std::string& path, bool* tooLarge = nullptr) {
    if (!FileManager::fileExists(path)) return {emptyCalendar(), {}};
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > maxCalendarFileBytes()) {
        if (tooLarge) *tooLarge = true;
        return {nullptr, "The calendar file is larger than " + std::to_string(maxCalendarFileBytes() >> 20) +
                             " MB (" + std::to_string(size) + " bytes); it was not read."};
    }
    auto bytes = FileManager::contents(path);
    if (!bytes) return {nullptr, bytes.error};
    return parseText(std::string(bytes.value->begin(), bytes.value->end()));
}

// The calendar of a file's text; empty text is an empty calendar.
Parsed parseText(const std::string& data) {
    if (data.find_first_not_of(" \t\r\n") == std::string::npos) return {emptyCalendar(), {}};
    if (data.find('\0') != std::string::npos) return {nullptr, "The calendar file holds binary data."};
    icalcomponent* root = icalparser_parse_string(data.c_str());
    if (!root) return {nullptr, "The calendar file is not an iCalendar file."};
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(root);
        return {nullptr, "The calendar file does not hold one calendar."};
    }
    // libical marks what it could not read with error properties instead of failing.
    if (icalcomponent_count_errors(root) > 0) {
        icalcomponent_free(root);
        return {nullptr, "The calendar file is damaged."};
    }
    return {root, {}};
}

// Writes saved items into their components (adding new ones) and removes the removed ones;
// `byId` indexes the components of `base` and is kept up to date.
void applyChanges(icalcomponent* base, std::map<std::string, icalcomponent*>& byId,
                  const std::map<std::string, std::shared_ptr<CalendarItem>>& changes) {
    for (const auto& [id, item] : changes) {
        auto found = byId.find(id);
        if (!item) {
            if (found != byId.end()) {
                icalcomponent_remove_component(base, found->second);
                icalcomponent_free(found->second);
                byId.erase(found);
            }
            continue;
        }
        icalcomponent* c = found != byId.end() ? found->second : nullptr;
        if (!c) {
            c = item->entityType() == EntityType::Event ? icalcomponent_new_vevent() : icalcomponent_new_vtodo();
            icalcomponent_set_uid(c, id.c_str());
            icalcomponent_add_component(base, c);
            byId[id] = c;
        }
        fill(c, *item);
    }
}

}  // namespace

std::string IcsCalendarStore::defaultPath() {
    return (std::filesystem::path(Paths::dataFolder()) / "Calendar.ics").string();
}

std::vector<std::shared_ptr<CalendarItem>> IcsCalendarStore::readItems(std::string_view text, std::string* error) {
    std::vector<std::shared_ptr<CalendarItem>> items;
    if (text.size() > maxCalendarFileBytes()) {
        if (error) *error = "The calendar text is larger than the store reads.";
        return items;
    }
    Parsed parsed = parseText(std::string(text));
    if (error) *error = parsed.error;
    if (!parsed.calendar) return items;
    MemoryCalendarStore plain;  // its default calendars, one of each type
    std::vector<Calendar> calendars = plain.calendarsForEntityType(EntityType::Event);
    for (auto& c : plain.calendarsForEntityType(EntityType::Reminder)) calendars.push_back(std::move(c));
    for (icalcomponent* c : itemComponents(parsed.calendar)) {
        if (!icalcomponent_get_uid(c)) icalcomponent_set_uid(c, newUUIDString().c_str());
        if (!uidSurvivesWriting(icalcomponent_get_uid(c))) continue;
        items.push_back(itemOf(c, calendars));
        // What a save would write into it, as a commit writes it.
        fill(c, *items.back());
    }
    std::free(icalcomponent_as_ical_string_r(parsed.calendar));
    icalcomponent_free(parsed.calendar);
    return items;
}

std::size_t IcsCalendarStore::maxFileBytes() { return maxCalendarFileBytes(); }

void IcsCalendarStore::setMaxFileBytes(std::size_t bytes) {
    static std::once_flag once;
    std::call_once(once, [] {
        registerReset("services.IcsCalendarStore.maxFileBytes", [] { maxCalendarFileBytes() = kDefaultMaxCalendarFileBytes; });
    });
    maxCalendarFileBytes() = bytes;
}

// One reading of the file, made on the writer thread at open or after another program's
// change, and installed on the main loop.
struct IcsCalendarStore::Reading {
    Items items;
    icalcomponent* tree = nullptr;  // owned until installed
    Stamp stamp;
    std::string error, damagedCopy;
    bool writeBlocked = false;
    std::uint64_t inFile = 0;  // the commits up to it were in the file when it was read
    ~Reading() {
        if (tree) icalcomponent_free(tree);
    }
};

// The file writer: one thread per store that applies the commits handed to it to the file,
// in order, so posting never waits for a rewrite of the whole file, and reads the file again
// when another program has changed it. It keeps the file as it
// last read or wrote it; when another program has changed the file since, it starts from
// the file again. A commit whose write fails stays queued and goes with the next one.
struct IcsCalendarStore::Writer {
    using Batch = std::pair<std::uint64_t, Items>;  // a commit's generation and changes

    std::string path;
    std::function<void(std::uint64_t, const Stamp&)> onWritten;  // on the writer thread

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> queued;          // handed over, not tried yet
    std::vector<Batch> unwritten;      // tried and not in the file yet, oldest first
    icalcomponent* tree = nullptr;     // the file as last read or written
    Stamp stamp;                       // of that file
    bool busy = false, stop = false;
    std::atomic<std::uint64_t> writtenGeneration{0};  // every commit up to it is in the file
    // Another program changed the file: read it here, hand the reading to the main loop.
    bool reloadRequested = false;
    std::vector<Calendar> reloadCalendars;
    std::function<void(std::unique_ptr<Reading>)> onReloaded;  // on the writer thread

    std::mutex fileMutex;  // held while the file is replaced, and by a reload comparing stamps
    Stamp lastWritten;     // guarded by fileMutex

    std::thread thread;

    explicit Writer(std::string p) : path(std::move(p)) {}
    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
        if (!unwritten.empty())
            log::error("Calendar store " + path + ": " + std::to_string(unwritten.size()) + " changes were never written.");
        if (tree) icalcomponent_free(tree);
    }

    void start() {
        thread = std::thread([this] { run(); });
    }
    void enqueue(std::uint64_t generation, Items changes) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queued.emplace_back(generation, std::move(changes));
        }
        changed.notify_all();
    }
    // The file as the store has just read it.
    void adopt(icalcomponent* read, const Stamp& readStamp) {
        std::lock_guard<std::mutex> lock(mutex);
        if (tree) icalcomponent_free(tree);
        tree = read;
        stamp = readStamp;
    }
    void requestReload(std::vector<Calendar> calendars) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            reloadRequested = true;
            reloadCalendars = std::move(calendars);
        }
        changed.notify_all();
    }
    bool flush() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return queued.empty() && !busy && !reloadRequested; });
        return unwritten.empty();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || !queued.empty() || reloadRequested; });
            if (reloadRequested && !stop) {
                reloadRequested = false;
                const std::vector<Calendar> calendars = std::move(reloadCalendars);
                busy = true;
                const std::uint64_t inFile = writtenGeneration;
                lock.unlock();
                auto reading = IcsCalendarStore::read(path, calendars);
                reading->inFile = inFile;
                if (onReloaded) onReloaded(std::move(reading));
                lock.lock();
                busy = false;
                changed.notify_all();
                continue;
            }
            if (queued.empty()) return;  // stopping, everything tried
            for (auto& batch : queued) unwritten.push_back(std::move(batch));
            queued.clear();
            busy = true;
            const std::vector<Batch> batches = unwritten;
            icalcomponent* base = tree && Stamp::of(path) == stamp ? icalcomponent_new_clone(tree) : nullptr;
            lock.unlock();

            Stamp now;
            std::string error = writeFile(base, batches, now);

            lock.lock();
            if (error.empty()) {
                if (tree) icalcomponent_free(tree);
                tree = base;
                stamp = now;
                unwritten.erase(unwritten.begin(), unwritten.begin() + static_cast<std::ptrdiff_t>(batches.size()));
                writtenGeneration = batches.back().first;
                // Handed to the main loop before a flush() returns.
                if (onWritten) onWritten(batches.back().first, now);
            } else {
                if (base) icalcomponent_free(base);
                log::error("Calendar store " + path + ": the calendar could not be saved: " + error +
                           " It is tried again with the next change.");
            }
            busy = false;
            changed.notify_all();
        }
    }

    // Applies the batches to `base` (read from the file when null) and replaces the file with
    // it; the reason when it could not, else empty.
    std::string writeFile(icalcomponent*& base, const std::vector<Batch>& batches, Stamp& now) {
        if (!base) {
            bool tooLarge = false;
            Parsed parsed = parse(path, &tooLarge);
            if (!parsed.calendar) return parsed.error;
            base = parsed.calendar;
        }
        std::map<std::string, icalcomponent*> byId;  // once for all the batches
        for (icalcomponent* c : itemComponents(base))
            if (const char* uid = icalcomponent_get_uid(c)) byId[uid] = c;
        for (const auto& batch : batches) applyChanges(base, byId, batch.second);
        char* written = icalcomponent_as_ical_string_r(base);
        std::string folder = std::filesystem::path(path).parent_path().string();
        FileStatus status = folder.empty() ? FileStatus::success() : FileManager::createDirectory(folder);
        if (status) {
            std::lock_guard<std::mutex> file(fileMutex);
            status = AtomicFile::write(path, std::string_view(written ? written : ""));
            if (status) lastWritten = now = Stamp::of(path);
        }
        std::free(written);
        return status ? std::string() : status.error;
    }
};

IcsCalendarStore::IcsCalendarStore(std::string path)
    : path_(std::move(path)), stamp_(std::make_unique<Stamp>()), writer_(std::make_unique<Writer>(path_)) {}

IcsCalendarStore::~IcsCalendarStore() {
    watcher_.reset();  // no watcher callback after this
    writer_.reset();   // writes what is queued, then stops
}

std::shared_ptr<IcsCalendarStore> IcsCalendarStore::open(const std::string& path) {
    std::shared_ptr<IcsCalendarStore> store(new IcsCalendarStore(path));
    std::weak_ptr<IcsCalendarStore> weak = store;
    store->writer_->onWritten = [weak](std::uint64_t generation, const Stamp& stamp) {
        dispatchMain([weak, generation, stamp] {
            if (auto self = weak.lock()) self->written(generation, stamp);
        });
    };
    store->writer_->onReloaded = [weak](std::unique_ptr<Reading> reading) {
        std::shared_ptr<Reading> shared(std::move(reading));
        dispatchMain([weak, shared] {
            if (auto self = weak.lock()) {
                self->install(*shared);
                self->ready_ = true;
                self->postChanged();
            }
        });
    };
    store->writer_->start();
    // The first reading, like every later one, on the writer thread.
    std::vector<Calendar> calendars;
    {
        std::lock_guard<std::mutex> lock(store->mutex_);
        calendars = store->calendarsLocked();
    }
    store->writer_->requestReload(std::move(calendars));
    store->startWatching();
    return store;
}

bool IcsCalendarStore::flush() { return writer_->flush(); }

std::string IcsCalendarStore::loadError() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loadError_;
}

std::string IcsCalendarStore::damagedCopyPath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return damagedCopy_;
}

std::unique_ptr<IcsCalendarStore::Reading> IcsCalendarStore::read(const std::string& path,
                                                                   const std::vector<Calendar>& calendars) {
    auto r = std::make_unique<Reading>();
    r->stamp = Stamp::of(path);
    bool tooLarge = false;
    Parsed parsed = parse(path, &tooLarge);
    if (parsed.calendar) {
        std::size_t foreign = 0;
        for (icalcomponent* c : itemComponents(parsed.calendar)) {
            // Another program may have written a component without an identifier.
            if (!icalcomponent_get_uid(c)) icalcomponent_set_uid(c, newUUIDString().c_str());
            if (!uidSurvivesWriting(icalcomponent_get_uid(c))) {
                ++foreign;
                continue;
            }
            auto item = itemOf(c, calendars);
            r->items[item->calendarItemExternalIdentifier] = item;
        }
        if (foreign > 0)
            log::warning("Calendar store " + path + ": " + std::to_string(foreign) +
                         " items have identifiers that cannot be written back unchanged; they are left alone.");
        r->tree = parsed.calendar;
        return r;
    }
    // Keep the damaged file aside under a free name, so nothing ever writes over it.
    std::string aside;
    for (int n = 1; aside.empty() || FileManager::fileExists(aside); ++n)
        aside = path + (tooLarge ? ".too-large-" : ".damaged-") + std::to_string(n) + ".ics";
    r->error = parsed.error;
    if (auto moved = FileManager::moveItem(path, aside)) {
        r->damagedCopy = aside;
        log::error("Calendar store " + path + ": " + parsed.error + " It was kept as " + aside + ".");
    } else {
        // It could not be moved: refuse every write rather than replace it.
        r->writeBlocked = true;
        log::error("Calendar store " + path + ": " + parsed.error + " " + moved.error);
    }
    r->tree = emptyCalendar();
    r->stamp = Stamp::of(path);
    return r;
}

void IcsCalendarStore::install(Reading& reading) {
    Items items = std::move(reading.items);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loadError_ = reading.error;
        if (!reading.damagedCopy.empty()) damagedCopy_ = reading.damagedCopy;
        writeBlocked_ = reading.writeBlocked;
        *stamp_ = reading.stamp;
        // Commits not in the file yet stay what the store holds (those the writer had
        // written when the file was read are in it).
        for (const auto& [generation, changes] : unwritten_) {
            if (generation <= reading.inFile) continue;
            for (const auto& [id, item] : changes) {
                if (item) items[id] = item;
                else items.erase(id);
            }
        }
    }
    writer_->adopt(reading.tree, reading.stamp);
    reading.tree = nullptr;
    replaceItems(std::move(items));
}

// The changes are the store's at once; the file follows on the writer thread.
std::optional<StoreError> IcsCalendarStore::persist(const Items& changes) {
    if (writeBlocked_) return StoreError{WriteFailed, "The calendar file is damaged and could not be kept aside: " + loadError_};
    Items copies;
    for (const auto& [id, item] : changes) copies[id] = item ? copyItem(*item) : nullptr;
    unwritten_.emplace_back(++generation_, changes);
    writer_->enqueue(generation_, std::move(copies));
    return std::nullopt;
}

void IcsCalendarStore::written(std::uint64_t generation, const Stamp& stamp) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!unwritten_.empty() && unwritten_.front().first <= generation) unwritten_.pop_front();
    *stamp_ = stamp;
}

void IcsCalendarStore::reloadIfChangedOnDisk() {
    {
        // The writer's own replacements are not another program's edits.
        std::lock_guard<std::mutex> file(writer_->fileMutex);
        std::lock_guard<std::mutex> lock(mutex_);
        const Stamp now = Stamp::of(path_);
        if (now == *stamp_) return;
        if (now == writer_->lastWritten) {
            *stamp_ = now;
            return;
        }
    }
    // Read on the writer thread; the items arrive on the main loop with the notification.
    std::vector<Calendar> calendars;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calendars = calendarsLocked();
    }
    writer_->requestReload(std::move(calendars));
}

void IcsCalendarStore::startWatching() {
    std::filesystem::path file(path_);
    std::string folder = file.parent_path().string();
    std::string name = file.filename().string();
    std::weak_ptr<IcsCalendarStore> weak = std::static_pointer_cast<IcsCalendarStore>(shared_from_this());
    watcher_ = std::make_unique<FolderWatcher>([weak, name](const std::string&, const std::string& changed, FolderWatcher::Change) {
        if (changed != name) return;
        dispatchMain([weak] {
            if (auto self = weak.lock()) self->reloadIfChangedOnDisk();
        });
    });
    if (!watcher_->watch(folder.empty() ? "." : folder)) watcher_.reset();
}

}  // namespace platform::services
