// The timing record: dates, progress and flags, its row in kiv_timing and its archive keys.
//
// Statements are prepared once and held for the life of the connection. A save succeeds only
// on "done": a failed write is reported, leaves the record marked and gives it no row id; a
// save whose transaction does not commit is undone (SaveJournal).
#include "execution/kivTiming.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/RowSupport.h"
#include "core/SaveJournal.h"
#include "core/SaveSet.h"
#include "core/ValueRanges.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/time/Clock.h"

namespace {

#define KIV_TIMING_COLUMNS \
    "port,out_port,timing_flags,start_date,end_date,progress,run_count,timing_object_id,mode,context,event_id"

constexpr const char* kSelectColumns = "timing_id," KIV_TIMING_COLUMNS;
constexpr const char* kInsert = "INSERT INTO kiv_timing (" KIV_TIMING_COLUMNS ")VALUES(?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kUpdate =
    "UPDATE kiv_timing SET port=?,out_port=?,timing_flags=?,start_date=?,end_date=?,progress=?,run_count=?,"
    "timing_object_id=?,mode=?,context=?,event_id=? where timing_id=?";
constexpr const char* kSelectByID = "SELECT timing_id," KIV_TIMING_COLUMNS " FROM kiv_timing WHERE timing_id=?";
constexpr const char* kDelete = "DELETE FROM kiv_timing WHERE timing_id=?";

#undef KIV_TIMING_COLUMNS

// Positions of the row id parameter of the update and of the columns loadFrom reads.
constexpr int kUpdateIDIndex = 12;
// The row id leads the select, so each later column has the same number here as its parameter in
// the insert and the update: cPort is 1, cEvent is 11. A new column has to go in at the same place
// in the column macro, the update text, this enum and the binding in save, and kUpdateIDIndex
// moves with it.
enum Column { cID, cPort, cOutPort, cFlags, cStart, cEnd, cProgress, cRunCount, cObjectID, cMode, cContext, cEvent };

namespace timingkey {
// An archive is read back by these names, so a renamed key would no longer find the value in
// archives already written.
constexpr const char* port = "kivTiming-port";
constexpr const char* outPort = "kivTiming-outPort";
constexpr const char* flags = "kivTiming-flags";
constexpr const char* runCount = "kivTiming-runCount";
constexpr const char* start = "kivTiming-start";
constexpr const char* end = "kivTiming-end";
constexpr const char* progress = "kivTiming-progress";
constexpr const char* mode = "kivTiming-mode";
constexpr const char* context = "kivTiming-context";
constexpr const char* calendarEventID = "kivTiming-calendarEventID";
}  // namespace timingkey

// These bits go into the row and the archive, so changing a value would change the meaning of
// stored records.
enum Flag : uint64_t { kStopped = 0x1, kFailed = 0x2, kExpandedInGantt = 0x800 };

platform::HeldStatement& insertStatement() {
    static platform::HeldStatement st(kInsert);
    return st;
}
platform::HeldStatement& updateStatement() {
    static platform::HeldStatement st(kUpdate);
    return st;
}
platform::HeldStatement& selectTimingByIDStatement() {
    static platform::HeldStatement st(kSelectByID);
    return st;
}
platform::HeldStatement& deleteStatement() {
    static platform::HeldStatement st(kDelete);
    return st;
}

using rowsupport::database;
using rowsupport::reportPrepareFailure;

void bindOptDate(platform::Statement& st, int index, const kivTiming::OptDate& d) {
    if (d) {
        st.bindDouble(index, *d);
    } else {
        st.bindNull(index);
    }
}

// An absent or empty text is stored as NULL.
void bindPresentText(platform::Statement& st, int index, const kivTiming::OptString& s) {
    st.bindTextOrNull(index, kivTiming::trueContext(s));
}

// A stored 0 or NULL is no date.
kivTiming::OptDate readDate(platform::Statement& st, int column) {
    if (st.columnIsNull(column)) return std::nullopt;
    double v = st.columnDouble(column);
    if (v == 0) return std::nullopt;
    return v;
}

// Progress read from outside lies in 0-1.
float clampProgress(double p) {
    // Tested before the clamp because std::clamp hands a NaN back unchanged. Infinity becomes 0 as
    // well, not 1, while 1.7 becomes 1 and -0.2 becomes 0.
    if (!std::isfinite(p)) return 0;
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

}  // namespace

kivTiming::kivTiming() { registerCodingClasses(); }

kivTiming::kivTiming(const std::shared_ptr<kivObject>& obj) : kivTiming() {
    // The owner is set before markUnsaved, which reaches the owner through this reference to note
    // that it has something to save.
    object_ = obj;
    start_ = platform::Clock::now();
    if (obj) isExpandedInGantt_ = obj->isExpandedInGantt();
    markUnsaved();
}

std::shared_ptr<kivTiming> kivTiming::newTimingFor(const std::shared_ptr<kivObject>& obj) {
    return std::make_shared<kivTiming>(obj);
}

void kivTiming::registerCodingClasses() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CodingRegistry::registerClass<kivTiming>("kivTiming", {"NSObject"}); });
}

// ---- dates and progress ----

void kivTiming::setStart(const OptDate& d) {
    auto owner = object();
    double duration = 0;
    if (d && start_ && end_) {
        // The length is measured while start_ still holds the old date. Without an owner, a run
        // from 1000 to 4600 is 3600 long, and a new start of 2000 moves its end to 5600.
        duration = owner ? owner->timeIntervalFrom(start_, end_) : *end_ - *start_;
    }
    start_ = d;
    startMoved();
    markUnsaved();
    if (!d) {
        // A run without a start keeps no end either.
        setEnd(std::nullopt);
        return;
    }
    if (!end_) return;
    if (duration != 0) {
        OptDate moved = owner ? owner->validEndDate(owner->dateByAddingTo(*d, duration)) : OptDate(*d + duration);
        setEnd(moved);
    }
    // Catches what the shift leaves out or gets past: a run with start and end both at 1000 has
    // length 0 and is not shifted, so a start of 2000 lifts its end to 2000.
    if (end_ && *start_ > *end_) setEnd(start_);
}

void kivTiming::setEnd(const OptDate& d) {
    end_ = d;
    // An end before the start is pulled up to it: with a start of 1000, an end of 900 is stored as
    // 1000. Without a start, the end is taken as given.
    if (end_ && start_ && *start_ > *end_) end_ = start_;
    markUnsaved();
    runStateChanged();
}

// Unlike setStart, this leaves the end in place, so the length changes. For a run from 1000 to
// 4600, a start of 2000 leaves 2600, and a start of 5000 moves the end to 5000.
void kivTiming::setBufferStart(const OptDate& d) {
    start_ = d;
    if (!d) end_.reset();
    if (start_ && end_ && *start_ > *end_) end_ = start_;
    markUnsaved();
    runStateChanged();
}

// Stores the date as given: the end is neither shifted nor compared, and the record is not marked
// for saving. Both are left to the caller.
void kivTiming::setStartDirect(const OptDate& d) {
    start_ = d;
    startMoved();
}

void kivTiming::startMoved() const {
    // A run without a living owner, or whose owner is in no diagram, has no completion check to
    // inform.
    auto owner = object_.lock();
    if (!owner) return;
    if (auto d = owner->diagrammRef().lock()) d->memberRunStateChanged(*owner);
}

void kivTiming::setEndDirect(const OptDate& d) {
    end_ = d;
    runStateChanged();
}

void kivTiming::setProgress(float p) {
    float v = std::min(p, 1.0f);
    // The capped value is compared, so 1.5 on a finished run counts as no change and causes no
    // save.
    if (v == progress_) return;
    progress_ = v;
    markUnsaved();
    runStateChanged();
}

void kivTiming::newProgress(float p) {
    const float v = std::min(p, 1.0f);
    // Reporting the same progress again changes nothing, so a second report of 1 keeps the end
    // date of the first.
    if (v == progress_) return;
    auto owner = object();
    const double now = platform::Clock::now();
    if (!start_) start_ = owner ? owner->validStartDate(now) : OptDate(now);
    progress_ = v;
    runStateChanged();
    if (v == 1.0f) {
        end_ = owner ? owner->validEndDate(now) : OptDate(now);
        // The owner may have moved a new start to a later valid time than now. If the start became
        // 2000 and the end came out as 1000, the end is lifted to 2000.
        if (end_ && start_ && *start_ > *end_) end_ = start_;
    } else {
        // Progress below 1 reopens a finished run, so its old end date goes.
        end_.reset();
    }
    markUnsaved();
}

double kivTiming::timingInterval() const {
    if (!start_ || !end_) return 0;
    if (auto owner = object()) return owner->timeIntervalFrom(start_, end_);
    return *end_ - *start_;
}

kivTiming::OptString kivTiming::startDateString() const { return kivObject::dateString(start_, false); }

kivTiming::OptString kivTiming::endDateString() const { return kivObject::dateString(end_, false); }

// ---- flags ----

void kivTiming::setIsStopped(bool v) {
    isStopped_ = v;
    markUnsaved();
    runStateChanged();
}

void kivTiming::setIsFailed(bool v) {
    isFailed_ = v;
    markUnsaved();
    runStateChanged();
}

void kivTiming::setIsExpandedInGantt(bool v) {
    // Changes only how the run is displayed, so it is marked for saving but no run state change is
    // reported.
    isExpandedInGantt_ = v;
    markUnsaved();
}

uint64_t kivTiming::flags() const {
    uint64_t f = 0;
    // A stopped run that is also expanded gives 0x1 | 0x800 = 0x801.
    if (isStopped_) f |= kStopped;
    if (isFailed_) f |= kFailed;
    if (isExpandedInGantt_) f |= kExpandedInGantt;
    return f;
}

void kivTiming::setFlags(uint64_t f) {
    runStateChanged();
    // The whole set is replaced: a value of 0x2 sets failed and clears the other two. Bits outside
    // these three are dropped and do not come back from flags().
    isStopped_ = (f & kStopped) != 0;
    isFailed_ = (f & kFailed) != 0;
    isExpandedInGantt_ = (f & kExpandedInGantt) != 0;
    markUnsaved();
}

void kivTiming::setCalendarEventID(const OptString& e) {
    if (auto owner = object()) {
        const auto& ownerID = owner->calendarEventID();
        // Compared with this record's old identifier, which is why calendarEventID_ is assigned
        // last. If owner and run both hold "A", setting "B" changes both and setting none clears
        // both; an owner holding "C" keeps it.
        if (ownerID && ownerID == calendarEventID_) {
            owner->setCalendarEventID(e);
            owner->parmChanged();
        } else if (e && !ownerID) {
            owner->setCalendarEventID(e);
            owner->parmChanged();
        }
    }
    calendarEventID_ = e;
    markUnsaved();
}

// ---- copies ----

std::shared_ptr<kivTiming> kivTiming::copy() const {
    auto t = newTimingFor(object());
    // The start goes first because the new record already starts now: with the end set first,
    // setStart would take the time from now to that end as the length and shift the end. The
    // expanded flag comes from the owner through the constructor, not from this run.
    t->setStart(start_);
    t->setEnd(end_);
    t->progress_ = progress_;
    t->runCount_ = runCount_;
    t->port_ = port_;
    t->outPort_ = outPort_;
    t->isStopped_ = isStopped_;
    t->isFailed_ = isFailed_;
    t->mode_ = mode_;
    t->context_ = context_;
    return t;
}

void kivTiming::clearID() {
    // The old row is left in the table; only this record forgets it, so the next save inserts
    // another.
    kivID_ = 0;
    kivObjectID_ = 0;
    markUnsaved();
}

// ---- row ----

const char* kivTiming::selectColumns() { return kSelectColumns; }

void kivTiming::save() {
    if (!isNeedSave_) return;
    const bool update = kivID_ != 0;
    auto owner = object();
    auto bind = [&](platform::Statement& st) {
        st.bindInt64(1, port_);
        st.bindInt64(2, outPort_);
        st.bindInt64(3, static_cast<int64_t>(flags()));
        bindOptDate(st, 4, start_);
        bindOptDate(st, 5, end_);
        st.bindDouble(6, progress_);
        st.bindInt64(7, runCount_);
        // The living owner's id at this moment wins over the remembered one, so an owner needs its
        // row id before its runs are written. Without an owner, the id read from the row is kept.
        st.bindInt64(8, static_cast<int64_t>(owner ? owner->kivID() : kivObjectID_));
        st.bindInt64(9, mode_);
        bindPresentText(st, 10, context_);
        bindPresentText(st, 11, calendarEventID_);
    };
    auto id = rowsupport::writeRow(database(), update ? updateStatement() : insertStatement(), update, kUpdateIDIndex,
                                   kivID_, bind);
    // After a failed write the ids and the mark are untouched, so the next save tries again.
    if (!id) return;
    // Undone when the save's transaction does not commit: the row is then not in the file,
    // and the owner, marked again too, must not name it.
    SaveJournal::remember([weak = weak_from_this(), oldID = kivID_, oldObjectID = kivObjectID_] {
        // The weak pointer lets a record destroyed before the undo be passed over. If a new record
        // got id 42 and the commit failed, its id returns to 0, so the next save inserts again
        // instead of updating a row that does not exist.
        if (auto self = weak.lock()) {
            self->kivID_ = oldID;
            self->kivObjectID_ = oldObjectID;
            self->markUnsaved();
        }
    });
    // Assigned only after the journal has captured the old ids, or the undo would restore the new
    // ones.
    kivID_ = *id;
    if (owner) kivObjectID_ = owner->kivID();
    isNeedSave_ = false;
}

std::shared_ptr<kivTiming> kivTiming::loadFrom(platform::Statement* st) {
    // The statement has to stand on a row selected with selectColumns, since the values are read
    // by position.
    if (st == nullptr) return nullptr;
    auto t = std::make_shared<kivTiming>();
    t->kivID_ = static_cast<uint64_t>(st->columnInt64(cID));
    t->port_ = st->columnInt64(cPort);
    t->outPort_ = st->columnInt64(cOutPort);
    t->setFlags(static_cast<uint64_t>(st->columnInt64(cFlags)));
    t->start_ = readDate(*st, cStart);
    t->end_ = readDate(*st, cEnd);
    t->progress_ = clampProgress(st->columnDouble(cProgress));
    t->runCount_ = st->columnInt64(cRunCount);
    // Only the owner's id is known here; object() stays empty until setObject links the record to
    // its owner.
    t->kivObjectID_ = static_cast<uint64_t>(st->columnInt64(cObjectID));
    t->mode_ = static_cast<int32_t>(st->columnInt64(cMode));
    t->context_ = trueContext(st->columnText(cContext));
    t->calendarEventID_ = trueContext(st->columnText(cEvent));
    // setFlags marked the record, but it now matches its row, so the mark is cleared last.
    t->isNeedSave_ = false;
    return t;
}

std::shared_ptr<kivTiming> kivTiming::loadByID(uint64_t id) {
    return rowsupport::loadByID(selectTimingByIDStatement(), id, [](platform::Statement* st) { return loadFrom(st); });
}

void kivTiming::noteOwner() {
    // A record with neither owner nor row falls through both branches: nothing stored depends on
    // it yet, and setObject notes the owner once there is one.
    if (auto owner = object_.lock()) {
        owner->noteUnsaved();
    } else if (kivID_ != 0) {
        // A stored timing without its owner: only a walk of every diagram is sure to find it.
        SaveSet::distrustAll();
    }
}

void kivTiming::deleteTimingByID(uint64_t id) { rowsupport::deleteByID(deleteStatement(), id); }

void kivTiming::deleteFromBase() {
    // A record that was never saved has no row to delete. The object itself lives on, marked, so
    // saving it again would insert a new row.
    if (kivID_ != 0) deleteTimingByID(kivID_);
    kivID_ = 0;
    markUnsaved();
}

// ---- archive ----

void kivTiming::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt64(timingkey::port, port_);
    coder.encodeInt64(timingkey::outPort, outPort_);
    coder.encodeInt64(timingkey::flags, static_cast<int64_t>(flags()));
    coder.encodeInt64(timingkey::runCount, runCount_);
    // An absent date is left out, not written as 0. The row and owner ids are not written either,
    // since they mean something only in the database they came from.
    if (start_) coder.encodeDate(timingkey::start, *start_);
    if (end_) coder.encodeDate(timingkey::end, *end_);
    coder.encodeFloat(timingkey::progress, progress_);
    coder.encodeInt64(timingkey::mode, mode_);
    coder.encodeOptionalString(timingkey::context, context_);
    coder.encodeOptionalString(timingkey::calendarEventID, calendarEventID_);
}

bool kivTiming::initWithCoder(platform::KeyedUnarchiver& coder) {
    port_ = coder.decodeInt64(timingkey::port);
    outPort_ = coder.decodeInt64(timingkey::outPort);
    setFlags(static_cast<uint64_t>(coder.decodeInt64(timingkey::flags)));
    runCount_ = coder.decodeInt64(timingkey::runCount);
    start_ = valueranges::date(coder.decodeDate(timingkey::start));
    end_ = valueranges::date(coder.decodeDate(timingkey::end));
    // Archived progress passes the same limits as a stored one, so a value outside 0-1 cannot
    // enter by this way.
    progress_ = clampProgress(coder.decodeFloat(timingkey::progress));
    mode_ = coder.decodeInt32(timingkey::mode);
    context_ = coder.decodeOptionalString(timingkey::context);
    calendarEventID_ = coder.decodeOptionalString(timingkey::calendarEventID);
    kivID_ = 0;
    kivObjectID_ = 0;
    // Set after the ids are cleared, so the first save inserts a row. The record has no owner to
    // note yet; setObject sees this mark and notes the owner when the record is attached.
    isNeedSave_ = true;
    return true;
}
