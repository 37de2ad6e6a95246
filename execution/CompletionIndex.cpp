// The kept completion index of a diagram (see CompletionIndex.h for the invariant).
#include "execution/CompletionIndex.h"

#include <algorithm>

#include "core/RunStateRevision.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivProxy.h"
#include "execution/kivTiming.h"

namespace {

// enter(), timedMembers() and verify() all go by this one test, so members enter timed_ and are
// dropped from it by the same rule.
bool holdsTiming(const kivObject& o) {
    return o.realTiming() || o.planTiming() || (o.kivTimings() && !o.kivTimings()->empty());
}

// Resets a flag on leaving the scope, however it is left.
struct ApplyingScope {
    // The destructor writes false, not the former value, so scopes on one flag must not nest: the
    // inner one's end would switch the outer one off early.
    explicit ApplyingScope(bool& f) : flag(f) { flag = true; }
    ~ApplyingScope() { flag = false; }
    bool& flag;
};

}  // namespace

// Leaves applying_ to the scope that may be open and unattributedSeen_ to the next build. With
// built_ false, the reports of members return at once.
void CompletionIndex::clear() {
    built_ = false;
    nextPlace_ = 0;
    fixedSum_ = 0;
    entries_.clear();
    fixed_.clear();
    sharing_.clear();
    dirty_.clear();
    timed_.clear();
    proxies_.clear();
    head_.clear();
    openReal_.clear();
    runChanged_.clear();
    tallies_.clear();
}

// Enters the members in list order, each still with the default kind Plain. Putting them in dirty_
// and runChanged_ leaves the kinds to refresh() and the open runs to firstOpenRealRun().
bool CompletionIndex::build(const KeptList<kivObject>& members) {
    clear();
    entries_.reserve(members.size());
    built_ = true;
    // Every member is looked at below, so no earlier change of unknown object is left over.
    unattributedSeen_ = runstate::unattributed();
    for (const auto& o : members) {
        if (!enter(o.get())) {
            clear();
            return false;
        }
        dirty_.insert(o.get());
        runChanged_.insert(o.get());
    }
    return true;
}

// Asks the same questions in the same order as classify() but writes nothing, so the two must be
// changed together. A skip member that still weighs 3 gives Skip with setsWeight true; a fixed
// weight is the member's own and gives false.
CompletionIndex::Kind CompletionIndex::kindNow(kivDiagramm& diagram, kivObject& obj, bool& setsWeight) {
    if (obj.isSkipClass()) {
        setsWeight = obj.completeBonus() != 0;
        return Kind::Skip;
    }
    if (obj.isCompleteBonusFixed()) {
        setsWeight = false;
        return Kind::Fixed;
    }
    setsWeight = obj.completeBonus() != 0;
    // numOutputs() == 0, asked of the diagram at hand and stopping at the first output: a
    // link whose other end is missing or not of a skip class.
    for (const auto& l : diagram.linksFrom(&obj)) {
        const auto& to = l->to();
        if (!to || !to->isSkipClass()) return Kind::Plain;
    }
    return Kind::Sharing;
}

bool CompletionIndex::buildAhead(kivDiagramm& diagram) {
    const auto& members = diagram.kivObjects();
    clear();
    entries_.reserve(members.size());
    built_ = true;
    unattributedSeen_ = runstate::unattributed();
    for (const auto& o : members) {
        kivObject* obj = o.get();
        Entry* entered = enter(obj);
        if (!entered) {
            clear();
            return false;
        }
        // The reference holds until the next enter(), which may move the table's entries; nothing
        // below inserts into entries_.
        Entry& e = *entered;
        // Open runs are settled here, so runChanged_ stays empty, unlike after build().
        if (isOpenRealRun(*obj)) openReal_.emplace(e.place, obj);
        bool setsWeight = false;
        const Kind kind = kindNow(diagram, *obj, setsWeight);
        // Such a member's entry stays Plain for now, in neither fixed_ nor sharing_, so
        // sharingCount() leaves it out until refresh() has run.
        if (setsWeight) {
            dirty_.insert(obj);  // the next refresh classifies it, setting its weight
            continue;
        }
        e.kind = kind;
        if (kind == Kind::Fixed) {
            e.fixed = obj->completeBonus();
            fixedSum_ += e.fixed;
            fixed_.emplace(e.place, obj);
        } else if (kind == Kind::Sharing) {
            sharing_.emplace(e.place, obj);
        }
    }
    return true;
}

// Places count up and are not reused within one build: with 0, 1 and 2 given and 1 removed, the
// next member gets 3. A member added later must therefore stand at the end of the list, or C1
// breaks. On a duplicate the existing entry stays as it was.
CompletionIndex::Entry* CompletionIndex::enter(kivObject* obj) {
    auto [it, fresh] = entries_.try_emplace(obj);
    if (!fresh) return nullptr;
    it->second.place = nextPlace_++;
    it->second.isProxy = dynamic_cast<kivProxy*>(obj) != nullptr;
    if (it->second.isProxy) proxies_.insert(obj);
    if (holdsTiming(*obj)) timed_.insert(obj);
    return &it->second;
}

void CompletionIndex::added(kivObject* obj) {
    if (!built_ || !obj) return;
    if (!enter(obj)) {
        clear();  // listed twice: the next check builds again and walks
        return;
    }
    dirty_.insert(obj);
    runChanged_.insert(obj);
    runsChanged(obj);
}

// Takes back what the entry itself contributed, not what the member weighs now. If it was counted
// with 30 and the member has since changed to 50, 30 leaves fixedSum_ here and classify() adds 50.
void CompletionIndex::forget(Entry& e, const kivObject* obj) {
    if (e.kind == Kind::Fixed) {
        fixedSum_ -= e.fixed;
        fixed_.erase(e.place);
    }
    if (e.kind == Kind::Sharing) sharing_.erase(e.place);
    e.kind = Kind::Plain;
    e.fixed = 0;
    (void)obj;
}


// The entry is erased last, because fixed_, sharing_ and openReal_ are keyed by the place it
// holds. The member must also leave dirty_ and runChanged_, whose walks look up the entry of each
// member they list.
void CompletionIndex::removed(const kivObject* obj) {
    if (!built_) return;
    auto it = entries_.find(obj);
    if (it == entries_.end()) return;
    forget(it->second, obj);
    openReal_.erase(it->second.place);
    auto* o = const_cast<kivObject*>(obj);
    runChanged_.erase(o);
    dirty_.erase(o);
    timed_.erase(o);
    proxies_.erase(o);
    std::erase(head_, o);
    for (auto& t : tallies_) t->removed(obj);
    entries_.erase(it);
}

// Without the applying_ test, a weight given by assignShares() would put its member back in
// dirty_, and the next refresh would classify it again for nothing.
void CompletionIndex::touched(const kivObject* obj) {
    if (!built_ || applying_) return;
    if (entries_.count(obj)) dirty_.insert(const_cast<kivObject*>(obj));
}

// Members are added here but not taken out; one that has dropped its timings stays in timed_ until
// timedMembers() comes across it, which C5 allows.
void CompletionIndex::timingsAdded(const kivObject* obj) {
    if (!built_) return;
    if (!entries_.count(obj)) return;
    timed_.insert(const_cast<kivObject*>(obj));
    runsChanged(const_cast<kivObject*>(obj));
}

CompletionIndex::Kind CompletionIndex::kindOf(const kivObject* obj) const {
    auto it = entries_.find(obj);
    return it == entries_.end() ? Kind::Plain : it->second.kind;
}

// forget() comes first, while the entry still says what has to be taken back. A member without a
// fixed weight goes to 0 whether it ends as Plain or Sharing; a Sharing one gets its weight from
// the assignShares() that follows.
void CompletionIndex::classify(kivObject* obj, Entry& e) {
    forget(e, obj);
    runsChanged(obj);  // its runs count by its kind
    if (obj->isSkipClass()) {
        e.kind = Kind::Skip;
        obj->setCompleteBonus(0);
    } else if (obj->isCompleteBonusFixed()) {
        e.kind = Kind::Fixed;
        e.fixed = obj->completeBonus();
        fixedSum_ += e.fixed;
        fixed_.emplace(e.place, obj);
    } else {
        obj->setCompleteBonus(0);
        if (obj->numOutputs() == 0) {
            e.kind = Kind::Sharing;
            sharing_.emplace(e.place, obj);
        }
    }
}

void CompletionIndex::refresh(kivDiagramm& diagram) {
    ApplyingScope scope(applying_);
    // A proxy whose master came or went changes the outputs counted by its link sources.
    for (kivObject* p : proxies_) {
        Entry& e = entries_.at(p);
        const bool wasSkip = e.kind == Kind::Skip;
        // Links to skip members do not count as outputs. If a member without a fixed weight links
        // to one proxy alone and that proxy becomes a skip member, the source turns from Plain to
        // Sharing, so it has to be classified again too.
        if (p->isSkipClass() == wasSkip && !dirty_.count(p)) continue;
        dirty_.insert(p);
        for (const auto& l : diagram.linksTo(p)) {
            if (const auto& from = l->from(); from && entries_.count(from.get())) dirty_.insert(from.get());
        }
    }
    // Must follow the loop above, which compares each proxy with its old kind; classify()
    // overwrites that kind.
    for (kivObject* o : dirty_) classify(o, entries_.at(o));
    // One by one: clear() would wipe every bucket, sized for the whole diagram by build().
    while (!dirty_.empty()) dirty_.erase(dirty_.begin());
}

// Follows refresh(), which settles who is in sharing_. With no Sharing member the loop body is not
// entered, so n being 0 divides nothing.
void CompletionIndex::assignShares(int64_t free) {
    ApplyingScope scope(applying_);
    const auto n = static_cast<int64_t>(sharing_.size());
    std::vector<kivObject*> given;
    int64_t i = 0;
    for (const auto& [place, o] : sharing_) {
        // The remainder goes out one by one from the front: 10 among 4 members gives 3, 3, 2, 2,
        // and 2 among 4 gives 1, 1, 0, 0, where the loop stops at the third.
        const int64_t w = free / n + (i < free % n ? 1 : 0);
        // Weights never grow along the list: once one is 0 the rest are too.
        if (w == 0) break;
        o->setCompleteBonus(w);
        given.push_back(o);
        ++i;
    }
    std::unordered_set<kivObject*> now(given.begin(), given.end());
    // Resets those who had a share last time and get none now: when free drops from 4 to 2 among 4
    // members, the last two go to 0. A member that has become Fixed meanwhile keeps its own
    // weight, hence the test of its kind.
    for (kivObject* o : head_) {
        if (!now.count(o) && kindOf(o) == Kind::Sharing) o->setCompleteBonus(0);
    }
    head_ = std::move(given);
}

// Going through head_ is enough, as Sharing members outside it weigh 0 already (C4).
void CompletionIndex::clearShares() {
    ApplyingScope scope(applying_);
    for (kivObject* o : head_) {
        if (kindOf(o) == Kind::Sharing) o->setCompleteBonus(0);
    }
    head_.clear();
}

// The answer comes in the order of a hash set, not in list order, so callers must not depend on
// its sequence.
std::vector<kivObject*> CompletionIndex::timedMembers() {
    std::vector<kivObject*> out;
    out.reserve(timed_.size());
    for (auto it = timed_.begin(); it != timed_.end();) {
        if (!holdsTiming(**it)) {
            it = timed_.erase(it);
            continue;
        }
        out.push_back(*it);
        ++it;
    }
    return out;
}

void CompletionIndex::runsChanged(kivObject* obj) {
    for (auto& t : tallies_) t->changed(obj);
}

// Reads the kind as of the last refresh. A dirty member would be counted by its old kind, so
// refresh() has to run before runsUnder().
CompletionIndex::Kind CompletionIndex::countedKind(const kivObject& obj, int64_t& fixed) const {
    const Entry& e = entries_.at(&obj);
    fixed = e.fixed;
    return e.kind;
}

// The tally asked for is taken out and put at the back, so the front one is the one unused
// longest. With A, B, C, D kept, asking for B gives A, C, D, B; asking for E then drops A.
const RunTally& CompletionIndex::runsUnder(int32_t mode, const OptString& parentContext) {
    const std::string key = kivTiming::safeContext(parentContext);
    auto it = std::find_if(tallies_.begin(), tallies_.end(), [&](const auto& t) { return t->isFor(mode, key); });
    std::unique_ptr<RunTally> tally;
    if (it != tallies_.end()) {
        tally = std::move(*it);
        tallies_.erase(it);
    } else {
        if (tallies_.size() >= kKeptTallies) tallies_.erase(tallies_.begin());
        tally = std::make_unique<RunTally>(mode, key, runstate::unattributed());
        // A new tally has not been told of any member yet, so all that hold a timing are announced
        // to it before the update below.
        tally->changedAll(timedMembers());
    }
    RunTally& runs = *tallies_.emplace_back(std::move(tally));
    runs.update(runstate::unattributed(), [this] { return timedMembers(); },
                [this](const kivObject& o, int64_t& fixed) { return countedKind(o, fixed); });
    return runs;
}

bool CompletionIndex::isOpenRealRun(const kivObject& obj) {
    const auto& run = obj.realTiming();
    return run && !run->end() && !run->isStopped();
}

// Nothing is worked out here: the member is noted for firstOpenRealRun() and for each tally, which
// look at it when next asked.
void CompletionIndex::runStateChanged(const kivObject* obj) {
    if (!built_ || !entries_.count(obj)) return;
    runChanged_.insert(const_cast<kivObject*>(obj));
    runsChanged(const_cast<kivObject*>(obj));
}

kivObject* CompletionIndex::firstOpenRealRun(const kivObject* except) {
    // The counter tells that some run changed but not whose, so all members are looked at again;
    // otherwise those in runChanged_ are enough.
    if (runstate::unattributed() != unattributedSeen_) {
        unattributedSeen_ = runstate::unattributed();
        entries_.forEach([this](const kivObject* o, const Entry&) { runChanged_.insert(const_cast<kivObject*>(o)); });
    }
    for (kivObject* o : runChanged_) {
        const uint64_t place = entries_.at(o).place;
        if (isOpenRealRun(*o)) {
            openReal_.insert_or_assign(place, o);
        } else {
            openReal_.erase(place);
        }
    }
    // One by one, as in refresh().
    while (!runChanged_.empty()) runChanged_.erase(runChanged_.begin());
    // The map is ordered by place, which is list order, so the first entry that is not `except` is
    // the answer, found in two steps at most.
    for (const auto& [place, o] : openReal_) {
        if (o != except) return o;
    }
    return nullptr;
}

std::string CompletionIndex::verify(kivDiagramm& diagram) const {
    if (!built_) return {};
    const auto& members = diagram.kivObjects();
    if (entries_.size() != members.size()) return "C1: the entries are not one per member";
    std::map<uint64_t, kivObject*> fixed, sharing;
    int64_t fixedSum = 0;
    bool first = true;
    uint64_t lastPlace = 0;
    // While a change of unknown object is pending, openReal_ may be out of date by rule, so C6 is
    // not tested against the members' runs.
    const bool runsKnown = runstate::unattributed() == unattributedSeen_;
    for (const auto& m : members) {
        kivObject* o = m.get();
        auto it = entries_.find(o);
        if (it == entries_.end()) return "C1: a member has no entry";
        const Entry& e = it->second;
        // Strict increase also finds a member listed twice, since it would meet its own place
        // again.
        if (!first && e.place <= lastPlace) return "C1: places do not increase along the members";
        first = false;
        lastPlace = e.place;
        if (e.isProxy != (dynamic_cast<kivProxy*>(o) != nullptr) || e.isProxy != (proxies_.count(o) != 0))
            return "C1: a proxy is not known as one";
        if (holdsTiming(*o) && !timed_.count(o)) return "C5: a member holding a timing is not among the timed";
        if (e.kind == Kind::Fixed) {
            fixed.emplace(e.place, o);
            fixedSum += e.fixed;
        } else if (e.kind == Kind::Sharing) {
            sharing.emplace(e.place, o);
        }
        if (runsKnown && !runChanged_.count(o) && isOpenRealRun(*o) != (openReal_.count(e.place) != 0))
            return "C6: an open real run is not the one last looked at";
        // These may differ from their entries until the next refresh, which looks at dirty members
        // and at every proxy.
        if (dirty_.count(o) || e.isProxy) continue;
        // A member nobody told of a change has the kind and the weight the check gave it.
        bool setsWeight = false;
        const Kind now = kindNow(diagram, *o, setsWeight);
        if (now != e.kind) return "C2: a member's kind changed unheard";
        if (e.kind == Kind::Fixed && e.fixed != o->completeBonus()) return "C2: a fixed weight changed unheard";
        const bool inHead = std::find(head_.begin(), head_.end(), o) != head_.end();
        if (o->completeBonus() != 0 && e.kind != Kind::Fixed && !(e.kind == Kind::Sharing && inHead))
            return "C4: a member without a share holds a weight";
    }
    if (fixed != fixed_ || sharing != sharing_) return "C3: the Fixed and Sharing lists are not the entries'";
    if (fixedSum != fixedSum_) return "C3: the fixed sum is not the fixed weights'";
    // The test in the loop above looked up places alone; this one ties each place back to the
    // member held under it.
    for (const auto& [place, o] : openReal_)
        if (auto it = entries_.find(o); it == entries_.end() || it->second.place != place)
            return "C6: an open real run is held under another place";
    for (const auto* set : {&dirty_, &timed_, &runChanged_})
        for (kivObject* o : *set)
            if (!entries_.count(o)) return "C7: a member that left is still listed";
    for (kivObject* o : head_)
        if (!entries_.count(o)) return "C4: a member that left still holds a share";
    std::vector<kivObject*> all;
    all.reserve(members.size());
    for (const auto& m : members) all.push_back(m.get());
    for (const auto& t : tallies_) {
        auto kindOf = [this](const kivObject& o, int64_t& fixed) { return countedKind(o, fixed); };
        if (auto problem = t->verify(all, runstate::unattributed(), kindOf); !problem.empty()) return "C8: runs: " + problem;
    }
    return {};
}
