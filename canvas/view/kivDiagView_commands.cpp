// The canvas's resting-mode switches and what the mode shows: a locked or hidden diagram
// refuses every switch into editing; view works on any diagram.
#include "canvas/view/kivDiagView.h"

#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "platform/ui/views/Animations.h"

namespace {
bool isLocked(const std::shared_ptr<kivDiagramm>& d) { return d && d->isHiddenOrLocked(); }
}  // namespace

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
    // With nothing selected the mode deletes what a tap then hits; the confirmation of a
    // selection comes with deletion by touch.
    cancelCurrentMode();
    editMode_ = EditModeDelete;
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
