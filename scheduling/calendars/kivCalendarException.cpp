/*
 * Decides whether a calendar exception applies to a date and, for a list of them, which day
 * pattern replaces the usual one. An exception matches by month and day each year, by a period, or
 * within one local day. dayFor walks the list in order, asks isActualFor about each candidate and
 * reports through both its result and the found flag, so callers need to read the two together.
 * The rest copies, compares and archives these same fields.
 */
#include "scheduling/calendars/kivCalendarException.h"

#include <cmath>

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/LocalDay.h"

namespace {
const char* const kKeyType = "kivCalendarException-type";
const char* const kKeyDay = "kivCalendarException-day";
const char* const kKeyMonth = "kivCalendarException-month";
const char* const kKeyFrom = "kivCalendarException-from";
const char* const kKeyTo = "kivCalendarException-to";
const char* const kKeyIsWorking = "kivCalendarException-isWorking";
const char* const kKeyDayTimes = "kivCalendarException-dayTimes";
}  // namespace

std::shared_ptr<kivCalendarException> kivCalendarException::annualExceptionWithMonth(int64_t month, int64_t day) {
    auto e = std::make_shared<kivCalendarException>();
    e->type_ = kAnnual;
    e->month_ = month;
    e->day_ = day;
    return e;
}

// Ends are exclusive: a date equal to to_ is already outside the period. A missing bound means no
// match, and so does an unknown type.
bool kivCalendarException::isActualFor(double date, const platform::DateComponents* c) const {
    switch (type_) {
        case kAnnual: {
            platform::DateComponents own;
            // Splitting a date is needed only for annual exceptions, and a caller testing many can
            // pass the parts in once. The local copy is declared outside this block because c
            // points to it afterwards.
            if (!c) {
                own = kivCalendar::baseCalendar().components(
                    platform::CalendarUnit::Era | platform::CalendarUnit::Year | platform::CalendarUnit::Month |
                        platform::CalendarUnit::Day | platform::CalendarUnit::Weekday,
                    date);
                c = &own;
            }
            return c->month && c->day && *c->month == month_ && *c->day == day_;
        }
        case kPeriod:
            return from_ && to_ && date >= *from_ && *to_ > date;
        case kOneDay:
            // The match begins at from_ itself, not at midnight: with from_ at 10:00, a date at
            // 9:00 on that day does not match.
            return from_ && date >= *from_ && oneDayEnd(*from_) > date;
        default:
            return false;
    }
}

double kivCalendarException::oneDayEnd(double from) {
    // A non-finite start is returned unchanged, which makes the one-day range empty, so nothing
    // matches it.
    if (!std::isfinite(from)) return from;
    return LocalDay::dayOf(from).end();
}

// There are three outcomes: a pattern with found true, null with found true for a day without
// work, and null with found false when no exception applies. The pattern still belongs to its
// exception, so the pointer is good only while that exception keeps it. What decides is whether
// dayTimes_ is present; isWorking_ is not read.
const kivCalendarDay* kivCalendarException::dayFor(const std::vector<std::shared_ptr<kivCalendarException>>& list,
                                                   double date, const platform::DateComponents* c, bool& found) {
    const kivCalendarException* match = nullptr;
    for (const auto& e : list) {
        if (!e) continue;
        // A match with a pattern returns at once, so match always stands for a day without work.
        // For example, an idle period followed by a one-day exception with hours yields those
        // hours, while an idle annual day followed by a period with hours stays idle.
        if (match) {
            // A period never overrides a non-working match; after an annual match only a
            // one-day exception does.
            if (e->type_ == kPeriod) continue;
            if (match->type_ == kAnnual && e->type_ != kOneDay) continue;
        }
        if (!e->isActualFor(date, c)) continue;
        if (e->dayTimes_) {
            found = true;
            return e->dayTimes_.get();
        }
        // A later match without a pattern takes over, and its type then governs what may still
        // override it.
        match = e.get();
    }
    found = match != nullptr;
    return nullptr;
}

std::shared_ptr<kivCalendarException> kivCalendarException::copy() const {
    auto e = std::make_shared<kivCalendarException>();
    e->type_ = type_;
    e->day_ = day_;
    e->month_ = month_;
    e->from_ = from_;
    e->to_ = to_;
    e->isWorking_ = isWorking_;
    // The day is copied too, so editing the copy's hours leaves the original alone.
    if (dayTimes_) e->dayTimes_ = dayTimes_->copy();
    return e;
}

bool kivCalendarException::isEqualTo(const kivCalendarException* other) const {
    if (other == this) return true;
    if (!other) return false;
    // Type and working flag must agree before the fields belonging to that type are compared.
    if (type_ != other->type_ || isWorking_ != other->isWorking_) return false;
    switch (type_) {
        case kNone: return dayTimes_ && dayTimes_->isEqualTo(other->dayTimes_.get());
        case kOneDay: return from_ == other->from_;
        case kPeriod: return from_ == other->from_ && to_ == other->to_;
        case kAnnual: return day_ == other->day_ && month_ == other->month_;
        default: return true;
    }
}

void kivCalendarException::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt32(kKeyType, type_);
    coder.encodeInt64(kKeyDay, day_);
    coder.encodeInt64(kKeyMonth, month_);
    if (from_)
        coder.encodeDate(kKeyFrom, *from_);
    else
        coder.encodeObject(kKeyFrom, nullptr);
    if (to_)
        coder.encodeDate(kKeyTo, *to_);
    else
        coder.encodeObject(kKeyTo, nullptr);
    coder.encodeBool(kKeyIsWorking, isWorking_);
    coder.encodeObject(kKeyDayTimes, dayTimes_);
}

bool kivCalendarException::initWithCoder(platform::KeyedUnarchiver& coder) {
    // The stored type is not checked; an unknown value simply matches no date in isActualFor.
    type_ = coder.decodeInt32(kKeyType);
    day_ = coder.decodeInt64(kKeyDay);
    month_ = coder.decodeInt64(kKeyMonth);
    from_ = coder.decodeDate(kKeyFrom);
    to_ = coder.decodeDate(kKeyTo);
    isWorking_ = coder.decodeBool(kKeyIsWorking);
    dayTimes_ = coder.decodeObjectOf<kivCalendarDay>(kKeyDayTimes);
    return true;
}

void kivCalendarException::registerCodingClass() {
    platform::CodingRegistry::registerClass<kivCalendarException>("kivCalendarException", {"NSObject"});
}
