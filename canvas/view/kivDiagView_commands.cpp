// The canvas's edit commands and its resting-mode switches.
//
// Commands (the shared edit menu, the keyboard through the responder chain): a locked or
// hidden diagram refuses every one. Copy, cut and delete need a selection set that is not
// empty or an edited object (never the diagram itself); paste needs nothing selected and
// either a copied selection or plain text on the general pasteboard. Every deletion ends in
// mode 1; a paste ends with the pasted objects selected. Each command records one undo step.
//
// Mode switches: a locked or hidden diagram refuses every switch into editing; view works
// on any diagram.
//
// The edit menu is shown for what is selected when it opens: it goes when that selection goes
// (a new selection, a deselection, a deletion, an undo or redo step, a mode switch), so none
// of its commands runs on a selection that has gone.
#include "canvas/view/kivDiagView.h"

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/AppDelegate_Base.h"
#include "core/RowDeleteBatch.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/KeyCommands.h"

namespace {
bool isLocked(const std::shared_ptr<kivDiagramm>& d) { return d && d->isHiddenOrLocked(); }

// The actions of the canvas's own menu items: "Card", "New object" and "Drill".
constexpr const char* kCardAction = "card:";
constexpr const char* kNewObjectFromSetAction = "newObjectFromSet:";
constexpr const char* kDrillSetAction = "drillSet:";
constexpr const char* kUnreadableClipboardKey = "The clipboard holds no diagram objects that can be pasted.";
}  // namespace

// ---- edit commands ----

void kivDiagView::hideEditMenu() {
    auto& menu = platform::ui::MenuController::shared();
    if (menu.isMenuVisibleFor(this)) menu.setMenuVisible(false, true);
}

bool kivDiagView::canPerformAction(const std::string& action) const {
    if (!diagramm_ || diagramm_->isHiddenOrLocked()) return false;
    // The diagram itself can be the edited object (its card): it is never copied or deleted.
    const bool object = editedObject_ && editedObject_ != diagramm_;
    const bool selection = editedSet_ && !editedSet_->isEmpty();
    using namespace platform::ui;
    if (action == kPasteAction) {
        if (selection || editedObject_ || editedLink_) return false;
        auto& board = platform::Pasteboard::general();
        return board.containsType(kivObjectSet::kivDiagramUTI()) || board.containsType(platform::kPasteboardTypePlainText);
    }
    if (action == kCopyAction || action == kCutAction || action == kDeleteAction) return selection || object;
    if (action == kCardAction) return static_cast<bool>(editedObject_);
    if (action == kNewObjectFromSetAction) return editedSet_ && editedSet_->isEmpty();
    if (action == kDrillSetAction) return selection;
    if (action == kSelectAllAction) return editMode_ != EditModeView && !diagramm_->kivObjects().empty();
    if (action == kUndoAction) return undoManager_->canUndo();
    if (action == kRedoAction) return undoManager_->canRedo();
    return View::canPerformAction(action);
}

void kivDiagView::performAction(const std::string& action) {
    using namespace platform::ui;
    if (action == kCopyAction) {
        copy();
    } else if (action == kCutAction) {
        cut();
    } else if (action == kDeleteAction) {
        deleteSelected();
    } else if (action == kPasteAction) {
        paste();
    } else if (action == kCardAction) {
        card();
    } else if (action == kNewObjectFromSetAction) {
        newObjectFromSet();
    } else if (action == kDrillSetAction) {
        drillSet();
    } else if (action == kSelectAllAction) {
        selectAll();
    } else if (action == kUndoAction) {
        undoManager_->undo();
    } else if (action == kRedoAction) {
        undoManager_->redo();
    } else {
        View::performAction(action);
    }
}

void kivDiagView::copy() {
    std::shared_ptr<kivObjectSet> set = editedSet_;
    if (!set && editedObject_ && editedObject_ != diagramm_) {
        set = kivObjectSet::setFor(diagramm_);
        set->addObject(editedObject_);
    }
    if (!set || set->isEmpty()) return;
    const std::vector<uint8_t> data = kivObjectSet::archivedData(set);
    if (data.empty()) return;
    platform::Pasteboard::general().setData(data, kivObjectSet::kivDiagramUTI());
}

void kivDiagView::cut() {
    copy();
    // The first half of a move: its row deletes wait for the paste's write (or the next
    // save's), so the file never holds the objects in neither place.
    RowDeleteBatch move(RowDeleteBatch::Write::WithNext);
    deleteSelected();
}

void kivDiagView::deleteSelected() {
    if (!diagramm_) return;
    hideEditMenu();
    if (editedLink_) {
        auto link = editedLink_;
        registerUndoDeleteLink(link);
        diagramm_->deleteLink(link);
        setUndoActionName("deleting link");
        sendUndoState();
        becomeFirstResponder();
        editedLink_.reset();
        editedLinkPoint_ = -1;
    } else if (editedObject_ && editedObject_ != diagramm_) {
        auto obj = editedObject_;
        removeTOCButtonForObject(obj);
        undoAddObject(obj);
        setUndoActionName("deleting object");
        sendUndoState();
        becomeFirstResponder();
        editedObject_.reset();
    } else if (editedSet_) {
        const auto objects = editedSet_->kivObjects();
        for (const auto& obj : objects) removeTOCButtonForObject(obj);
        undoAddObjects(objects);
        removeSelection();
        setUndoActionName("deleting selected objects");
        sendUndoState();
        becomeFirstResponder();
    } else {
        return;
    }
    editMode_ = EditModeEdit;
    if (delegate_ != nullptr) delegate_->editModeChanged();
    fitEditLayers();
    headerLayer_->setNeedsDisplay();
    if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
    updateObjectsLayers();
}

void kivDiagView::paste() {
    if (!diagramm_ || diagramm_->isHiddenOrLocked()) return;
    auto& board = platform::Pasteboard::general();
    if (auto data = board.dataForType(kivObjectSet::kivDiagramUTI())) {
        auto set = kivObjectSet::unarchiveObjectSet(*data);
        if (!set) {
            // Damaged or foreign data: nothing is pasted, and the user is told.
            AppDelegate_Base::reportShared(platform::localized(kUnreadableClipboardKey));
            return;
        }
        // Lands at the anchor point as inserted objects do.
        insertSet(set);
        return;
    }
    if (auto text = board.string()) showInsertSheet(*text);
}

void kivDiagView::card() { openObject(); }

void kivDiagView::selectAll() {
    if (!diagramm_ || diagramm_->isHiddenOrLocked() || editMode_ == EditModeView) return;
    if (editedObject_) startEditObject(nullptr);
    editedLink_.reset();
    editedLinkPoint_ = -1;
    // Every object of the active layer and every link between two of them, gathered in one
    // pass each (joining them one by one would scan the links once per object).
    kivObjectSet::ObjectList objects;
    objects.reserve(diagramm_->kivObjects().size());
    const int64_t layer = diagramm_->activeLayer();
    const bool layered = diagramm_->kivLayers().has_value();
    for (const auto& o : diagramm_->kivObjects())
        if (!layered || o->isInLayer(layer)) objects.push_back(o);
    if (objects.empty()) return;
    auto set = kivObjectSet::setFor(diagramm_);
    set->setKivObjects(objects);
    kivObjectSet::LinkList links;
    for (const auto& l : diagramm_->kivLinks()) {
        if (l->from() && l->to() && set->isMember(l->from().get()) && set->isMember(l->to().get())) links.push_back(l);
    }
    set->setKivLinks(links);
    set->checkBounds();
    set->resetFrame();
    setSelection(set);
}

// ---- mode switches ----

void kivDiagView::newObject() {
    cancelCurrentMode();
    if (!isLocked(diagramm_)) editMode_ = EditModeNewObject;
    editModeChanged();
}

void kivDiagView::newLink() {
    cancelCurrentMode();
    if (!isLocked(diagramm_)) editMode_ = EditModeNewLink;
    editModeChanged();
}

void kivDiagView::edit() {
    cancelCurrentMode();
    if (!isLocked(diagramm_)) editMode_ = EditModeEdit;
    editModeChanged();
}

void kivDiagView::deleteMode() {
    if (isLocked(diagramm_)) {
        editModeChanged();
        return;
    }
    const bool selected = editMode_ == EditModeObjectSelected || editMode_ == EditModeHandleDrag ||
                          editMode_ == EditModeLinkEdit || editedSet_;
    if (selected) {
        // What is selected is offered for deletion at once.
        isRectDrag_ = false;
        editMode_ = EditModeDelete;
        if (deleteAction()) {
            fitEditLayers();
            editLayer_->setNeedsDisplay();
            editFrameLayer_->setNeedsDisplay();
            updateObjectsLayers();
        }
    } else {
        // Nothing selected: the mode deletes what a tap then hits.
        cancelCurrentMode();
        editMode_ = EditModeDelete;
    }
    editModeChanged();
}

void kivDiagView::view() {
    auto remembered = editedObject_;
    cancelCurrentMode();
    editMode_ = EditModeView;
    editModeChanged();
    // A hidden object would vanish in view mode: its card stays reachable.
    if (remembered && remembered->isHidden()) {
        editedObject_ = remembered;
        openObject();
    }
}

void kivDiagView::editModeChanged() {
    hideEditMenu();
    if (editMode_ != EditModeView) {
        if (fitLayer_->alpha() == 0) {
            fitLayer_->setUserInteractionEnabled(true);
            platform::ui::Animations::animate(kFitFadeDuration, [this] { fitLayer_->setAlpha(1); });
        }
        showTOCButtons(false);
    } else {
        if (fitLayer_->alpha() == 1) {
            fitLayer_->setUserInteractionEnabled(false);
            platform::ui::Animations::animate(kFitFadeDuration, [this] { fitLayer_->setAlpha(0); });
        }
        showTOCButtons(true);
    }
}
