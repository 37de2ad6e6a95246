// The Gantt screen: building the panes, the layout and rotation passes, linked scrolling,
// refresh, navigation between diagrams, the focus row and the completion overlay.
#include "gantt/kivGanttViewController.h"

#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivCompleteManager.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttCardHost.h"
#include "gantt/kivGanttTipView.h"
#include "objects/ColorIdentifiers.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ImageView.h"

using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace ganttscreen {

constexpr const char* kWatermarkImage = "PlenvioWatermark7.png";

// Looked up on each call, so asking again after a style change gives the new colour.
platform::gfx::Color schemeColor(int32_t id) { return kivObject::getColor(id).color; }

bool isPortraitOrientation(Orientation o) { return o == Orientation::Portrait || o == Orientation::PortraitUpsideDown; }

}  // namespace ganttscreen

kivGanttViewController::kivGanttViewController() : cardHost_(std::make_shared<kivGanttCardHost>(*this)) {}

// The views hold plain pointers back to this controller and may outlive it through other owners,
// so those pointers are cleared before the panes leave the screen.
kivGanttViewController::~kivGanttViewController() {
    stopObjectChangedTimer();
    clearPaneControllers();
    for (const auto& pane : {namesScrollView_, graphScrollView_, scaleScrollView_})
        if (pane) pane->removeFromSuperview();
}

int64_t kivGanttViewController::rootViewType() const { return RootViewTypeGantt; }

void kivGanttViewController::setUpWithDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    kivRootViewController::setUpWithDiagramm(d);
    // Must run before loadView, which uses the cache without a null check.
    ganttCache_ = std::make_shared<kivGanttCache>();
    ganttCache_->setDiagramm(d);
    // The timing mode is static in kivObject, shared beyond this screen; setRootViewTo puts this
    // saved value back on leaving.
    savedTimingMode_ = kivObject::timingMode();
    updateDiagrammProgress();
}

void kivGanttViewController::clearPaneControllers() {
    // The null checks let this run before the views are built and after viewDidUnload. The header
    // and scale views are absent because loadView gives them no controller.
    for (const auto& pane : {namesScrollView_, graphScrollView_, scaleScrollView_})
        if (pane) pane->setController(nullptr);
    if (namesView_) namesView_->setController(nullptr);
    if (graphView_) graphView_->setKivDelegate(nullptr);
}

double kivGanttViewController::leftInset() const { return std::max(0.0, safeAreaInsets().left); }

void kivGanttViewController::fitCacheToView() {
    auto* root = loadedView();
    if (!root || !ganttCache_) return;
    // A root 844 wide with an inset of 47 gives a page of 797. The pane widths come from the
    // cache, so this has to run before namesWidth or fieldWidth is read.
    ganttCache_->setPageSize(platform::Size{root->bounds().width - leftInset(), 0});
    ganttCache_->setIsPortrait(ganttscreen::isPortraitOrientation(interfaceOrientation()));
}

// ---- building and layout ----

void kivGanttViewController::loadView() {
    // The frames set here are provisional, based on the full screen size; viewDidLayoutSubviews
    // replaces them once the real bounds and insets are known.
    const Rect frame{{0, 0}, Device::screenSize()};
    auto root = std::make_shared<View>(frame);
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(ganttscreen::schemeColor(ctBackground));
    root->setTag(kRootViewTag);
    if (Device::isTablet()) {
        // Added before the panes so that it lies beneath them; the four flexible margins let it
        // move with the centre when the root changes size.
        if (auto mark = screenArtwork(ganttscreen::kWatermarkImage)) {
            auto watermark = std::make_shared<ImageView>(Rect{{0, 0}, mark->size()});
            watermark->setImage(mark);
            watermark->setCenter(Point{frame.center().x, frame.center().y + 150});
            watermark->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                                           FlexibleBottomMargin);
            root->addSubview(watermark);
        }
    }
    toolbar_ = std::make_shared<Toolbar>(Rect{0, 0, frame.width, 44});
    toolbar_->setTopAttached(true);
    toolbar_->setAutoresizingMask(FlexibleWidth);
    toolbar_->setTag(kToolbarTag);
    toolbar_->sizeToFit();
    Rect tf = toolbar_->frame();
    tf.y += 20;
    toolbar_->setFrame(tf);
    toolbar_->setBarTintColor(ganttscreen::schemeColor(ctInterfaceTint));
    root->addSubview(toolbar_);
    makeToolbarItems();

    // The root isn't set as the view until the end of this method, so the cache is sized from the
    // frame directly instead of through fitCacheToView.
    ganttCache_->setPageSize(platform::Size{frame.width, 0});
    ganttCache_->setIsPortrait(ganttscreen::isPortraitOrientation(interfaceOrientation()));
    const double nw = ganttCache_->namesWidth(), fw = ganttCache_->fieldWidth();
    const double v = std::min(ganttCache_->ganttHeight() + 12, frame.height - tf.maxY() - kHeaderPaneHeight);

    headerView_ = std::make_shared<kivGanttHeaderView>(ganttCache_);
    headerView_->setFrame(Rect{0, tf.maxY(), headerView_->frame().width, headerView_->frame().height});
    root->addSubview(headerView_);
    const double b = headerView_->frame().maxY();

    // The names and graph panes share their vertical extent, the scale and graph panes their
    // horizontal one. setScrollOffset relies on this when it copies one coordinate from pane to
    // pane.
    namesScrollView_ = std::make_shared<kivLinkedScrollView>(Rect{0, b, nw, v});
    namesScrollView_->setController(this);
    namesView_ = std::make_shared<kivGanttNamesView>(ganttCache_);
    namesView_->setController(this);
    namesScrollView_->addSubview(namesView_);
    namesScrollView_->setContentSize(namesView_->frame().size());
    root->addSubview(namesScrollView_);

    scaleScrollView_ = std::make_shared<kivLinkedScrollView>(Rect{nw, headerView_->frame().y, fw, kHeaderPaneHeight});
    scaleScrollView_->setController(this);
    scaleView_ = std::make_shared<kivGanttScaleView>(ganttCache_);
    scaleScrollView_->addSubview(scaleView_);
    scaleScrollView_->setContentSize(scaleView_->frame().size());
    root->addSubview(scaleScrollView_);

    graphScrollView_ = std::make_shared<kivLinkedScrollView>(Rect{nw, b, fw, v});
    graphScrollView_->setController(this);
    // The graph view gets its back pointer here as a delegate, which is why clearPaneControllers
    // clears it with setKivDelegate.
    graphView_ = kivGanttGraphView::initWithDelegate(this);
    graphScrollView_->addSubview(graphView_);
    graphScrollView_->setContentSize(graphView_->frame().size());
    root->addSubview(graphScrollView_);

    // updateDiagrammProgress adds its overlay to the loaded view, so the root has to be set first.
    setView(root);
    setupToolbar();
    updateDiagrammProgress();
}

void kivGanttViewController::viewDidLayoutSubviews() {
    if (!toolbar_) return;
    // The toolbar moves before the panes are laid out, because the header pane is placed from
    // toolbarHeight().
    const double t = topLayoutGuideLength();
    Rect tf = toolbar_->frame();
    if (tf.y != t) {
        tf.y = t;
        toolbar_->setFrame(tf);
    }
    layoutGanttViews();
}

// Recomputes the pane frames from the cache and the root's bounds, so it can be repeated after any
// change of data, insets or size. It returns early until loadView has built the header and again
// after viewDidUnload.
void kivGanttViewController::layoutGanttViews() {
    auto* root = loadedView();
    if (!root || !headerView_ || !ganttCache_) return;
    fitCacheToView();
    const double l = leftInset(), h = root->bounds().height;
    Rect hf = headerView_->frame();
    if (hf.y != toolbarHeight()) hf.y = toolbarHeight();
    const double nw = ganttCache_->namesWidth(), fw = ganttCache_->fieldWidth();
    // The 12 extra points are also in loadView and in the rotation pass. Names and graph must get
    // the same height, or their linked vertical offsets would no longer line up.
    const double gh = ganttCache_->ganttHeight() + 12, sw = ganttCache_->scaleWidth();
    const double b = hf.y + hf.height;
    // With a root 800 high and panes starting at 108, a chart 1000 high gets 692 and scrolls,
    // while one 300 high gets just 300. The lower limit of 0 covers a root shorter than the bars.
    const double v = std::max(0.0, std::min(gh, h - b));
    headerView_->setFrame(Rect{l, hf.y, nw, hf.height});
    namesView_->setFrame(Rect{0, 0, nw, gh});
    graphView_->setFrame(Rect{0, 0, sw, gh});
    scaleView_->setFrame(Rect{0, 0, sw, kHeaderPaneHeight});
    namesScrollView_->setFrame(Rect{l, b, nw, v});
    graphScrollView_->setFrame(Rect{l + nw, b, fw, v});
    scaleScrollView_->setFrame(Rect{l + nw, hf.y, fw, hf.height});
    // One point narrower than its pane, so the names can't scroll sideways.
    namesScrollView_->setContentSize(platform::Size{nw - 1, gh});
    graphScrollView_->setContentSize(platform::Size{sw, gh});
    scaleScrollView_->setContentSize(platform::Size{sw, kHeaderPaneHeight});
}

// Sizes the cache for the target orientation first, then animates the panes to the frames that
// follow from it. The contents of the names column are resized outside the animation, at a moment
// that depends on whether the column grows.
void kivGanttViewController::willAnimateRotationToInterfaceOrientation(Orientation to, double duration) {
    auto* root = loadedView();
    if (!root || !headerView_) return;
    const double l = leftInset();
    ganttCache_->setPageSize(platform::Size{root->bounds().width - l, 0});
    ganttCache_->setIsPortrait(ganttscreen::isPortraitOrientation(to));
    const double nw = ganttCache_->namesWidth(), fw = ganttCache_->fieldWidth();
    const double gh = ganttCache_->ganttHeight() + 12;
    const Rect hf = headerView_->frame();
    const double b = hf.y + hf.height;
    const double v = std::max(0.0, std::min(gh, root->bounds().height - b));
    namesScrollView_->setContentSize(platform::Size{nw - 1, gh});
    auto widenNames = [this, l, nw, gh] {
        const Rect f = headerView_->frame();
        headerView_->setFrame(Rect{l, f.y, nw, f.height});
        namesView_->setFrame(Rect{0, 0, nw, gh});
        headerView_->setNeedsDisplay();
        namesView_->setNeedsDisplay();
    };
    // A growing column widens before the panes move, a shrinking one after: never a gap.
    const bool grows = namesView_->frame().width < nw;
    // From 200 to 300 the names are redrawn at 300 before the pane slides open; from 300 to 200
    // they keep 300 until the completion has run.
    if (grows) widenNames();
    // The cache already holds the new widths here, so the tip can take its new place at once.
    fitTipToView();
    std::weak_ptr<kivGanttViewController> weak = std::static_pointer_cast<kivGanttViewController>(shared_from_this());
    Animations::animate(
        duration,
        [this, l, nw, fw, b, v, hf] {
            headerView_->setFrame(Rect{l, hf.y, nw, hf.height});
            namesScrollView_->setFrame(Rect{l, b, nw, v});
            graphScrollView_->setFrame(Rect{l + nw, b, fw, v});
            scaleScrollView_->setFrame(Rect{l + nw, hf.y, fw, hf.height});
        },
        [weak, grows, widenNames](bool) {
            // The lock keeps the controller alive while widenNames, which uses a plain this, runs.
            // The tip is placed again because the panes have now reached their final frames.
            if (auto self = weak.lock(); self && !grows) {
                widenNames();
                self->fitTipToView();
            }
        });
}

void kivGanttViewController::fitTipToView() {
    auto* root = loadedView();
    if (!tipView_ || !root) return;
    // Starting at the left inset makes x 0 of the overlay match x 0 of the names pane, which
    // tipFrame assumes. The cache must be up to date before this call, as the panel reads its
    // widths.
    const double l = leftInset();
    const Rect b = root->bounds();
    tipView_->setFrame(Rect{b.x + l, b.y, b.width - l, b.height});
    tipView_->layoutTip();
}

void kivGanttViewController::viewDidUnload() {
    stopObjectChangedTimer();
    dismissTip();
    dismissListOrder();
    // Has to come before the resets below, since it reaches the views through these members. Once
    // they are null, the layout and scrolling methods return early.
    clearPaneControllers();
    for (const auto& pane : {namesScrollView_, graphScrollView_, scaleScrollView_})
        if (pane) pane->removeFromSuperview();
    namesScrollView_.reset();
    graphScrollView_.reset();
    scaleScrollView_.reset();
    namesView_.reset();
    graphView_.reset();
    headerView_.reset();
    scaleView_.reset();
    kivRootViewController::viewDidUnload();
}

// ---- scrolling ----

void kivGanttViewController::setScrollOffset(Point, View* skip) {
    // The point argument is ignored: offsets are read from the panes themselves, and skip tells
    // which pane moved. With the graph at (300, 120), the scale gets x 300 and the names get y
    // 120, each keeping its other coordinate. Moving the names or the scale changes just the
    // graph, as the third pane doesn't share that axis.
    if (!skip || !namesScrollView_) return;
    const Point names = namesScrollView_->contentOffset(), graph = graphScrollView_->contentOffset(),
                scale = scaleScrollView_->contentOffset();
    if (skip == namesScrollView_.get()) {
        graphScrollView_->setContentOffsetBypass(Point{graph.x, names.y});
    } else if (skip == scaleScrollView_.get()) {
        graphScrollView_->setContentOffsetBypass(Point{scale.x, graph.y});
    } else if (skip == graphScrollView_.get()) {
        scaleScrollView_->setContentOffsetBypass(Point{graph.x, scale.y});
        namesScrollView_->setContentOffsetBypass(Point{names.x, graph.y});
    }
}

double kivGanttViewController::headerOffset() const {
    // With the pane at y 108 and scrolled by 40 this is 68, so a row at y 100 in the names appears
    // at 168 in the root view. Before the views exist it is 0.
    return namesScrollView_ ? namesScrollView_->frame().y - namesScrollView_->contentOffset().y : 0;
}

double kivGanttViewController::diagramHeight() const {
    auto* root = loadedView();
    return root ? root->bounds().height : 0;
}

// ---- refresh and navigation ----

void kivGanttViewController::redrawPanes() {
    for (View* v : {static_cast<View*>(headerView_.get()), static_cast<View*>(scaleView_.get()),
                    static_cast<View*>(namesView_.get()), static_cast<View*>(graphView_.get())})
        if (v) v->setNeedsDisplay();
}

void kivGanttViewController::updateDiagrammView(bool reload) {
    if (!ganttCache_) return;
    if (reload) {
        // The focus row is a cache item, so across the reload it is remembered as its object and
        // context and looked up again afterwards. It must be released and found anew in this
        // order, or the focus would stay on an item from before the reload.
        std::shared_ptr<kivObject> obj;
        OptString context;
        if (focusItem_) {
            obj = focusItem_->obj();
            context = focusItem_->context();
        }
        focusItem_.reset();
        ganttCache_->reloadObjects();
        if (obj) focusItem_ = ganttCache_->itemOfObject(obj, context);
    }
    // Needed after a reload because the number of rows, and so the chart's height, can change.
    layoutGanttViews();
    redrawPanes();
}

void kivGanttViewController::showThisDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    if (!d) return;
    // Saving comes before the switch, while the old diagram is still the current one.
    AppDelegate_Base::saveShared();
    setDiagramm(d);
    // The focus row belongs to the old diagram's rows. The cache takes the new diagram before the
    // layout, which reads its sizes from there.
    focusItem_.reset();
    ganttCache_->setDiagramm(d);
    layoutGanttViews();
    setupToolbar();
    if (graphView_) graphView_->hideFrame();
    redrawPanes();
    updateDiagrammProgress();
}

void kivGanttViewController::showDiagramm(uint64_t diagrammID) {
    if (diagrammID == 0) return;
    if (diagramm()) {
        // When diagram 8 is shown and its holder lies in diagram 5, asking for 5 rolls up to the
        // holder's diagram already in memory, asking for 8 only closes the list, and asking for 12
        // loads it. If loading fails, the current diagram stays.
        if (auto holder = diagramm()->parent()) {
            if (auto outer = holder->diagramm(); outer && outer->kivID() == diagrammID) {
                rollUp();
                return;
            }
        }
        if (diagramm()->kivID() == diagrammID) {
            dismissList();
            return;
        }
    }
    if (auto d = kivDiagramm::loadByID(diagrammID)) showThisDiagramm(d);
    dismissList();
}

void kivGanttViewController::rollUp() {
    if (!diagramm()) return;
    // A top-level diagram has no parent, so nothing happens; a holder without a diagram gives
    // null, which showThisDiagramm ignores.
    if (auto holder = diagramm()->parent()) showThisDiagramm(holder->diagramm());
}

void kivGanttViewController::selectedItem(const kivListItem& picked) {
    if (picked.kivID == 0) return;
    // For an object in another diagram, that diagram is loaded and shown first, and the object is
    // then looked up in it, because row and tip come from the cache of the shown diagram.
    if (!diagramm() || picked.diagrammID != diagramm()->kivID()) {
        if (auto d = kivDiagramm::loadByID(picked.diagrammID)) {
            showThisDiagramm(d);
            if (auto found = d->objectByID(picked.kivID))
                if (auto item = ganttCache_->itemOfObject(found)) showTipForItem(item);
        }
    } else if (auto found = diagramm()->objectByID(picked.kivID)) {
        // An object of the shown diagram: its row comes into view with its tip.
        focusToObject(found);
    }
    dismissList();
}

void kivGanttViewController::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    auto d = obj->diagramm();
    if (!d) return;
    showThisDiagramm(d);
    // Looked up by ID so that the focus goes to the instance the shown diagram holds, which
    // needn't be the one passed in.
    if (auto found = d->objectByID(obj->kivID())) focusToObject(found);
}

void kivGanttViewController::focusToObject(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !ganttCache_) return;
    focusItem_ = ganttCache_->itemOfObject(obj);
    if (!focusItem_) return;
    // Scrolling comes before the tip and without animation: the panel takes its place from
    // headerOffset while it is built, so the offset must be final by then. The margin of 10 turns
    // a row at y 200 and 30 high into a target from 190 to 240.
    if (namesScrollView_) {
        Rect r = ganttCache_->itemNamesRect(focusItem_);
        namesScrollView_->scrollRectToVisible(Rect{r.x - 10, r.y - 10, r.width + 20, r.height + 20}, false);
    }
    showTipForItem(focusItem_);
}

void kivGanttViewController::showTipForItem(const std::shared_ptr<kivGanttCacheItem>& item) {
    dismissTip();
    dismissListOrder();
    if (graphView_) graphView_->hideFrame();
    // Must be set before the tip is built, since the panel reads its row through focusItem().
    // focusToObject passes focusItem_ itself as the argument, so nothing above this line may reset
    // that member. Without a loaded view only the focus is kept.
    focusItem_ = item;
    auto* root = loadedView();
    if (!root) return;
    const double l = leftInset();
    const Rect b = root->bounds();
    if (auto tip = kivGanttTipView::initWithFrame(Rect{b.x + l, b.y, b.width - l, b.height}, this)) {
        tipView_ = tip;
        root->addSubview(tip);
    }
}

void kivGanttViewController::dismissTip() {
    if (!tipView_) return;
    // The pointer is dropped at once while the root view keeps the overlay until its fade ends, so
    // a new tip can open meanwhile and a second call does nothing. The focus row is left in place,
    // which lets the fading panel go on drawing it.
    tipView_->close();
    tipView_.reset();
}

void kivGanttViewController::updateDiagrammProgress() {
    auto* root = loadedView();
    if (!root) return;
    // Called after setup, loading and each switch of diagram; without completed diagrams or a
    // loaded view no overlay is added.
    if (kivCompleteManager::sharedManager().completedDiagramms().empty()) return;
    auto overlay = std::make_shared<kivCompleteView>(root->bounds());
    overlay->setKivDelegate(this);
    root->addSubview(overlay);
}

void kivGanttViewController::diagramStyleHasChanged() {
    if (auto* root = loadedView()) {
        root->setBackgroundColor(ganttscreen::schemeColor(ctBackground));
        root->setNeedsDisplay();
    }
    if (toolbar_) toolbar_->setBarTintColor(ganttscreen::schemeColor(ctInterfaceTint));
    // A view keeps the colour it was given, so a new scheme has to be assigned again before the
    // redraw.
    for (View* v : {static_cast<View*>(headerView_.get()), static_cast<View*>(scaleView_.get()),
                    static_cast<View*>(namesView_.get()), static_cast<View*>(graphView_.get())})
        if (v) {
            v->setBackgroundColor(ganttscreen::schemeColor(ctBaseFill));
            v->setNeedsDisplay();
        }
}

void kivGanttViewController::analyseAsProjectNext() {
    if (graphView_) graphView_->hideFrame();
    updateDiagrammView(true);
}

void kivGanttViewController::setRootViewTo(int64_t type) {
    // Restored before the base class changes the screen, so the next one doesn't start with a
    // timing mode set while this screen was open.
    kivObject::setTimingMode(savedTimingMode_);
    kivRootViewController::setRootViewTo(type);
}

void kivGanttViewController::makePDF() {
    // The PDF isn't returned: it is handed on through setWaitedData, and nothing is set without a
    // cache.
    if (ganttCache_) setWaitedData(ganttCache_->makePDFDataLandscape(pwIsLandscape(), pwIsAddBlank()));
}
