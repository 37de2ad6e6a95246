#include "platform/services/calendar/IcsCalendarStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <mutex>
#include <set>
#include <filesystem>
#include <vector>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/FolderWatcher.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/calendar/IcsItems.h"

namespace platform::services {

namespace {

constexpr std::size_t kDefaultMaxCalendarFileBytes = std::size_t{16} << 20;

std::atomic<std::size_t>& maxCalendarFileBytes() {
    static std::atomic<std::size_t> bytes{kDefaultMaxCalendarFileBytes};
    return bytes;
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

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
    if (error) error->clear();
    if (isBlank(text)) return items;  // an empty calendar
    ics::Layout layout = ics::scan(text);
    if (error) *error = layout.error;
    if (!layout.error.empty()) return items;
    MemoryCalendarStore plain;  // its default calendars, one of each type
    std::vector<Calendar> calendars = plain.calendarsForEntityType(EntityType::Event);
    for (auto& c : plain.calendarsForEntityType(EntityType::Reminder)) calendars.push_back(std::move(c));
    ics::Items own = ics::readOwn(text, layout, calendars);
    // What a save of every item would write, as a commit writes it.
    (void)ics::splice(text, layout, own);
    for (auto& [id, item] : own) items.push_back(std::move(item));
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
    Items items;                    // the own items
    std::string text;               // the calendar read (an empty one for none); the writer takes it
    ics::Layout layout;             // of `text`
    SharedFile::Version version;    // of the file read (or of what is left after moving it aside)
    Stamp stamp;
    std::string error, damagedCopy;
    std::vector<std::string> leftAlone;  // what of the own items stays in the file as text, said once
    bool writeBlocked = false;
    bool stopped = false;      // the store was closed while the file was still being written
    std::uint64_t inFile = 0;  // the commits up to it were in the file when it was read
};

// The file writer: one thread per store that applies the commits handed to it to the file,
// in order, so posting never waits for a rewrite of the whole file, and reads the file again
// when another program has changed it. It keeps which version of the file it last read or
// wrote, and where that text's own items lie; when the file is no longer that version it
// reads it again (handing the reading to the main loop) and applies the commits to that. A
// commit whose write fails stays queued and goes with the next commit, or after the next
// reading.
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

    // Writer thread only: which version of the file was last read or written, and the layout
    // of its text (the text itself is read again for each write, so only the own items stay
    // in memory, however large the file).
    SharedFile::Version version;
    ics::Layout layout;
    bool known = false;    // a reading was made
    bool blocked = false;  // a damaged file that could not be moved aside is still there

    std::set<std::string> said;  // what a reading left alone, logged once; writer thread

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

    // Reads the file, keeps its layout and hands the reading to the main loop; false when the
    // store closed before the file could be read whole. `text`: the calendar read.
    bool readFile(std::string* text = nullptr) {
        std::vector<Calendar> storeCalendars;
        {
            std::lock_guard<std::mutex> lock(mutex);
            storeCalendars = calendars;
        }
        const std::uint64_t inFile = writtenGeneration;
        auto reading = IcsCalendarStore::read(path, storeCalendars, [this](double seconds) { return pause(seconds); });
        if (reading->stopped) return false;
        for (const std::string& note : reading->leftAlone)
            if (said.insert(note).second) log::warning("Calendar store " + path + ": " + note);
        version = reading->version;
        layout = std::move(reading->layout);
        blocked = reading->writeBlocked;
        known = true;
        if (text) *text = std::move(reading->text);
        std::string().swap(reading->text);  // its buffer goes now, not with the reading
        reading->inFile = inFile;
        if (onReloaded) onReloaded(std::move(reading));
        return true;
    }

    // The text of the file when it is still the version last read or written; false when it
    // is not (it is then read as another program's change).
    bool takeCurrent(std::string& text) {
        if (!known || !(Stamp::of(path) == version.stamp)) return false;
        if (!version.stamp.exists) {
            text = ics::emptyCalendarText();
            return true;
        }
        SharedFile::Reading file = SharedFile::read(
            path, maxCalendarFileBytes(), [](std::string_view) { return true; }, [this](double seconds) { return pause(seconds); });
        if (file.outcome != SharedFile::Reading::Outcome::Taken || !(file.version == version)) return false;
        text = isBlank(file.bytes) ? ics::emptyCalendarText() : std::move(file.bytes);
        return true;
    }

    // Applies the batches to the file as it is now and replaces it; the reason when it could
    // not, else empty. A file another program changed in the meantime is read again and the
    // batches applied to that.
    std::string writeFile(const std::vector<Batch>& batches, Stamp& now) {
        ics::Items changes;  // the last change of each item is what the file gets
        for (const auto& batch : batches)
            for (const auto& [id, item] : batch.second) changes[id] = item;
        for (int attempt = 0; attempt < kMaxWriteTries; ++attempt) {
            std::string text;
            if (!takeCurrent(text) && !readFile(&text)) return "The calendar file was still being written by another program.";
            if (blocked) return "The calendar file is damaged and could not be kept aside.";
            ics::Layout after = layout;
            const std::string spliced = ics::splice(text, after, changes);
            std::string().swap(text);
            std::string error;
            SharedFile::Replaced replaced = SharedFile::Replaced::Failed;
            std::string folder = std::filesystem::path(path).parent_path().string();
            FileStatus status = folder.empty() ? FileStatus::success() : FileManager::createDirectory(folder);
            if (!status) {
                error = status.error;
            } else {
                std::lock_guard<std::mutex> file(fileMutex);
                SharedFile::Version written;
                replaced = SharedFile::replace(path, spliced, version, written, error);
                if (replaced == SharedFile::Replaced::Yes) {
                    lastWritten = now = written.stamp;
                    version = written;
                }
            }
            if (replaced == SharedFile::Replaced::Yes) {
                layout = std::move(after);
                return {};
            }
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
    // Of the last text looked at.
    ics::Layout layout;
    Items items;
    std::string why;
    ics::LeftAlone left;
    // Empty text is taken only once it stands still: another program may just have truncated
    // the file to write it again.
    auto takes = [&](std::string_view text) {
        items.clear();
        why.clear();
        if (isBlank(text)) return false;
        layout = ics::scan(text);
        why = layout.error;
        if (why.empty()) items = ics::readOwn(text, layout, calendars, &left);
        return why.empty();
    };
    auto empty = [&r] {
        r->text = ics::emptyCalendarText();
        r->layout = ics::scan(r->text);
    };
    SharedFile::Reading file;
    for (;;) {
        file = SharedFile::read(path, maxCalendarFileBytes(), takes, wait);
        using Outcome = SharedFile::Reading::Outcome;
        if (file.outcome != Outcome::StoodStill || isBlank(file.bytes)) break;
        // About to be moved aside: only the version that stood still, never a newer one.
        if (SharedFile::isStill(path, file.version)) break;
    }
    r->version = file.version;
    r->stamp = file.version.stamp;
    bool tooLarge = false;
    switch (file.outcome) {
        case SharedFile::Reading::Outcome::Stopped:
            r->stopped = true;
            return r;
        case SharedFile::Reading::Outcome::Missing:
            empty();
            return r;
        case SharedFile::Reading::Outcome::Taken:
            if (left.identifiers > 0)
                r->leftAlone.push_back(std::to_string(left.identifiers) +
                                       " items have identifiers that cannot be written back unchanged; they are left alone.");
            if (left.unreadable > 0)
                r->leftAlone.push_back(std::to_string(left.unreadable) +
                                       " items of Plenvio's own cannot be read; they are left in the file as they are.");
            if (layout.ownPastBounds > 0)
                r->leftAlone.push_back(std::to_string(layout.ownPastBounds) + " items of Plenvio's own are larger than " +
                                       "it reads (" + std::to_string(ics::kMaxItemBytes >> 20) + " MB, lines of " +
                                       std::to_string(ics::kMaxItemLineBytes >> 10) + " KB, " +
                                       std::to_string(ics::kMaxItemProperties) + " lines and " +
                                       std::to_string(ics::kMaxItemParameters) +
                                       " parameters each); they are left in the file as they are.");
            r->items = std::move(items);
            r->text = std::move(file.bytes);
            r->layout = std::move(layout);
            return r;
        case SharedFile::Reading::Outcome::StoodStill:
            if (isBlank(file.bytes)) {
                empty();
                return r;
            }
            r->error = why;
            tooLarge = layout.tooManyOwn;
            break;
        case SharedFile::Reading::Outcome::TooLarge:
            r->error = "The calendar file is larger than " + std::to_string(maxCalendarFileBytes() >> 20) + " MB (" +
                       std::to_string(file.version.stamp.size) + " bytes); it was not read.";
            tooLarge = true;
            break;
        case SharedFile::Reading::Outcome::Unreadable: r->error = file.error; break;
    }
    // Keep the damaged file aside under a free name, so nothing ever writes over it.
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
    empty();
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
