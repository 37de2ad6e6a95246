#pragma once
// A one-line text editor: caret, selection (tap, drag, double tap for a word, triple for
// all), arrows with Shift and Ctrl, Home/End, Backspace and Delete by grapheme (by word with
// Ctrl), the pasteboard (Ctrl+A/C/X/V and the edit menu), typed UTF-8, a placeholder, a clear
// button, secure entry and keyboard types that filter what comes in.
//
// Editing is first-responder status: becoming it begins editing (delegate may refuse),
// resigning ends it (delegate may refuse unless forced by endEditing(true)). Return asks
// shouldReturn, then ends editing; Tab moves to the next text input. Every user change of the
// text sends EditingChanged; text set from code sends nothing.
#include <memory>
#include <string>

#include "platform/graphics/Text.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/text/TextBuffer.h"

namespace platform::ui {

class TextField;

// All optional; the defaults allow everything.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
public:
    static constexpr double kHorizontalInset = 7;
    static constexpr double kClearButtonSize = 19;

    explicit TextField(const Rect& frame = {});

    // --- content ---
    const std::string& text() const { return buffer_.text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    TextBorderStyle borderStyle() const { return border_; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool isSecureTextEntry() const { return buffer_.isSecure(); }
    void setSecureTextEntry(bool on);
    KeyboardType keyboardType() const { return buffer_.keyboardType(); }
    void setKeyboardType(KeyboardType type) { buffer_.setKeyboardType(type); }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
    AutocapitalizationType autocapitalizationType() const { return autocap_; }
    void setAutocapitalizationType(AutocapitalizationType type) { autocap_ = type; }
    // Below this many points the text shrinks no further (0 with adjustsFontSizeToFitWidth
    // off: no shrinking). Shrinking applies while not editing.
    void setAdjustsFontSizeToFitWidth(bool on);
    void setMinimumFontSize(double size);

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- editing ---
    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return buffer_.selectedRange(); }
    void setSelectedRange(TextRange range);
    std::size_t caretPosition() const { return buffer_.caret(); }

    // --- geometry (bounds coordinates) ---
    Rect textRect() const;
    Rect clearButtonRect() const;  // empty when not shown
    bool isClearButtonShown() const;
    Rect caretRect() const;
    // The offset under a point.
    std::size_t indexAtPoint(Point p) const;
    // What is drawn: the text, or one bullet per character when secure.
    std::string displayedText() const;
    gfx::Font displayedFont() const;

    // --- responder ---
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool keyDown(const KeyEvent& event) override;
    bool insertText(const std::string& text) override;
    bool canPerformAction(const std::string& action) const override;
    // The edit menu (cut, copy, paste, delete as they apply) at the caret; begins editing.
    void showEditMenu();
    void performAction(const std::string& action) override;

    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    std::size_t toDisplay(std::size_t pos) const;
    std::size_t fromDisplay(std::size_t pos) const;
    double textOriginX() const;
    double textWidth() const;
    void keepCaretVisible();
    void userChanged();
    void selectionMoved();
    void clear();
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    TextBuffer buffer_;
    std::string placeholder_;
    gfx::Font font_;
    gfx::Color textColor_;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    TextBorderStyle border_ = TextBorderStyle::None;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    AutocapitalizationType autocap_ = AutocapitalizationType::Sentences;
    std::weak_ptr<TextFieldDelegate> delegate_;
    double scrollX_ = 0;
    double minimumFontSize_ = 0;
    std::size_t dragAnchor_ = 0;
    bool adjustsFontSize_ = false;
    bool editing_ = false;
    bool clearPressed_ = false;
    bool beganEditingWithTouch_ = false;
};

}  // namespace platform::ui
