#pragma once
// Keyboard types. There is no software keyboard here, so a type is what it lets in: text
// typed or pasted into a field passes through filterForKeyboard, which drops what that
// keyboard could not have typed.
#include <string>
#include <string_view>

namespace platform::ui {

enum class KeyboardType {
    Default,
    NumbersAndPunctuation,  // digits, ASCII punctuation and the space
    NumberPad,              // digits only
    DecimalPad,             // digits and the decimal separators . and ,
    URL,                    // no spaces or other white space
    EmailAddress,           // as URL
};

enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

// `text` less what the keyboard refuses (whole code points; the order is kept).
std::string filterForKeyboard(KeyboardType type, std::string_view text);

}  // namespace platform::ui
