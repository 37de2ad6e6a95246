/*
 * Keeps one day's working intervals in order and answers how much work fits between two times,
 * where a given amount of work ends or starts, and what two days give when combined. Inserting or
 * replacing an interval ends in normalize, which trims overlaps; the forward and backward searches
 * rely on that order, because they stop at the first interval that settles the answer. Combining
 * cuts both days at all their boundaries, computes one performance per piece and rebuilds the day
 * through insertTime. The archive form is a count followed by packed fixed-size records.
 */
#include "scheduling/calendars/kivCalendarDay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Vocabulary.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {
const char* const kDayKeyIsWorking = "kivCalendarDay-isWorking";
const char* const kKeyTimesCount = "kivCalendarDay-timesCount";
const char* const kKeyTimes = "kivCalendarDay-times";
constexpr size_t kRecordSize = 12;

// Performance of the first interval covering t, 0 when none does.
float performanceAt(const kivCalendarDay* day, int64_t t) {
    if (!day) return 0;
    // The end is exclusive, so where two intervals touch, the later one supplies the value at the
    // shared second.
    for (const auto& i : day->times())
        if (i.from <= t && t < i.to) return i.performance;
    return 0;
}

// Performances are percentages, so multiplying 50 by 50 gives 25. Exclusive needs only b to be
// non-zero and also accepts time where a is idle; strict needs both. An unknown mode gives 0.
float combine(int64_t mode, float a, float b) {
    switch (mode) {
        case CalendarAddSum: return a + b;
        case CalendarAddExclusive: return b == 0 ? 0 : a + b;
        case CalendarAddMultiply: return a * b / 100;
        case CalendarAddStrict: return (a != 0 && b != 0) ? a + b : 0;
        default: return 0;
    }
}
}  // namespace

int64_t kivCalendarDay::workingTimeHours(int64_t seconds) { return seconds / 3600; }

// Takes the fraction left after the whole hours: 5400 s is 1.5 h, less 1 h leaves 0.5 h, which
// gives 30.
int64_t kivCalendarDay::workingTimeMinutes(int64_t seconds) {
    float hours = static_cast<float>(seconds) / 3600.0f;
    float minutes = (hours - static_cast<float>(workingTimeHours(seconds))) * 60.0f;
    return static_cast<int64_t>(std::lround(minutes));
}

std::string kivCalendarDay::workingTimeDesc(int64_t seconds) {
    return platform::format("%li:%02li", static_cast<long>(workingTimeHours(seconds)),
                            static_cast<long>(workingTimeMinutes(seconds)));
}

// A number without a colon means hours: "8" gives 28800, while "9:30" gives 34200. Anything after
// a second colon is ignored, and a part that does not begin with a number counts as 0.
int64_t kivCalendarDay::workingTimeFromDesc(const std::string& text) {
    if (text.empty()) return 0;
    auto value = [](const std::string& part) -> int64_t {
        // Integer value of the leading number, as the platform's text-to-integer reads it.
        return std::strtoll(part.c_str(), nullptr, 10);
    };
    size_t colon = text.find(':');
    if (colon == std::string::npos) return value(text) * 3600;
    std::string hours = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    std::string minutes = rest.substr(0, rest.find(':'));
    return value(hours) * 3600 + value(minutes) * 60;
}

void kivCalendarDay::setTimesCount(int64_t n) {
    if (n >= 0 && n < timesCount()) times_.resize(static_cast<size_t>(n));
}

// Never shrinks, and grows by at least two places to spare repeated reallocation: from 4, a
// request for 5 gives 6. capacity_ is the day's own figure, which may differ from what the vector
// has reserved.
void kivCalendarDay::setCapacity(int64_t n) {
    if (capacity_ >= n) return;
    capacity_ = std::max(n, capacity_ + 2);
    times_.reserve(static_cast<size_t>(capacity_));
}

// The new interval goes after those with the same or an earlier start, and normalize then lets the
// earlier one win. With 32400-46800 present, adding 43200-50400 leaves 46800-50400 of it, and
// adding 36000-39600 leaves nothing.
void kivCalendarDay::insertTime(const kivWorkingInterval& t) {
    auto pos = std::find_if(times_.begin(), times_.end(),
                            [&](const kivWorkingInterval& i) { return i.from > t.from; });
    size_t index = static_cast<size_t>(pos - times_.begin());
    setCapacity(timesCount() + 1);
    times_.insert(times_.begin() + static_cast<std::ptrdiff_t>(index), t);
    normalize(true);
}

// Replaces in place without sorting again, so the new start should still belong between its
// neighbours; otherwise normalize trims by position in the list, not by time.
void kivCalendarDay::setTime(const kivWorkingInterval& t, int64_t index) {
    if (index < 0 || index >= timesCount()) return;
    times_[static_cast<size_t>(index)] = t;
    normalize(true);
}

void kivCalendarDay::removeTimeAt(int64_t index) {
    if (index < 0 || index >= timesCount()) return;
    times_.erase(times_.begin() + index);
    if (times_.empty()) isWorking_ = false;
}

// One pass from left to right is enough, because each interval is final before it pushes the start
// of the next. A push can move a start past its own end; the first check of the next round then
// collapses that interval to zero length, ready for removal.
void kivCalendarDay::normalize(bool removeEmpty) {
    for (size_t i = 0; i < times_.size(); ++i) {
        if (times_[i].from > times_[i].to) times_[i].to = times_[i].from;
        if (i + 1 < times_.size() && times_[i].to > times_[i + 1].from) times_[i + 1].from = times_[i].to;
    }
    if (!times_.empty()) isWorking_ = true;
    if (removeEmpty) {
        std::erase_if(times_, [](const kivWorkingInterval& i) { return i.from == i.to; });
        if (times_.empty()) isWorking_ = false;
    }
}

// Each length is weighted by its performance: 14400 s at 50 percent counts as 7200 s of work.
double kivCalendarDay::workTimeDuration() const {
    double sum = 0;
    for (const auto& i : times_) sum += static_cast<double>(i.to - i.from) * i.performance / 100;
    return sum;
}

double kivCalendarDay::workTimeDurationFrom(double a, double b) const {
    double sum = 0;
    for (const auto& i : times_) {
        // Intervals that only touch a or b are left out. With 9:00-13:00 and 14:00-18:00 at 100,
        // the span 43200 to 54000 takes 3600 s from each, 7200 s in all.
        if (!(i.to > a && i.from < b)) continue;
        double start = i.from > a ? static_cast<double>(i.from) : std::trunc(a);
        double end = i.to < b ? static_cast<double>(i.to) : std::trunc(b);
        sum += (end - start) * i.performance / 100;
    }
    return sum;
}

// Fills the intervals in turn, from f on. With 9:00-13:00 and 14:00-18:00 at 100, w = 18000 from
// 36000 places 10800 by 46800 and the other 7200 from 50400, so it ends at 57600. When the day
// runs out, done is below w and the difference is left to place elsewhere.
WorkPlacement kivCalendarDay::addWorkTime(double w, double f, double dayEnd) const {
    if (w <= 0 || times_.empty()) return {0, dayEnd};
    double done = 0, end = dayEnd;
    for (const auto& i : times_) {
        // Stopping here keeps w - done above zero; without it, later intervals could still move
        // the end after all the work was placed.
        if (done >= w) break;
        if (i.to <= f) continue;
        double s = i.from > f ? static_cast<double>(i.from) : std::trunc(f);
        // A zero performance makes the need infinite: the interval takes no work.
        double need = (w - done) * 100 / i.performance + s;
        if (need <= static_cast<double>(i.to)) return {w, need};
        done += (static_cast<double>(i.to) - s) * i.performance / 100;
        end = static_cast<double>(i.to);
    }
    return {done, end};
}

// The mirror of addWorkTime, walking from the last interval back: on the same day, 18000 s back
// from 57600 takes 7200 down to 50400, then 10800 from 46800, and starts at 36000.
WorkPlacement kivCalendarDay::subWorkTime(double w, double f) const {
    if (w <= 0 || times_.empty()) return {0, 0};
    double done = 0, start = 0;
    for (auto it = times_.rbegin(); it != times_.rend(); ++it) {
        if (done >= w) break;
        const auto& i = *it;
        if (i.from >= f) continue;
        double e = i.to < f ? static_cast<double>(i.to) : std::trunc(f);
        // With zero performance this becomes minus infinity, so the interval is passed over
        // without taking work.
        double need = e - (w - done) * 100 / i.performance;
        if (need >= static_cast<double>(i.from)) return {w, need};
        done += (e - static_cast<double>(i.from)) * i.performance / 100;
        start = static_cast<double>(i.from);
    }
    return {done, start};
}

// A time inside an interval is its own answer, and one in a gap moves to the next start. An
// interval's end already counts as the gap: 46800 moves to 50400 when work resumes then.
// Performance is not considered.
double kivCalendarDay::startFor(double t) const {
    for (const auto& i : times_) {
        if (static_cast<double>(i.from) > t) return static_cast<double>(i.from);
        if (static_cast<double>(i.from) <= t && t < static_cast<double>(i.to)) return t;
    }
    return kNoTime;
}

// Here the start is the excluded side, the reverse of startFor: with a break from 46800 to 50400,
// the time 50400 goes back to 46800.
double kivCalendarDay::endFor(double t) const {
    for (auto it = times_.rbegin(); it != times_.rend(); ++it) {
        if (static_cast<double>(it->to) < t) return static_cast<double>(it->to);
        if (static_cast<double>(it->from) < t && t <= static_cast<double>(it->to)) return t;
    }
    return kNoTime;
}

void kivCalendarDay::copyFrom(const kivCalendarDay& other) {
    if (&other == this) return;
    times_ = other.times_;
    capacity_ = std::max(capacity_, other.timesCount());
    isWorking_ = other.isWorking_;
    isMultAndAddPresent_ = other.isMultAndAddPresent_;
}

std::shared_ptr<kivCalendarDay> kivCalendarDay::copy() const {
    auto d = std::make_shared<kivCalendarDay>();
    d->copyFrom(*this);
    return d;
}

// Capacity and the exclusive mark are left out, as they do not change the working time.
// Performances must match exactly.
bool kivCalendarDay::isEqualTo(const kivCalendarDay* other) const {
    if (other == this) return true;
    if (!other) return false;
    return isWorking_ == other->isWorking_ && times_ == other->times_;
}

// Only the capacity changes, not the hours: k = 0.5 turns 100 into 50. With k = 0 the intervals
// stay, and so does the working flag.
void kivCalendarDay::multiplayBy(double k) {
    for (auto& i : times_) i.performance = static_cast<float>(i.performance * k);
}

// Only the first len entries are searched, and they must already be sorted. The caller has to pass
// the returned length to the next call, or the newest boundary is overlooked.
int64_t kivCalendarDay::insertIntoBuff(std::vector<kivWorkingInterval>& buff, int64_t len,
                                       const kivWorkingInterval& time) {
    auto end = buff.begin() + len;
    auto pos = std::lower_bound(buff.begin(), end, time.from,
                                [](const kivWorkingInterval& b, int64_t t) { return b.from < t; });
    if (pos != end && pos->from == time.from) return len;
    buff.insert(pos, kivWorkingInterval{time.from, 0, 0});
    return len + 1;
}

void kivCalendarDay::addDay(const kivCalendarDay* other, int64_t mode) {
    // The first exclusive add marks the day; once the mark is set, exclusive is treated as strict.
    // For a piece where this day has 0 and the other 100, exclusive gives 100 but strict gives 0.
    if (mode == CalendarAddExclusive) {
        if (isMultAndAddPresent_)
            mode = CalendarAddStrict;
        else
            isMultAndAddPresent_ = true;
    }
    bool otherEmpty = !other || other->times_.empty();
    if (otherEmpty) {
        if (mode == CalendarAddSum) return;
        // A range over the mode numbers, so this test depends on the order of CalendarAddMode. A
        // mode outside it goes on to combine, which gives 0 for unknown modes and so empties the
        // day.
        if (mode >= CalendarAddExclusive && mode <= CalendarAddStrict) {
            times_.clear();
            isWorking_ = false;
            return;
        }
    } else if (times_.empty()) {
        if (mode == CalendarAddSum || mode == CalendarAddExclusive || mode == CalendarAddStrict) {
            copyFrom(*other);
            return;
        }
        if (mode == CalendarAddMultiply) return;
    }
    // Boundaries: every start and end of both days, and midnight. The set grows as needed.
    std::vector<kivWorkingInterval> bounds{kivWorkingInterval{0, 0, 0}};
    int64_t len = 1;
    auto addBounds = [&](const kivCalendarDay* day) {
        if (!day) return;
        for (const auto& i : day->times_) {
            len = insertIntoBuff(bounds, len, kivWorkingInterval{i.from, 0, 0});
            len = insertIntoBuff(bounds, len, kivWorkingInterval{i.to, 0, 0});
        }
    };
    addBounds(this);
    addBounds(other);
    std::vector<kivWorkingInterval> segments;
    segments.reserve(static_cast<size_t>(len));
    // Performance cannot change between neighbouring boundaries, so one sample at the start of a
    // piece is enough. Summing 32400-46800 at 100 with 39600-50400 at 50 gives 100 up to 39600,
    // 150 up to 46800 and 50 up to 50400.
    for (int64_t k = 0; k < len; ++k) {
        int64_t from = bounds[static_cast<size_t>(k)].from;
        int64_t to = k + 1 < len ? bounds[static_cast<size_t>(k + 1)].from : kDayLength;
        float p = combine(mode, performanceAt(this, from), performanceAt(other, from));
        if (p != 0) segments.push_back({from, to, p});
    }
    // The old intervals may go only now, because performanceAt reads them for every piece above.
    times_.clear();
    for (const auto& s : segments) insertTime(s);
    isWorking_ = !times_.empty();
}

void kivCalendarDay::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeBool(kDayKeyIsWorking, isWorking_);
    coder.encodeInt64(kKeyTimesCount, timesCount());
    if (times_.empty()) return;
    // Packed field by field because the interval in memory holds 64-bit times; two intervals take
    // 24 bytes. An empty day stores its count and no data.
    std::vector<uint8_t> bytes(times_.size() * kRecordSize);
    uint8_t* p = bytes.data();
    for (const auto& i : times_) {
        // Little-endian records of 32-bit from, 32-bit to, 32-bit float performance.
        int32_t from = static_cast<int32_t>(static_cast<uint32_t>(i.from));
        int32_t to = static_cast<int32_t>(static_cast<uint32_t>(i.to));
        std::memcpy(p, &from, 4);
        std::memcpy(p + 4, &to, 4);
        std::memcpy(p + 8, &i.performance, 4);
        p += kRecordSize;
    }
    coder.encodeData(kKeyTimes, bytes);
}

bool kivCalendarDay::initWithCoder(platform::KeyedUnarchiver& coder) {
    isWorking_ = coder.decodeBool(kDayKeyIsWorking);
    int64_t count = coder.decodeInt64(kKeyTimesCount);
    times_.clear();
    isMultAndAddPresent_ = false;
    if (count <= 0) return true;
    std::vector<uint8_t> bytes = coder.decodeData(kKeyTimes);
    size_t present = bytes.size() / kRecordSize;
    capacity_ = static_cast<int64_t>(present);
    // The count is capped by the whole records really present, so a stored count of 5 with 30
    // bytes reads 2 and never runs past the data.
    size_t n = std::min(static_cast<size_t>(count), present);
    times_.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* p = bytes.data() + k * kRecordSize;
        int32_t from, to;
        float performance;
        std::memcpy(&from, p, 4);
        std::memcpy(&to, p + 4, 4);
        std::memcpy(&performance, p + 8, 4);
        // A damaged performance would stall every walk over the day; it counts as no work.
        if (!std::isfinite(performance) || performance < 0) performance = 0;
        times_.push_back({from, to, performance});
    }
    return true;
}

void kivCalendarDay::registerCodingClass() {
    platform::CodingRegistry::registerClass<kivCalendarDay>("kivCalendarDay", {"NSObject"});
}
