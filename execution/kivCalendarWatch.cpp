/*
 * Keeps objects' timings and the platform calendar store in step, in both directions. The single
 * watch is made on first use, loads the posted objects from the database, reads back their
 * reminders and then listens for store changes. Each change first posts what waited for the store
 * to become ready and then reads the reminders again, turning a tick or its removal into progress
 * of the run. Objects are held weakly, so every use has to lock them first.
 */
#include "execution/kivCalendarWatch.h"

#include <algorithm>
#include <utility>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/NotificationQueue.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace {

using platform::services::CalendarStore;
using platform::services::EntityType;
using platform::services::Reminder;

constexpr const char* kPostedObjectsSQL = "SELECT diagramm_id,object_id FROM kiv_object WHERE calendar_event_id is not null";
constexpr std::size_t kObjectsCapacity = 10;

std::unique_ptr<kivCalendarWatch>& sharedSlot() {
    // The holder is allocated once and never freed, so it outlives the destruction of statics at
    // exit. The registered reset empties only the pointer inside, and the next calendarWatch()
    // makes a new watch.
    static auto* slot = [] {
        auto* made = new std::unique_ptr<kivCalendarWatch>;
        platform::registerReset("kivCalendarWatch", [made] { made->reset(); });
        return made;
    }();
    return *slot;
}

// A grant is stored by the delegate on the main thread, whichever thread the answer came on.
void accessAnswered(bool granted) {
    // A refusal changes nothing: the delegate's flag keeps the value it had.
    if (!granted) return;
    platform::dispatchMain([] {
        if (auto d = AppDelegate_Base::sharedDelegate()) d->setIsCalendarPostInited(true);
    });
}

}  // namespace

bool kivCalendarWatch::isCalendarPostAvaible() { return CalendarStore::isAvailable(); }

kivCalendarWatch* kivCalendarWatch::calendarWatch() {
    auto& slot = sharedSlot();
    if (slot) return slot.get();
    if (!isCalendarPostAvaible()) return nullptr;
    auto store = CalendarStore::make();
    if (!store) return nullptr;
    // Held before it starts: loading the watched objects may reach the watch again.
    slot.reset(new kivCalendarWatch(std::move(store)));
    slot->start();
    return slot.get();
}

kivCalendarWatch::kivCalendarWatch(std::shared_ptr<CalendarStore> store) : eventStore_(std::move(store)) {
    objects_.reserve(kObjectsCapacity);
}

kivCalendarWatch::~kivCalendarWatch() {
    // The observer's callback captures `this`, so it must be gone before the watch is.
    if (observer_) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void kivCalendarWatch::start() {
    for (auto type : {EntityType::Event, EntityType::Reminder})
        eventStore_->requestAccess(type, [](bool granted, auto) { accessAnswered(granted); });
    // The list has to be filled before the first read-back, which walks it. Neither waits for the
    // answers to the access requests.
    initObjects();
    syncObjects();
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::services::kCalendarStoreChangedNotification, eventStore_.get(),
        [this](const platform::Notification&) {
            // Waiting contexts are posted before the read-back, so that it sees the items they
            // made or removed.
            postWaiting();
            syncObjects();
        },
        this);
}

void kivCalendarWatch::postWaiting() {
    if (!eventStore_->isReady()) return;
    // The list is emptied before the loop, so an identifier that removeItem() puts back lands in
    // the fresh list and not in the one being walked.
    for (const auto& identifier : std::exchange(removalsWaiting_, {})) removeItem(identifier);
    if (waitingForStore_.empty()) return;
    // Taken out for the same reason: checkObject() may ask for a context to wait again. The
    // clear() makes the member surely empty, which a move alone does not promise.
    const auto waiting = std::move(waitingForStore_);
    waitingForStore_.clear();
    for (const auto& [weak, context] : waiting) {
        if (auto obj = weak.lock()) checkObject(obj, context);
    }
}

void kivCalendarWatch::initObjects() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate || !delegate->database().isOpen()) return;
    // The rows are read first and the diagrams loaded afterwards, so no load runs its own
    // statements while this one is still stepping.
    std::vector<std::pair<uint64_t, uint64_t>> rows;
    {
        platform::DatabaseLock lock;
        platform::Statement st = delegate->database().prepare(kPostedObjectsSQL);
        if (!st) {
            delegate->ReportError(errortext::make(errortext::kPrepareRow, st.prepareResult().message()));
            return;
        }
        for (;;) {
            platform::SqlResult step = st.step();
            if (!step.isRow()) {
                // A step that fails is reported, but the rows read before it are still used; a
                // statement that cannot be prepared loads nothing.
                if (!step.isDone()) delegate->ReportError(errortext::make(errortext::kExecute, step.message()));
                break;
            }
            rows.emplace_back(static_cast<uint64_t>(st.columnInt64(0)), static_cast<uint64_t>(st.columnInt64(1)));
        }
    }
    for (const auto& [diagramID, objectID] : rows) {
        auto diagram = kivDiagramm::loadByID(diagramID);
        // A row whose diagram does not load, or whose object is not found in it, is passed over
        // and the rest go on.
        if (!diagram) continue;
        if (auto obj = diagram->objectByID(objectID)) objects_.push_back(obj);
    }
}

std::vector<std::shared_ptr<kivObject>> kivCalendarWatch::objects() const {
    std::vector<std::shared_ptr<kivObject>> out;
    out.reserve(objects_.size());
    for (const auto& w : objects_)
        if (auto o = w.lock()) out.push_back(std::move(o));
    return out;
}

void kivCalendarWatch::addObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !obj->isCalendarPost() || obj->isTransientObject()) return;
    objects_.push_back(obj);
    checkObject(obj);
}

void kivCalendarWatch::removeObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || obj->isTransientObject()) return;
    auto listed = [&](const std::weak_ptr<kivObject>& w) { return w.lock() == obj; };
    // An object that is not watched leaves here without being posted.
    if (std::none_of(objects_.begin(), objects_.end(), listed)) return;
    checkObject(obj);
    // The entry goes only after the last posting above. Entries of objects that no longer exist
    // are swept out on the same pass.
    std::erase_if(objects_, [&](const std::weak_ptr<kivObject>& w) { return w.expired() || w.lock() == obj; });
}

kivCalendarWatch::Item kivCalendarWatch::checkObject(const std::shared_ptr<kivObject>& obj) {
    Item last;
    if (!obj) return last;
    for (const auto& context : obj->contextsFor(kivTiming::kBothModes)) {
        // A context that yields no item does not overwrite the answer, so a null result means that
        // none of the contexts gave one.
        if (auto item = checkObject(obj, kivTiming::trueContext(context))) last = std::move(item);
    }
    return last;
}

namespace {

// The held calendar, else the store's default (not held), else its first calendar of the
// type, which is held from then on.
kivCalendarWatch::OptCalendar calendarForNew(CalendarStore& store, kivCalendarWatch::OptCalendar& held, EntityType type) {
    if (held) return held;
    auto standard = type == EntityType::Event ? store.defaultCalendarForNewEvents() : store.defaultCalendarForNewReminders();
    // The default is asked for on each call and not kept, so a different default chosen in the
    // store is followed by the next new item.
    if (standard) return standard;
    auto all = store.calendarsForEntityType(type);
    if (!all.empty()) held = all.front();
    // Still empty when the store has no calendar of the type; callers must allow for that.
    return held;
}

}  // namespace

kivCalendarWatch::OptCalendar kivCalendarWatch::postEventCalendar() {
    return calendarForNew(*eventStore_, postEventCalendar_, EntityType::Event);
}

kivCalendarWatch::OptCalendar kivCalendarWatch::postRemindersCalendar() {
    return calendarForNew(*eventStore_, postRemindersCalendar_, EntityType::Reminder);
}

void kivCalendarWatch::syncObjects() {
    if (isChangesInProgress_) return;
    // A copy: completing a run posts again, and that may change the list.
    for (const auto& obj : objects()) {
        if (!obj->isCalendarPost() || !obj->isRemindersPost() || !obj->calendarEventID()) continue;
        // Taken once: completing one context stamps the object, and a second reminder
        // ticked off meanwhile must still be read.
        const auto stamp = obj->objectTimestamp();
        for (const auto& t : obj->realTimings()) {
            if (!t->calendarEventID()) continue;
            auto items = eventStore_->calendarItemsWithExternalIdentifier(*t->calendarEventID());
            // An identifier the store does not find leaves the run as it is; here a missing item
            // does not count as unticked.
            if (items.empty()) continue;
            // The identifier may name an event, which has no tick to read; the cast then gives
            // null and the timing is skipped.
            auto reminder = std::dynamic_pointer_cast<Reminder>(items.front());
            if (!reminder || !reminder->lastModifiedDate) continue;
            // Only a strictly later edit counts: with the object stamped 100, a reminder modified
            // at 100 is skipped and one at 101 is read. An object without a stamp lets every dated
            // reminder through.
            if (stamp && !(*reminder->lastModifiedDate > *stamp)) continue;
            // The run of the timing's own context follows the reminder.
            if (reminder->completed && t->progress() != 1) {
                obj->setProgress(1, reminder->completionDate, kivTiming::kReal, t->context());
            } else if (!reminder->completed && t->progress() == 1) {
                obj->setProgress(0, std::nullopt, kivTiming::kReal, t->context());
            } else {
                continue;
            }
            // Queued for idle time, so observers hear of it after this walk and not in the middle
            // of it. The sender entry lets them tell a change read back from the store from other
            // changes.
            platform::NotificationQueue::defaultQueue().enqueueWhenIdle(
                ObjectDidChangedNotification, obj.get(),
                platform::UserInfo{{kCalendarWatchSenderKey, static_cast<const kivCalendarWatch*>(this)}});
        }
    }
}
