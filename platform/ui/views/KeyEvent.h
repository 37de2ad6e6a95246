#pragma once
// A key press as the hosts deliver it to the first responder. Typed text arrives apart, as
// UTF-8 through Responder::insertText, so a key event carries no characters.
#include <cstdint>

namespace platform::ui {

enum class Key {
    Unknown,
    Character,  // a key that types; `character` holds its lower-case ASCII code when it has one
    Return,
    Escape,
    Backspace,
    Delete,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
};

enum KeyModifier : std::uint32_t {
    ModifierNone = 0,
    ModifierShift = 1u << 0,
    ModifierControl = 1u << 1,
    ModifierAlt = 1u << 2,
    ModifierSuper = 1u << 3,
};

struct KeyEvent {
    Key key = Key::Unknown;
    char character = 0;  // for Key::Character: 'a'..'z', '0'..'9' and ASCII punctuation
    std::uint32_t modifiers = ModifierNone;
    double timestamp = 0;

    bool has(KeyModifier m) const { return (modifiers & m) != 0; }
};

}  // namespace platform::ui
