// Posting one execution context of an object to the calendar store: the item follows the
// object's posting choice (none, event, reminder), its texts and its run's dates.
#include <algorithm>
#include <utility>

#include "core/AppDelegate_Base.h"
#include "core/kivAllocation.h"
#include "core/kivLocation.h"
#include "core/kivObject.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/CharacterRules.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/time/Calendar.h"

using platform::services::CalendarItem;
using platform::services::Event;
using platform::services::Reminder;
using platform::services::Span;
using platform::services::StoreError;

// Gathered by checkObject before it chooses between an event and a reminder, so postEvent and
// postReminder work from the same texts and dates. Either date may be missing, and the end may be
// calculated from the start instead of read from the run.
struct kivCalendarWatch::Posting {
    std::string title, notes;
    std::optional<std::string> location, url;
    std::optional<double> start, end;
    // The real run of the context is complete.
    bool done = false;
};

namespace {

// With a title of "Build" and a context that trueContext turns into "A1", the posted title reads
// "Build (A1)".
constexpr const char* kContextTitleSuffix = " (%@)";

// Marks the watch as writing for as long as it lives (a nested scope leaves it marked).
class WritingScope {
public:
    explicit WritingScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~WritingScope() { flag_ = before_; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

void clearIdentifiers(const std::shared_ptr<kivTiming>& real, const std::shared_ptr<kivTiming>& plan) {
    for (const auto& t : {real, plan})
        if (t && t->calendarEventID()) t->setCalendarEventID(std::nullopt);
}

// Both runs get the same identifier. The next check asks the real run first and the plan second,
// so either one alone leads back to the item.
void setIdentifier(const std::shared_ptr<kivTiming>& real, const std::shared_ptr<kivTiming>& plan,
                   const std::string& identifier) {
    for (const auto& t : {real, plan})
        if (t) t->setCalendarEventID(identifier);
}

std::optional<platform::DateComponents> componentsOf(const std::optional<double>& date) {
    if (!date) return std::nullopt;
    using U = platform::CalendarUnit;
    return platform::Calendar::gregorian().components(U::Year | U::Month | U::Day | U::Hour | U::Minute | U::Second,
                                                      *date);
}

// Writes only on a difference and reports it, which lets the post methods skip the store when
// nothing has changed.
template <class T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Title, notes, location and link; answers whether anything changed.
bool applyTexts(CalendarItem& item, const std::string& title, const std::string& notes,
                const std::optional<std::string>& location, const std::optional<std::string>& url) {
    bool changed = assign(item.title, title);
    // The |= operator evaluates its right side even when changed is already true. A
    // short-circuiting || would leave the later fields unwritten.
    changed |= assign(item.notes, notes);
    // A missing location leaves the one on the item untouched, while a missing url, just below,
    // clears the item's link.
    if (location) changed |= assign(item.location, location);
    changed |= assign(item.url, url);
    return changed;
}

std::optional<std::string> icalendarText(const std::optional<std::string>& text) {
    return text ? std::optional(platform::icalendarTextCharacters(*text)) : std::nullopt;
}

void logFailure(const StoreError& error) { platform::log::error(error.localizedDescription); }

}  // namespace

// Looks up the item through the identifier kept on the runs, then removes, updates or creates one
// to suit the object's posting choice. The result is null when there is no object, the store is
// not ready, posting is off, no run exists, an event lacks a date, or a new item could not be
// saved.
kivCalendarWatch::Item kivCalendarWatch::checkObject(const std::shared_ptr<kivObject>& obj,
                                                     const std::optional<std::string>& context) {
    if (!obj) return nullptr;
    if (!eventStore_->isReady()) {
        // Until the store is ready a request is only queued, once for each pair of object and
        // context. The entry must be locked to compare it, as waiting does not keep the object
        // alive.
        const bool asked = std::any_of(waitingForStore_.begin(), waitingForStore_.end(), [&](const auto& w) {
            return w.second == context && w.first.lock() == obj;
        });
        if (!asked) waitingForStore_.emplace_back(obj, context);
        return nullptr;
    }
    auto real = obj->timingFor(context, kivTiming::kReal);
    auto plan = obj->timingFor(context, kivTiming::kPlan);

    std::optional<std::string> identifier = real ? real->calendarEventID() : std::nullopt;
    if (!identifier && plan) identifier = plan->calendarEventID();
    std::shared_ptr<Event> event;
    std::shared_ptr<Reminder> reminder;
    if (identifier) {
        auto items = eventStore_->calendarItemsWithExternalIdentifier(*identifier);
        if (items.empty()) {
            // An identifier that finds nothing in the store is dropped, so the steps below treat
            // the object as not yet posted and create a fresh item.
            clearIdentifiers(real, plan);
        } else {
            // The type of the stored item decides which pointer is set. It can differ from the
            // object's present choice, and the code further down uses that to remove an item of
            // the other kind.
            event = std::dynamic_pointer_cast<Event>(items.front());
            reminder = std::dynamic_pointer_cast<Reminder>(items.front());
        }
    }

    // The mark covers every store change below, including those in postReminder and postEvent,
    // because the scope ends only after the return expression has been evaluated.
    WritingScope writing(isChangesInProgress_);
    if (!obj->isCalendarPost()) {
        if (event) removeEvent(event);
        if (reminder) removeReminder(reminder);
        clearIdentifiers(real, plan);
        return nullptr;
    }
    // A context without any run has nothing to show; posting it would leave an item that no
    // timing names.
    if (!real && !plan) return nullptr;

    Posting posting;
    auto delegate = AppDelegate_Base::sharedDelegate();
    std::optional<std::string> titleTemplate, notesTemplate;
    if (delegate) {
        titleTemplate = delegate->calendarEventTitleTemplate();
        notesTemplate = delegate->calendarEventNotesTemplate();
    }
    posting.title = obj->stringFromPattern(titleTemplate).value_or("");
    if (auto c = kivTiming::trueContext(context)) posting.title += platform::format(kContextTitleSuffix, *c);
    posting.notes = obj->stringFromPattern(notesTemplate).value_or("");
    if (auto allocation = obj->allocation()) {
        if (auto location = allocation->location()) {
            const auto& address = location->address();
            posting.location = address && !address->empty() ? address : location->name();
        }
    }
    posting.url = obj->urlToObject();
    // iCalendar text carries no control characters. The item holds its texts as the file
    // will, so comparing them with the store's item finds only real changes.
    posting.title = platform::icalendarTextCharacters(posting.title);
    posting.notes = platform::icalendarTextCharacters(posting.notes);
    posting.location = icalendarText(posting.location);
    posting.url = icalendarText(posting.url);
    // The real run takes precedence over the plan. The return above guarantees that at least one
    // of them exists.
    const auto& dated = real ? real : plan;
    posting.start = dated->start();
    posting.end = dated->end();
    if (posting.start && !posting.end) {
        const double interval = obj->bestTimingInterval();
        // An interval of -1 leaves the end empty. postEvent then posts nothing, whereas
        // postReminder goes ahead without a due date.
        if (interval != -1) posting.end = obj->dateByAddingTo(*posting.start, interval);
    }
    // A plan run alone does not count as done, and a real run at 0.99 is still open.
    posting.done = real && real->progress() == 1;

    if (obj->isRemindersPost()) {
        if (event) {
            removeEvent(event);
            // The identifiers go together with the old item. If saving its replacement fails, the
            // runs do not keep naming the removed one.
            clearIdentifiers(real, plan);
        }
        return postReminder(real, plan, posting, std::move(reminder));
    }
    if (reminder) {
        removeReminder(reminder);
        clearIdentifiers(real, plan);
    }
    return postEvent(real, plan, posting, std::move(event));
}

kivCalendarWatch::Item kivCalendarWatch::postReminder(const std::shared_ptr<kivTiming>& real,
                                                      const std::shared_ptr<kivTiming>& plan, const Posting& posting,
                                                      std::shared_ptr<Reminder> reminder) {
    auto start = componentsOf(posting.start);
    // The end date plays one of two roles. For an open run ending at 17:00 it is the due time and
    // there is no completion date; once the run is done, 17:00 becomes the completion date and the
    // due date is emptied.
    auto due = posting.done ? std::nullopt : componentsOf(posting.end);
    auto completion = posting.done ? posting.end : std::nullopt;
    if (reminder) {
        bool changed = applyTexts(*reminder, posting.title, posting.notes, posting.location, posting.url);
        changed |= assign(reminder->startDateComponents, start);
        changed |= assign(reminder->dueDateComponents, due);
        if (reminder->completed != posting.done) {
            reminder->completed = posting.done;
            reminder->completionDate = completion;
            changed = true;
        }
        if (changed) eventStore_->saveReminder(*reminder, true);
        return reminder;
    }
    reminder = std::make_shared<Reminder>();
    applyTexts(*reminder, posting.title, posting.notes, posting.location, posting.url);
    // The calendar is chosen only on creation, so an item that now sits in another calendar stays
    // there through later updates.
    reminder->calendar = postRemindersCalendar();
    reminder->startDateComponents = start;
    reminder->dueDateComponents = due;
    reminder->completed = posting.done;
    reminder->completionDate = completion;
    StoreError error;
    if (!eventStore_->saveReminder(*reminder, true, &error)) {
        logFailure(error);
        return nullptr;
    }
    // Reached only after a successful save, so the runs never receive the identifier of an item
    // that was not stored.
    setIdentifier(real, plan, reminder->calendarItemExternalIdentifier);
    return reminder;
}

kivCalendarWatch::Item kivCalendarWatch::postEvent(const std::shared_ptr<kivTiming>& real,
                                                   const std::shared_ptr<kivTiming>& plan, const Posting& posting,
                                                   std::shared_ptr<Event> event) {
    // Unlike a reminder, an event needs both dates. When one disappears, the event posted earlier
    // is withdrawn as well.
    if (!posting.start || !posting.end) {
        if (event) {
            removeEvent(event);
            clearIdentifiers(real, plan);
        }
        return nullptr;
    }
    if (event) {
        bool changed = applyTexts(*event, posting.title, posting.notes, posting.location, posting.url);
        changed |= assign(event->startDate, posting.start);
        changed |= assign(event->endDate, posting.end);
        if (changed) eventStore_->saveEvent(*event, Span::ThisEvent, true);
        return event;
    }
    event = std::make_shared<Event>();
    applyTexts(*event, posting.title, posting.notes, posting.location, posting.url);
    event->calendar = postEventCalendar();
    event->startDate = posting.start;
    event->endDate = posting.end;
    StoreError error;
    if (!eventStore_->saveEvent(*event, Span::ThisEvent, true, &error)) {
        logFailure(error);
        return nullptr;
    }
    setIdentifier(real, plan, event->calendarItemExternalIdentifier);
    return event;
}

// The pointer must not be null. The runs are not touched here, so callers clear the identifiers
// themselves.
void kivCalendarWatch::removeEvent(const std::shared_ptr<Event>& event) {
    eventStore_->removeEvent(*event, Span::ThisEvent, true);
}

void kivCalendarWatch::removeReminder(const std::shared_ptr<Reminder>& reminder) {
    eventStore_->removeReminder(*reminder, true);
}
