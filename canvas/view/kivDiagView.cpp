// The canvas: construction and reset, the view stack and its frames, the redraw paths, the
// delayed change timer, the placement of the edit views and the cancelling of an edit.
#include "canvas/view/kivDiagView.h"

#include <algorithm>
#include <string>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditGuidesLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/layers/kivDiagFitControlsLayer.h"
#include "canvas/layers/kivDiagFlashLayer.h"
#include "canvas/layers/kivDiagFooterLayer.h"
#include "canvas/layers/kivDiagHeaderLayer.h"
#include "canvas/layers/kivDiagObjectLayer.h"
#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/CanvasCardHost.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/foundation/runtime/IdleWork.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/Context.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/ViewController.h"

using platform::Rect;
using namespace platform::ui;

namespace {
// Moves each edge outwards by `by`, so both sizes grow by twice that: a 100 x 40 rectangle at (10,
// 10) grown by 30 becomes 160 x 100 at (-20, -20).
Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
}  // namespace

// Construction takes two steps: the constructor makes just the members that need no diagram, and
// build then makes the layer views with the finished canvas as their parent. A null diagram gives
// a null canvas, so build may dereference it unchecked.
std::shared_ptr<kivDiagView> kivDiagView::initWithDiagramm(const std::shared_ptr<kivDiagramm>& diagramm,
                                                           kivDiagViewDelegate* delegate) {
    if (!diagramm) return nullptr;
    auto canvas = std::make_shared<kivDiagView>(diagramm->rect());
    canvas->build(diagramm, delegate);
    return canvas;
}

kivDiagView::kivDiagView(const Rect& frame)
    : View(frame),
      cardHost_(std::make_shared<CanvasCardHost>(*this)),
      undoManager_(std::make_unique<platform::UndoManager>()) {}

// The notification closures and the change timer's closure hold a plain `this`, so they are taken
// back here; one that fired later would run on a destroyed canvas.
kivDiagView::~kivDiagView() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    stopTouchTimer();
    stopObjectChangedTimer();
    // A popover still open must not call back into a canvas that is gone.
    if (presentPopover_) presentPopover_->didDismiss = nullptr;
    // The object views are shared, so one may outlive the canvas; clearing the parent keeps it
    // from reaching back to it.
    for (auto* layer : objectViews()) layer->setParent(nullptr);
}

// Runs once per canvas. diagramm_ is set first, since the preparations after it work on the
// diagram shown, and the layer views exist before layersDidChanged and setupTOCButtons run at the
// end.
void kivDiagView::build(const std::shared_ptr<kivDiagramm>& diagramm, kivDiagViewDelegate* delegate) {
    diagramm_ = diagramm;
    diagramm_->prepareEditIndexes();
    prepareMoveRecord();
    prepareDateTexts();
    delegate_ = delegate;
    undoManager_->setLevelsOfUndo(kUndoLevels);
    // Only this canvas's own steps; the observers live as long as the canvas.
    auto& center = platform::NotificationCenter::defaultCenter();
    // The undo manager as the sender filters out the steps of other managers; the last argument is
    // the key by which the destructor removes both observers.
    center.addObserver(
        platform::kUndoManagerDidUndoChangeNotification, undoManager_.get(),
        [this](const platform::Notification&) { undoManagerDidUndo(); }, this);
    center.addObserver(
        platform::kUndoManagerDidRedoChangeNotification, undoManager_.get(),
        [this](const platform::Notification&) { undoManagerDidRedo(); }, this);
    const Rect r = diagramm->rect();
    const double x = r.x, y = r.y, w = r.width, h = r.height, f = diagramm->footerHeight();

    headerLayer_ = kivDiagHeaderLayer::initWithParent(this, Rect{x, y, w, kHeaderHeight});
    headerLayer_->setAutoresizingMask(FlexibleAll);
    // Anchored to the lower edge: the strip is the diagram's footer height plus 2, lifted by
    // kDrawingInset. setupFooter repeats this sum and the fit panel's, so a change here belongs
    // there too.
    footerLayer_ = kivDiagFooterLayer::initWithParent(this, Rect{x, h - (f + 2) - kDrawingInset, w, f + 2});
    footerLayer_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    // On a 1000 x 800 diagram with a footer of 40 the panel starts at (888, 648) and ends at (988,
    // 748), which leaves 12 to the right edge and 12 above the footer's height.
    fitLayer_ = kivDiagFitControlsLayer::initWithParent(
        this, Rect{w - kFitPanelCorner, h - kFitPanelCorner - f, kFitPanelSize, kFitPanelSize});
    fitLayer_->setAutoresizingMask(FlexibleAll);
    // Transparent and deaf to touches go together: a panel that was merely invisible would still
    // take the touches in its corner.
    fitLayer_->setAlpha(0);
    fitLayer_->setUserInteractionEnabled(false);
    objectLayer_ = kivDiagObjectLayer::initWithParent(this, Rect{x, y, w, h});
    objectLayer_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    objectLayer_->setActiveLayer(diagramm->activeLayer());
    editLayer_ = kivDiagEditLayer::initWithParent(this, Rect{x, y, w, h});
    editLayer_->setAutoresizingMask(FlexibleAll);
    guidesLayer_ = kivDiagEditGuidesLayer::initWithParent(this, Rect{x, y, w, h});
    guidesLayer_->setAutoresizingMask(FlexibleAll);
    editFrameLayer_ = kivDiagEditFrameLayer::initWithParent(this, Rect{x, y, w, h});
    editFrameLayer_->setAutoresizingMask(FlexibleAll);
    textLayer_ = kivDiagTextEditLayer::initWithParent(this, Rect{});
    textLayer_->setHidden(true);
    flashLayer_ = std::make_shared<kivDiagFlashLayer>(Rect{0, 0, 100, 100});
    // Back to front.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             headerLayer_, footerLayer_, fitLayer_, objectLayer_, editLayer_, guidesLayer_, editFrameLayer_, textLayer_,
             flashLayer_}) {
        // Later subviews lie above earlier ones, so the order of the list decides what covers
        // what: the edit layers paint over the objects, and the text editor lies over both.
        addSubview(v);
    }
    // The layer views only draw; touches are the canvas's (the fit panel gets its share).
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             headerLayer_, footerLayer_, objectLayer_, editLayer_, guidesLayer_, editFrameLayer_}) {
        v->setUserInteractionEnabled(false);
    }
    layersDidChanged(false);
    editedLinkPoint_ = -1;
    isPointDrag_ = false;
    setupTOCButtons();
}

// The strings are thrown away: the two calls are made for the formatters they leave behind, one
// for each value of the flag. The closure captures nothing, so it may run after this canvas is
// gone.
void kivDiagView::prepareDateTexts() {
    platform::doOnceWhenIdle("canvas.dateTexts", [] {
        const double now = platform::Clock::now();
        kivObject::dateString(now, false);
        kivObject::dateString(now, true);
    });
}

// The neighbouring layers' views may be absent and are left out, so callers need no null check.
// The pointers are borrowed and hold as long as the canvas keeps those views.
std::vector<kivDiagObjectLayer*> kivDiagView::objectViews() const {
    std::vector<kivDiagObjectLayer*> out;
    for (const auto& l : {objectLayer_, objectSubLayer_, objectSub2Layer_, objectOverLayer_}) {
        if (l) out.push_back(l.get());
    }
    return out;
}

// The order matters: what is shown over the canvas closes, the edit ends on the old diagram, the
// history is emptied, and then the new diagram comes in and is laid out.
void kivDiagView::resetDiagramm(const std::shared_ptr<kivDiagramm>& diagramm) {
    if (!diagramm) return;
    if (Device::isTablet() && presentPopover_) {
        presentPopover_->dismiss(false);
        // Reached on the phone, and on a tablet with no popover, where the card may be up as a
        // form sheet: the screen's controller then drops its panel.
        presentPopover_.reset();
    } else if (delegate_ != nullptr) {
        if (auto* vc = delegate_->viewController(); vc != nullptr && vc->presentsPanel()) vc->dismissViewController(false);
    }
    // Must run while diagramm_ is still the old diagram, because settling the edited object snaps
    // it through diagramm_.
    cancelCurrentMode();
    undoObjects_.clear();
    undoLinks_.clear();
    // The recorded steps refer to objects and links of the old diagram; run after the switch they
    // would change things that are no longer shown. With the steps gone no gesture group can be
    // open either, hence the flag below.
    undoManager_->removeAllActions();
    isGestureStepOpen_ = false;

    diagramm_ = diagramm;
    diagramm_->prepareEditIndexes();
    prepareMoveRecord();
    // Set outright, since cancelCurrentMode turns every mode other than EditModeView into
    // EditModeEdit.
    editMode_ = EditModeView;
    editedObject_.reset();
    editedLink_.reset();
    editedSet_.reset();
    editedLinkPoint_ = -1;
    isPointDrag_ = false;
    fitLayer_->setAlpha(0);
    fitLayer_->setUserInteractionEnabled(false);
    setupTOCButtons();
    if (delegate_ != nullptr) delegate_->setUndoState(isUndoRedoActive());
    resetDiagrammFrame();
}

// The canvas takes the diagram's rectangle first, and the other views are then placed from the
// canvas's frame. Redraws are asked for last, when every frame is final.
void kivDiagView::resetDiagrammFrame() {
    if (!diagramm_) return;
    setFrame(diagramm_->rect());
    const Rect f = frame();
    objectLayer_->setFrame(f);
    objectLayer_->setActiveLayer(diagramm_->activeLayer());
    headerLayer_->setFrame(Rect{f.x, f.y, f.width, kHeaderHeight});
    setupFooter();
    // An edited group may have a new rectangle; a stale editRect_ would make fitEditLayers mark
    // the frame as wrong, because it compares the two.
    if (editedObject_ && editedObject_->kivType() == ObjectTypeGroup) editRect_ = editedObject_->rect();
    layersDidChanged(false);
    if (delegate_ != nullptr) delegate_->fitToDiagramm();
    fitEditLayers();
    setNeedsDisplay();
    for (auto* layer : objectViews()) layer->setNeedsDisplay();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
    headerLayer_->setNeedsDisplay();
    footerLayer_->setNeedsDisplay();
}

// Also needed when the canvas keeps its size, as the footer's height can change while the
// diagram's own card is open. From 40 to 60 on an 800 high canvas the fit panel rises from 648 to
// 628.
void kivDiagView::setupFooter() {
    const Rect f = frame();
    const double footer = diagramm_ ? diagramm_->footerHeight() : 0;
    footerLayer_->setFrame(Rect{f.x, f.height - (footer + 2) - kDrawingInset, f.width, footer + 2});
    fitLayer_->setFrame(Rect{f.width - kFitPanelCorner, f.height - kFitPanelCorner - footer, kFitPanelSize, kFitPanelSize});
}

void kivDiagView::updateObjectsLayers() {
    objectLayer_->setNeedsDisplay();
    for (const auto& l : {objectSubLayer_, objectSub2Layer_, objectOverLayer_}) {
        // A fully transparent view is passed over to save its drawing, so whatever fades it in
        // again cannot count on this method having refreshed it.
        if (l && l->alpha() != 0) l->setNeedsDisplay();
    }
}

// Leaves out the paper, the footer and the fit controls, which fullUpdate adds.
void kivDiagView::update() {
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
    updateObjectsLayers();
    if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
    headerLayer_->setNeedsDisplay();
}

void kivDiagView::fullUpdate() {
    // The paper is painted by drawRect (it may be a pattern), so the backing is redrawn.
    setNeedsDisplay();
    fitLayer_->setNeedsDisplay();
    footerLayer_->setNeedsDisplay();
    update();
}

void kivDiagView::drawRect(platform::gfx::Context& ctx, const Rect& dirty) {
    if (!diagramm_) return;
    ctx.save();
    kivObject::getColor(ctBaseFill).setFill(ctx);
    // Just the dirty part is filled, but the diagram is then drawn with the full bounds, so its
    // drawing is laid out from the whole canvas and not from the part being repainted.
    ctx.fillRect(dirty);
    ctx.restore();
    diagramm_->draw(ctx, bounds());
}

void kivDiagView::objectChanged() {
    // On the phone the card covers the canvas, which redraws when the card closes.
    if (!Device::isTablet()) return;
    // A change to a group can alter its rectangle, so the edit layers are fitted again; a change
    // to the diagram itself can alter the footer's height.
    if (editedObject_ && editedObject_->kivType() == ObjectTypeGroup) {
        if (editMode_ != EditModeView) {
            editRect_ = editedObject_->rect();
            editFrameLayer_->setNeedsDisplay();
        }
        fitEditLayers();
    } else if (editedObject_ && editedObject_->kivType() == ObjectTypeDiagram) {
        setupFooter();
        footerLayer_->setNeedsDisplay();
    }
    editLayer_->setNeedsDisplay();
    updateObjectsLayers();
    headerLayer_->setNeedsDisplay();
    if (delegate_ != nullptr) delegate_->updateDiagrammProgress();
}

// A pending timer is pushed back instead of a second one being started. With a delay of 0.5,
// changes at 0, 0.2 and 0.4 seconds give one objectChanged at 0.9. The latest call's delay counts,
// so a shorter one can also bring the moment forward.
void kivDiagView::objectChangedWithDelay(double seconds) {
    if (objectChangeTimer_ && objectChangeTimer_->isValid()) {
        objectChangeTimer_->setFireDate(platform::Clock::now() + seconds);
        return;
    }
    objectChangeTimer_ = platform::Timer::scheduled(seconds, false, [this](platform::Timer&) {
        // The timer is forgotten before the work, so a change reported during objectChanged starts
        // a timer of its own.
        stopObjectChangedTimer();
        objectChanged();
    });
}

void kivDiagView::stopObjectChangedTimer() {
    if (objectChangeTimer_) objectChangeTimer_->invalidate();
    objectChangeTimer_.reset();
}

// Sizes the two edit views to what they have to draw plus a margin of 30. Apart from the
// list-order drag the blocks don't exclude each other: a later one that applies replaces the
// frames set before it.
void kivDiagView::fitEditLayers() {
    const double a = 30;
    if (editMode_ == EditModeListOrderDrag) {
        editFrameLayer_->setFrame(bounds().inset(kDrawingInset, kDrawingInset));
        return;
    }
    // A rectangle that belongs to no object yet is judged by the diagram. When an object is edited
    // as well, the next block sets the frame and the mark again by its own rule.
    if (editMode_ == EditModeNewObjectRect || isRectDrag_) {
        editFrameLayer_->setFrame(grown(editRect_, a));
        if (diagramm_) editFrameLayer_->setIsWrong(!diagramm_->checkNewRect(editRect_, nullptr));
    }
    if (editedObject_ && editMode_ != EditModeQuickLink) {
        const Rect fr = editedObject_->frameRect();
        editLayer_->setFrame(grown(fr, a));
        Rect frameArea = grown(editRect_, a);
        // Extra room on the right side alone: an edit rectangle of 100 x 60 at (200, 100) gives a
        // frame view of 180 x 120 at (170, 70).
        frameArea.width += 20;
        // The drop target is marked too.
        if (auto target = editFrameLayer_->isDrop() ? pointedObject() : nullptr)
            frameArea = frameArea.unionWith(grown(target->frameRect(), a));
        editFrameLayer_->setFrame(frameArea);
        // editRect_ is the rectangle being asked for, the object's own the one it really has;
        // while they differ the frame is shown as wrong.
        editFrameLayer_->setIsWrong(editRect_ != editedObject_->rect());
    }
    if (editedObject_ && editMode_ == EditModeQuickLink) {
        // The band from the object to the finger, the pointed object and the new object's place.
        Rect area = grown(editedObject_->frameRect(), a).unionWith(Rect{ancorPoint_.x - 15, ancorPoint_.y - 15, 30, 30});
        if (auto pointed = pointedObject()) area = area.unionWith(grown(pointed->frameRect(), a));
        const Rect q = rectForQLinkObject();
        // A zero rectangle means there is no place for a new object. Joined in, it would stretch
        // the area to the canvas's origin.
        if (q.width != 0) area = area.unionWith(grown(q, a));
        editFrameLayer_->setFrame(area);
    }
    if (editedLink_) {
        // For a link editRect_ holds the bounds of its route, not a rectangle being dragged.
        editRect_ = editedLink_->bounds();
        editLayer_->setFrame(grown(editRect_, a));
        Rect area = editLayer_->frame();
        // A link being drawn needs 80 x 80 around the anchor point and around the last location; a
        // finished one needs the objects at its ends. Either end may be missing.
        if (editMode_ == EditModeLinkDrawn) {
            area = area.unionWith(Rect{ancorPoint_.x - 40, ancorPoint_.y - 40, 80, 80});
            // (0, 0) stands for no location yet, and is kept out so that the area does not reach
            // to the corner.
            if (previousLocation_.x != 0 || previousLocation_.y != 0)
                area = area.unionWith(Rect{previousLocation_.x - 40, previousLocation_.y - 40, 80, 80});
        } else {
            if (editedLink_->from()) area = area.unionWith(grown(editedLink_->from()->rect(), a));
            if (editedLink_->to()) area = area.unionWith(grown(editedLink_->to()->rect(), a));
        }
        editFrameLayer_->setFrame(area);
        editFrameLayer_->setIsWrong(false);
    }
    if (editedSet_) {
        // The set's moving copy and its frame are drawn from the selection frame's corner
        // (the frame view's moved by the offset not yet applied).
        const Rect s = editedSet_->selectFrame();
        editLayer_->setFrame(grown(s, a));
        editFrameLayer_->setFrame(grown(s.offset(moveOffset_.width, moveOffset_.height), a));
    }
}

// Ends whatever is being edited and lets go of it. The views are fitted and redrawn after the
// focus is cleared, so that they no longer show it.
void kivDiagView::cancelCurrentModeInUndo(bool inUndo) {
    hideEditMenu();
    pointedObject_.reset();
    // Comes before editedObject_ is released, since the editor's text goes into the edited object.
    stopTextEditing();
    if (editedObject_) {
        // An undo or redo step has put back what it recorded: a snap now would change it again.
        if (inUndo) unsettledObject_.reset();
        else settleObject(editedObject_);
        editedObject_.reset();
    }
    // The undo or redo step itself decides about the selection, so here it stays.
    if (!inUndo && editedSet_) removeSelection();
    isRectDrag_ = false;
    editedLink_.reset();
    editedLinkPoint_ = -1;
    isPointDrag_ = false;
    fitEditLayers();
    editLayer_->setNeedsDisplay();
    editFrameLayer_->setNeedsDisplay();
    updateObjectsLayers();
    if (delegate_ != nullptr) delegate_->objectEditingDone();
    if (editMode_ != EditModeView) editMode_ = EditModeEdit;
}

// Acts when a gesture left this object unsettled or when it lies off the grid. An object that was
// merely selected and is on the grid returns early, which leaves its links alone.
void kivDiagView::settleObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !diagramm_) return;
    // Tidying the links re-routes a hand-drawn one whose last run is short (a detour round the
    // object) and snaps its bends: only a move gives a reason to. A diagram only goes back to
    // its origin.
    const bool moved = unsettledObject_.lock() == obj;
    if (!moved && obj->kivType() != ObjectTypeDiagram && kivObject::fitRectToGird(obj->rect()) == obj->rect()) return;
    // Cleared for this object alone: another one still waiting to be settled keeps its mark.
    if (moved) unsettledObject_.reset();
    diagramm_->fitToGird(obj);
}

// Compares by identity, not by content. During a list-order drag, or while isDrawEdited_ is set,
// nothing counts as being in edit, not even the edited object.
bool kivDiagView::isObjectInEdit(const kivObject* obj) const {
    if (obj == nullptr || isDrawEdited_ || editMode_ == EditModeListOrderDrag) return false;
    if (editedObject_.get() == obj) return true;
    return editedSet_ && editedSet_->isMember(obj);
}

bool kivDiagView::isLinkInEdit(const kivLink* link) const {
    if (link == nullptr) return false;
    if (editedLink_.get() == link) return true;
    return editedSet_ && editedSet_->hasLink(link);
}

// Gives the first broken rule as text. The cheap checks on the canvas's own state come first, the
// searches through the diagram last.
std::string kivDiagView::verifyEditState() const {
    if ((editedObject_ ? 1 : 0) + (editedLink_ ? 1 : 0) + (editedSet_ ? 1 : 0) > 1)
        return "more than one of object, link and selection is edited";
    if (!editedLink_ && editedLinkPoint_ != -1) return "a link point is edited without a link";
    const bool focusMissing = ((editMode_ == EditModeObjectSelected || editMode_ == EditModeHandleDrag) && !editedObject_) ||
                              (editMode_ == EditModeLinkEdit && !editedLink_) ||
                              ((editMode_ == EditModeSelectionFrame || editMode_ == EditModeSelectionMove) && !editedSet_);
    if (focusMissing) return "edit mode " + std::to_string(editMode_) + " without what it edits";
    if (textMode_ != TextModeNone && !(editedObject_ && textLayer_ && textLayer_->isEditing()))
        return "a text mode without an open editor on the edited object";
    // Holds between gestures, so a call in the middle of a drag reports the open step as an error.
    if (isGestureStepOpen_) return "a gesture's undo step is still open";
    std::vector<int64_t> shown;
    for (const auto* layer : objectViews()) {
        // There are at most four object views, so a linear search per view is enough.
        if (std::find(shown.begin(), shown.end(), layer->activeLayer()) != shown.end()) return "two object views show one layer";
        shown.push_back(layer->activeLayer());
    }
    // What is edited belongs to the diagram shown (the diagram itself for its header's card).
    if (!diagramm_ || !diagramm_->isCheapToVerify()) return {};
    if (editedSet_ && editedSet_->diagramm() != diagramm_) return "the selection is of another diagram";
    const auto& objects = diagramm_->kivObjects();
    if (editedObject_ && editedObject_ != diagramm_ && std::find(objects.begin(), objects.end(), editedObject_) == objects.end())
        return "the edited object is not on the diagram shown";
    // A link being drawn joins the diagram when it reaches its target.
    const auto& links = diagramm_->kivLinks();
    if (editedLink_ && editMode_ != EditModeLinkDrawn && std::find(links.begin(), links.end(), editedLink_) == links.end())
        return "the edited link is not on the diagram shown";
    return {};
}

void kivDiagView::stopTouchTimer() {
    if (touchTimer_) touchTimer_->invalidate();
    touchTimer_.reset();
}

void kivDiagView::stopTextEditing() {
    if (textLayer_ && textLayer_->isEditing()) textLayer_->endEditing();
}

// The screen is not told to scroll or stop as such: it hears that editing is done or is about to
// start. Other callers of objectEditingDone, such as a cancelled edit, therefore release the
// scrolling too.
void kivDiagView::setScrollEnabled(bool enabled) {
    if (delegate_ == nullptr) return;
    if (enabled) {
        delegate_->objectEditingDone();
    } else {
        delegate_->willStartEditObject();
    }
}

void kivDiagView::viewDidScrolled() {
    auto& menu = MenuController::shared();
    if (menu.isMenuVisible()) menu.setMenuVisible(false, true);
    // A selection frame that caught nothing does not survive a scroll; one with members does.
    if (editedSet_ && editedSet_->isEmpty()) removeSelection();
}

void kivDiagView::showCorner() {
    if (delegate_ != nullptr) delegate_->showCorner();
}

void kivDiagView::analyseAsProject() {
    if (delegate_ != nullptr) delegate_->analyseAsProject();
}

void kivDiagView::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (delegate_ != nullptr) delegate_->showDiagrammFor(obj);
}
