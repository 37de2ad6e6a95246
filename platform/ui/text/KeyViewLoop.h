#pragma once
// Tab and Shift+Tab: focus moves to the next (previous) text input of the window, in the
// order of the view tree, wrapping round at the ends. Inputs that cannot become first
// responder now (disabled, hidden, refused by their delegate) are skipped.
namespace platform::ui {

class View;

// False when no other input took the focus.
bool focusNextTextInput(View& from, bool backwards);

}  // namespace platform::ui
