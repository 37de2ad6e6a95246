#pragma once
// The working-time pattern of one day: working intervals in seconds after local midnight.
//
// Invariants after normalize() (which every insertion runs): from <= to for every interval;
// intervals are in ascending start order; no interval starts before the previous one ends;
// with removal requested, no interval is empty and a day without intervals is not working.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/archives/Coding.h"

// One working interval: [from, to) in seconds after local midnight, and the capacity in
// percent (100 is one full worker, 0 no work).
struct kivWorkingInterval {
    int64_t from = 0;
    int64_t to = 0;
    float performance = 0;
    friend bool operator==(const kivWorkingInterval&, const kivWorkingInterval&) = default;
};

// Work placed in a day: how much fitted, and where the placing stopped.
struct WorkPlacement {
    double done = 0;
    double at = 0;  // the end (forwards) or the start (backwards)
};

class kivCalendarDay : public platform::Coding {
public:
    // The answer of startFor/endFor when there is no working time on that side.
    static constexpr double kNoTime = -240000.0;
    static constexpr int64_t kDayLength = 86400;

    kivCalendarDay() = default;

    // ---- text helpers of the editors ----
    static int64_t workingTimeHours(int64_t seconds);
    static int64_t workingTimeMinutes(int64_t seconds);
    static std::string workingTimeDesc(int64_t seconds);
    static int64_t workingTimeFromDesc(const std::string& text);

    // ---- intervals ----
    bool isWorking() const { return isWorking_; }
    void setIsWorking(bool v) { isWorking_ = v; }
    bool isMultAndAddPresent() const { return isMultAndAddPresent_; }
    void setIsMultAndAddPresent(bool v) { isMultAndAddPresent_ = v; }
    int64_t timesCount() const { return static_cast<int64_t>(times_.size()); }
    // Only shrinks (callers use it to empty a day).
    void setTimesCount(int64_t n);
    int64_t timesCapacity() const { return capacity_; }
    const std::vector<kivWorkingInterval>& times() const { return times_; }
    std::vector<kivWorkingInterval>& times() { return times_; }

    void setCapacity(int64_t n);
    void insertTime(const kivWorkingInterval& t);
    void setTime(const kivWorkingInterval& t, int64_t index);
    void removeTimeAt(int64_t index);
    void normalize(bool removeEmpty);

    // ---- arithmetic within the day (times are seconds after midnight) ----
    double workTimeDuration() const;
    double workTimeDurationFrom(double a, double b) const;
    // Work placed forwards from f: {done, end}; {0, dayEnd} when nothing was placed.
    WorkPlacement addWorkTime(double w, double f, double dayEnd = kDayLength) const;
    // Work placed backwards from f: {done, start}; {0, 0} when nothing was placed.
    WorkPlacement subWorkTime(double w, double f) const;
    double startFor(double t) const;
    double endFor(double t) const;

    // ---- copies, comparison, combination ----
    void copyFrom(const kivCalendarDay& other);
    std::shared_ptr<kivCalendarDay> copy() const;
    bool isEqualTo(const kivCalendarDay* other) const;
    void multiplayBy(double k);
    // Combines another day into this one under a CalendarAddMode.
    void addDay(const kivCalendarDay* other, int64_t mode);
    // Inserts the interval's start into a sorted boundary list unless present; the new length.
    static int64_t insertIntoBuff(std::vector<kivWorkingInterval>& buff, int64_t len,
                                  const kivWorkingInterval& time);

    // ---- keyed coding ----
    std::string codingClassName() const override { return "kivCalendarDay"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    static void registerCodingClass();

private:
    bool isWorking_ = false;
    bool isMultAndAddPresent_ = false;
    std::vector<kivWorkingInterval> times_;
    int64_t capacity_ = 0;
};
