// In-place text: what the text edit layer's editor types goes straight into the edited
// object; closing the editor with a changed text records one undo step for the whole edit.
// Both go through the object's editText, as every screen's edits of these texts do.
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivObject.h"
#include "platform/ui/text/TextView.h"

namespace {

std::optional<kivObject::EditedText> editedTextOf(int32_t mode) {
    if (mode == TextModeName) return kivObject::EditedText::Name;
    if (mode == TextModeDescription) return kivObject::EditedText::Description;
    return std::nullopt;
}

}  // namespace

void kivDiagView::textViewDidChange(platform::ui::TextView& textView) {
    if (!textLayer_ || &textView != textLayer_->textView().get() || !editedObject_) return;
    const auto which = editedTextOf(textMode_);
    if (!which) return;
    const std::string& text = textView.text();
    editedObject_->editText(*which, text.empty() ? OptString{} : OptString{text});
    editLayer_->setNeedsDisplay();
}

void kivDiagView::textEditingEnded(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& original) {
    const auto which = editedTextOf(mode);
    if (!obj || !which) return;
    const OptString now = obj->editedText(*which);
    if (now == original) return;
    kivObject::TextUndo undo;
    undo.manager = undoManager_.get();
    undo.target = this;
    undo.before = original;
    undo.prepare = [this] { stopTextEditing(); };
    undo.refresh = [this] {
        editLayer_->setNeedsDisplay();
        updateObjectsLayers();
    };
    obj->editText(*which, now, undo);
    sendUndoState();
}
