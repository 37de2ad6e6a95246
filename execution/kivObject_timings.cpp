// The timings an object holds: the current real and plan timing, the sorted list of all its
// timings, the look-ups by mode and context, and their rows, archive and copies.
//
// Invariants:
// - Every held timing has this object as owner.
// - The list, once it exists, is sorted by start, then real before plan, then no context
//   before a context, then contexts in string order; it is dropped when it empties.
// - When the list exists it holds the current timings too, except a current timing that
//   loading could only fetch by the identifier stored in the object's row.
// - After selectTimingFor the current timing of a mode is the last timing of that mode in
//   the list; at load the identifiers stored in the object's row win over that rule.
#include <algorithm>

#include "core/RowSupport.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/database/Database.h"

namespace {

// The rows of all three selects are read by kivTiming::loadFrom, so this column list has to give
// it what kivTiming::selectColumns gives the other two.
constexpr const char* kSelectByOwner =
    "SELECT timing_id,port,out_port,timing_flags,start_date,end_date,progress,run_count,timing_object_id,mode,"
    "context,event_id FROM kiv_timing WHERE timing_object_id=?";
// The timings of every object of one diagram, by owner in id order and by row within an
// owner: the order the select above gives each owner's rows.
constexpr const char* kSelectByDiagramTail =
    " FROM kiv_object o JOIN kiv_timing t ON t.timing_object_id=o.object_id WHERE o.diagramm_id=?"
    " ORDER BY o.object_id,t.timing_id";
// The same order, for the owners in a span of ids (of any diagram).
constexpr const char* kSelectBySpanTail =
    " FROM kiv_timing WHERE timing_object_id BETWEEN ? AND ? ORDER BY timing_object_id,timing_id";
constexpr size_t kListCapacity = 5;

namespace otkey {
// Encoding and decoding share these keys; with a changed key, the timings in archives already
// written are no longer found.
constexpr const char* planTiming = "kivObject-planTiming";
constexpr const char* timing = "kivObject-timing";
constexpr const char* timings = "kivObject-kivTimings";
}  // namespace otkey

platform::HeldStatement& selectByOwnerStatement() {
    static platform::HeldStatement st(kSelectByOwner);
    return st;
}
platform::HeldStatement& selectTimingsByDiagramStatement() {
    static platform::HeldStatement st(std::string("SELECT ") + kivTiming::selectColumns() + kSelectByDiagramTail);
    return st;
}

platform::HeldStatement& selectTimingsBySpanStatement() {
    static platform::HeldStatement st(std::string("SELECT ") + kivTiming::selectColumns() + kSelectBySpanTail);
    return st;
}

bool inMode(const kivTiming& t, int32_t mode) { return mode == kivTiming::kBothModes || t.mode() == mode; }

// The sort order of an object's timing list.
bool timingBefore(const std::shared_ptr<kivTiming>& a, const std::shared_ptr<kivTiming>& b) {
    // An empty start sorts before any date, so a run not yet started never stands behind a started
    // one, and selectTimingFor, walking from the end, prefers the latest start.
    const auto& sa = a->start();
    const auto& sb = b->start();
    if (sa != sb) return !sa || (sb && *sa < *sb);
    if (a->mode() != b->mode()) return a->mode() < b->mode();
    const auto ca = kivTiming::trueContext(a->context());
    const auto cb = kivTiming::trueContext(b->context());
    if (!ca || !cb) return !ca && cb;
    return *ca < *cb;
}

void addSorted(std::vector<std::string>& out, const std::string& value) {
    // Keeps the strings sorted and without duplicates: with a and c held, b goes between them and
    // a second a is dropped.
    auto at = std::lower_bound(out.begin(), out.end(), value);
    if (at == out.end() || *at != value) out.insert(at, value);
}

}  // namespace

// ---- look-ups ----

namespace {

// The timings a look-up walks: the list, or without one the current timings of the mode.
TimingList heldTimings(const std::optional<TimingList>& list, const std::shared_ptr<kivTiming>& real,
                          const std::shared_ptr<kivTiming>& plan, int32_t mode, bool emptyListCounts) {
    TimingList out;
    // The callers differ on a list that exists but is empty: with emptyListCounts it means no
    // timings, without it the current timings are used instead. The result is a copy, so the
    // object's timings may change while a caller walks it.
    if (list && (emptyListCounts || !list->empty())) {
        for (const auto& t : *list) {
            if (inMode(*t, mode)) out.push_back(t);
        }
        return out;
    }
    if (real && (mode == kivTiming::kReal || mode == kivTiming::kBothModes)) out.push_back(real);
    if (plan && (mode == kivTiming::kPlan || mode == kivTiming::kBothModes)) out.push_back(plan);
    return out;
}

std::shared_ptr<kivTiming> listTimingFor(const std::optional<TimingList>& list, const OptString& context,
                                         int32_t mode) {
    if (!list) return nullptr;
    for (const auto& t : *list) {
        // The mode must match exactly here; kBothModes is not a wildcard as it is in inMode.
        if (t->mode() == mode && kivTiming::isContextEqual(t->context(), context)) return t;
    }
    return nullptr;
}

}  // namespace

// The current timings are tried first, and they are the only source while no list exists. Passing
// no context finds the timing that has none.
std::shared_ptr<kivTiming> kivObject::timingFor(const OptString& context, int32_t mode) {
    if (mode == kivTiming::kReal && realTiming_ && kivTiming::isContextEqual(realTiming_->context(), context))
        return realTiming_;
    if (mode == kivTiming::kPlan && planTiming_ && kivTiming::isContextEqual(planTiming_->context(), context))
        return planTiming_;
    return listTimingFor(kivTimings_, context, mode);
}

// Searches the list only, so a current timing outside it is not found. loadTimings takes a null
// from here as the sign to fetch the row by its identifier.
std::shared_ptr<kivTiming> kivObject::timingFor(uint64_t timingID) {
    if (!kivTimings_) return nullptr;
    for (const auto& t : *kivTimings_) {
        if (t->kivID() == timingID) return t;
    }
    return nullptr;
}

std::shared_ptr<kivTiming> kivObject::stdRealTiming() { return timingFor(std::nullopt, kivTiming::kReal); }

std::shared_ptr<kivTiming> kivObject::stdPlanTiming() { return timingFor(std::nullopt, kivTiming::kPlan); }

OptString kivObject::timingContext(int32_t mode) {
    std::shared_ptr<kivTiming> t = mode == kivTiming::kReal ? realTiming_ : mode == kivTiming::kPlan ? planTiming_ : nullptr;
    if (!t) return std::nullopt;
    return t->context();
}

OptString kivObject::timingContext() { return timingContext(timingMode()); }

TimingList kivObject::timingsForMode(int32_t mode) {
    return heldTimings(kivTimings_, realTiming_, planTiming_, mode, true);
}

TimingList kivObject::realTimings() { return timingsForMode(kivTiming::kReal); }

TimingList kivObject::planTimings() { return timingsForMode(kivTiming::kPlan); }

TimingList kivObject::timingsForParentContext(const OptString& parentContext, int32_t mode) {
    TimingList out;
    for (const auto& t : heldTimings(kivTimings_, realTiming_, planTiming_, mode, true)) {
        if (kivTiming::isContextEqual(kivTiming::parentContextFor(t->context()), parentContext)) out.push_back(t);
    }
    return out;
}

// safeContext gives a timing without a context a string as well, so it appears in the result; the
// real and the plan timing of one context give one entry.
std::vector<std::string> kivObject::contextsFor(int32_t mode) {
    std::vector<std::string> out;
    for (const auto& t : heldTimings(kivTimings_, realTiming_, planTiming_, mode, false))
        addSorted(out, kivTiming::safeContext(t->context()));
    return out;
}

std::vector<std::string> kivObject::contextsForParentContext(const OptString& parentContext, int32_t mode) {
    std::vector<std::string> out;
    for (const auto& t : heldTimings(kivTimings_, realTiming_, planTiming_, mode, false)) {
        if (kivTiming::isContextEqual(kivTiming::parentContextFor(t->context()), parentContext))
            addSorted(out, kivTiming::safeContext(t->context()));
    }
    return out;
}

std::vector<std::string> kivObject::parentContextsFor(int32_t mode) {
    std::vector<std::string> out;
    for (const auto& t : heldTimings(kivTimings_, realTiming_, planTiming_, mode, false))
        addSorted(out, kivTiming::safeContext(kivTiming::parentContextFor(t->context())));
    return out;
}

// ---- changes ----

void kivObject::addTiming(const std::shared_ptr<kivTiming>& t) {
    if (!t) return;
    auto self = shared_from_this();
    // The first timing added creates the list, and the current timings move in with it, marked for
    // saving, so that later look-ups and selections in the list do not miss them. A current timing
    // equal to t is skipped here, as t is put in below.
    if (!kivTimings_) {
        kivTimings_.emplace();
        kivTimings_->reserve(kListCapacity);
        const std::pair<std::shared_ptr<kivTiming>, int32_t> currents[] = {{realTiming_, kivTiming::kReal},
                                                                           {planTiming_, kivTiming::kPlan}};
        for (const auto& [current, mode] : currents) {
            if (!current || current == t) continue;
            current->setMode(mode);
            current->setObject(self);
            current->setIsNeedSave(true);
            kivTimings_->push_back(current);
        }
    }
    t->setObject(self);
    if (std::find(kivTimings_->begin(), kivTimings_->end(), t) == kivTimings_->end()) kivTimings_->push_back(t);
    // selectTimingFor takes the last timing of the mode, so the sort has to come before it. t
    // becomes current only if it sorts last: a timing still without a start goes to the front, and
    // runWithPort therefore sorts and selects again after setting the start.
    sortTimings();
    timingsTaken();
    checkIsHaveCycles();
    selectTimingFor(t->mode());
    timingChanged();
}

void kivObject::setTiming(const std::shared_ptr<kivTiming>& t, int32_t mode) {
    // One timing per context and mode: an existing one wins and t is left unchanged.
    if (!t || timingFor(t->context(), mode)) return;
    t->setMode(mode);
    addTiming(t);
}

void kivObject::sortTimings() {
    runstate::changed(this);
    // Being stable, the sort keeps timings equal in start, mode and context in their held order,
    // so the one that selectTimingFor picks does not change from one sort to the next.
    if (kivTimings_) std::stable_sort(kivTimings_->begin(), kivTimings_->end(), timingBefore);
}

void kivObject::selectTimingFor(int32_t mode) {
    runstate::changed(this);
    if (!kivTimings_) return;
    if (mode == kivTiming::kReal) {
        realTiming_.reset();
    } else if (mode == kivTiming::kPlan) {
        planTiming_.reset();
    } else {
        realTiming_.reset();
        planTiming_.reset();
    }
    std::optional<int32_t> wanted;
    if (mode == kivTiming::kReal || mode == kivTiming::kPlan) {
        wanted = mode;
    } else if (mode != kivTiming::kBothModes) {
        return;
    }
    // Example for kBothModes with real Monday, plan Tuesday, real Wednesday: Wednesday becomes the
    // current real timing, wanted turns to plan, Tuesday is taken and the walk ends. A mode
    // without a timing in the list is left with no current one.
    for (auto it = kivTimings_->rbegin(); it != kivTimings_->rend(); ++it) {
        const auto& t = *it;
        if (wanted && t->mode() != *wanted) continue;
        if (t->mode() == kivTiming::kReal) {
            realTiming_ = t;
        } else if (t->mode() == kivTiming::kPlan) {
            planTiming_ = t;
        } else {
            continue;
        }
        // For both modes the walk goes on for the other mode only.
        if (wanted || mode != kivTiming::kBothModes) break;
        wanted = t->mode() == kivTiming::kReal ? kivTiming::kPlan : kivTiming::kReal;
    }
}

void kivObject::checkIsHaveCycles() {
    isHaveRealCycles_ = false;
    isHavePlanCycles_ = false;
    if (!kivTimings_) return;
    // The second timing of a mode sets its flag: with two real timings and one plan timing only
    // the real flag is set. Without a list there is at most one of each, hence the early return.
    int real = 0, plan = 0;
    for (const auto& t : *kivTimings_) {
        if (t->mode() == kivTiming::kReal && ++real == 2) isHaveRealCycles_ = true;
        if (t->mode() == kivTiming::kPlan && ++plan == 2) isHavePlanCycles_ = true;
        if (isHaveRealCycles_ && isHavePlanCycles_) break;
    }
}

void kivObject::checkCalendarEventID() {
    // With a list the identifier goes up, the first timing that has one giving it to the object;
    // without a list it goes down, from the object to the current timings.
    if (kivTimings_) {
        setCalendarEventID(std::nullopt);
        for (const auto& t : *kivTimings_) {
            if (t->calendarEventID()) {
                setCalendarEventID(t->calendarEventID());
                break;
            }
        }
        parmChanged();
        return;
    }
    if (!realTiming_ && !planTiming_) {
        setCalendarEventID(std::nullopt);
        return;
    }
    const OptString own = calendarEventID();
    if (realTiming_) realTiming_->setCalendarEventID(own);
    if (planTiming_) planTiming_->setCalendarEventID(own);
}

void kivObject::deleteTiming(const std::shared_ptr<kivTiming>& timing) {
    // A copy: the caller may hand over realTiming_ or planTiming_ itself, which this resets.
    const std::shared_ptr<kivTiming> t = timing;
    if (!t) return;
    runstate::changed(this);
    bool held = false;
    if (t == realTiming_) {
        realTiming_.reset();
        held = true;
    }
    if (t == planTiming_) {
        planTiming_.reset();
        held = true;
    }
    if (kivTimings_) {
        auto at = std::find(kivTimings_->begin(), kivTimings_->end(), t);
        if (at != kivTimings_->end()) {
            t->setObject(nullptr);
            kivTimings_->erase(at);
            // When the list goes with its last timing, selectTimingFor returns at once, the
            // current pointer having been reset above. Otherwise the last remaining timing of the
            // mode moves up: with runs of Monday and Tuesday, deleting Tuesday makes Monday
            // current.
            if (kivTimings_->empty()) kivTimings_.reset();
            selectTimingFor(t->mode());
            held = true;
        }
    }
    // A timing this object does not hold keeps its row.
    if (!held) return;
    t->deleteFromBase();
    timingsTaken();
    checkIsHaveCycles();
    checkCalendarEventID();
    // Comes after t has left the object and checkCalendarEventID has settled the other
    // identifiers; while t was still held, forgetCalendarItem would find the identifier on it and
    // keep the item.
    forgetCalendarItem(t->calendarEventID());
    timingChanged();
}


void kivObject::deleteTimingFor(const OptString& context, int32_t mode) {
    if (auto t = timingFor(context, mode)) deleteTiming(t);
}

namespace {

// Every timing the object holds: the list and a current timing outside it.
TimingList allHeld(const std::optional<TimingList>& list, const std::shared_ptr<kivTiming>& real,
                      const std::shared_ptr<kivTiming>& plan) {
    // Loading can leave a current timing outside the list; taking it in here, without duplicates,
    // means that saving, clearing identifiers and deleting all reach it, and only once.
    TimingList out;
    if (list) out = *list;
    for (const auto& t : {real, plan}) {
        if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

}  // namespace

void kivObject::forgetCalendarItem(const OptString& identifier) {
    if (!identifier) return;
    // The other mode's timing of the context shares the item; it stays while one names it.
    for (const auto& t : allHeld(kivTimings_, realTiming_, planTiming_))
        if (t->calendarEventID() == identifier) return;
    if (auto* watch = kivCalendarWatch::calendarWatch()) watch->removeItem(*identifier);
}

void kivObject::deleteAllTimings() {
    runstate::changed(this);
    // Unlike repeated calls of deleteTiming, this picks no new current timing between deletions.
    // The walk is over the copy from allHeld, and the object ends with no timings, no cycle flags
    // and no calendar identifier.
    for (const auto& t : allHeld(kivTimings_, realTiming_, planTiming_)) {
        t->setObject(nullptr);
        t->deleteFromBase();
    }
    kivTimings_.reset();
    realTiming_.reset();
    planTiming_.reset();
    isHaveRealCycles_ = false;
    isHavePlanCycles_ = false;
    setCalendarEventID(std::nullopt);
}

// ---- rows ----

void kivObject::loadTimings() {
    TimingList rows;
    // Rows of a record without an id are not its own.
    if (kivID_ != 0) {
        if (platform::Database* db = rowsupport::database()) {
            auto use = selectByOwnerStatement().use(*db);
            if (!use) {
                rowsupport::reportPrepareFailure(use);
            } else {
                use->bindInt64(1, static_cast<int64_t>(kivID_));
                while (use->step().isRow()) rows.push_back(kivTiming::loadFrom(&*use));
            }
        }
    }
    loadTimings(std::move(rows));
}

void kivObject::loadTimings(TimingList rows) {
    auto self = shared_from_this();
    for (auto& t : rows) {
        t->setObject(self);
        // The list is made with the first row, so an object without rows has none rather than an
        // empty one.
        if (!kivTimings_) {
            kivTimings_.emplace();
            kivTimings_->reserve(std::max(kListCapacity, rows.size()));
        }
        kivTimings_->push_back(std::move(t));
    }
    sortTimings();
    const std::tuple<uint64_t, std::shared_ptr<kivTiming>*, int32_t> currents[] = {
        {timingID_, &realTiming_, kivTiming::kReal}, {planTimingID_, &planTiming_, kivTiming::kPlan}};
    for (const auto& [storedID, current, mode] : currents) {
        // An identifier of 0 means none is stored, and the last timing of the mode is taken.
        // Otherwise the stored one wins: with 5 stored and rows 5 and 9 of that mode, 5 is current
        // even if 9 sorts last.
        if (storedID == 0) {
            if (kivTimings_) selectTimingFor(mode);
            continue;
        }
        auto t = timingFor(storedID);
        if (!t) {
            // A row stored before rows carried their owner; a row of another object is not taken.
            t = kivTiming::loadByID(storedID);
            if (t && t->kivObjectID() != 0) t.reset();
            if (t) {
                // The adopted row gets this object as owner and is marked for saving, so that once
                // saved the select by owner finds it. Here it becomes current without entering the
                // list.
                t->setMode(mode);
                t->setKivObjectID(kivID_);
                t->setIsNeedSave(true);
                t->setObject(self);
            }
        }
        *current = t;
    }
    timingsTaken();
    checkIsHaveCycles();
}

void kivObject::loadDiagramTimings(uint64_t diagramID, const rowsupport::OwnerSpan& owners,
                                   std::vector<OwnedTiming>& out) {
    platform::Database* db = rowsupport::database();
    if (db == nullptr) return;
    // One query serves many objects. The span can take in owners of other diagrams, so the caller
    // has to sort the rows out by the owner stored with each; linking a timing to its object is
    // left to loadTimings.
    auto use = (owners.usable() ? selectTimingsBySpanStatement() : selectTimingsByDiagramStatement()).use(*db);
    if (!use) {
        rowsupport::reportPrepareFailure(use);
        return;
    }
    owners.bind(*use, diagramID);
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        auto t = kivTiming::loadFrom(&*use);
        // Read before t is moved into the record.
        const uint64_t owner = t->kivObjectID();
        out.push_back(OwnedTiming{owner, std::move(t)});
    }
    rowsupport::endOfRows(step);
}

void kivObject::saveTimings() {
    for (const auto& t : allHeld(kivTimings_, realTiming_, planTiming_)) t->save();
}

void kivObject::clearTimingsID() {
    for (const auto& t : allHeld(kivTimings_, realTiming_, planTiming_)) t->clearID();
}

// ---- archive and copies ----

void kivObject::encodeTimingsWithCoder(platform::KeyedArchiver& coder) {
    // The current timings are written apart from the list as well; decoding uses them to find, by
    // context, which listed timings are current.
    if (planTiming_) coder.encodeObject(otkey::planTiming, planTiming_);
    if (realTiming_) coder.encodeObject(otkey::timing, realTiming_);
    if (kivTimings_) coder.encodeObjects(otkey::timings, *kivTimings_);
}

void kivObject::decodeTimingsWithCoder(platform::KeyedUnarchiver& coder) {
    runstate::changed(this);
    auto self = shared_from_this();
    planTiming_ = coder.decodeObjectOf<kivTiming>(otkey::planTiming);
    realTiming_ = coder.decodeObjectOf<kivTiming>(otkey::timing);
    if (planTiming_) planTiming_->setObject(self);
    if (realTiming_) realTiming_->setObject(self);
    kivTimings_ = coder.decodeObjects<kivTiming>(otkey::timings);
    if (kivTimings_) {
        for (const auto& t : *kivTimings_) t->setObject(self);
        sortTimings();
        const std::pair<std::shared_ptr<kivTiming>*, int32_t> currents[] = {{&realTiming_, kivTiming::kReal},
                                                                            {&planTiming_, kivTiming::kPlan}};
        for (const auto& [current, mode] : currents) {
            if (!*current) continue;
            // The current timing is replaced by its counterpart in the list, matched by mode and
            // context, so that both lead to one object and a change through one is seen through
            // the other. Without a counterpart the last of the mode is selected.
            if (auto found = listTimingFor(kivTimings_, (*current)->context(), mode)) {
                found->setMode(mode);
                found->setObject(self);
                found->setIsNeedSave(true);
                *current = found;
            } else {
                selectTimingFor(mode);
            }
        }
        if (kivTimings_->empty()) kivTimings_.reset();
    }
    timingsTaken();
    checkIsHaveCycles();
}

void kivObject::copyTimingsFrom(const std::shared_ptr<kivObject>& source) {
    if (!source) return;
    runstate::changed(this);
    auto self = shared_from_this();
    // Each copy belongs to this object and is marked for saving, so the two objects share no
    // timing.
    auto own = [&](const std::shared_ptr<kivTiming>& t) -> std::shared_ptr<kivTiming> {
        if (!t) return nullptr;
        auto c = t->copy();
        c->setObject(self);
        c->setIsNeedSave(true);
        return c;
    };
    if (const auto& list = source->kivTimings()) {
        kivTimings_.emplace();
        kivTimings_->reserve(list->size());
        for (const auto& t : *list) kivTimings_->push_back(own(t));
        const std::tuple<std::shared_ptr<kivTiming>, std::shared_ptr<kivTiming>*, int32_t> currents[] = {
            {source->realTiming(), &realTiming_, kivTiming::kReal}, {source->planTiming(), &planTiming_, kivTiming::kPlan}};
        for (const auto& [theirs, current, mode] : currents) {
            if (!theirs) continue;
            // The source's current timing belongs to the source, so its copy is looked up in the
            // new list by context and mode. That list was filled in the source's order and needs
            // no sort.
            if (auto found = listTimingFor(kivTimings_, theirs->context(), mode)) {
                *current = found;
            } else {
                selectTimingFor(mode);
            }
        }
    } else {
        realTiming_ = own(source->realTiming());
        planTiming_ = own(source->planTiming());
    }
    timingsTaken();
    checkIsHaveCycles();
}
