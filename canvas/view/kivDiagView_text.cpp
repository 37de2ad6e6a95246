// In-place text: what the text edit layer's editor types goes straight into the edited
// object; closing the editor with a changed text records one undo step for the whole edit.
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivObject.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/ui/text/TextView.h"

namespace {

OptString textOf(kivObject& obj, int32_t mode) { return mode == TextModeName ? obj.name() : obj.description(); }

void setTextOf(kivObject& obj, int32_t mode, const OptString& text) {
    if (mode == TextModeName) obj.setName(text);
    else if (mode == TextModeDescription) obj.setDescription(text);
}

}  // namespace

void kivDiagView::textViewDidChange(platform::ui::TextView& textView) {
    if (!textLayer_ || &textView != textLayer_->textView().get() || !editedObject_) return;
    if (textMode_ != TextModeName && textMode_ != TextModeDescription) return;
    const std::string& text = textView.text();
    setTextOf(*editedObject_, textMode_, text.empty() ? OptString{} : OptString{text});
    editedObject_->setIsNeedSave(true);
    editLayer_->setNeedsDisplay();
}

void kivDiagView::textEditingEnded(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& original) {
    if (!obj || (mode != TextModeName && mode != TextModeDescription) || textOf(*obj, mode) == original) return;
    undoManager_->registerUndo(this, [this, obj, mode, original] { undoRestoreText(obj, mode, original); });
    setUndoActionName(mode == TextModeName ? "name" : "description");
    sendUndoState();
}

void kivDiagView::undoRestoreText(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& text) {
    if (!obj) return;
    stopTextEditing();
    const OptString now = textOf(*obj, mode);
    undoManager_->registerUndo(this, [this, obj, mode, now] { undoRestoreText(obj, mode, now); });
    setTextOf(*obj, mode, text);
    obj->setIsNeedSave(true);
    obj->objectChanged();
    editLayer_->setNeedsDisplay();
    updateObjectsLayers();
}
