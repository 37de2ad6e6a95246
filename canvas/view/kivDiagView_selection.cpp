// What is being edited: one object, or a selection set. Selecting records an undo step
// ("editing object", "select", "deselect"), so that undo finds the geometry as it was when the
// selection began; setSelection and removeSelection are each other's undo.
#include "canvas/kivObjectSet.h"
#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/runtime/UndoManager.h"

void kivDiagView::startEditObject(const std::shared_ptr<kivObject>& obj) {
    if (obj) {
        editRect_ = obj->rect();
        editedLink_.reset();
        editedLinkPoint_ = -1;
    }
    if (obj != editedObject_) {
        editedObject_ = obj;
        if (obj) {
            becomeFirstResponder();
            // Recorded now, so that an undo exists even when the object is then left as it is.
            undoRestoreObject(obj, obj->rect());
            setUndoActionName("editing object");
            sendUndoState();
            if (diagramm_ && obj != diagramm_ && !obj->isInLayer(diagramm_->activeLayer())) {
                diagramm_->setActiveLayer(obj->minLayer());
                layersDidChanged(true);
            }
        }
        editFrameLayer_->setIsDrop(false);
        fitEditLayers();
        updateObjectsLayers();
        editLayer_->setNeedsDisplay();
        editFrameLayer_->setNeedsDisplay();
    }
    if (delegate_ == nullptr) return;
    if (editedObject_) {
        delegate_->willStartEditObject();
    } else {
        delegate_->objectEditingDone();
    }
}

void kivDiagView::selectObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    if (editedSet_) removeSelection();
    editMode_ = EditModeObjectSelected;
    startEditObject(obj);
}

void kivDiagView::setSelection(const std::shared_ptr<kivObjectSet>& set) {
    if (!set) return;
    if (editedSet_) removeSelection();
    undoManager_->registerUndo(this, [this] { removeSelection(); });
    becomeFirstResponder();
    setUndoActionName("select");
    sendUndoState();
    moveOffset_ = {0, 0};
    editedSet_ = set;
    editRect_ = set->rect();
    fitEditLayers();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
}

void kivDiagView::removeSelection() {
    if (!editedSet_) return;
    auto set = editedSet_;
    undoManager_->registerUndo(this, [this, set] { setSelection(set); });
    becomeFirstResponder();
    setUndoActionName("deselect");
    sendUndoState();
    editedSet_.reset();
    editMode_ = EditModeEdit;
    moveOffset_ = {0, 0};
    fitEditLayers();
    updateObjectsLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
}

// SEAM: kivDiagView::highliteObject (selection is not built yet: no highlight)
void kivDiagView::highliteObject(const std::shared_ptr<kivObject>&) {}
// SEAM: kivDiagView::dragNewObjectOn (new objects are not built yet)
void kivDiagView::dragNewObjectOn(const platform::Point&) {}
// SEAM: kivDiagView::addNewObjectOfType (new objects are not built yet: none is added)
bool kivDiagView::addNewObjectOfType(int32_t, const platform::Point&) { return false; }
// SEAM: kivDiagView::cancelDragNewObject (new objects are not built yet)
void kivDiagView::cancelDragNewObject() {}
// SEAM: kivDiagView::showInsertSheet (the add-from-text sheet is not built yet: no sheet opens)
void kivDiagView::showInsertSheet(const std::string&) {}
