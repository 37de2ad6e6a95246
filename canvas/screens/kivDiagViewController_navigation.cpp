// The diagram screen's moves between diagrams (by identifier, to an object's diagram, down
// into a drill-down and back up with a cross-fade, from the list), where it scrolls to, and
// its answers to the canvas.
#include "canvas/screens/kivDiagScrollControlView.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "execution/kivCompleteManager.h"
#include "inspector/kivTimingView.h"
#include "navigation/kivShowImageView.h"
#include "platform/ui/views/Animations.h"
#include "scheduling/screens/kivDiagTOCWarnView.h"

using platform::Rect;
using namespace platform::ui;

namespace {
// Switches the screen from one diagram to another and scrolls to the place of interest. Jumps by
// identifier, object or list entry reset the existing canvas in place. Drill-down and roll-up
// instead go through beginCanvasSwitch, which adds a second canvas, cross-fade the two and finish
// in resetNewDiagramm. That last step must be reached on each such switch, since it gives the view
// its touches back and removes the outgoing canvas.
const Rect kTopLeftCorner{0, 0, 10, 10};
// The bottom-right corner shown after the canvas grew.
constexpr double kCornerSize = 100;

// Grows around the centre: {100, 50, 80, 40} by 20 becomes {80, 30, 120, 80}.
Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
}  // namespace

void kivDiagViewController::scrollTo(const Rect& rect) {
    if (scrollView_) scrollView_->scrollRectToVisible(rect, true);
}

Rect kivDiagViewController::firstRunningTarget() const {
    if (!diagramm()) return kTopLeftCorner;
    // The order of kivObjects decides when several objects are running; the first one found wins.
    for (const auto& o : diagramm()->kivObjects()) {
        if (o->timingState() == TimingStateRunning) return grown(o->rect(), kFocusMargin);
    }
    return kTopLeftCorner;
}

// Zero is ignored. If the wanted diagram is the one directly around the current one, the move
// becomes a roll-up. A diagram that is already shown is not loaded again, and one that cannot be
// loaded leaves the current one in place; both cases scroll to the top-left corner.
void kivDiagViewController::showDiagramm(uint64_t diagrammID) {
    if (diagrammID == 0) return;
    auto current = diagramm();
    if (current) {
        if (auto holder = current->parent()) {
            if (auto outer = holder->diagramm(); outer && outer->kivID() == diagrammID) {
                rollUp();
                return;
            }
        }
    }
    Rect target = kTopLeftCorner;
    if (!current || current->kivID() != diagrammID) {
        if (auto d = kivDiagramm::loadByID(diagrammID)) {
            setDiagramm(d);
            if (diagView_) diagView_->resetDiagramm(d);
            target = firstRunningTarget();
        }
    }
    scrollTo(target);
    updateDiagrammProgress();
    hidePadView();
    setupToolbar();
    dismissList();
}

void kivDiagViewController::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    auto d = obj->diagramm();
    if (!d) return;
    // The canvas must show the object's diagram before the screen scrolls to the object and
    // highlights it.
    setDiagramm(d);
    if (diagView_) diagView_->resetDiagramm(d);
    focusToObject(obj);
    updateDiagrammProgress();
    if (diagView_) diagView_->highliteObject(obj);
    setupToolbar();
}

void kivDiagViewController::focusToObject(const std::shared_ptr<kivObject>& obj) {
    if (obj) scrollTo(grown(obj->rect(), kFocusMargin));
}

void kivDiagViewController::updateDiagrammView(bool full) {
    if (!diagView_) return;
    if (full) {
        diagView_->fullUpdate();
    } else {
        diagView_->update();
    }
}

void kivDiagViewController::rollUp() {
    hidePadView();
    if (diagView_) diagView_->rollUp();
}

void kivDiagViewController::selectedItem(const kivListItem& item) {
    if (item.kivID == 0) return;
    // The diagram is loaded only if the entry belongs to another one, so choosing an object on the
    // current diagram merely scrolls and highlights.
    if (!diagramm() || item.diagrammID != diagramm()->kivID()) {
        if (auto d = kivDiagramm::loadByID(item.diagrammID)) {
            setDiagramm(d);
            if (diagView_) diagView_->resetDiagramm(d);
        }
    }
    auto found = diagramm() ? diagramm()->objectByID(item.kivID) : nullptr;
    // An object that is no longer found sends the view to the top-left corner, and the canvas is
    // given null to highlight.
    scrollTo(found ? grown(found->rect(), kFocusMargin) : kTopLeftCorner);
    if (diagView_) diagView_->highliteObject(found);
    setupToolbar();
    dismissList();
}

void kivDiagViewController::dismissList() {
    if (diagView_) diagView_->update();
    kivRootViewController::dismissList();
}

void kivDiagViewController::analyseAsProjectNext() {
    if (!diagView_) return;
    // The canvas changes to view mode first, because setupToolbar reads the mode to select the
    // segment.
    diagView_->view();
    diagView_->update();
    setupToolbar();
    diagView_->updateTOCState();
}

void kivDiagViewController::showChecklist() {
    if (diagView_) diagView_->showChecklist();
}

// ---- drill-down and roll-up ----

std::shared_ptr<kivDiagView> kivDiagViewController::beginCanvasSwitch(const std::shared_ptr<kivDiagramm>& target) {
    // Touches stay off until resetNewDiagramm, so no second switch can be started by hand during
    // the cross-fade.
    view()->setUserInteractionEnabled(false);
    // Saving comes before setDiagramm, while the diagram being left is still the screen's own.
    AppDelegate_Base::saveShared();
    setDiagramm(target);
    updateDiagrammProgress();
    auto delegate = AppDelegate_Base::sharedDelegate();
    // Without a canvas, or when memory is low, the switch completes here with no animation. The
    // null answer tells the caller that nothing is left to do.
    if (!diagView_ || (delegate && delegate->isLowMemoryMode())) {
        if (diagView_) diagView_->resetDiagramm(target);
        fitToDiagramm();
        resetNewDiagramm();
        return nullptr;
    }
    auto outgoing = diagView_;
    // resetNewDiagramm finds the canvas to remove by this tag, so it must be set before diagView_
    // is replaced.
    outgoing->setTag(kOutgoingCanvasTag);
    diagView_ = kivDiagView::initWithDiagramm(target, this);
    diagView_->setTag(kCanvasTag);
    diagView_->setAlpha(0);
    return outgoing;
}

void kivDiagViewController::drillDownTo(const std::shared_ptr<kivDiagramm>& inner, const Rect& from) {
    if (!inner || !scrollView_) return;
    auto outgoing = beginCanvasSwitch(inner);
    if (!outgoing) return;
    // The start frame is the holding object's rectangle; the animation grows it to the inner
    // diagram's own.
    diagView_->setFrame(from);
    fitToDiagramm();
    scrollView_->addSubview(diagView_);
    outgoing->gloabalAnimationWillStart();
    diagView_->gloabalAnimationWillStart();
    const Rect target = inner->rect();
    auto incoming = diagView_;
    // The inner canvas grows out of the object that holds it.
    Animations::animate(
        kDrillDuration,
        [incoming, outgoing, target] {
            incoming->setFrame(target);
            outgoing->setAlpha(0);
            incoming->setAlpha(1);
        },
        [weak = weakSelf()](bool) {
            if (auto self = weak.lock()) self->drillAnimationDidStop();
        });
}

void kivDiagViewController::rollUpTo(const std::shared_ptr<kivDiagramm>& outer, const Rect& to) {
    if (!outer || !scrollView_) return;
    // Set before beginCanvasSwitch, because the switch in place calls resetNewDiagramm straight
    // away, and that reads and clears the flag.
    isFocusRect_ = true;
    focusRect_ = to;
    auto outgoing = beginCanvasSwitch(outer);
    if (!outgoing) return;
    fitToDiagramm();
    hidePadView();
    // The incoming canvas lies underneath, so the outgoing one stays visible on top while it
    // shrinks and fades.
    scrollView_->insertSubviewBelow(diagView_, outgoing.get());
    outgoing->gloabalAnimationWillStart();
    diagView_->gloabalAnimationWillStart();
    auto incoming = diagView_;
    // The outgoing canvas shrinks into the object that holds it.
    Animations::animate(
        kDrillDuration,
        [incoming, outgoing, to] {
            outgoing->setFrame(to);
            outgoing->setAlpha(0);
            incoming->setAlpha(1);
        },
        [weak = weakSelf()](bool) {
            if (auto self = weak.lock()) self->drillAnimationDidStop();
        });
}

void kivDiagViewController::drillAnimationDidStop() {
    // The outgoing canvas is removed first, so only the remaining one is told that the animation
    // has ended.
    resetNewDiagramm();
    if (diagView_) diagView_->gloabalAnimationDidEnd();
}

// Ends a switch, animated or not: touches return, the old canvas goes, and the content size
// follows the new one. After a roll-up the view scrolls to the object the user came out of,
// otherwise to the first running object.
void kivDiagViewController::resetNewDiagramm() {
    view()->setUserInteractionEnabled(true);
    if (!scrollView_) return;
    // Works on a copy of the list, since removing a subview changes the original during the loop.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(scrollView_->subviews())) {
        if (sub->tag() == kOutgoingCanvasTag) {
            if (auto* old = dynamic_cast<kivDiagView*>(sub.get())) old->setDelegate(nullptr);
            sub->removeFromSuperview();
        }
    }
    if (diagView_) scrollView_->setContentSize(diagView_->frame().size());
    if (isFocusRect_) {
        scrollTo(grown(focusRect_, kFocusMargin));
    } else {
        scrollTo(firstRunningTarget());
    }
    isFocusRect_ = false;
    setupToolbar();
    // An empty diagram opens ready for its first object.
    auto d = diagramm();
    if (d && d->kivObjects().empty() && !d->isHiddenOrLocked() && diagView_) {
        diagView_->newObject();
        showPadView();
        // The toolbar was set up before newObject changed the mode, so it is refreshed to select
        // the right segment.
        editModeChanged();
    } else {
        hidePadView();
    }
}

void kivDiagViewController::fitToDiagramm() {
    if (!scrollView_ || !diagramm()) return;
    const Rect r = diagramm()->rect();
    scrollView_->setContentSize(r.size());
    // A view 400 wide and a diagram of 1000 give a minimum zoom of 0.4; smaller diagrams stay at
    // 1. The check avoids dividing by an empty diagram's width.
    if (r.width > 0) scrollView_->setMinimumZoomScale(std::min(1.0, scrollView_->bounds().width / r.width));
    if (scrollControl_) scrollControl_->setHV();
}

// ---- the canvas's delegate ----

void kivDiagViewController::willStartEditObject() {
    if (scrollView_) scrollView_->setScrollEnabled(false);
}

void kivDiagViewController::objectEditingDone() {
    // Scrolling stays off after an edit if the user has locked it with the scroll control.
    if (scrollView_ && !(scrollControl_ && scrollControl_->isBlock())) scrollView_->setScrollEnabled(true);
}

void kivDiagViewController::editModeChanged() { setupToolbar(); }

void kivDiagViewController::focusToRect(const Rect& rect) { scrollTo(rect); }

void kivDiagViewController::updateDiagrammProgress() {
    auto* root = loadedView();
    if (!root) return;
    // The overlay is added only when the manager has completed diagrams to report.
    if (kivCompleteManager::sharedManager().completedDiagramms().empty()) return;
    auto overlay = std::make_shared<kivCompleteView>(root->bounds());
    overlay->setKivDelegate(this);
    root->addSubview(overlay);
}

void kivDiagViewController::showCorner() {
    if (!diagramm()) return;
    const Rect r = diagramm()->rect();
    // For a diagram {0, 0, 800, 600} the target is {700, 500, 100, 100}.
    scrollTo(Rect{r.x + r.width - kCornerSize, r.y + r.height - kCornerSize, kCornerSize, kCornerSize});
}

void kivDiagViewController::showImage(const std::shared_ptr<platform::Image>& image, const Rect& atRect) {
    auto* root = loadedView();
    if (!root || !image) return;
    // The viewer is placed in the root view, so the rectangle is converted from canvas coordinates
    // first.
    const Rect from = diagView_ ? diagView_->convertRect(atRect, root) : atRect;
    if (auto viewer = kivShowImageView::make(root->bounds(), image, from)) root->addSubview(viewer);
}

void kivDiagViewController::showTimingViewFor(const std::shared_ptr<kivObject>&) {
    auto* root = loadedView();
    if (!root || !diagView_) return;
    if (auto panel = kivTimingView::make(root->bounds(), diagView_->timingHost())) root->addSubview(panel);
}

void kivDiagViewController::showTOCBuffWarnViewFor(const HintedElement& item, int64_t mode) {
    auto* root = loadedView();
    if (!root || !diagView_) return;
    root->addSubview(kivDiagTOCWarnView::make(root->bounds(), item, mode, diagView_));
}

// Answers whether there is anything to scroll, not just whether scrolling is allowed. A height of
// 480 with a top inset of 64 leaves 416, so content 450 high counts as scrollable.
bool kivDiagViewController::isScrollEnabled() {
    if (!scrollView_ || !scrollView_->isScrollEnabled()) return false;
    const auto& s = *scrollView_;
    const auto insets = s.contentInset();
    return s.bounds().width < s.contentSize().width ||
           s.bounds().height - insets.top - insets.bottom < s.contentSize().height;
}

// ---- the scroll view's delegate ----

View* kivDiagViewController::viewForZooming(ScrollView&) { return diagView_.get(); }

void kivDiagViewController::scrollViewDidScroll(ScrollView&) {
    if (diagView_) diagView_->viewDidScrolled();
}

void kivDiagViewController::scrollViewDidEndZooming(ScrollView&, View*, double) {
    if (scrollControl_) scrollControl_->setHV();
}
