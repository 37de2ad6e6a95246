#pragma once
// What a diagram's completion check needs of its members, kept up to date by the diagram's
// index functions and by the members themselves, so that a check after an edit costs what the
// edit touched instead of a walk over the whole diagram.
//
// Invariants while built, numbered so that verify()'s answer starts with the one that broke:
// C1 every member has one entry, holding its place (increasing along kivObjects) and whether
//    it is a proxy; proxies_ holds exactly the proxies, which every check refreshes (a proxy's
//    skip class follows its master).
// C2 a member's entry holds its kind as of its last refresh; a member whose kind or weight may
//    have changed since is in dirty_.
// C3 fixedSum_ is the sum of the Fixed entries' weights; fixed_ and sharing_ hold the Fixed and
//    the Sharing entries by place.
// C4 every Sharing member outside head_ and every Skip and Plain member has weight 0; head_
//    holds only members.
// C5 timed_ holds at least every member that holds a timing.
// C6 openReal_ holds by place the members whose real run was open when last looked at; a member
//    whose runs may have changed since is in runChanged_, or a change of unknown object has
//    been counted since unattributedSeen_.
// C7 dirty_, timed_ and runChanged_ hold only members.
// C8 each tally in tallies_ holds the runs of the members as execution/RunTally.h says, the
//    kinds being the entries'.
// A member listed twice cannot be described: build() then answers NO and the diagram walks its
// list instead.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/KeptList.h"
#include "core/PointerMap.h"
#include "execution/RunTally.h"

class kivDiagramm;
class kivObject;

class CompletionIndex {
public:
    using Kind = CompletionKind;
    // Runs of the members are summed for this many parent contexts and modes at once; a check
    // of another sums them anew, forgetting the one checked longest ago.
    static constexpr size_t kKeptTallies = 4;

    bool isBuilt() const { return built_; }
    // Describes the members from scratch; NO when a member is listed twice. Every member is
    // looked at by the next refresh, as it is when it comes.
    bool build(const KeptList<kivObject>& members);
    // The same without waiting for a check: the kinds and open runs are worked out now,
    // changing no member; only the members whose weight the check sets (a skip member or one
    // without a fixed weight whose weight is not 0) are left to the next refresh, which
    // sets them as a first check does. A load builds the index this way.
    bool buildAhead(kivDiagramm& diagram);
    void clear();

    // ---- told by the diagram and its members ----
    void added(kivObject* obj);
    void removed(const kivObject* obj);
    void touched(const kivObject* obj);
    void timingsAdded(const kivObject* obj);

    // Brings the kinds of the dirty members and of the proxies up to date (weights of members
    // that became Skip or Plain go to 0 as the check gives them).
    void refresh(kivDiagramm& diagram);
    // Gives the Sharing members their part of `free` in list order, as the walk does.
    void assignShares(int64_t free);
    // Every Sharing member to weight 0, as a check that stops before sharing leaves them.
    void clearShares();

    int64_t fixedSum() const { return fixedSum_; }
    size_t sharingCount() const { return sharing_.size(); }
    Kind kindOf(const kivObject* obj) const;
    // The members that hold a timing (members that dropped theirs are forgotten on the way).
    std::vector<kivObject*> timedMembers();
    // The Sharing members given a weight by the last assignShares, in list order (the others
    // weigh 0).
    const std::vector<kivObject*>& sharedHead() const { return head_; }
    // The runs of the members under `parentContext` in `mode`, summed as they are now. The
    // reference holds until the next call.
    const RunTally& runsUnder(int32_t mode, const OptString& parentContext);

    // ---- the open real runs, for the focus, and the runs the check sums ----
    // Started, neither ended nor stopped.
    static bool isOpenRealRun(const kivObject& obj);
    // A member's runs changed: a timing's state, dates or context, or which timings it holds.
    void runStateChanged(const kivObject* obj);
    // The first member in list order, other than `except`, with an open real run.
    kivObject* firstOpenRealRun(const kivObject* except);

    // What breaks the invariant above against `diagram`'s members as they are now, empty when
    // nothing does (or while not built). Tests and fuzzers call it after each change; the
    // checked build after each refresh of a diagram cheap to walk.
    std::string verify(kivDiagramm& diagram) const;

private:
    struct Entry {
        uint64_t place = 0;
        Kind kind = Kind::Plain;
        int64_t fixed = 0;
        bool isProxy = false;
    };
    // A new entry at the next place, nullptr for a member listed twice.
    Entry* enter(kivObject* obj);
    void forget(Entry& e, const kivObject* obj);
    void classify(kivObject* obj, Entry& e);
    // The kind member `obj` of `diagram` has now, and whether classifying it would change its
    // weight.
    static Kind kindNow(kivDiagramm& diagram, kivObject& obj, bool& setsWeight);
    // The kind a tally counts `obj` with: its entry's.
    Kind countedKind(const kivObject& obj, int64_t& fixed) const;
    // Every tally is to look at `obj` again.
    void runsChanged(kivObject* obj);

    bool built_ = false;
    // While the check itself sets weights, the members' reports are its own echo.
    bool applying_ = false;
    uint64_t nextPlace_ = 0;
    int64_t fixedSum_ = 0;
    // One table for a whole diagram's members: no allocation per member as a load builds it.
    // An entry's address holds until the next insertion or erasure (core/PointerMap.h).
    PointerMap<const kivObject*, Entry> entries_;
    std::map<uint64_t, kivObject*> fixed_, sharing_, openReal_;
    std::unordered_set<kivObject*> dirty_, timed_, proxies_, runChanged_;
    uint64_t unattributedSeen_ = 0;
    std::vector<kivObject*> head_;
    // The sums of the runs by parent context and mode, the one checked last at the back.
    std::vector<std::unique_ptr<RunTally>> tallies_;
};
