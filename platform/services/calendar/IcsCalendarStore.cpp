#include "platform/services/calendar/IcsCalendarStore.h"

#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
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
#include <filesystem>
#include <vector>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/FolderWatcher.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/UUID.h"

namespace platform::services {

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

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Whether the last line that is not blank is "END:VCALENDAR" (in any case).
bool endsWithCalendarEnd(std::string_view text) {
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos) return false;
    std::size_t start = text.find_last_of("\r\n", end);
    start = start == std::string_view::npos ? 0 : start + 1;
    constexpr std::string_view kEnd = "END:VCALENDAR";
    std::string_view last = text.substr(start, end + 1 - start);
    return last.size() == kEnd.size() && std::equal(last.begin(), last.end(), kEnd.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// The calendar of a file's text; empty text is an empty calendar.
Parsed parseText(const std::string& data) {
    if (isBlank(data)) return {emptyCalendar(), {}};
    if (data.find('\0') != std::string::npos) return {nullptr, "The calendar file holds binary data."};
    icalcomponent* root = icalparser_parse_string(data.c_str());
    if (!root) return {nullptr, "The calendar file is not an iCalendar file."};
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(root);
        return {nullptr, "The calendar file does not hold one calendar."};
    }
    // libical takes a text cut inside its last line; a whole one ends with the calendar's end.
    if (!endsWithCalendarEnd(data)) {
        icalcomponent_free(root);
        return {nullptr, "The calendar file ends before the end of its calendar."};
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

// One reading of the file, made on the writer thread (at open, after another program's
// change, before a write when the file changed) and installed on the main loop.
struct IcsCalendarStore::Reading {
    Items items;
    icalcomponent* tree = nullptr;  // the calendar read; the writer takes it
    SharedFile::Version version;    // of the file read (or of what is left after moving it aside)
    Stamp stamp;
    std::string error, damagedCopy;
    bool writeBlocked = false;
    bool stopped = false;      // the store was closed while the file was still being written
    std::uint64_t inFile = 0;  // the commits up to it were in the file when it was read
    ~Reading() {
        if (tree) icalcomponent_free(tree);
    }
};

// The file writer: one thread per store that applies the commits handed to it to the file,
// in order, so posting never waits for a rewrite of the whole file, and reads the file again
// when another program has changed it. It keeps the file as it last read or wrote it; when
// the file is no longer that version it reads it again (handing the reading to the main
// loop) and applies the commits to that. A commit whose write fails stays queued and goes
// with the next commit, or after the next reading.
struct IcsCalendarStore::Writer {
    using Batch = std::pair<std::uint64_t, Items>;  // a commit's generation and changes
    // Tries of one write whose file another program keeps changing between read and replace.
    static constexpr int kMaxWriteTries = 50;

    std::string path;
    std::function<void(std::uint64_t, const Stamp&)> onWritten;  // on the writer thread

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> queued;          // handed over, not tried yet
    std::vector<Batch> unwritten;      // tried and not in the file yet, oldest first
    bool busy = false, stop = false;
    bool retry = false;                // a reading came after a failed write: write again
    std::atomic<std::uint64_t> writtenGeneration{0};  // every commit up to it is in the file
    // Another program changed the file: read it here, hand the reading to the main loop.
    bool reloadRequested = false;
    std::vector<Calendar> calendars;   // the store's, as of the last request
    std::function<void(std::unique_ptr<Reading>)> onReloaded;  // on the writer thread

    // Writer thread only: the file as last read or written, and which version that was.
    icalcomponent* tree = nullptr;
    SharedFile::Version version;
    bool blocked = false;  // a damaged file that could not be moved aside is still there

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
    void requestReload(std::vector<Calendar> storeCalendars) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            reloadRequested = true;
            calendars = std::move(storeCalendars);
        }
        changed.notify_all();
    }
    bool flush() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return queued.empty() && !busy && !reloadRequested && !retry; });
        return unwritten.empty();
    }
    // Waits while another program's write settles; false when the store is closing.
    bool pause(double seconds) {
        std::unique_lock<std::mutex> lock(mutex);
        return !changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stop; });
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || !queued.empty() || reloadRequested || retry; });
            if (reloadRequested && !stop) {
                reloadRequested = false;
                busy = true;
                lock.unlock();
                const bool read = readFile();
                lock.lock();
                if (read && !unwritten.empty()) retry = true;
                busy = false;
                changed.notify_all();
                continue;
            }
            if (queued.empty() && !retry) return;  // stopping, everything tried
            retry = false;
            for (auto& batch : queued) unwritten.push_back(std::move(batch));
            queued.clear();
            busy = true;
            const std::vector<Batch> batches = unwritten;
            lock.unlock();

            Stamp now;
            std::string error = writeFile(batches, now);

            lock.lock();
            if (error.empty()) {
                unwritten.erase(unwritten.begin(), unwritten.begin() + static_cast<std::ptrdiff_t>(batches.size()));
                writtenGeneration = batches.back().first;
                // Handed to the main loop before a flush() returns.
                if (onWritten) onWritten(batches.back().first, now);
            } else {
                log::error("Calendar store " + path + ": the calendar could not be saved: " + error +
                           " It is tried again with the next change.");
            }
            busy = false;
            changed.notify_all();
        }
    }

    // Reads the file, keeps its calendar and hands the reading to the main loop; false when
    // the store closed before the file could be read whole.
    bool readFile() {
        std::vector<Calendar> storeCalendars;
        {
            std::lock_guard<std::mutex> lock(mutex);
            storeCalendars = calendars;
        }
        const std::uint64_t inFile = writtenGeneration;
        auto reading = IcsCalendarStore::read(path, storeCalendars, [this](double seconds) { return pause(seconds); });
        if (reading->stopped) return false;
        if (tree) icalcomponent_free(tree);
        tree = reading->tree;
        reading->tree = nullptr;
        version = reading->version;
        blocked = reading->writeBlocked;
        reading->inFile = inFile;
        if (onReloaded) onReloaded(std::move(reading));
        return true;
    }

    // Applies the batches to the file as it is now and replaces it; the reason when it could
    // not, else empty. A file another program changed in the meantime is read again and the
    // batches applied to that.
    std::string writeFile(const std::vector<Batch>& batches, Stamp& now) {
        bool current = tree && Stamp::of(path) == version.stamp;
        for (int attempt = 0; attempt < kMaxWriteTries; ++attempt) {
            if (!current && !readFile()) return "The calendar file was still being written by another program.";
            current = false;  // from here on, a failed try reads the file again
            if (blocked) return "The calendar file is damaged and could not be kept aside.";
            icalcomponent* base = icalcomponent_new_clone(tree);
            std::map<std::string, icalcomponent*> byId;  // once for all the batches
            for (icalcomponent* c : itemComponents(base))
                if (const char* uid = icalcomponent_get_uid(c)) byId[uid] = c;
            for (const auto& batch : batches) applyChanges(base, byId, batch.second);
            char* text = icalcomponent_as_ical_string_r(base);
            std::string error;
            SharedFile::Replaced replaced = SharedFile::Replaced::Failed;
            std::string folder = std::filesystem::path(path).parent_path().string();
            FileStatus status = folder.empty() ? FileStatus::success() : FileManager::createDirectory(folder);
            if (!status) {
                error = status.error;
            } else {
                std::lock_guard<std::mutex> file(fileMutex);
                SharedFile::Version written;
                replaced = SharedFile::replace(path, std::string_view(text ? text : ""), version, written, error);
                if (replaced == SharedFile::Replaced::Yes) {
                    lastWritten = now = written.stamp;
                    version = written;
                }
            }
            std::free(text);
            if (replaced == SharedFile::Replaced::Yes) {
                icalcomponent_free(tree);
                tree = base;
                return {};
            }
            icalcomponent_free(base);
            if (replaced == SharedFile::Replaced::Failed) return error;
        }
        return "Another program kept changing the calendar file while it was written.";
    }
};

IcsCalendarStore::IcsCalendarStore(std::string path) : path_(std::move(path)), writer_(std::make_unique<Writer>(path_)) {}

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
                                                                   const std::vector<Calendar>& calendars,
                                                                   const std::function<bool(double)>& wait) {
    auto r = std::make_unique<Reading>();
    Parsed parsed;  // of the last text looked at
    auto forget = [&parsed] {
        if (parsed.calendar) icalcomponent_free(parsed.calendar);
        parsed = {};
    };
    // Empty text is taken only once it stands still: another program may just have truncated
    // the file to write it again.
    auto takes = [&](std::string_view text) {
        forget();
        if (isBlank(text)) return false;
        parsed = parseText(std::string(text));
        return parsed.calendar != nullptr;
    };
    SharedFile::Reading file;
    for (;;) {
        file = SharedFile::read(path, maxCalendarFileBytes(), takes, wait);
        using Outcome = SharedFile::Reading::Outcome;
        if (file.outcome != Outcome::StoodStill || isBlank(file.bytes)) break;
        // About to be moved aside: only the version that stood still, never a newer one.
        if (SharedFile::isStill(path, file.version)) break;
        forget();
    }
    r->version = file.version;
    r->stamp = file.version.stamp;
    switch (file.outcome) {
        case SharedFile::Reading::Outcome::Stopped:
            forget();
            r->stopped = true;
            return r;
        case SharedFile::Reading::Outcome::Missing:
            r->tree = emptyCalendar();
            return r;
        case SharedFile::Reading::Outcome::Taken: {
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
        case SharedFile::Reading::Outcome::StoodStill:
            if (isBlank(file.bytes)) {
                r->tree = emptyCalendar();
                return r;
            }
            r->error = parsed.error;
            break;
        case SharedFile::Reading::Outcome::TooLarge:
            r->error = "The calendar file is larger than " + std::to_string(maxCalendarFileBytes() >> 20) + " MB (" +
                       std::to_string(file.version.stamp.size) + " bytes); it was not read.";
            break;
        case SharedFile::Reading::Outcome::Unreadable: r->error = file.error; break;
    }
    forget();
    // Keep the damaged file aside under a free name, so nothing ever writes over it.
    const bool tooLarge = file.outcome == SharedFile::Reading::Outcome::TooLarge;
    std::string aside;
    for (int n = 1; aside.empty() || FileManager::fileExists(aside); ++n)
        aside = path + (tooLarge ? ".too-large-" : ".damaged-") + std::to_string(n) + ".ics";
    if (auto moved = FileManager::moveItem(path, aside)) {
        r->damagedCopy = aside;
        log::error("Calendar store " + path + ": " + r->error + " It was kept as " + aside + ".");
    } else {
        // It could not be moved: refuse every write rather than replace it.
        r->writeBlocked = true;
        log::error("Calendar store " + path + ": " + r->error + " " + moved.error);
    }
    r->tree = emptyCalendar();
    r->version = {Stamp::of(path), 0};
    r->stamp = r->version.stamp;
    return r;
}

void IcsCalendarStore::install(Reading& reading) {
    Items items = std::move(reading.items);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loadError_ = reading.error;
        if (!reading.damagedCopy.empty()) damagedCopy_ = reading.damagedCopy;
        writeBlocked_ = reading.writeBlocked;
        stamp_ = reading.stamp;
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
    stamp_ = stamp;
}

void IcsCalendarStore::reloadIfChangedOnDisk() {
    {
        // The writer's own replacements are not another program's edits.
        std::lock_guard<std::mutex> file(writer_->fileMutex);
        std::lock_guard<std::mutex> lock(mutex_);
        const Stamp now = Stamp::of(path_);
        if (now == stamp_) return;
        if (now == writer_->lastWritten) {
            stamp_ = now;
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
