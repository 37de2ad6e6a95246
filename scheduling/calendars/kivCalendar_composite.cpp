// Composite calendars, scaling, copies, exceptions added in bulk, equality and the common
// annual holidays.
#include <algorithm>

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
const char* const kCopyDescriptionKey = "Calendar %@ copy";
const char* const kLocalZoneKey = "Local zone";

// Compares by content, not by pointer, and passes over empty entries in the list.
bool hasEqual(const kivCalendar::ExceptionList& list, const kivCalendarException* e) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::shared_ptr<kivCalendarException>& x) { return x && x->isEqualTo(e); });
}
}  // namespace

std::string kivCalendar::calendarAddModeString(int64_t mode) {
    if (mode == CalendarAddExclusive) return "\u2295";
    if (mode == CalendarAddMultiply) return "\u2299";
    return "+";
}

// Keeps the parts sorted by ascending mode, with parts of one mode in the order they were added:
// with modes 1, 1, 2 present, a new 1 goes in third. The order matters because the first part is
// the base that the others are folded onto. The calendar is shared, not copied, and a null one is
// ignored.
void kivCalendar::addComplexPart(int32_t mode, const std::shared_ptr<kivCalendar>& calendar) {
    if (!calendar) return;
    if (!complex_) {
        complex_.emplace();
        complex_->reserve(5);
    }
    auto pos = std::find_if(complex_->begin(), complex_->end(),
                            [&](const std::shared_ptr<kivCalendarPart>& p) { return p->mode() > mode; });
    complex_->insert(pos, std::make_shared<kivCalendarPart>(mode, calendar));
}

// Folds the parts' weeks into this calendar's own weekDays_, weekday by weekday. Only the parts'
// ordinary weeks are read, not their exceptions, which dayFor takes into account for each date.
// Without parts the week stays as it is.
void kivCalendar::buildComplexCalendar() {
    if (!complex_ || complex_->empty()) return;
    for (size_t i = 0; i < 7; ++i) {
        kivCalendarDay& day = *weekDays_[i];
        // The day objects are reused, so each is emptied first; otherwise a second build would add
        // to the result of the first.
        day.setTimesCount(0);
        day.setIsWorking(false);
        day.setIsMultAndAddPresent(false);
        bool first = true;
        for (const auto& part : *complex_) {
            const kivCalendarDay* d = part->calendar() ? part->calendar()->weekDays()[i].get() : nullptr;
            if (first) {
                // The first part is copied and its mode plays no role. If it has no calendar, the
                // day stays empty and non-working, and the next part is added to that.
                if (d) day.copyFrom(*d);
                first = false;
            } else {
                day.addDay(d, part->mode());
            }
        }
    }
    calculateSummaryTimes();
}

// Scales the calendar in place. For a composite calendar the scaled week is then replaced by one
// rebuilt from the scaled parts, while the calendar's own exceptions keep their direct scaling.
void kivCalendar::multiplayBy(double k) {
    for (auto& d : weekDays_) d->multiplayBy(k);
    for (auto& e : exceptions_)
        if (e && e->dayTimes()) e->dayTimes()->multiplayBy(k);
    if (complex_ && !complex_->empty()) {
        // The parts' calendars may be shared with the registry: scaled copies replace them.
        // "+" and "⊕" parts carry the amount of work, "⊙" parts only scale it, so only the
        // former are scaled (or the first part when every part is "⊙").
        bool anyAdding = std::any_of(complex_->begin(), complex_->end(),
                                     [](const std::shared_ptr<kivCalendarPart>& p) { return p->mode() != CalendarAddMultiply; });
        PartList scaled;
        for (size_t i = 0; i < complex_->size(); ++i) {
            const auto& p = (*complex_)[i];
            // The factor must enter the result once: in a product of two "⊙" parts, scaling both
            // by 0.5 would give a quarter of the work instead of half.
            bool scale = anyAdding ? p->mode() != CalendarAddMultiply : i == 0;
            scaled.push_back(std::make_shared<kivCalendarPart>(
                p->mode(), scale ? multiplayCalendar(p->calendar(), k) : p->calendar()));
        }
        complex_ = std::move(scaled);
        buildComplexCalendar();
        return;
    }
    calculateSummaryTimes();
}

// Leaves the given calendar untouched and scales a copy; without a calendar it scales what
// nativeCalendar() gives. A part that is composite itself is scaled the same way through
// multiplayBy.
std::shared_ptr<kivCalendar> kivCalendar::multiplayCalendar(const std::shared_ptr<kivCalendar>& calendar, double k) {
    std::shared_ptr<kivCalendar> c = calendar ? calendar->copy() : nativeCalendar();
    c->multiplayBy(k);
    return c;
}

// Days and exceptions are copied one by one, but the parts' calendars stay shared with the source,
// which is why multiplayBy replaces them instead of changing them. The source's ID is not carried
// over; addCalendar assigns one when the copy is registered.
std::shared_ptr<kivCalendar> kivCalendar::copy() const {
    auto c = create();
    c->name_ = name_;
    c->description_ = platform::format(platform::localized(kCopyDescriptionKey), name_.value_or(""));
    std::vector<std::shared_ptr<kivCalendarDay>> days;
    for (const auto& d : weekDays_) days.push_back(d->copy());
    c->weekDays_ = std::move(days);
    for (const auto& e : exceptions_)
        if (e) c->exceptions_.push_back(e->copy());
    c->calculateSummaryTimes();
    c->setIsNeedSave(true);
    if (complex_)
        for (const auto& p : *complex_) c->addComplexPart(p->mode(), p->calendar());
    return c;
}

void kivCalendar::addExceptions(const ExceptionList* list) {
    if (!list) return;
    // Additions are gathered apart, so exceptions_ does not change while the given list, which may
    // be that same vector, is being walked.
    ExceptionList added;
    for (const auto& e : *list)
        if (e && !hasEqual(exceptions_, e.get())) added.push_back(e);
    exceptions_.insert(exceptions_.end(), added.begin(), added.end());
}

std::shared_ptr<kivCalendar> kivCalendar::calendarByAddingTo(const std::shared_ptr<kivCalendar>& calendar,
                                                             const ExceptionList* exceptions) {
    // With nothing to add, the caller gets the very calendar it passed in, not a copy, so changing
    // the result may change the original.
    if (!exceptions || exceptions->empty()) return calendar;
    if (calendar) {
        auto c = calendar->copy();
        c->addExceptions(exceptions);
        return c;
    }
    auto c = nativeCalendar();
    for (const auto& e : *exceptions)
        if (e) c->exceptions_.push_back(e);
    return c;
}

// Native means round-the-clock work: no exceptions, and on every weekday a single interval from 0
// to 86400 at performance 100.
bool kivCalendar::isNative() const {
    if (!exceptions_.empty()) return false;
    for (const auto& d : weekDays_) {
        if (d->timesCount() != 1) return false;
        const auto& t = d->times()[0];
        if (t.from != 0 || t.to != 86400 || t.performance != 100) return false;
    }
    return true;
}

// No calendar counts as the native one. Only the week and the exceptions are compared, the latter
// in any order; name, ID and parts play no role, which lets equalCalendar find the same schedule
// under another name.
bool kivCalendar::isEqualTo(const kivCalendar* other) const {
    if (!other) return isNative();
    if (exceptions_.size() != other->exceptions_.size()) return false;
    for (size_t i = 0; i < 7; ++i)
        if (!weekDays_[i]->isEqualTo(other->weekDays_[i].get())) return false;
    for (const auto& e : exceptions_)
        if (e && !hasEqual(other->exceptions_, e.get())) return false;
    return true;
}

// Each pair is a month and a day, in the argument order of annualExceptionWithMonth.
void kivCalendar::addCommonExceptions() {
    static const int kRussian[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 23}, {3, 8}, {5, 1}, {5, 9}, {6, 12}, {11, 4}};
    static const int kOther[][2] = {{1, 2}, {1, 16}, {2, 20}, {4, 6}, {5, 28}, {6, 4}, {9, 3}, {11, 22}, {12, 25}};
    auto append = [this](const auto& list) {
        for (const auto& md : list) exceptions_.push_back(kivCalendarException::annualExceptionWithMonth(md[0], md[1]));
    };
    // The translation of this key works as a switch, not as a text to show: only a language table
    // that gives exactly "RU" selects the first list.
    if (platform::localized(kLocalZoneKey) == "RU")
        append(kRussian);
    else
        append(kOther);
    setIsNeedSave(true);
}
