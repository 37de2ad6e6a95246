/*
 * Draws and edits one line of text on top of a TextBuffer, which holds the text, anchor and caret.
 * Keys, typed input, menu actions and touches change the buffer first; then userChanged scrolls,
 * redraws and sends EditingChanged, while selectionMoved does the same without the event. Geometry
 * works on the displayed string, laid out unwrapped from the left and then shifted by the
 * alignment and scrollX_. editing_ follows first-responder status and also affects the font, the
 * clear button and the drawing, so it has to be set before anything is measured.
 */
#include "platform/ui/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextPositions.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/text/KeyViewLoop.h"
#include "platform/ui/text/TextBoundaries.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

// Takes three bytes in UTF-8, which kBulletBytes must match: toDisplay and fromDisplay multiply
// and divide by it, so another mask character needs its own byte count there.
const char* const kBullet = "\u2022";
constexpr std::size_t kBulletBytes = 3;
constexpr double kFieldCaretWidth = 2;

}  // namespace

// The buffer's shouldChange hook looks the delegate up at each edit, so a delegate set later or
// already destroyed is handled; with none, the edit is allowed.
TextField::TextField(const Rect& frame) : Control(frame), font_(look::bodyFont()), textColor_(look::text()) {
    setContentMode(ContentMode::Redraw);
    setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    buffer_.setSingleLine(true);
    buffer_.shouldChange = [this](TextRange range, const std::string& with) {
        auto d = delegate();
        return !d || d->shouldChangeCharacters(*this, range, with);
    };
    // A long press (a right click on the desktop) opens the edit menu at the caret.
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Began) showEditMenu();
    }, this);
    addGestureRecognizer(press);
}

// The old scroll offset belongs to the old text, so it is dropped first. The buffer has put the
// caret at the end, and while editing the field scrolls there again. No control event is sent for
// text set from code.
void TextField::setText(const std::string& text) {
    buffer_.setText(text);
    scrollX_ = 0;
    if (editing_) keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    setNeedsDisplay();
}

void TextField::setFont(const gfx::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    border_ = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearMode_ = mode;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on) {
    buffer_.setSecure(on);
    setNeedsDisplay();
}

void TextField::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

// Negative sizes become 0, which displayedFont reads as "no minimum given" and replaces with half
// the font's size.
void TextField::setMinimumFontSize(double size) {
    minimumFontSize_ = std::max(0.0, size);
    setNeedsDisplay();
}

// The range is in bytes of the real text, not of the bullets shown in a secure field. The buffer
// clamps it before the caret is scrolled into view.
void TextField::setSelectedRange(TextRange range) {
    buffer_.setSelectedRange(range);
    keepCaretVisible();
    setNeedsDisplay();
}

// --- geometry ---

bool TextField::isClearButtonShown() const {
    switch (clearMode_) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::Always: return !text().empty();
        case TextFieldViewMode::WhileEditing: return editing_ && !text().empty();
        case TextFieldViewMode::UnlessEditing: return !editing_ && !text().empty();
    }
    return false;
}

// In bounds 200 wide and 30 high the button sits at x = 200 - 7 - 19 = 174 and y = 15 - 9.5 = 5.5.
Rect TextField::clearButtonRect() const {
    if (!isClearButtonShown()) return {};
    Rect b = bounds();
    return {b.maxX() - kHorizontalInset - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize,
            kClearButtonSize};
}

Rect TextField::textRect() const {
    Rect b = bounds();
    double inset = border_ == TextBorderStyle::None ? 0 : kHorizontalInset;
    // A shown clear button reserves 7 + 19 + 4 = 30 points on the right whatever the border style.
    // A bordered field 200 wide then leaves 200 - 7 - 30 = 163 for text. Showing or hiding the
    // button therefore changes the scrolling and alignment too.
    double right = isClearButtonShown() ? kHorizontalInset + kClearButtonSize + 4 : inset;
    return {b.x + inset, b.y, std::max(0.0, b.width - inset - right), b.height};
}

std::string TextField::displayedText() const {
    if (!buffer_.isSecure()) return text();
    std::string out;
    for (std::size_t n = text::characterCount(text()); n > 0; --n) out += kBullet;
    return out;
}

// Shrinks the font in half-point steps until the text fits or the floor is reached. While editing
// the full size is used, so the text doesn't change size as the user types.
gfx::Font TextField::displayedFont() const {
    if (!adjustsFontSize_ || editing_ || text().empty()) return font_;
    double width = textRect().width;
    double natural = gfx::measureText(displayedText(), font_).width;
    if (natural <= width || natural <= 0) return font_;
    // The outer min keeps a minimum above the font's own size from enlarging the text. With a
    // 17-point font and no minimum set, the floor is 8.5.
    double floor = std::min(font_.size(), minimumFontSize_ > 0 ? minimumFontSize_ : font_.size() / 2);
    double size = font_.size();
    // The max inside the loop makes the last step land exactly on the floor, which ends the loop
    // even when the text is still too wide.
    while (size > floor && gfx::measureText(displayedText(), font_.withSize(size)).width > width)
        size = std::max(floor, size - 0.5);
    return font_.withSize(size);
}

// Converts a byte offset in the text to one in the displayed string. In a secure field holding
// "né", where é takes two bytes, offset 3 is after two characters and becomes 2 * 3 = 6.
std::size_t TextField::toDisplay(std::size_t pos) const {
    if (!buffer_.isSecure()) return pos;
    return text::characterCount(std::string_view(text()).substr(0, pos)) * kBulletBytes;
}

// The reverse of toDisplay: display offset 6 means two bullets, so it steps over two characters
// and gives byte 3 for "né". The size check stops the walk at the end of the text.
std::size_t TextField::fromDisplay(std::size_t pos) const {
    if (!buffer_.isSecure()) return pos;
    std::size_t chars = pos / kBulletBytes, at = 0;
    for (std::size_t i = 0; i < chars && at < text().size(); ++i) at = text::nextCharacter(text(), at);
    return at;
}

double TextField::textWidth() const { return gfx::measureText(displayedText(), displayedFont()).width; }

// Where the displayed string starts in bounds coordinates. Alignment applies only when the text is
// narrower than its area: 100 points of text in 160 start 30 in when centred and 60 in when
// right-aligned. Wider text starts at the left edge and is moved by scrollX_ alone.
double TextField::textOriginX() const {
    Rect r = textRect();
    double w = textWidth();
    double offset = 0;
    if (w < r.width) {
        if (alignment_ == gfx::TextAlignment::Center) offset = (r.width - w) / 2;
        else if (alignment_ == gfx::TextAlignment::Right) offset = r.width - w;
    }
    return r.x + offset - scrollX_;
}

// The layout supplies only the x position. The height comes from "Ag", so the caret keeps its size
// in an empty field and is centred vertically like the text.
Rect TextField::caretRect() const {
    gfx::Font f = displayedFont();
    Rect c = gfx::caretRect(displayedText(), f, 0, gfx::TextAlignment::Left, toDisplay(buffer_.caret()));
    double lineHeight = gfx::measureText("Ag", f).height;
    Rect b = bounds();
    return {textOriginX() + c.x - kFieldCaretWidth / 2, b.midY() - lineHeight / 2, kFieldCaretWidth, lineHeight};
}

std::size_t TextField::indexAtPoint(Point p) const {
    gfx::Font f = displayedFont();
    double lineHeight = gfx::measureText("Ag", f).height;
    // The y is fixed at the middle of the line, so a touch or drag above or below the text still
    // picks a character by its x alone.
    std::size_t d = gfx::indexAtPoint(displayedText(), f, 0, gfx::TextAlignment::Left,
                                      {p.x - textOriginX(), lineHeight / 2});
    return fromDisplay(d);
}

// Scrolls just far enough to show the caret. With an area 100 wide, text 300 wide and the caret at
// 150, scrollX_ goes from 0 to 150 - 100 + 2 = 52, leaving room for the caret's width. Moving back
// to 40 then sets it to 40.
void TextField::keepCaretVisible() {
    Rect r = textRect();
    double w = textWidth();
    if (w <= r.width) {
        scrollX_ = 0;
        return;
    }
    double caretX = gfx::caretRect(displayedText(), displayedFont(), 0, gfx::TextAlignment::Left,
                                   toDisplay(buffer_.caret())).x;
    if (caretX - scrollX_ > r.width - kFieldCaretWidth) scrollX_ = caretX - r.width + kFieldCaretWidth;
    if (caretX - scrollX_ < 0) scrollX_ = caretX;
    // The upper limit includes the caret's width: in the same example it is 202, which still shows
    // a caret placed after the last character. After a deletion this also pulls back an offset
    // that is now too large.
    scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, w - r.width + kFieldCaretWidth));
}

// --- editing ---

bool TextField::canBecomeFirstResponder() const { return isEnabled() && !isHidden(); }

// A field that is already first responder answers true without asking the delegate again. The
// delegate is asked only once the field itself is able to edit.
bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
    editing_ = true;
    // Focus gained by key or from code puts the caret at the end. When a touch began the editing,
    // beginTracking places the caret itself.
    if (!beganEditingWithTouch_) buffer_.setSelection(text().size(), text().size());
    keepCaretVisible();
    setNeedsDisplay();
    // The delegate may drop the last outside reference to the field, so this one keeps it alive
    // until the actions have been sent.
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

// Collapses the selection to the caret and scrolls back to the start, since text that isn't being
// edited is drawn from its beginning and truncated at the tail.
void TextField::didResignFirstResponder() {
    editing_ = false;
    buffer_.setSelection(buffer_.caret(), buffer_.caret());
    scrollX_ = 0;
    setNeedsDisplay();
    // Unlike shared_from_this, this gives null instead of throwing when no shared_ptr owns the
    // field any more, so resigning also works at that stage.
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

void TextField::userChanged() {
    keepCaretVisible();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::selectionMoved() {
    keepCaretVisible();
    setNeedsDisplay();
}

// Return, Tab and Escape are dealt with here before the buffer sees the key. Keys the buffer
// doesn't handle go on to Control, but Unchanged counts as handled and stops here.
bool TextField::keyDown(const KeyEvent& event) {
    if (!editing_) return Control::keyDown(event);
    std::shared_ptr<View> keep = shared_from_this();
    switch (event.key) {
        case Key::Return: {
            if (auto d = delegate()) d->textFieldShouldReturn(*this);
            // Sent before resigning, so its handlers run while the field is still editing and
            // ahead of EditingDidEnd.
            sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
            resignFirstResponder();
            return true;
        }
        case Key::Tab:
            focusNextTextInput(*this, event.has(ModifierShift));
            return true;
        case Key::Escape: return Control::keyDown(event);
        default: break;
    }
    switch (buffer_.handleKey(event)) {
        case TextBuffer::Outcome::NotHandled: return Control::keyDown(event);
        case TextBuffer::Outcome::Changed: userChanged(); return true;
        case TextBuffer::Outcome::Moved: selectionMoved(); return true;
        case TextBuffer::Outcome::Unchanged: return true;
    }
    return true;
}

// Typed text is consumed even if the buffer filters or refuses it; EditingChanged is sent only
// when the text really changed.
bool TextField::insertText(const std::string& input) {
    if (!editing_) return Control::insertText(input);
    std::shared_ptr<View> keep = shared_from_this();
    if (buffer_.replaceSelection(input)) userChanged();
    return true;
}

bool TextField::canPerformAction(const std::string& action) const {
    return editing_ && buffer_.canPerform(action);
}

void TextField::performAction(const std::string& action) {
    if (!editing_) return;
    std::shared_ptr<View> keep = shared_from_this();
    switch (buffer_.perform(action)) {
        case TextBuffer::Outcome::Changed: userChanged(); break;
        case TextBuffer::Outcome::Moved: selectionMoved(); break;
        default: break;
    }
}

// Empties the field through replaceSelection, not setText, so that the clearing counts as a user
// change: shouldChange can refuse it and EditingChanged is sent.
void TextField::clear() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    buffer_.selectAll();
    if (buffer_.replaceSelection("")) userChanged();
}

// --- touches ---

bool TextField::beginTracking(const Touch& touch) {
    Point p = touch.locationInView(this);
    clearPressed_ = clearButtonRect().inset(-6, -6).contains(p);
    // A press on the clear button neither begins editing nor moves the caret; the clearing waits
    // for endTracking.
    if (clearPressed_) return true;
    if (!editing_) {
        // The flag is up only during this call, where didBecomeFirstResponder reads it.
        beganEditingWithTouch_ = true;
        bool began = becomeFirstResponder();
        beganEditingWithTouch_ = false;
        if (!began) return false;
    }
    // Looked up only after editing has begun, because that can change the font, the clear button
    // and the scroll offset, and so which character lies under the finger.
    std::size_t at = indexAtPoint(p);
    if (touch.tapCount() == 2) buffer_.selectWordAt(at);
    else if (touch.tapCount() >= 3) buffer_.selectAll();
    else buffer_.setSelection(at, at);
    // The fixed end of a drag. It is read back from the buffer because a double or triple tap puts
    // the anchor elsewhere than at the touched offset.
    dragAnchor_ = buffer_.anchor();
    selectionMoved();
    return true;
}

bool TextField::continueTracking(const Touch& touch) {
    if (clearPressed_ || !editing_) return true;
    buffer_.setSelection(dragAnchor_, indexAtPoint(touch.locationInView(this)));
    selectionMoved();
    return true;
}

void TextField::endTracking(const Touch& touch) {
    if (!clearPressed_) return;
    clearPressed_ = false;
    if (clearButtonRect().inset(-6, -6).contains(touch.locationInView(this))) clear();
}

// --- drawing ---

Size TextField::sizeThatFits(Size size) const {
    double w = gfx::measureText(text().empty() ? placeholder_ : displayedText(), font_).width + 2 * kHorizontalInset;
    return {std::ceil(std::max(w, size.width)), look::kTextFieldHeight};
}

void TextField::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    switch (border_) {
        case TextBorderStyle::RoundedRect:
            ctx.setFillColor(isEnabled() ? gfx::Color::white(1) : look::groupedBackground());
            ctx.setStrokeColor(look::separator());
            ctx.setLineWidth(look::kHairline);
            ctx.beginPath();
            ctx.addRoundedRect(b.inset(0.25, 0.25), look::kTextFieldCorner);
            ctx.fillStroke();
            break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            ctx.setStrokeColor(gfx::Color::white(border_ == TextBorderStyle::Line ? 0 : 0.5));
            ctx.setLineWidth(1);
            ctx.strokeRect(b.inset(0.5, 0.5));
            break;
        case TextBorderStyle::None: break;
    }
    Rect r = textRect();
    gfx::Font f = displayedFont();
    double lineHeight = gfx::measureText("Ag", f).height;
    double y = b.midY() - lineHeight / 2;
    ctx.save();
    // Keeps scrolled text and selection off the border and the clear button. The clip is lifted
    // before the caret is drawn: at the start of a bordered field the caret covers x 6 to 8, and
    // clipping at 7 would cut it in half.
    ctx.clipToRect(r);
    if (text().empty()) {
        if (!placeholder_.empty())
            ctx.drawText(placeholder_, {r.x, y, r.width, lineHeight}, f, look::placeholderText(), alignment_,
                         gfx::LineBreakMode::TruncateTail);
    } else {
        double x = textOriginX();
        std::string shown = displayedText();
        if (editing_ && buffer_.hasSelection()) {
            TextRange sel = buffer_.selectedRange();
            ctx.setFillColor(look::textSelection());
            for (const Rect& s : gfx::selectionRects(shown, f, 0, gfx::TextAlignment::Left, toDisplay(sel.location),
                                                     toDisplay(sel.end())))
                ctx.fillRect({x + s.x, y + s.y, s.width, s.height});
        }
        gfx::Color ink = isEnabled() ? textColor_ : look::disabledText();
        // While editing, the text starts at textOriginX, the same origin that the selection and
        // caret use, so they line up. Otherwise it is aligned and truncated within the text area.
        if (editing_) ctx.drawText(shown, {x, y, textWidth() + 1, lineHeight}, f, ink);
        else
            ctx.drawText(shown, {r.x, y, r.width, lineHeight}, f, ink, alignment_, gfx::LineBreakMode::TruncateTail);
    }
    ctx.restore();
    if (editing_ && !buffer_.hasSelection()) {
        ctx.setFillColor(tintColor());
        ctx.fillRect(caretRect());
    }
    if (isClearButtonShown()) {
        Rect c = clearButtonRect();
        ctx.setFillColor(look::placeholderText());
        ctx.fillEllipse(c);
        ctx.setStrokeColor(gfx::Color::white(1));
        ctx.setLineWidth(1.5);
        // For the 19-point button this is 3.42, so the cross spans 6.84 points around the centre.
        double k = c.width * 0.18;
        ctx.beginPath();
        ctx.moveTo(c.midX() - k, c.midY() - k);
        ctx.lineTo(c.midX() + k, c.midY() + k);
        ctx.moveTo(c.midX() + k, c.midY() - k);
        ctx.lineTo(c.midX() - k, c.midY() + k);
        ctx.stroke();
    }
}

void TextField::showEditMenu() {
    // Editing has to begin first, because canPerformAction refuses everything while the field
    // isn't editing. If the delegate refuses, no menu appears.
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    MenuController& menu = MenuController::shared();
    menu.setTargetRect(caretRect(), this);
    menu.setMenuVisible(true);
}

}  // namespace platform::ui
