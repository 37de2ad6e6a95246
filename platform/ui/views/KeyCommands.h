#pragma once
// The desktop's standard edit shortcuts as edit actions: a key that the first responder does
// not handle itself is turned into its action and performed by the first responder in the
// chain that can perform it (Window::sendKey), the same path the edit menu takes.
//   Ctrl+C copy:   Ctrl+X cut:   Ctrl+V paste:   Ctrl+A selectAll:
//   Delete, Backspace delete:    Ctrl+Z undo:    Ctrl+Shift+Z, Ctrl+Y redo:
#include <optional>
#include <string>

#include "platform/ui/views/KeyEvent.h"

namespace platform::ui {

inline constexpr const char* kUndoAction = "undo:";
inline constexpr const char* kRedoAction = "redo:";
inline constexpr const char* kSelectAllAction = "selectAll:";

std::optional<std::string> standardActionForKey(const KeyEvent& event);

}  // namespace platform::ui
