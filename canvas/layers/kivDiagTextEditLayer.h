#pragma once
// The in-place editor of an object's name or description on the canvas: it lies over the
// edited object, covers the object's drawn text with a patch of its background and shows a
// borderless text view where that text was, with a check mark that ends the editing.
// States: closed (hidden, isEditing NO) -> open (startEditing on a usable text block) ->
// closed (endEditing, by the check mark or by the canvas). The canvas chooses what is edited
// (its textMode) and writes every change of the text into the object.
#include <memory>

#include "canvas/layers/CanvasLayer.h"
#include "core/Vocabulary.h"

namespace platform::ui {
class TextView;
class TextViewDelegate;
class Button;
}  // namespace platform::ui

class kivDiagTextEditLayer : public CanvasLayer<kivDiagTextEditLayer> {
public:
    explicit kivDiagTextEditLayer(const platform::Rect& frame);
    ~kivDiagTextEditLayer() override;

    bool isEditing() const { return isEditing_; }
    // Opens the editor on the canvas's edited object for its text mode (1 name, 2 description).
    void startEditing();
    // Closes the editor; what was typed is already in the object.
    void endEditing();
    // The check mark's action.
    void done();

    const std::shared_ptr<platform::ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }
    // Where the check mark is drawn, in diagram coordinates.
    const platform::Rect& closeFrame() const { return closeFrame_; }

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    // Escape, passed on by the text view, closes the editor like the check mark.
    bool keyDown(const platform::ui::KeyEvent& event) override;

private:
    void setupViews();

    std::shared_ptr<platform::ui::TextView> textView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::TextViewDelegate> forwarder_;
    platform::Rect closeFrame_;
    bool isEditing_ = false;
    // The text when the editor opened: closing with another text records one undo step.
    OptString original_;
    int32_t originalMode_ = 0;  // a CanvasTextMode
};
