/*
 * Edits wrapped, multi-line text inside a scroll view, with a TextBuffer holding the text and
 * selection. Input changes the buffer first; then userChanged or selectionMoved scrolls to the
 * caret, redraws and tells the delegate. Measuring, hit testing, selection and drawing share the
 * same font, wrapWidth and alignment, and shift by textOrigin, so a change to one of these must
 * reach them all. The content height follows from the text and has to be updated before scrolling
 * to a caret that may be on a new line.
 */
#include "platform/ui/text/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/files/Pasteboard.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextPositions.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/text/KeyViewLoop.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

constexpr double kCaretWidth = 2;

}  // namespace

TextView::TextView(const Rect& frame) : ScrollView(frame), font_(look::bodyFont()), textColor_(look::text()) {
    setContentMode(ContentMode::Redraw);
    setBackgroundColor(gfx::Color::white(1));
    buffer_.shouldChange = [this](TextRange range, const std::string& with) {
        auto d = textDelegate();
        return !d || d->shouldChangeText(*this, range, with);
    };
    // A long press (a right click on the desktop) opens the edit menu at the caret.
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Began) showEditMenu();
    }, this);
    addGestureRecognizer(press);
    // A drag that starts while editing selects text instead of scrolling.
    panGestureRecognizer().shouldReceiveTouch = [this](GestureRecognizer&, const Touch&) { return !editing_; };
    panGestureRecognizer().setDelaysTouchesBegan(false);
}

// Text set from code updates the scrollable height but sends the delegate nothing; only
// userChanged reports a change.
void TextView::setText(const std::string& text) {
    buffer_.setText(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const gfx::Font& font) {
    font_ = font;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

// editable_ is cleared before resigning, so canBecomeFirstResponder already answers no while the
// delegate is being told that editing ends.
void TextView::setEditable(bool on) {
    editable_ = on;
    if (!on && editing_) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& insets) {
    containerInset_ = insets;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setSelectedRange(TextRange range) {
    buffer_.setSelectedRange(range);
    // Uses the range read back from the buffer, which has clamped it, not the caller's, which may
    // reach past the text.
    scrollRangeToVisible(buffer_.selectedRange());
    setNeedsDisplay();
}

// A view 10 wide with insets of 8 on each side would give -6; the minimum of 1 keeps zero and
// negative widths out of the layout calls.
double TextView::wrapWidth() const { return std::max(1.0, bounds().width - containerInset_.left - containerInset_.right); }

Point TextView::textOrigin() const { return {containerInset_.left, containerInset_.top}; }

// Empty text is measured as "Ag", so the view keeps the height of one line for the caret. A final
// line break gets one more line, because the caret then stands on an empty line after it: with
// 20-point lines, "a" followed by a break needs 40.
void TextView::updateContentSize() {
    Size s = gfx::measureText(text().empty() ? "Ag" : text(), font_, {wrapWidth(), 0});
    if (!text().empty() && text().back() == '\n') s.height += gfx::measureText("Ag", font_).height;
    setContentSize({bounds().width, std::ceil(s.height + containerInset_.top + containerInset_.bottom)});
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // A new bounds width changes where lines wrap and so the height. The size is therefore
    // computed again at each layout pass.
    updateContentSize();
}

Rect TextView::caretRect() const {
    Rect c = gfx::caretRect(text(), font_, wrapWidth(), alignment_, buffer_.caret());
    Point o = textOrigin();
    // Centred on the text's edge, but whole inside the view: at the start of a line with no
    // inset half of it would be cut off.
    const double x = std::clamp(o.x + c.x - kCaretWidth / 2, 0.0, std::max(0.0, bounds().width - kCaretWidth));
    return {x, o.y + c.y, kCaretWidth, c.height};
}

// Takes the text origin off the point before the lookup, the opposite of the shift in caretRect.
std::size_t TextView::indexAtPoint(Point p) const {
    Point o = textOrigin();
    return gfx::indexAtPoint(text(), font_, wrapWidth(), alignment_, {p.x - o.x, p.y - o.y});
}

// Shows everything between the carets at both ends of the range; an empty range gives just the
// caret's line. The rectangle is one point wide at x 0, so only the vertical position matters.
// With insets of 8, a 20-point line at y 100 in the text sits at 108, and the rectangle asked for
// runs from 100 to 136.
void TextView::scrollRangeToVisible(TextRange range) {
    Rect a = gfx::caretRect(text(), font_, wrapWidth(), alignment_, range.location);
    Rect b = gfx::caretRect(text(), font_, wrapWidth(), alignment_, range.end());
    Point o = textOrigin();
    Rect r = a.unionWith(b).offset(o.x, o.y);
    // The caret's own line plus the inset below it.
    scrollRectToVisible({0, r.y - containerInset_.top, 1, r.height + containerInset_.top + containerInset_.bottom});
}

// Answers the buffer's questions about wrapped lines, which it can't work out from the text alone.
// The functions capture this view and measure afresh at each call, so they are meant for immediate
// use, as in keyDown.
TextBuffer::Layout TextView::layout() const {
    TextBuffer::Layout l;
    l.verticalMove = [this](std::size_t pos, int lines) {
        Rect c = gfx::caretRect(text(), font_, wrapWidth(), alignment_, pos);
        // Steps by caret heights from the middle of the line: with 20-point lines, one up from a
        // middle of 50 aims at 30. Up from the first line gives 10 - 20 = -10, which goes to the
        // start of the text; below the last line the caret goes to the end.
        double y = c.midY() + lines * c.height;
        if (y < 0) return std::size_t{0};
        auto all = gfx::textLines(text(), font_, wrapWidth(), alignment_);
        if (!all.empty() && y > all.back().rect.maxY()) return text().size();
        return gfx::indexAtPoint(text(), font_, wrapWidth(), alignment_, {c.x, y});
    };
    l.lineBounds = [this](std::size_t pos) {
        auto all = gfx::textLines(text(), font_, wrapWidth(), alignment_);
        // A line owns the offsets from its start up to the next line's start, so the line break
        // belongs to the line it ends. In two lines starting at 0 and 3, offset 2 is in the first
        // and 3 in the second. The last line takes everything that remains.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (pos >= all[i].start && (i + 1 == all.size() || pos < all[i + 1].start))
                return std::make_pair(all[i].start, all[i].end);
        return std::make_pair(std::size_t{0}, text().size());
    };
    return l;
}

// --- editing ---

bool TextView::canBecomeFirstResponder() const { return editable_ && !isHidden(); }

// The delegate is asked only when the view isn't first responder yet and is able to become it.
bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = textDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return ScrollView::becomeFirstResponder();
}

bool TextView::canResignFirstResponder() const {
    auto d = textDelegate();
    return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
    editing_ = true;
    // A touch places the caret itself in touchesBegan; any other way of gaining focus starts at
    // the end of the text.
    if (!beganEditingWithTouch_) buffer_.setSelection(text().size(), text().size());
    setNeedsDisplay();
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = textDelegate()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
    editing_ = false;
    // Stops a drag still in progress from changing the selection after editing has ended.
    selecting_ = false;
    setNeedsDisplay();
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = textDelegate()) d->textViewDidEndEditing(*this);
}

// The content size comes first, so that scrolling works with the new height when typing adds a
// line. The delegate is told last, once the view is consistent again.
void TextView::userChanged() {
    updateContentSize();
    scrollRangeToVisible({buffer_.caret(), 0});
    setNeedsDisplay();
    if (auto d = textDelegate()) d->textViewDidChange(*this);
}

void TextView::selectionMoved() {
    scrollRangeToVisible({buffer_.caret(), 0});
    setNeedsDisplay();
    if (auto d = textDelegate()) d->textViewDidChangeSelection(*this);
}

bool TextView::keyDown(const KeyEvent& event) {
    if (!editing_) return ScrollView::keyDown(event);
    std::shared_ptr<View> keep = shared_from_this();
    switch (event.key) {
        // Return is ordinary text here. Going through insertText lets the buffer's filtering and
        // the delegate's shouldChangeText apply to it as to typed characters.
        case Key::Return: return insertText("\n");
        case Key::Tab:
            focusNextTextInput(*this, event.has(ModifierShift));
            return true;
        case Key::Escape: return ScrollView::keyDown(event);
        default: break;
    }
    // Passes the layout so that the buffer can move by wrapped lines; an Unchanged key is consumed
    // and not passed on to the scroll view.
    switch (buffer_.handleKey(event, layout())) {
        case TextBuffer::Outcome::NotHandled: return ScrollView::keyDown(event);
        case TextBuffer::Outcome::Changed: userChanged(); return true;
        case TextBuffer::Outcome::Moved: selectionMoved(); return true;
        case TextBuffer::Outcome::Unchanged: return true;
    }
    return true;
}

bool TextView::insertText(const std::string& input) {
    if (!editing_) return ScrollView::insertText(input);
    std::shared_ptr<View> keep = shared_from_this();
    if (buffer_.replaceSelection(input)) userChanged();
    return true;
}

bool TextView::canPerformAction(const std::string& action) const { return editing_ && buffer_.canPerform(action); }

void TextView::performAction(const std::string& action) {
    if (!editing_) return;
    // The delegate callbacks reached from here may release the view, so a reference is held until
    // the method returns.
    std::shared_ptr<View> keep = shared_from_this();
    switch (buffer_.perform(action)) {
        case TextBuffer::Outcome::Changed: userChanged(); break;
        case TextBuffer::Outcome::Moved: selectionMoved(); break;
        default: break;
    }
}

// --- touches ---

void TextView::touchesBegan(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (!touch || !editable_) return;
    if (!editing_) {
        // Tells didBecomeFirstResponder to leave the caret alone. If editing is refused, the touch
        // selects nothing and selecting_ stays false.
        beganEditingWithTouch_ = true;
        bool began = becomeFirstResponder();
        beganEditingWithTouch_ = false;
        if (!began) return;
    }
    std::size_t at = indexAtPoint(touch->locationInView(this));
    if (touch->tapCount() == 2) buffer_.selectWordAt(at);
    else if (touch->tapCount() >= 3) buffer_.selectAll();
    else buffer_.setSelection(at, at);
    // The end that stays put while touchesMoved drags the other; after a double or triple tap it
    // is the anchor of the word or of the whole text.
    dragAnchor_ = buffer_.anchor();
    selecting_ = true;
    selectionMoved();
}

void TextView::touchesMoved(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (!touch || !selecting_) return;
    buffer_.setSelection(dragAnchor_, indexAtPoint(touch->locationInView(this)));
    selectionMoved();
}

void TextView::touchesEnded(const TouchSet&, const Event&) { selecting_ = false; }

void TextView::touchesCancelled(const TouchSet&, const Event&) { selecting_ = false; }

// --- drawing ---

void TextView::drawRect(gfx::Context& ctx, const Rect&) {
    Point o = textOrigin();
    double w = wrapWidth();
    // The selection is painted before the text so that the letters stay on top of it.
    if (editing_ && buffer_.hasSelection()) {
        TextRange sel = buffer_.selectedRange();
        ctx.setFillColor(look::textSelection());
        for (const Rect& s : gfx::selectionRects(text(), font_, w, alignment_, sel.location, sel.end()))
            ctx.fillRect(s.offset(o.x, o.y));
    }
    if (!text().empty()) {
        Size s = gfx::measureText(text(), font_, {w, 0});
        ctx.drawText(text(), {o.x, o.y, w, s.height + 1}, font_, textColor_, alignment_);
    }
    // The caret is drawn only when nothing is selected, and last, so the text can't cover it.
    if (editing_ && !buffer_.hasSelection()) {
        ctx.setFillColor(look::tint());
        ctx.fillRect(caretRect());
    }
}

void TextView::showEditMenu() {
    // The menu's actions need editing_, so the view must become first responder first; a refusal
    // means no menu.
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    MenuController& menu = MenuController::shared();
    menu.setTargetRect(caretRect(), this);
    menu.setMenuVisible(true);
}

}  // namespace platform::ui
