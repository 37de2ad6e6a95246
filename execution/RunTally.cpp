// The kept sums of one parent context's runs in one mode (see RunTally.h for the invariant).
#include "execution/RunTally.h"

#include "core/kivObject.h"
#include "execution/LatestDate.h"
#include "execution/kivTiming.h"

namespace runtally {

// Erases through the iterator, so one copy goes and equal dates of other members stay: {5, 5} less
// 5 leaves {5}. Erasing by value would take both and lose the other member's date.
void eraseOne(std::multiset<double>& set, const OptDate& value) {
    if (!value) return;
    if (auto it = set.find(*value); it != set.end()) set.erase(it);
}

void insertOne(std::multiset<double>& set, const OptDate& value) {
    if (value) set.insert(*value);
}

// The set is ordered, so its last element is the latest date. The empty case has to leave first,
// since there is no last element to read.
OptDate largest(const std::multiset<double>& set) {
    if (set.empty()) return std::nullopt;
    return *set.rbegin();
}

bool sameShare(const RunTally::Share& a, const RunTally::Share& b) {
    return a.kind == b.kind && a.fixed == b.fixed && a.earliestStart == b.earliestStart && a.running == b.running &&
           a.started == b.started && a.doneRuns == b.doneRuns && a.failedRuns == b.failedRuns &&
           a.lastDoneOrFailed == b.lastDoneOrFailed && a.lastDone == b.lastDone && a.lastFailed == b.lastFailed;
}

}  // namespace runtally

namespace runtally {
// Grows with each member looked at in update(), over all tallies of the thread, and is not reset
// here; a test compares the values before and after. The looks verify() takes are not counted.
thread_local uint64_t looksTaken = 0;
}  // namespace runtally

uint64_t RunTally::looks() { return runtally::looksTaken; }

bool RunTally::shareOf(kivObject& obj, int32_t mode, const std::string& parentContext, CompletionKind kind,
                       int64_t fixed, Share& out) {
    const auto timings = obj.timingsForParentContext(parentContext, mode);
    // `out` is left untouched when there are no runs, so callers must go by the answer before
    // reading it.
    if (timings.empty()) return false;
    out = Share{};
    out.kind = kind;
    out.fixed = fixed;
    // One pass folds all runs into the share. A done run ending at 10 and a failed one ending at
    // 12 give doneRuns 1, failedRuns 1, lastDone 10, lastFailed 12 and lastDoneOrFailed 12. A
    // failed run does not set `started`, which is how add() recognises a member that has only
    // failed.
    for (const auto& t : timings) {
        if (t->start() && (!out.earliestStart || *t->start() < *out.earliestStart)) out.earliestStart = t->start();
        switch (kivObject::timingState(t)) {
            case TimingStateRunning:
                out.running = out.started = true;
                break;
            case TimingStateDone:
                out.started = true;
                ++out.doneRuns;
                keepLater(out.lastDone, t->end());
                keepLater(out.lastDoneOrFailed, t->end());
                break;
            case TimingStateFailed:
                ++out.failedRuns;
                keepLater(out.lastFailed, t->end());
                keepLater(out.lastDoneOrFailed, t->end());
                break;
            default: break;
        }
    }
    return true;
}

// Enters one share into the sums. A fixed weight of 30 with two done runs and one failed adds 60
// to fixedDone_ and 30 to fixedFailed_. Whatever is added here must be taken back by subtract()
// under the same conditions, or the sums drift away from the shares.
void RunTally::add(kivObject* obj, const Share& s) {
    runtally::insertOne(starts_, s.earliestStart);
    if (s.kind == CompletionKind::Fixed && s.fixed != 0) {
        fixedDone_ += s.fixed * s.doneRuns;
        fixedFailed_ += s.fixed * s.failedRuns;
        runtally::insertOne(fixedEnds_, s.lastDoneOrFailed);
    }
    if (s.kind == CompletionKind::Sharing) {
        runtally::insertOne(sharedDoneEnds_, s.lastDone);
        if (!s.started && s.failedRuns > 0) failedUnstarted_.insert(obj);
    }
    if (s.running && s.kind != CompletionKind::Skip) running_.insert(obj);
}

// Must be given the very share that add() was given, not one worked out anew: the kind, weight and
// dates may have changed since, and then other amounts would be taken out than were put in. The
// two member sets need no condition, as erasing an absent member does nothing.
void RunTally::subtract(kivObject* obj, const Share& s) {
    runtally::eraseOne(starts_, s.earliestStart);
    if (s.kind == CompletionKind::Fixed && s.fixed != 0) {
        fixedDone_ -= s.fixed * s.doneRuns;
        fixedFailed_ -= s.fixed * s.failedRuns;
        runtally::eraseOne(fixedEnds_, s.lastDoneOrFailed);
    }
    if (s.kind == CompletionKind::Sharing) runtally::eraseOne(sharedDoneEnds_, s.lastDone);
    failedUnstarted_.erase(obj);
    running_.erase(obj);
}

void RunTally::removed(const kivObject* obj) {
    auto* o = const_cast<kivObject*>(obj);
    // Forgotten here even when the member holds no share, because update() dereferences every
    // pointer left in changed_.
    changed_.erase(o);
    auto it = shares_.find(obj);
    if (it == shares_.end()) return;
    subtract(o, it->second);
    shares_.erase(it);
}

void RunTally::changedAll(const std::vector<kivObject*>& all) {
    changed_.insert(all.begin(), all.end());
    // Members that dropped their runs since hold a share still: they are looked at too.
    for (const auto& [o, s] : shares_) changed_.insert(const_cast<kivObject*>(o));
}

void RunTally::update(uint64_t unattributed, const std::function<std::vector<kivObject*>()>& all,
                      const KindOf& kindOf) {
    // The counter is only compared for being different. A new value means that some change could
    // not be tied to an object, so every candidate is marked before the loop below.
    if (unattributed != unattributedSeen_) {
        unattributedSeen_ = unattributed;
        changedAll(all());
    }
    for (kivObject* o : changed_) {
        // The old share leaves the sums before the kind and runs are read again. A member that has
        // no runs any more then simply stays without a share, and one that has them is added
        // afresh.
        if (auto it = shares_.find(o); it != shares_.end()) {
            subtract(o, it->second);
            shares_.erase(it);
        }
        int64_t fixed = 0;
        const CompletionKind kind = kindOf(*o, fixed);
        Share s;
        ++runtally::looksTaken;
        if (!shareOf(*o, mode_, parentContext_, kind, fixed, s)) continue;
        add(o, s);
        shares_.emplace(o, s);
    }
    // One by one: clear() would walk every bucket, sized for the largest change so far.
    while (!changed_.empty()) changed_.erase(changed_.begin());
}

const RunTally::Share* RunTally::share(const kivObject* obj) const {
    auto it = shares_.find(obj);
    return it == shares_.end() ? nullptr : &it->second;
}

OptDate RunTally::earliestStart() const {
    if (starts_.empty()) return std::nullopt;
    return *starts_.begin();
}

OptDate RunTally::lastFixedEnd() const { return runtally::largest(fixedEnds_); }

OptDate RunTally::lastSharedDone() const { return runtally::largest(sharedDoneEnds_); }

// Works out each member's share anew and compares it with the kept one, then checks the sums
// against the kept shares. It answers the first difference found and changes nothing in the tally.
std::string RunTally::verify(const std::vector<kivObject*>& members, uint64_t unattributed,
                             const KindOf& kindOf) const {
    if (unattributed != unattributedSeen_) return {};
    for (kivObject* o : members) {
        // A member still marked as changed may rightly differ from its share until the next
        // update(), so it is passed over.
        if (changed_.count(o)) continue;
        int64_t fixed = 0;
        const CompletionKind kind = kindOf(*o, fixed);
        Share now;
        const bool holds = shareOf(*o, mode_, parentContext_, kind, fixed, now);
        const Share* kept = share(o);
        if (holds != (kept != nullptr)) return "a member's runs came or went unheard";
        if (!holds) continue;
        if (!runtally::sameShare(now, *kept)) return "a member's runs changed unheard";
    }
    // The sums made again from the shares, as they were made.
    RunTally sums(mode_, parentContext_, unattributedSeen_);
    // Exact comparison is sound here: the dates are copied, never summed, and the weights are
    // whole numbers, so the order in which shares are added cannot alter the result.
    for (const auto& [o, s] : shares_) sums.add(const_cast<kivObject*>(o), s);
    if (sums.starts_ != starts_ || sums.fixedEnds_ != fixedEnds_ || sums.sharedDoneEnds_ != sharedDoneEnds_)
        return "the kept dates are not the shares'";
    if (sums.fixedDone_ != fixedDone_ || sums.fixedFailed_ != fixedFailed_) return "the fixed sums are not the shares'";
    if (sums.failedUnstarted_ != failedUnstarted_ || sums.running_ != running_) return "the kept members are not the shares'";
    return {};
}
