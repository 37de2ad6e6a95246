#pragma once
// A summary of some rows of one diagram that tells, for a new row R of the same diagram,
// whether any of them can sort after R (`compare` giving 1). It is conservative: "no" is
// exact, "maybe" may be wrong. The sibling order is not a total order (the 100-point band
// of canvas positions), so the flattening cannot search the siblings; with the summary it
// skips whole blocks of them that cannot be R's first later sibling.
//
// It mirrors kivListItem::compare step by step: real timing, plan timing, canvas position.
// A change of that order must change this summary too (the flattening tests compare both).
#include <array>

#include "navigation/kivListItem.h"

class ListSiblingSummary {
public:
    void add(const kivListItem& row);
    // Whether some summarised row O may have `O.compare(row) == 1`.
    bool mayFollow(const kivListItem& row) const;

private:
    // One timing (real or plan) of the rows: without one; with one, by finished (index 1) or
    // not (index 0): how many, how many without a start, the latest start.
    struct Timings {
        int none = 0;
        std::array<int, 2> count{};
        std::array<int, 2> noStart{};
        std::array<double, 2> latestStart{};
        void add(uint64_t id, float progress, const OptDate& start);
        // Whether the timing may put a row after R, or leave it tied with R.
        void outcomes(uint64_t id, float progress, const OptDate& start, bool& after, bool& tie) const;
    };
    Timings real_, plan_;
    int rows_ = 0;
    double maxX_ = 0, maxY_ = 0;
    bool oddPoint_ = false;  // a coordinate that is not a number: nothing can be ruled out
};
