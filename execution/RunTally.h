#pragma once
// What the runs of a diagram's members under one parent context in one mode add up to, for the
// completion check (execution/kivDiagramm_completion.cpp). Kept member by member, so that a
// check looks again only at the members whose runs or kind changed since the last check of the
// same context and mode: a plan whose every run ends and is checked costs what ended, not the
// square of the plan.
//
// Invariant (after update()): every member holding a run under the context in the mode, and no
// other, has one Share, worked out from its runs and its kind as they were when it was last
// marked changed; every member changed since is in changed_. The sums and sets below are
// exactly those of the Shares.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Vocabulary.h"

class kivObject;

// How a member weighs in its diagram's completion.
enum class CompletionKind : uint8_t {
    Skip,     // skip class: weight 0, no part in the completion
    Fixed,    // a fixed weight of its own
    Sharing,  // an end object (no outputs) sharing what the fixed weights leave
    Plain,    // weight 0
};

class RunTally {
public:
    // One member's runs under the context in the mode, as a check reads them.
    struct Share {
        CompletionKind kind = CompletionKind::Plain;
        int64_t fixed = 0;        // the fixed weight it was counted with (Fixed)
        OptDate earliestStart;    // of all its runs
        bool running = false;     // a run is running (counted for reach unless Skip)
        bool started = false;     // a run is running or done
        int64_t doneRuns = 0, failedRuns = 0;
        OptDate lastDoneOrFailed; // the latest end of its done and failed runs
        OptDate lastDone;         // the latest end of its done runs
        OptDate lastFailed;       // the latest end of its failed runs
    };
    // The kind and fixed weight a member has now.
    using KindOf = std::function<CompletionKind(const kivObject&, int64_t& fixed)>;

    RunTally(int32_t mode, std::string parentContext, uint64_t unattributedSeen)
        : mode_(mode), parentContext_(std::move(parentContext)), unattributedSeen_(unattributedSeen) {}

    int32_t mode() const { return mode_; }
    const std::string& parentContext() const { return parentContext_; }
    bool isFor(int32_t mode, const std::string& parentContext) const {
        return mode == mode_ && parentContext == parentContext_;
    }

    void changed(kivObject* obj) { changed_.insert(obj); }
    // A member left: its share goes with it.
    void removed(const kivObject* obj);
    // Every member is to be looked at again (`all` gives those that may hold runs).
    void changedAll(const std::vector<kivObject*>& all);
    // Looks again at the members changed since. After a change of unknown object since the last
    // look (`unattributed` counts those), at every member that may hold runs: `all` gives them.
    void update(uint64_t unattributed, const std::function<std::vector<kivObject*>()>& all, const KindOf& kindOf);

    // ---- what the check reads ----
    const Share* share(const kivObject* obj) const;
    OptDate earliestStart() const;
    int64_t fixedDone() const { return fixedDone_; }
    int64_t fixedFailed() const { return fixedFailed_; }
    OptDate lastFixedEnd() const;
    OptDate lastSharedDone() const;
    // Sharing members with failed runs and no run started or done.
    const std::unordered_set<kivObject*>& failedUnstarted() const { return failedUnstarted_; }
    // Members that are not of a skip class with a running run.
    const std::unordered_set<kivObject*>& running() const { return running_; }

    // What breaks the invariant for `members` as they are now; empty when nothing does (or when
    // a change of unknown object since the last look leaves every member to be looked at).
    std::string verify(const std::vector<kivObject*>& members, uint64_t unattributed, const KindOf& kindOf) const;

    // How many times a member's runs were looked at by the tallies of this thread, for tests
    // that count the work of a check.
    static uint64_t looks();

    // The share of `obj`'s runs under the context in the mode, or false when it holds none.
    static bool shareOf(kivObject& obj, int32_t mode, const std::string& parentContext, CompletionKind kind,
                        int64_t fixed, Share& out);

private:
    void add(kivObject* obj, const Share& s);
    void subtract(kivObject* obj, const Share& s);

    int32_t mode_;
    std::string parentContext_;
    uint64_t unattributedSeen_;
    std::unordered_set<kivObject*> changed_;
    std::unordered_map<const kivObject*, Share> shares_;
    std::multiset<double> starts_, fixedEnds_, sharedDoneEnds_;
    int64_t fixedDone_ = 0, fixedFailed_ = 0;
    std::unordered_set<kivObject*> failedUnstarted_, running_;
};
