// The touch machine's table and its handle geometry (see TouchMachine.h for the rules).
#include "canvas/view/TouchMachine.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "objects/kivGroup.h"

namespace touchmachine {

namespace {
using G = Gesture;
using S = SetState;
using T = Target;
using A = Action;

// Row order is part of the meaning, since transitionFor returns the first match. Rows for one
// target must stand before a T::Any row of the same mode: in EditModeEdit with a set, the three
// AddToSet rows come before the T::Any DropSet row, which would otherwise drop the set on a press
// meant to extend it. The kAnyEditMode rows stand ahead of the rows of single modes for the same
// reason, so a press on the fit panel in EditModeDelete reaches the panel and not PickCandidate.
constexpr std::array kTouchTable = std::to_array<Transition>({
    // ---- presses, in the order the classification tests them ----
    {kAnyMode, S::Any, G::Press, T::OrderBadge, A::StartOrderDrag, EditModeListOrderDrag},
    {EditModeView, S::Any, G::Press, T::Any, A::ViewPress, kModeKept},
    {EditModeListOrderDrag, S::Any, G::Press, T::Any, A::EndOrderMode, kModeResting},
    {kAnyEditMode, S::Any, G::Press, T::FitPanel, A::PassToFitPanel, kModeKept},
    {kAnyEditMode, S::With, G::Press, T::SetHandle, A::ResizeSet, EditModeSelectionFrame},
    {kAnyEditMode, S::With, G::Press, T::InsideSet, A::MoveSet, EditModeSelectionMove},
    {kAnyEditMode, S::Any, G::Press, T::LinkHandle, A::QuickLink, EditModeQuickLink},
    {kAnyEditMode, S::Any, G::Press, T::ObjectHandle, A::ResizeObject, EditModeHandleDrag},
    // Mode 1 without a set.
    {EditModeEdit, S::Without, G::Press, T::Link, A::EditLink, EditModeLinkEdit},
    {EditModeEdit, S::Without, G::Press, T::Empty, A::RubberBand, EditModeSelectionFrame},
    {EditModeEdit, S::Without, G::Press, T::DrillMark, A::DrillDown, kModeKept},
    {EditModeEdit, S::Without, G::Press, T::Selected, A::KeepObject, EditModeObjectSelected},
    {EditModeEdit, S::Without, G::Press, T::Object, A::SelectObject, EditModeObjectSelected},
    // Mode 1 with a set: an object joins it, anything else drops it.
    {EditModeEdit, S::With, G::Press, T::DrillMark, A::AddToSet, EditModeEdit},
    {EditModeEdit, S::With, G::Press, T::Selected, A::AddToSet, EditModeEdit},
    {EditModeEdit, S::With, G::Press, T::Object, A::AddToSet, EditModeEdit},
    {EditModeEdit, S::With, G::Press, T::Any, A::DropSet, EditModeEdit},
    // Mode 2: a free point starts the rectangle; a refused one leaves mode 2.
    {EditModeNewObject, S::Any, G::Press, T::FreePoint, A::NewRect, EditModeNewObjectRect},
    // Modes 4 and 5.
    {EditModeObjectSelected, S::Any, G::Press, T::Empty, A::Deselect, EditModeEdit},
    {EditModeHandleDrag, S::Any, G::Press, T::Empty, A::Deselect, EditModeEdit},
    {EditModeObjectSelected, S::Any, G::Press, T::Link, A::Deselect, EditModeLinkEdit},
    {EditModeHandleDrag, S::Any, G::Press, T::Link, A::Deselect, EditModeLinkEdit},
    {EditModeObjectSelected, S::Any, G::Press, T::Selected, A::KeepObject, kModeKept},
    {EditModeHandleDrag, S::Any, G::Press, T::Selected, A::KeepObject, kModeKept},
    {EditModeObjectSelected, S::Any, G::Press, T::DrillMark, A::SelectObject, EditModeObjectSelected},
    {EditModeHandleDrag, S::Any, G::Press, T::DrillMark, A::SelectObject, EditModeObjectSelected},
    {EditModeObjectSelected, S::Any, G::Press, T::Object, A::SelectObject, EditModeObjectSelected},
    {EditModeHandleDrag, S::Any, G::Press, T::Object, A::SelectObject, EditModeObjectSelected},
    // The link modes.
    {EditModeNewLink, S::Any, G::Press, T::Any, A::LinkGesture, kModeKept},
    {EditModeLinkDrawn, S::Any, G::Press, T::Any, A::LinkGesture, kModeKept},
    {EditModeLinkEdit, S::Any, G::Press, T::Any, A::LinkGesture, kModeKept},
    // Mode 9: whatever lies under the finger is the candidate.
    {EditModeDelete, S::Any, G::Press, T::Any, A::PickCandidate, EditModeDelete},

    // ---- releases ----
    {EditModeView, S::Any, G::Release, T::Any, A::ViewRelease, kModeKept},
    {EditModeListOrderDrag, S::Any, G::Release, T::Any, A::EndOrderDrag, kModeKept},
    {kAnyEditMode, S::Any, G::Release, T::FitPanel, A::PassToFitPanel, kModeKept},
    {EditModeDelete, S::Any, G::Release, T::Any, A::OfferDeletion, kModeKept},
    {EditModeLinkDrawn, S::Any, G::Release, T::Any, A::LinkGesture, kModeKept},
    {EditModeLinkEdit, S::Any, G::Release, T::Any, A::LinkGesture, kModeKept},
    {EditModeQuickLink, S::Any, G::Release, T::Any, A::LinkGesture, kModeKept},
    {EditModeNewObjectRect, S::Any, G::Release, T::Accepted, A::OpenNewRect, kModeKept},
    {EditModeNewObjectRect, S::Any, G::Release, T::Refused, A::RefuseNewRect, EditModeNewObject},
    // A moved object (not a resized one) drops into a drill-capable object.
    {EditModeObjectSelected, S::Without, G::Release, T::DrillTarget, A::DragAndDrill, kModeKept},
    {EditModeObjectSelected, S::Without, G::Release, T::Selected, A::SettleObject, EditModeObjectSelected},
    {EditModeHandleDrag, S::Without, G::Release, T::Selected, A::SettleObject, EditModeObjectSelected},
    {EditModeHandleDrag, S::Without, G::Release, T::DrillTarget, A::SettleObject, EditModeObjectSelected},
    // An object pressed on its drill-down mark in mode 1 that stayed on this canvas.
    {EditModeEdit, S::Without, G::Release, T::Selected, A::SettleObject, EditModeObjectSelected},
    {EditModeEdit, S::Without, G::Release, T::DrillTarget, A::SettleObject, EditModeObjectSelected},
    // A set, in any set mode, drops into a drill-capable object that is not a member.
    {kAnyEditMode, S::With, G::Release, T::DrillTarget, A::DragAndDrill, EditModeEdit},
    {kAnyEditMode, S::With, G::Release, T::InsideSet, A::SettleSet, EditModeEdit},
    {kAnyEditMode, S::With, G::Release, T::Empty, A::EndEmptySet, EditModeEdit},
});

// Resolves the negative wildcard values a row may carry; other row modes must be equal to the
// current one. EditModeView and EditModeListOrderDrag are kept out of kAnyEditMode, so they react
// only through their own rows and the kAnyMode row. A newly added mode counts as an edit mode
// unless it is excluded here too.
bool modeMatches(int32_t rowMode, int32_t mode) {
    if (rowMode == kAnyMode) return true;
    if (rowMode == kAnyEditMode) return mode != EditModeView && mode != EditModeListOrderDrag;
    return rowMode == mode;
}
}  // namespace

// The span refers to a constexpr table at namespace scope, so it stays valid for the whole run and
// callers need not copy it.
std::span<const Transition> transitions() { return kTouchTable; }

// Scans the table from the top and copies out the first row that passes the three filters. A press
// on T::Link in EditModeEdit with a set skips the EditLink row, which needs S::Without, and lands
// on the T::Any row with DropSet. The row's next may be kModeKept or kModeResting, which are
// markers for the caller to resolve and not modes to store.
std::optional<Transition> transitionFor(int32_t mode, bool withSet, Gesture gesture, Target target) {
    for (const Transition& t : kTouchTable) {
        if (t.gesture != gesture || !modeMatches(t.mode, mode)) continue;
        // S::Any passes both tests, so only rows that name a set state can be turned away here.
        if ((t.set == S::With && !withSet) || (t.set == S::Without && withSet)) continue;
        // The wildcard works on the row's side only: a caller that passes T::Any matches just the
        // rows that hold T::Any.
        if (t.target != T::Any && t.target != target) continue;
        return t;
    }
    // Reached, for example, by a release on T::Empty in EditModeNewLink without a set; the caller
    // must treat the empty result as nothing to do.
    return std::nullopt;
}

// Y grows downwards, so below the frame means a larger y. For a frame at (100, 50) sized 200 x 80,
// the corner handle is centred at (310, 140) and the link handle at (325, 60). HandleLabel falls
// to the default and yields the frame's origin, because its place depends on the label size that
// labelHandleCentre takes.
platform::Point handleCentre(int32_t marker, const platform::Rect& r) {
    const double x = r.x, y = r.y, w = r.width, h = r.height, o = kHandleOffset;
    switch (marker) {
        case HandleCorner: return {x + w + o, y + h + o};
        case HandleRight: return {x + w + o, y + h / 2};
        case HandleBottom: return {x + w / 2, y + h + o};
        case HandleLeft: return {x - o, y + h / 2};
        case HandleTop: return {x + w / 2, y - o};
        case HandleLink: return {x + w + kLinkHandleOffset, y + o};
        default: return {x, y};
    }
}

// In the two lane placements only the label height counts, measured from the left edge in a
// horizontal lane and from the top edge in a vertical one. For a frame at (100, 50) sized 200 x 80
// with a 60 x 20 label, the handle is at (180, 90) for a box, (130, 90) for a horizontal lane and
// (200, 80) for a vertical lane.
std::optional<platform::Point> labelHandleCentre(uint64_t mode, const platform::Rect& r, double lw, double lh) {
    switch (mode) {
        case kivGroup::ModeBox: return platform::Point{r.x + lw + 2 * kHandleOffset, r.y + lh + 2 * kHandleOffset};
        case kivGroup::ModeHorizontalLane: return platform::Point{r.x + lh + kHandleOffset, r.y + r.height / 2};
        case kivGroup::ModeVerticalLane: return platform::Point{r.x + r.width / 2, r.y + lh + kHandleOffset};
        default: return std::nullopt;
    }
}

// The edges count as inside, so with side 40 a point exactly 20 from the centre still hits.
// Squares of neighbouring handles overlap on small frames (corner and right handle at heights up
// to 60), and then the order in which the caller tests them decides.
bool inSquare(const platform::Point& p, const platform::Point& c, double side) {
    const double half = side / 2;
    return p.x >= c.x - half && p.x <= c.x + half && p.y >= c.y - half && p.y <= c.y + half;
}

// A lane keeps only the handles that change its thickness: top and bottom for a horizontal lane,
// left and right for a vertical one. The corner changes both sides and so needs a box.
bool groupMarkerAllowed(uint64_t mode, int32_t marker) {
    switch (marker) {
        case HandleCorner: return mode == kivGroup::ModeBox;
        case HandleRight:
        case HandleLeft: return mode != kivGroup::ModeHorizontalLane;
        case HandleBottom:
        case HandleTop: return mode != kivGroup::ModeVerticalLane;
        default: return true;
    }
}

// Subtracting the handle offset turns the finger's position back into an edge position, so the
// frame does not jump by 10 when a handle is grabbed at its centre. Markers other than 1-5 return
// the frame unchanged.
platform::Rect resizedObjectRect(const platform::Rect& r, int32_t m, const platform::Point& p) {
    double x = r.x, y = r.y, w = r.width, h = r.height;
    const double o = kHandleOffset, minSide = kMinObjectSide;
    if (m == HandleCorner || m == HandleRight) w = std::max(p.x - x - o, minSide);
    if (m == HandleCorner || m == HandleBottom) h = std::max(p.y - y - o, minSide);
    if (m == HandleTop) {
        // d is how far the top edge moves up. It is limited before it is applied to both h and y,
        // which keeps the bottom edge fixed even at the minimum. With y 100, h 50 and the finger
        // at 150, d is -60, limited to -30, giving h 20 and y 130, so the bottom stays at 150.
        double d = y - p.y - o;
        if (h + d < minSide) d = minSide - h;
        h += d;
        y -= d;
    }
    if (m == HandleLeft) {
        // The same scheme for the left edge: x 100, w 200 and a finger at 60 give d 30, so w
        // becomes 230, x becomes 70 and the right edge stays at 300.
        double d = x - p.x - o;
        if (w + d < minSide) d = minSide - w;
        w += d;
        x -= d;
    }
    return {x, y, w, h};
}

// Sizes stop at zero instead of kMinObjectSide, so a frame never gets a negative width or height
// from the drag.
platform::Rect resizedSetRect(const platform::Rect& r, int32_t m, const platform::Point& p) {
    double x = r.x, y = r.y, w = r.width, h = r.height;
    const double o = kHandleOffset;
    if (m == HandleCorner || m == HandleRight) w = std::max(p.x - x - o, 0.0);
    if (m == HandleCorner || m == HandleBottom) h = std::max(p.y - y - o, 0.0);
    if (m == HandleTop) {
        // The height must be computed before y is overwritten, as it needs the old top edge. With
        // y 100, h 50 and the finger at 70, h becomes 70 and y becomes 80, leaving the bottom at
        // 150.
        h = std::max(h + (y - p.y - o), 0.0);
        y = p.y + o;
    }
    if (m == HandleLeft) {
        w = std::max(w + (x - p.x - o), 0.0);
        x = p.x + o;
    }
    return {x, y, w, h};
}

// Each axis is compared by itself and strictly, so with slop 3 a move of (3, 3) is not beyond
// although its length is about 4.2, while (0, 3.1) is.
bool beyond(const platform::Point& a, const platform::Point& b, double slop) {
    return std::abs(a.x - b.x) > slop || std::abs(a.y - b.y) > slop;
}

}  // namespace touchmachine
