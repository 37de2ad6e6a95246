/*
 * Holds the text, an anchor and a caret as byte offsets, and turns keys and named actions into
 * edits or caret moves. Typed, pasted and deleted text all passes through replace, which applies
 * the length limit and asks shouldChange before touching anything; setText goes round both.
 * Outcomes tell the owner whether the text changed, the caret moved, or the key was not for the
 * buffer.
 */
#include "platform/ui/text/TextBuffer.h"

#include <algorithm>

#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/text/Utf8.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/text/TextBoundaries.h"

namespace platform::ui {
namespace {

// Bad bytes become U+FFFD and NULs go: the text stays valid UTF-8 for layout and ICU.
std::string mended(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        utf8::CodePoint cp = utf8::decode(in, i);
        if (!cp.valid) utf8::append(out, 0xFFFD);
        else if (cp.value != 0) out.append(in.substr(i, cp.length));
        i += cp.length;
    }
    return out;
}

}  // namespace

// The keyboard filter, single-line rule and length limit are not applied here, so the text may be
// longer than maxLength_ afterwards.
void TextBuffer::setText(std::string_view text) {
    text_ = mended(text);
    anchor_ = caret_ = text_.size();
}

// The anchor may lie after the caret when a selection was extended backwards, hence the ordering:
// anchor 5 and caret 2 give location 2, length 3.
TextRange TextBuffer::selectedRange() const {
    std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return {a, b - a};
}

std::string TextBuffer::selectedText() const {
    TextRange r = selectedRange();
    return text_.substr(r.location, r.length);
}

void TextBuffer::setSelection(std::size_t anchor, std::size_t caret) {
    anchor_ = text::characterStart(text_, std::min(anchor, text_.size()));
    caret_ = text::characterStart(text_, std::min(caret, text_.size()));
}

void TextBuffer::selectWordAt(std::size_t pos) {
    auto [a, b] = text::wordAt(text_, std::min(pos, text_.size()));
    setSelection(a, b);
}

// Expects from <= to <= the text's size. A refusal leaves text and selection as they were; success
// leaves the caret after the inserted text with nothing selected.
bool TextBuffer::replace(std::size_t from, std::size_t to, const std::string& with) {
    if (from == to && with.empty()) return false;
    // The limit counts bytes, 0 means none, and too long an insertion is refused whole, not cut
    // short: with 8 bytes, 2 replaced by 5 and a limit of 10, 8 - 2 + 5 = 11 is refused. Pure
    // deletions skip the check, so text already over the limit can still be shortened.
    if (maxLength_ > 0 && text_.size() - (to - from) + with.size() > maxLength_ && !with.empty()) return false;
    if (shouldChange && !shouldChange({from, to - from}, with)) return false;
    text_.replace(from, to - from, with);
    anchor_ = caret_ = from + with.size();
    return true;
}

bool TextBuffer::replaceSelection(std::string_view input) {
    std::string with = filterForKeyboard(keyboard_, mended(input));
    if (singleLine_) {
        // Runs after the keyboard filter, so a URL keyboard has already dropped line breaks
        // instead of gaining spaces. A CR LF pair becomes two spaces.
        std::replace(with.begin(), with.end(), '\n', ' ');
        std::replace(with.begin(), with.end(), '\r', ' ');
    }
    TextRange r = selectedRange();
    if (with.empty() && !input.empty()) return false;  // all of it refused: the selection stays
    return replace(r.location, r.end(), with);
}

// A selection is removed as it is, whatever `word` says; otherwise the range reaches back from the
// caret.
bool TextBuffer::deleteBackward(bool word) {
    if (hasSelection()) return replace(selectedRange().location, selectedRange().end(), "");
    if (caret_ == 0) return false;
    std::size_t from = word ? text::previousWordStart(text_, caret_) : text::previousCharacter(text_, caret_);
    return replace(from, caret_, "");
}

bool TextBuffer::deleteForward(bool word) {
    if (hasSelection()) return replace(selectedRange().location, selectedRange().end(), "");
    if (caret_ >= text_.size()) return false;
    std::size_t to = word ? text::nextWordEnd(text_, caret_) : text::nextCharacter(text_, caret_);
    return replace(caret_, to, "");
}

// Clamps to the text's end but, unlike setSelection, does not move back to a grapheme boundary, so
// callers should pass one. Leaving the anchor in place is what extends the selection.
void TextBuffer::moveCaret(std::size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) anchor_ = caret_;
}

TextBuffer::Outcome TextBuffer::handleKey(const KeyEvent& e, const Layout& layout) {
    bool shift = e.has(ModifierShift), ctrl = e.has(ModifierControl);
    TextRange sel = selectedRange();
    auto changed = [](bool c) { return c ? Outcome::Changed : Outcome::Unchanged; };
    switch (e.key) {
        case Key::Left:
            // Without Shift an arrow collapses the selection to its edge rather than stepping from
            // the caret: with [1, 4) selected, Left lands on 1 and Right on 4, Ctrl or not.
            if (hasSelection() && !shift) moveCaret(sel.location, false);
            else moveCaret(ctrl ? text::previousWordStart(text_, caret_) : text::previousCharacter(text_, caret_), shift);
            return Outcome::Moved;
        case Key::Right:
            if (hasSelection() && !shift) moveCaret(sel.end(), false);
            else moveCaret(ctrl ? text::nextWordEnd(text_, caret_) : text::nextCharacter(text_, caret_), shift);
            return Outcome::Moved;
        case Key::Up:
        case Key::Down:
        case Key::PageUp:
        case Key::PageDown: {
            int dir = (e.key == Key::Up || e.key == Key::PageUp) ? -1 : 1;
            int lines = (e.key == Key::PageUp || e.key == Key::PageDown) ? 10 : 1;
            // With no layout callback the text counts as one line, so up goes to its start and
            // down to its end.
            std::size_t to = layout.verticalMove ? layout.verticalMove(caret_, dir * lines) : (dir < 0 ? 0 : text_.size());
            moveCaret(to, shift);
            return Outcome::Moved;
        }
        case Key::Home:
        case Key::End: {
            bool home = e.key == Key::Home;
            std::size_t to = home ? 0 : text_.size();
            // Ctrl skips the line lookup, so Home and End then reach the ends of the whole text.
            if (!ctrl && layout.lineBounds) {
                auto [a, b] = layout.lineBounds(caret_);
                to = home ? a : b;
            }
            moveCaret(to, shift);
            return Outcome::Moved;
        }
        case Key::Backspace: return changed(deleteBackward(ctrl));
        case Key::Delete: return changed(deleteForward(ctrl));
        case Key::Character:
            // Plain characters are not inserted here; the caller gets NotHandled and text enters
            // through replaceSelection.
            if (!ctrl) return Outcome::NotHandled;
            switch (e.character) {
                case 'a': return perform(kSelectAllAction);
                case 'c': return perform(kCopyAction);
                case 'x': return perform(kCutAction);
                case 'v': return perform(kPasteAction);
                default: return Outcome::NotHandled;
            }
        default: return Outcome::NotHandled;
    }
}

bool TextBuffer::canPerform(const std::string& action) const {
    if (action == kCopyAction || action == kCutAction) return hasSelection() && !secure_;
    if (action == kDeleteAction) return hasSelection();
    if (action == kPasteAction) return Pasteboard::general().string().has_value();
    if (action == kSelectAllAction) return !text_.empty() && selectedRange().length < text_.size();
    return false;
}

// Shortcuts arrive here without asking canPerform, so copy and cut test the selection and secure_
// themselves.
TextBuffer::Outcome TextBuffer::perform(const std::string& action) {
    if (action == kSelectAllAction) {
        selectAll();
        return Outcome::Moved;
    }
    if (action == kCopyAction) {
        if (hasSelection() && !secure_) Pasteboard::general().setString(selectedText());
        return Outcome::Unchanged;
    }
    if (action == kCutAction) {
        if (!hasSelection() || secure_) return Outcome::Unchanged;
        // The text is taken before the deletion clears the selection, and reaches the pasteboard
        // only once the deletion is accepted, so a refused cut keeps the pasteboard's old content.
        std::string cut = selectedText();
        if (!deleteBackward()) return Outcome::Unchanged;
        Pasteboard::general().setString(cut);
        return Outcome::Changed;
    }
    if (action == kDeleteAction) return deleteBackward() ? Outcome::Changed : Outcome::Unchanged;
    if (action == kPasteAction) {
        auto s = Pasteboard::general().string();
        if (!s) return Outcome::Unchanged;
        // Pasting follows the same path as typing, so the filter, limit and shouldChange all
        // apply.
        return replaceSelection(*s) ? Outcome::Changed : Outcome::Unchanged;
    }
    return Outcome::NotHandled;
}

}  // namespace platform::ui
