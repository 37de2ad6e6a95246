#pragma once
// Escape on the desktop closes what is in front of a window's screens, as a tap outside it or
// its Cancel would. What is in front, newest first:
//   0. the edit menu shown in the window, which is put away;
//   1. an alert or action sheet: an action sheet is cancelled (a tap outside does that too);
//      an alert only when it has a cancel button. One without stays, and keeps the key from
//      what is behind it;
//   2. else a popover: on a page pushed inside it (the innermost navigation stack it shows),
//      the page is left as below; on its first page the popover is dismissed as a tap outside
//      would (its shouldDismiss may refuse);
//   3. else the top presented screen: a pushed page is left as below; on the first page its
//      Cancel or close item (left items first) closes it. A screen without one stays.
// A pushed page is left as its Back button does (back one page, the page keeping or
// committing what its leaving keeps); one whose own left item stands in place of Back through
// its Cancel or close item (left items first), else back all the same.
// The window's root screen is never closed.
//
// The first responder gets Escape first only when it lies inside what is in front (a text
// field of a sheet); one behind it never sees the key. What no responder takes comes here.
namespace platform::ui {

class Responder;
class ViewController;

namespace escapekey {

// Whether something in front of `root`'s screens hides `responder` (it is not inside it).
bool hides(ViewController& root, const Responder* responder);
// Closes what is in front of `root`'s screens. True when something in front took the key,
// closed or not; false when nothing is in front.
bool press(ViewController& root);

}  // namespace escapekey
}  // namespace platform::ui
