#include "navigation/ListSiblingSummary.h"

#include <algorithm>
#include <cmath>

void ListSiblingSummary::Timings::add(uint64_t id, float progress, const OptDate& start) {
    if (id == 0) {
        ++none;
        return;
    }
    const size_t f = progress == 1.0f ? 1 : 0;
    if (count[f] == noStart[f] && start) latestStart[f] = *start;  // the first start of this kind
    ++count[f];
    if (!start) {
        ++noStart[f];
    } else {
        latestStart[f] = std::max(latestStart[f], *start);
    }
}

// The cases of the timing step of kivListItem::compare, for a summarised row O against R.
void ListSiblingSummary::Timings::outcomes(uint64_t id, float progress, const OptDate& start, bool& after,
                                           bool& tie) const {
    after = tie = false;
    if (id == 0) {
        // R has none: O with one comes first, O without one ties.
        tie = none > 0;
        return;
    }
    after = none > 0;  // O without one comes after
    const size_t f = progress == 1.0f ? 1 : 0;
    if (f == 1 && count[0] > 0) after = true;  // an unfinished O after a finished R
    if (count[f] == 0) return;
    // O finished as R is: by start, then end, when both have a start; tied otherwise.
    if (!start || noStart[f] > 0) tie = true;
    if (start && count[f] > noStart[f] && !(latestStart[f] < *start)) after = tie = true;
}

void ListSiblingSummary::add(const kivListItem& row) {
    real_.add(row.timingID, row.progress, row.start);
    plan_.add(row.planTimingID, row.planProgress, row.planStart);
    if (std::isnan(row.point.x) || std::isnan(row.point.y)) oddPoint_ = true;
    maxX_ = rows_ == 0 ? row.point.x : std::max(maxX_, row.point.x);
    maxY_ = rows_ == 0 ? row.point.y : std::max(maxY_, row.point.y);
    ++rows_;
}

bool ListSiblingSummary::mayFollow(const kivListItem& r) const {
    if (rows_ == 0) return false;
    bool realAfter = false, realTie = false, planAfter = false, planTie = false;
    real_.outcomes(r.timingID, r.progress, r.start, realAfter, realTie);
    if (realAfter) return true;
    if (!realTie) return false;
    plan_.outcomes(r.planTimingID, r.planProgress, r.planStart, planAfter, planTie);
    if (planAfter) return true;
    if (!planTie) return false;
    // Canvas: every O comes first when all lie 100 points or more above R, or when none lies
    // 100 points or more below R and all lie left of R.
    if (oddPoint_ || std::isnan(r.point.x) || std::isnan(r.point.y)) return true;
    const bool allAbove = r.point.y - maxY_ >= 100;
    const bool allLeftInBand = maxX_ < r.point.x && maxY_ - r.point.y < 100;
    return !(allAbove || allLeftInBand);
}
