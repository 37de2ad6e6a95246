#pragma once
// The editing model behind the text field and the text view: the text (valid UTF-8), an
// anchor and a caret (byte offsets, both on grapheme boundaries; the selection runs between
// them), and the edits and moves an editor makes. Knows nothing of views: vertical moves and
// line ends come from the caller, who knows the layout.
//
// Invariant: text_ is valid UTF-8 and 0 <= anchor_, caret_ <= text_.size(), both at grapheme
// boundaries.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/text/KeyboardType.h"
#include "platform/ui/views/KeyCommands.h"
#include "platform/ui/views/KeyEvent.h"

namespace platform::ui {

struct TextRange {
    std::size_t location = 0;  // bytes
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextBuffer {
public:
    // What a key did: nothing (not an editing key), moved the selection, or changed the text.
    enum class Outcome { NotHandled, Moved, Changed, Unchanged };

    // How the view answers layout questions (multi-line): the caret `lines` lines up (<0) or
    // down, keeping its x; and the start and end of the line holding `pos`.
    struct Layout {
        std::function<std::size_t(std::size_t pos, int lines)> verticalMove;
        std::function<std::pair<std::size_t, std::size_t>(std::size_t pos)> lineBounds;
    };

    const std::string& text() const { return text_; }
    // Replaces the text (damaged UTF-8 mended); the caret goes to the end.
    void setText(std::string_view text);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    TextRange selectedRange() const;
    bool hasSelection() const { return anchor_ != caret_; }
    std::string selectedText() const;
    // Clamped and moved back to grapheme boundaries.
    void setSelection(std::size_t anchor, std::size_t caret);
    void setSelectedRange(TextRange range) { setSelection(range.location, range.end()); }
    void selectAll() { setSelection(0, text_.size()); }
    void selectWordAt(std::size_t pos);

    // Replaces the selection with `text` (mended, then filtered by the keyboard); the caret
    // ends after it. Returns whether the text changed.
    bool replaceSelection(std::string_view text);
    // Backspace and Delete: the selection, else the grapheme (or word) before / after.
    bool deleteBackward(bool word = false);
    bool deleteForward(bool word = false);

    // Arrow keys, Home/End, Backspace/Delete and the Ctrl shortcuts for select all, copy, cut
    // and paste (through the general pasteboard). Return, Tab and Escape are the view's.
    Outcome handleKey(const KeyEvent& event, const Layout& layout = {});
    // The edit actions of the menu: "cut:", "copy:", "paste:", "delete:", "selectAll:".
    bool canPerform(const std::string& action) const;
    Outcome perform(const std::string& action);

    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType type) { keyboard_ = type; }
    // A secure field copies and cuts nothing.
    bool isSecure() const { return secure_; }
    void setSecure(bool on) { secure_ = on; }
    // One line: line breaks typed or pasted become spaces.
    bool isSingleLine() const { return singleLine_; }
    void setSingleLine(bool on) { singleLine_ = on; }
    // Refuses edits that would make the text longer than this many bytes (0: no limit).
    void setMaximumLength(std::size_t bytes) { maxLength_ = bytes; }

    // Called before the text changes: the range replaced and its replacement. False refuses.
    std::function<bool(TextRange, const std::string&)> shouldChange;

private:
    bool replace(std::size_t from, std::size_t to, const std::string& with);
    void moveCaret(std::size_t to, bool extend);

    std::string text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    KeyboardType keyboard_ = KeyboardType::Default;
    std::size_t maxLength_ = 0;
    bool secure_ = false;
    bool singleLine_ = false;
};

}  // namespace platform::ui
