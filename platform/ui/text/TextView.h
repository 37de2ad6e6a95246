#pragma once
// A multi-line text editor in a scroll view: the text wraps at the width less the container
// inset, the content grows with it and the view scrolls to keep the caret in sight. Editing
// keys as in the text field, plus Up/Down (and Page Up/Down) by line and Home/End to the
// line's ends (Ctrl: the text's). Return inserts a line break; Tab moves to the next input.
//
// While editing, a drag selects text; otherwise it scrolls. textViewDidChange follows every
// user change, never a change from code.
#include <memory>
#include <string>

#include "platform/graphics/Text.h"
#include "platform/ui/text/TextBuffer.h"
#include "platform/ui/views/ScrollView.h"

namespace platform::ui {

class TapGestureRecognizer;
class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeText(TextView&, TextRange range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public ScrollView {
public:
    explicit TextView(const Rect& frame = {});

    const std::string& text() const { return buffer_.text(); }
    void setText(const std::string& text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    KeyboardType keyboardType() const { return buffer_.keyboardType(); }
    void setKeyboardType(KeyboardType type) { buffer_.setKeyboardType(type); }
    AutocapitalizationType autocapitalizationType() const { return autocap_; }
    void setAutocapitalizationType(AutocapitalizationType type) { autocap_ = type; }
    const EdgeInsets& textContainerInset() const { return containerInset_; }
    void setTextContainerInset(const EdgeInsets& insets);
    void setTextDelegate(std::weak_ptr<TextViewDelegate> delegate) { textDelegate_ = std::move(delegate); }

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return buffer_.selectedRange(); }
    void setSelectedRange(TextRange range);
    // Scrolls the least needed to show the characters of the range.
    void scrollRangeToVisible(TextRange range);

    // Content coordinates.
    Rect caretRect() const;
    std::size_t indexAtPoint(Point p) const;
    double wrapWidth() const;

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

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    TextBuffer::Layout layout() const;
    void updateContentSize();
    void userChanged();
    void selectionMoved();
    Point textOrigin() const;
    std::shared_ptr<TextViewDelegate> textDelegate() const { return textDelegate_.lock(); }

    TextBuffer buffer_;
    gfx::Font font_;
    gfx::Color textColor_;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    AutocapitalizationType autocap_ = AutocapitalizationType::Sentences;
    EdgeInsets containerInset_{8, 5, 8, 5};
    std::weak_ptr<TextViewDelegate> textDelegate_;
    std::size_t dragAnchor_ = 0;
    bool editable_ = true;
    bool editing_ = false;
    bool selecting_ = false;
    bool beganEditingWithTouch_ = false;
};

}  // namespace platform::ui
