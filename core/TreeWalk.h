#pragma once
// The stack of a walk over the object and drill-down tree, kept on the heap, so a chain of
// drill-downs thousands of levels deep costs memory and not call stack.
//
// A step does its own part and schedules, with then(), what a recursive walk would have
// called. Invariant: the steps one step schedules run right after it, in the order they were
// scheduled, each together with everything it schedules in turn before the next one starts:
// exactly the order of the recursive walk. After stop() nothing more runs.
//
// Each diagram is walked once: a diagram's step first asks firstVisit(), and a diagram met
// again (several folders show one diagram; a damaged archive reaches one from many places)
// is left alone the second time. Without that, two folders a level drilling into one diagram
// make 2^levels paths of a tree of a few records. The link walk takes a proxy (whose link looks
// through the tree for its master) once the same way, as one record may stand many times in a
// damaged archive's lists.
//
// Inside a cutshort::Scope (an import reading a file), a quit ends the walk as stop() does; the
// caller then drops what it walked.
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/foundation/runtime/CutShort.h"

class TreeWalk {
public:
    using Step = std::function<void(TreeWalk&)>;

    // Runs the step and everything it schedules; returns when the walk is over.
    static void run(Step first) {
        TreeWalk walk;
        walk.pending_.push_back(std::move(first));
        walk.drain();
    }

    void then(Step step) { scheduled_.push_back(std::move(step)); }
    void stop() { stopped_ = true; }
    // Whether the walk meets `node` (a diagram, a proxy) for the first time; later calls answer
    // false.
    bool firstVisit(const void* node) { return visited_.insert(node).second; }

private:
    TreeWalk() = default;

    void drain() {
        while (!pending_.empty() && !stopped_ && !cutshort::isCut()) {
            Step step = std::move(pending_.back());
            pending_.pop_back();
            step(*this);
            // The first scheduled goes last onto the stack, so it is taken next.
            while (!scheduled_.empty()) {
                pending_.push_back(std::move(scheduled_.back()));
                scheduled_.pop_back();
            }
        }
    }

    std::vector<Step> pending_;    // the next step at the back
    std::vector<Step> scheduled_;  // by the running step, in order
    std::unordered_set<const void*> visited_;
    bool stopped_ = false;
};
