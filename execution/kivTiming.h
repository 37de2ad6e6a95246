#pragma once
// One run of one object in one timing mode (0 real, 1 plan) and one execution context.
//
// Invariants:
// - The owning object keeps the record; the record's back reference to it is weak.
// - A record has no row (`kivID` 0) until its first successful save; `clearID`, decoding and
//   `deleteFromBase` return it to that state, so the next save inserts a new row.
// - Setters of dates, progress, flags and the calendar event identifier mark the record as
//   differing from its row; setters of ports, run count, mode, context and ids do not.
// - Through `setStart`/`setEnd` the end is never before the start; a moved start keeps the
//   run's working-time length.
//
// Execution contexts are strings of steps: a port letter ("a"-"d" for ports 1-4, "s" for
// port 0) optionally followed by a repeat count of 2 or more, and "/" closing a drill-down
// level. Absent and empty denote the same context. Only the class helpers below build, take
// apart and compare them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/RunStateRevision.h"
#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"

class kivObject;
namespace platform {
class Statement;
}

class kivTiming : public platform::Coding, public std::enable_shared_from_this<kivTiming> {
public:
    using OptString = std::optional<std::string>;
    using OptDate = std::optional<double>;  // seconds since 1970

    // Timing modes (core/Vocabulary.h).
    static constexpr int32_t kReal = TimingModeReal;
    static constexpr int32_t kPlan = TimingModePlan;
    static constexpr int32_t kBothModes = TimingModeBoth;

    // A record without owner or row (loading and decoding fill it).
    kivTiming();
    // A new run of the object: starts now, nothing else set, marked for saving.
    explicit kivTiming(const std::shared_ptr<kivObject>& obj);
    static std::shared_ptr<kivTiming> newTimingFor(const std::shared_ptr<kivObject>& obj);
    static void registerCodingClasses();

    // ---- execution contexts ----
    static std::string portLetter(int64_t port);
    static int64_t portNoFor(const std::string& letter);
    static std::string safeContext(const OptString& context);
    static OptString trueContext(const OptString& context);
    static bool isContextEqual(const OptString& a, const OptString& b);
    static OptString lastPort(const OptString& context);
    static OptString parentContextFor(const OptString& context);
    static OptString childContextFor(const OptString& context);
    static bool isParentFlow(const OptString& context);
    // The context after taking step `port` ("a", "/", ...) in `context`.
    static OptString add(const OptString& port, const OptString& context);
    // The context of the previous iteration.
    static OptString previousContextFor(const OptString& context);

    // ---- dates and progress ----
    const OptDate& start() const { return start_; }
    const OptDate& end() const { return end_; }
    void setStart(const OptDate& d);
    void setEnd(const OptDate& d);
    void setBufferStart(const OptDate& d);
    void setStartDirect(const OptDate& d);
    void setEndDirect(const OptDate& d);
    float progress() const { return progress_; }
    void setProgress(float p);
    // Progress with date stamping: a start when there is none, an end at 1, none below.
    void newProgress(float p);
    // Working time from start to end (plain seconds without owner); 0 without both dates.
    double timingInterval() const;
    OptString startDateString() const;
    OptString endDateString() const;

    // ---- fields ----
    std::shared_ptr<kivObject> object() const { return object_.lock(); }
    void setObject(const std::shared_ptr<kivObject>& o) {
        // Both owners show the change.
        if (auto before = object_.lock(); before && before != o) runstate::changed(before.get());
        object_ = o;
        // A timing that leaves its owner shows nowhere after: the owner's report is the change.
        if (o) runstate::changed(o.get());
        if (isNeedSave_) noteOwner();
    }
    int64_t runCount() const { return runCount_; }
    void setRunCount(int64_t v) {
        runCount_ = v;
        runstate::edited();
    }
    int64_t port() const { return port_; }
    void setPort(int64_t p) {
        port_ = p;
        runstate::edited();
    }
    int64_t outPort() const { return outPort_; }
    void setOutPort(int64_t p) {
        outPort_ = p;
        runstate::edited();
    }
    const OptString& context() const { return context_; }
    void setContext(const OptString& c) {
        context_ = c;
        runStateChanged();
    }
    int32_t mode() const { return mode_; }
    void setMode(int32_t m) {
        mode_ = m;
        runStateChanged();
    }
    bool isStopped() const { return isStopped_; }
    void setIsStopped(bool v);
    bool isFailed() const { return isFailed_; }
    void setIsFailed(bool v);
    bool isExpandedInGantt() const { return isExpandedInGantt_; }
    void setIsExpandedInGantt(bool v);
    const OptString& calendarEventID() const { return calendarEventID_; }
    // Also hands the identifier to the owner when the owner's identifier was this record's.
    void setCalendarEventID(const OptString& e);
    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v) { kivID_ = v; }
    uint64_t kivObjectID() const { return kivObjectID_; }
    void setKivObjectID(uint64_t v) { kivObjectID_ = v; }
    bool isNeedSave() const { return isNeedSave_; }
    // How a change of the run is marked: the flag and the owner's diagram's save set; false is
    // the save's. markUnsaved also counts the edit (a run changed by the engine).
    void setIsNeedSave(bool v) {
        isNeedSave_ = v;
        if (v) noteOwner();
    }
    // Packed flags: 0x1 stopped, 0x2 failed, 0x800 expanded in the Gantt chart.
    uint64_t flags() const;
    void setFlags(uint64_t f);

    // A new record of the same owner with this run's fields, without row or calendar event.
    std::shared_ptr<kivTiming> copy() const;
    void clearID();

    // ---- row and archive ----
    void save();
    void deleteFromBase();
    static std::shared_ptr<kivTiming> loadFrom(platform::Statement* st);
    static std::shared_ptr<kivTiming> loadByID(uint64_t id);
    static void deleteTimingByID(uint64_t id);
    // The column list of a select that loadFrom reads.
    static const char* selectColumns();

    std::string codingClassName() const override { return "kivTiming"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // Reported to the owner's diagram; a timing without owner counts as a change of unknown reach.
    void runStateChanged() const { runstate::changed(object_.lock().get()); }
    // A start shows in no timing-state region: only the owner's diagram's completion check,
    // which reads the earliest start of a folder's runs, hears of it.
    void startMoved() const;
    std::weak_ptr<kivObject> object_;
    OptDate start_, end_;
    float progress_ = 0;
    int64_t runCount_ = 0;
    int64_t port_ = 0, outPort_ = 0;
    OptString context_;
    int32_t mode_ = kReal;
    bool isStopped_ = false, isFailed_ = false, isExpandedInGantt_ = false;
    OptString calendarEventID_;
    uint64_t kivID_ = 0, kivObjectID_ = 0;
    bool isNeedSave_ = false;

    // The owner's diagram learns that the owner has something to write (core/SaveSet.h).
    void noteOwner();
    void markUnsaved() {
        isNeedSave_ = true;
        runstate::edited();
        noteOwner();
    }
};
