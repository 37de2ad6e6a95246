/*
 * Translates a key press into an edit action name, or nothing when it is no shortcut. Alt or Super
 * rules out every shortcut, plain Delete and Backspace come next, and all the rest need Ctrl with
 * a character key.
 */
#include "platform/ui/views/KeyCommands.h"

#include "platform/ui/controllers/MenuController.h"

namespace platform::ui {

std::optional<std::string> standardActionForKey(const KeyEvent& event) {
    const bool ctrl = event.has(ModifierControl), shift = event.has(ModifierShift);
    const bool alt = event.has(ModifierAlt) || event.has(ModifierSuper);
    if (alt) return std::nullopt;
    if ((event.key == Key::Delete || event.key == Key::Backspace) && !ctrl && !shift) return std::string(kDeleteAction);
    if (event.key != Key::Character || !ctrl) return std::nullopt;
    // Characters arrive in lower case, so Shift shows only in the modifiers: Ctrl+Shift+Z is 'z'
    // with shift and gives redo, while Ctrl+Shift+C gives nothing.
    switch (event.character) {
        case 'c': return shift ? std::nullopt : std::optional<std::string>(kCopyAction);
        case 'x': return shift ? std::nullopt : std::optional<std::string>(kCutAction);
        case 'v': return shift ? std::nullopt : std::optional<std::string>(kPasteAction);
        case 'a': return shift ? std::nullopt : std::optional<std::string>(kSelectAllAction);
        case 'z': return std::string(shift ? kRedoAction : kUndoAction);
        case 'y': return shift ? std::nullopt : std::optional<std::string>(kRedoAction);
        default: return std::nullopt;
    }
}

}  // namespace platform::ui
