#pragma once
// The canvas's one-finger editing machine as data: what a press or a release does in each
// edit mode, and the mode it leaves, in one table the touch handlers read.
//
// Invariant: a touch start is classified into exactly one target, testing in this order -
// list-order badge, (view mode and the list-order mode take any press), fit-controls panel,
// selection-set handles 1-5, inside the set, the selected object's handles 1-5 then its label
// handle (a group) or link handle (any other object), the touched link, the touched object
// (its drill-down mark, the selected object itself or another), empty space. Exactly one row
// of kTouchTable (canvas/view/TouchMachine.cpp) then matches (mode, whether a set exists,
// gesture, target); its action runs and the mode becomes the row's `next` (kModeKept leaves
// the mode as the action set it). No row means the touch does nothing. A touch end is
// classified and looked up the same way, so every gesture comes back to a resting mode
// through a row of the table.
//
// The numbers of the machine (slop, times, handle squares, minimum size) are the constants
// below; nothing else in the handlers is a bare threshold.
#include <cstdint>
#include <optional>
#include <span>

#include "core/Vocabulary.h"
#include "platform/foundation/geometry/Geometry.h"

namespace touchmachine {

// ---- thresholds ----
// A start is held this long in the edit modes while the canvas can scroll.
inline constexpr double kTouchDelay = 0.1;
// A press held this long in view mode selects the object.
inline constexpr double kLongPress = 0.5;
// A move beyond this from where the gesture began (in x or y) stops the long press and makes
// the drag significant.
inline constexpr double kSlop = 3.0;
// A move between two touch events beyond this (in x or y) ends a tap on the selection.
inline constexpr double kTapSlop = 10.0 / 3.0;
// A second tap this soon after the object was selected opens its card.
inline constexpr double kDoubleTap = 0.4;
// Handle squares; the link handle's is larger.
inline constexpr double kHandleSquare = 40;
inline constexpr double kLinkHandleSquare = 80;
// Width and height an object keeps while a handle is dragged.
inline constexpr double kMinObjectSide = 20;
// Handles sit this far outside the frame; the finger is read this far inside them.
inline constexpr double kHandleOffset = 10;
// The link handle sits this far right of the frame (and kHandleOffset below its top).
inline constexpr double kLinkHandleOffset = 25;
// An empty selection frame at least this large offers "New object".
inline constexpr double kNewObjectMinWidth = 100;
inline constexpr double kNewObjectMinHeight = 80;
// The edit menu aims at the frame grown by these.
inline constexpr double kSetMenuInset = 20;
inline constexpr double kObjectMenuInset = 10;
// The list-order badge's hit area: moved left and grown above and below.
inline constexpr double kBadgeShiftLeft = 10;
inline constexpr double kBadgeGrowth = 5;

// ---- the table ----
// The mode a row leaves as the action set it.
inline constexpr int32_t kModeKept = -1;
// EditModeEdit, or EditModeView on a hidden or locked diagram.
inline constexpr int32_t kModeResting = -2;
// A row that matches every mode (of the edit modes, for kAnyEditMode).
inline constexpr int32_t kAnyMode = -3;
inline constexpr int32_t kAnyEditMode = -4;

enum class Gesture : uint8_t { Press, Release };
enum class SetState : uint8_t { Any, Without, With };

enum class Target : uint8_t {
    Any,
    OrderBadge,    // a list-order badge (editable diagram, no set, orders shown)
    FitPanel,      // the fit-controls panel
    SetHandle,     // one of the selection set's handles
    InsideSet,     // inside the selection set's frame
    ObjectHandle,  // an allowed handle 1-6 of the selected object
    LinkHandle,    // the selected object's link handle
    Link,          // a link
    DrillMark,     // an object's drill-down mark
    Selected,      // the selected object itself
    Object,        // another object
    Empty,         // nothing
    FreePoint,     // EditModeNewObject: a point where a new object may start
    // Releases.
    DrillTarget,   // over an object that can take the dragged ones into its drill-down
    Accepted,      // a new rectangle the diagram accepts
    Refused,       // a new rectangle the diagram refuses
};

enum class Action : uint8_t {
    ViewPress,      // view mode: header, long-press timer or layer shift
    ViewRelease,    // view mode: the header's card, or the pressed object's mark or card
    StartOrderDrag,
    EndOrderMode,   // the press after a list-order drag
    EndOrderDrag,
    PassToFitPanel,
    ResizeSet,
    MoveSet,
    ResizeObject,
    QuickLink,
    LinkGesture,    // the link modes (new link, link drawn, link edit, quick link): the link machine
    EditLink,
    DrillDown,
    SelectObject,
    KeepObject,
    RubberBand,
    AddToSet,
    DropSet,
    Deselect,
    NewRect,
    PickCandidate,  // EditModeDelete: the candidate follows the finger
    // Releases.
    OfferDeletion,
    OpenNewRect,
    RefuseNewRect,
    DragAndDrill,
    SettleObject,
    SettleSet,
    EndEmptySet,
};

struct Transition {
    int32_t mode;
    SetState set;
    Gesture gesture;
    Target target;
    Action action;
    int32_t next;
};

// The rows, the first matching one wins.
std::span<const Transition> transitions();
// The row for the situation; nothing when the gesture does nothing there.
std::optional<Transition> transitionFor(int32_t mode, bool withSet, Gesture gesture, Target target);

// ---- handles ----
// The handles (markers) of the selected object or selection set; an object and a set have
// the five resize handles, a group its label handle, any other object its link handle.
enum Handle : int32_t {
    HandleNone = 0,
    HandleCorner = 1,  // bottom right corner: width and height
    HandleRight = 2,   // middle of the right edge
    HandleBottom = 3,  // middle of the bottom edge
    HandleLeft = 4,    // middle of the left edge
    HandleTop = 5,     // middle of the top edge
    HandleLabel = 6,   // a group's label size
    HandleLink = 7,    // draws a link from the object
};
// The centre of handle `marker` (a resize handle or the link handle) on frame `r`.
platform::Point handleCentre(int32_t marker, const platform::Rect& r);
// The label handle of a group in placement `mode` with label size lw x lh; nothing for a
// placement without one.
std::optional<platform::Point> labelHandleCentre(uint64_t mode, const platform::Rect& r, double lw, double lh);
// Whether `p` lies in the square of `side` centred on `c`.
bool inSquare(const platform::Point& p, const platform::Point& c, double side);
// Whether a group in placement `mode` may use marker 1-5 (every marker of a non-group object).
bool groupMarkerAllowed(uint64_t mode, int32_t marker);
// The frame after dragging handle `marker` (1-5) of an object to `p`: never below the
// minimum side, the opposite edge staying put.
platform::Rect resizedObjectRect(const platform::Rect& r, int32_t marker, const platform::Point& p);
// The same for a selection frame (it may shrink to nothing).
platform::Rect resizedSetRect(const platform::Rect& r, int32_t marker, const platform::Point& p);
// Whether a move from `a` to `b` exceeds `slop` in x or in y.
bool beyond(const platform::Point& a, const platform::Point& b, double slop);

}  // namespace touchmachine
