// The diagram screen's views: building them, the layout pass, the toolbar and its width
// budget, the edit-mode segments, the timing mode and colours, and the object pad.
#include "canvas/screens/kivDiagViewController.h"

#include "canvas/screens/ScreenArtwork.h"
#include "canvas/screens/kivDiagScrollControlView.h"
#include "canvas/view/kivDiagObjectPadView.h"
#include "canvas/view/kivDiagView.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppServices.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ImageView.h"

using platform::Rect;
using namespace platform::ui;

namespace {

// Builds the diagram screen's view tree and keeps what surrounds the canvas in step with its edit
// mode, the timing mode and the available width. loadView creates the views in dependency order.
// After that, setupToolbar works out the toolbar's item list from scratch after a layout pass, a
// rotation, or a change of mode or diagram. Taps arrive at methods here, which pass them on to the
// canvas or to the application services. The flag isPadViewShown_ selects the geometry that
// layoutPad applies, so it has to be set before a slide starts.
constexpr const char* kUndoTitleKey = "Undo";
// The images the toolbar and the segments show.
constexpr const char* kRollUpImage = "dveRollUp.png";
constexpr const char* kRootImage = "dveRoot.png";
constexpr const char* kListImage = "dveList.png";
constexpr const char* kOptionsImage = "dveOptions7.png";
constexpr const char* kRealTimingImage = "realTiming.png";
constexpr const char* kPlanTimingImage = "planTiming.png";
constexpr const char* kGanttImage = "dveGantt.png";
constexpr const char* kQueueImage = "dveQueue.png";
constexpr const char* kWatermarkImage = "PlenvioWatermark7.png";
constexpr const char* kSlidePadImage = "slidePad7.png";
constexpr const char* kSlidePadVImage = "slidePadV7.png";
// The position in this array is the segment index, so the order must match the Segment enum:
// "dveDelete.png" stands at position 2, which is SegmentDelete.
constexpr const char* kSegmentImages[] = {"dveObject.png", "dveLink.png", "dveDelete.png", "dveEdit.png", "dveView.png"};

// Widths in the toolbar's budget.
constexpr double kItemWidth = 30;
// setupToolbar takes this much from the remaining width for each optional button, which is more
// than the button's own 30. It takes kFixedItems once, for the three leading buttons that are
// present at every width.
constexpr double kSlot = 45;
constexpr double kFixedItems = 110;
constexpr double kSpacerWidth = 10;
constexpr double kUndoWidth = 80;
constexpr double kWideSegments = 250, kNarrowSegments = 160, kSegmentsHeight = 30, kWideScreen = 450;
// The scroll-lock control sits this far from the lower-left corner.
constexpr double kControlLeft = 22, kControlBottom = 52, kControlSize = 30;

platform::gfx::Color schemeColor(int32_t id) { return kivObject::getColor(id).color; }

std::shared_ptr<BarButtonItem> imageItem(const char* image, std::function<void()> action) {
    auto act = [action](BarButtonItem&) { action(); };
    auto art = screenArtwork(image);
    // Without artwork the item still works and shows the image's file name as its title.
    auto item = art ? BarButtonItem::withImage(*art, BarItemStyle::Bordered, act)
                    : BarButtonItem::withTitle(image, BarItemStyle::Bordered, act);
    item->setWidth(kItemWidth);
    return item;
}

// The comparison is strict: a width of 450 still gives 160, and 451 gives 250.
double segmentsWidth(double against) { return against > kWideScreen ? kWideSegments : kNarrowSegments; }

bool isPortrait(Orientation o) { return o == Orientation::Portrait || o == Orientation::PortraitUpsideDown; }

}  // namespace

kivDiagViewController::kivDiagViewController() = default;

// The canvas was given this screen as a raw delegate pointer, and it is shared, so an animation
// block may keep it alive longer than the screen. Clearing both delegates stops calls into a
// destroyed object.
kivDiagViewController::~kivDiagViewController() {
    if (diagView_) diagView_->setDelegate(nullptr);
    if (scrollView_) scrollView_->setDelegate({});
}

std::weak_ptr<kivDiagViewController> kivDiagViewController::weakSelf() {
    // shared_from_this works only while a shared_ptr owns the screen, so this cannot be used from
    // the constructor or the destructor.
    return std::static_pointer_cast<kivDiagViewController>(shared_from_this());
}

kivDiagScrollView* kivDiagViewController::scrollView() const { return scrollView_.get(); }

Toolbar* kivDiagViewController::toolbar() const { return toolbar_.get(); }

// Answers 0 before the toolbar exists. A toolbar 44 high at y 20 ends at 64.
double kivDiagViewController::toolbarBottom() const {
    return toolbar_ ? toolbar_->frame().height + toolbar_->frame().y : 0;
}

// Creates each item once; setupToolbar later only picks from them. editModes_ must already exist,
// because the last item wraps it as its custom view.
void kivDiagViewController::makeItems() {
    auto rollUpButton = Button::create(ButtonType::System, Rect{0, 0, kItemWidth, kItemWidth});
    rollUpButton->setImage(screenArtwork(kRollUpImage), ControlStateNormal);
    // setupToolbar disables the button on the root diagram, and the disabled state then shows this
    // image instead of the roll-up arrow.
    rollUpButton->setImage(screenArtwork(kRootImage), ControlStateDisabled);
    rollUpButton->addTarget(this, [this](Control&) { rollUp(); }, ControlEventTouchUpInside);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addAction(
        [this](GestureRecognizer& g) {
            // A long press reports several states during one touch. Acting only on Began runs the
            // handler once per press.
            if (g.state() == GestureState::Began) handleRollUpHierarhy();
        },
        this);
    rollUpButton->addGestureRecognizer(press);
    rollUpItem_ = BarButtonItem::withCustomView(rollUpButton);
    rollUpItem_->setWidth(kItemWidth);
    listItem_ = imageItem(kListImage, [this] { openList(); });
    optionsItem_ = imageItem(kOptionsImage, [this] { openOptions(); });
    // Both timing items carry the same action. setupToolbar shows the one that matches the current
    // timing mode, so switching means exchanging items, not images.
    timingModeItem_ = imageItem(kRealTimingImage, [this] { switchTiming(); });
    planTimingModeItem_ = imageItem(kPlanTimingImage, [this] { switchTiming(); });
    spacerItem_ = BarButtonItem::fixedSpace(kSpacerWidth);
    ganttItem_ = imageItem(kGanttImage, [this] { openGantt(); });
    // A Gantt screen that cannot be shown leaves its button greyed rather than dead.
    auto app = AppServices::shared();
    ganttItem_->setEnabled(app && app->canShowRootViewType(RootViewTypeGantt));
    queuesItem_ = imageItem(kQueueImage, [this] { openQueues(); });
    undoItem_ = BarButtonItem::withTitle(platform::localized(kUndoTitleKey), BarItemStyle::Bordered,
                                         [this](BarButtonItem&) { showUndoMenu(); });
    flexItem_ = BarButtonItem::flexibleSpace();
    editModesItem_ = BarButtonItem::withCustomView(editModes_);
    // showUndoMenu recognises the segments by this tag when it looks for the undo item next to
    // them.
    editModesItem_->setTag(kEditModesItemTag);
}

// The order matters. The scroll control needs the scroll view, the segments take their width from
// the toolbar, and makeItems needs the segments. The insets, the toolbar's items and the progress
// overlay come last, since they need the finished root view.
void kivDiagViewController::loadView() {
    Rect frame{{0, 0}, Device::screenSize()};
    const bool tablet = Device::isTablet();
    auto root = std::make_shared<View>(frame);
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setBackgroundColor(schemeColor(ctBackground));
    root->setAutoresizesSubviews(true);
    root->setTag(kRootViewTag);
    isFocusRect_ = false;
    focusRect_ = {};
    if (tablet) {
        if (auto mark = screenArtwork(kWatermarkImage)) {
            auto watermark = std::make_shared<ImageView>(Rect{{0, 0}, mark->size()});
            watermark->setImage(mark);
            watermark->setCenter(frame.center());
            watermark->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                                           FlexibleBottomMargin);
            root->addSubview(watermark);
        }
    }
    // The canvas may come back null, which is why later uses of diagView_ are guarded and the
    // scroll view is built either way.
    diagView_ = kivDiagView::initWithDiagramm(diagramm(), this);
    scrollView_ = std::make_shared<kivDiagScrollView>(root->bounds());
    // The aliasing constructor yields a pointer to the ScrollViewDelegate base that shares
    // ownership with the screen itself, so no second control block is created.
    scrollView_->setDelegate(std::shared_ptr<ScrollViewDelegate>(shared_from_this(), static_cast<ScrollViewDelegate*>(this)));
    scrollView_->setMaximumZoomScale(kMaximumZoomScale);
    scrollView_->setTag(kScrollViewTag);
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (diagView_) {
        diagView_->setTag(kCanvasTag);
        scrollView_->setContentSize(diagView_->frame().size());
        // Zooming out stops where the whole width fits. A view 768 wide with a canvas of 1536
        // gives 0.5, while a canvas of 600 would give 1.28 and is capped at 1.
        scrollView_->setMinimumZoomScale(std::min(1.0, scrollView_->bounds().width / diagView_->frame().width));
        scrollView_->addSubview(diagView_);
    }
    root->addSubview(scrollView_);

    scrollControl_ = std::make_shared<kivDiagScrollControlView>(
        Rect{kControlLeft, frame.height - kControlBottom, kControlSize, kControlSize});
    scrollControl_->setAutoresizingMask(FlexibleRightMargin | FlexibleTopMargin);
    scrollControl_->setScrollToControl(scrollView_);
    root->addSubview(scrollControl_);
    scrollControl_->setHV();

    toolbar_ = std::make_shared<Toolbar>(Rect{0, 0, frame.width, 44});
    toolbar_->setTopAttached(true);
    toolbar_->setAutoresizingMask(FlexibleWidth);
    toolbar_->setTag(kToolbarTag);
    toolbar_->sizeToFit();
    Rect tf = toolbar_->frame();
    // A provisional position: viewDidLayoutSubviews replaces y with the top layout guide's length
    // as soon as the two differ.
    tf.y += 20;
    toolbar_->setFrame(tf);
    root->addSubview(toolbar_);
    tintToolbar();

    editModes_ = std::make_shared<SegmentedControl>();
    for (long i = 0; i < 5; ++i) {
        if (auto art = screenArtwork(kSegmentImages[i])) editModes_->insertSegment(*art, i);
    }
    editModes_->setFrame(Rect{0, 0, segmentsWidth(toolbar_->frame().width), kSegmentsHeight});
    editModes_->addTarget(this, [this](Control& c) { editModeAction(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
                          ControlEventValueChanged);
    makeItems();
    undoItem_->setEnabled(diagView_ && diagView_->isUndoRedoActive());

    // applyInsets and setupToolbar return early without a root view, so it has to be in place
    // before them.
    setView(root);
    applyInsets(false);
    // A negative offset puts the canvas's top edge directly below the toolbar. With a toolbar
    // ending at 64 the offset is -64.
    scrollView_->setContentOffset({0, -toolbarBottom()});
    setupToolbar();
    if (diagramm()) {
        const Rect target = firstRunningTarget();
        // This literal is the rectangle firstRunningTarget answers when nothing is running, and
        // must stay equal to kTopLeftCorner. Skipping the scroll in that case keeps the offset set
        // above.
        if (target != Rect{0, 0, 10, 10}) scrollTo(target);
    }
    updateDiagrammProgress();
}

// Chooses the insets from three sources. With a safe area, its sides are used and the toolbar's
// height is added to its top: 44 and 44 give 88. Without one, the top is the toolbar's bottom
// edge, and the other sides are either kept, as the layout pass asks, or set to zero, as loadView
// asks. The toolbar must exist, because the first case reads its frame directly.
void kivDiagViewController::applyInsets(bool keepSidesWithoutSafeArea) {
    if (!scrollView_ || !view()) return;
    const EdgeInsets safe = safeAreaInsets();
    const bool hasSafeArea = safe.top != 0 || safe.left != 0 || safe.bottom != 0 || safe.right != 0;
    EdgeInsets insets;
    if (hasSafeArea) {
        insets = EdgeInsets{safe.top + toolbar_->frame().height, safe.left, safe.bottom, safe.right};
    } else if (keepSidesWithoutSafeArea) {
        insets = scrollView_->contentInset();
        insets.top = toolbarBottom();
    } else {
        insets = EdgeInsets{toolbarBottom(), 0, 0, 0};
    }
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
}

void kivDiagViewController::viewDidLoad() {
    kivRootViewController::viewDidLoad();
    // Runs the layout step by hand, so the toolbar gets its position without waiting for the
    // platform's first layout pass.
    viewDidLayoutSubviews();
}

void kivDiagViewController::viewDidLayoutSubviews() {
    if (!toolbar_ || !scrollView_) return;
    const double t = topLayoutGuideLength();
    Rect tf = toolbar_->frame();
    // Insets and offset are touched only when the toolbar really moves, so an ordinary layout pass
    // does not disturb the user's scroll position.
    if (tf.y != t) {
        tf.y = t;
        toolbar_->setFrame(tf);
        applyInsets(true);
        const auto offset = scrollView_->contentOffset();
        // Content near the top follows the toolbar, and content scrolled further down stays put.
        // If the bar's bottom edge moves from 64 to 44, an offset of -64 gives -20 and snaps to
        // -44, while an offset of 200 gives 244 and is left alone.
        if (offset.y + toolbarBottom() < 65) scrollView_->setContentOffset({offset.x, -toolbarBottom()});
    }
    // Deferred: the toolbar is rebuilt once the layout pass is over. The rebuild reads the
    // model, so like every main-loop event it waits while a job holds the model.
    platform::RunLoop::main().postEvent([weak = weakSelf()] {
        if (auto self = weak.lock()) self->setupToolbar();
    });
}

// Works in two halves: first the selected segment and the scroll control follow the canvas's edit
// mode, then the items are chosen by spending a width budget from left to right. An optional item
// is added only if its share is still left. It can be called repeatedly, as it replaces the whole
// item list each time.
void kivDiagViewController::setupToolbar() {
    if (!toolbar_ || !editModes_ || !view()) return;
    if (diagView_) {
        // A mode that the switch does not list leaves both values as they are, so the selected
        // segment and the scroll control stay unchanged.
        long segment = -1;
        int showControl = 0;  // 1 show, -1 hide
        switch (diagView_->editMode()) {
            case EditModeView: segment = SegmentView; showControl = -1; break;
            case EditModeEdit:
            case EditModeObjectSelected:
            case EditModeHandleDrag:
            case EditModeLinkEdit: segment = SegmentEdit; showControl = 1; break;
            case EditModeNewObject:
            case EditModeNewObjectRect: segment = SegmentNewObject; showControl = 1; break;
            case EditModeNewLink:
            case EditModeLinkDrawn: segment = SegmentNewLink; showControl = 1; break;
            case EditModeDelete: segment = SegmentDelete; showControl = -1; break;
            default: break;
        }
        if (segment >= 0) editModes_->setSelectedSegmentIndex(segment);
        if (showControl > 0) scrollControl_->show();
        if (showControl < 0) scrollControl_->hide();
    }
    const double W = view()->bounds().width;
    // On a phone 375 wide this gives 355, then 245 after the fixed items and 85 after the
    // segments. That is too little for queues and Gantt, but enough for the timing item. On a
    // tablet 768 wide, 368 is left at the same point and every optional item fits.
    double b = Device::isTablet() ? W - 40 : W - 20;
    // itemForRollUpPopover takes index 0 and itemForPopover index 2, so these three must stay
    // first and in this order.
    std::vector<std::shared_ptr<BarButtonItem>> items{rollUpItem_, listItem_, optionsItem_};
    b -= kFixedItems;
    rollUpItem_->setEnabled(!diagramm() || diagramm()->kivID() != RootDiagramID);
    // The item wraps a real button, and that button holds the image for the disabled state, so the
    // state is copied to it.
    if (auto* button = dynamic_cast<Button*>(rollUpItem_->customView().get())) button->setEnabled(rollUpItem_->isEnabled());
    const double s = segmentsWidth(W);
    Rect sf = editModes_->frame();
    sf.width = s;
    editModes_->setFrame(sf);
    const bool locked = diagramm() && diagramm()->isHiddenOrLocked();
    // A hidden or locked diagram shows neither segments nor undo, so their width stays available.
    // At 320 on a phone this leaves 190 instead of 30, enough for queues, Gantt and timing.
    if (!locked) b -= s;
    // The extra 100 here and the 90 below are kept back for the items that follow: queues need 145
    // left, Gantt needs 135.
    if (b - 100 >= kSlot) {
        items.push_back(queuesItem_);
        b -= kSlot;
    }
    bool ganttLeftOut = false;
    if (b - 90 >= kSlot) {
        items.push_back(spacerItem_);
        items.push_back(ganttItem_);
        b -= kSlot;
    } else {
        ganttLeftOut = true;
    }
    if (b >= kSlot) {
        b -= kSlot;
        // The spacer normally stands before the Gantt item. When that is left out, the timing item
        // gets the spacer instead, provided 10 remain.
        if (ganttLeftOut && b >= kSpacerWidth) {
            items.push_back(spacerItem_);
            b -= kSpacerWidth;
        }
        items.push_back(kivObject::timingMode() == kivTiming::kPlan ? planTimingModeItem_ : timingModeItem_);
    }
    items.push_back(flexItem_);
    if (!locked) {
        // Undo has to come directly before the segments, because showUndoMenu finds it as the last
        // item but one.
        if (Device::isTablet() && b >= 100) {
            undoItem_->setEnabled(diagView_ && diagView_->isUndoRedoActive());
            undoItem_->setWidth(kUndoWidth);
            items.push_back(undoItem_);
        }
        items.push_back(editModesItem_);
    }
    toolbar_->setItems(items);
    if (toolbar_->frame().width != W) {
        Rect tf = toolbar_->frame();
        tf.width = W;
        toolbar_->setFrame(tf);
    }
}

// Puts the canvas into the mode of the tapped segment. The scroll control is shown for the modes
// that draw or edit and hidden for deleting and viewing. Only two segments touch the pad: new
// object opens it and view closes it, so it stays open while the user changes between the others.
void kivDiagViewController::editModeAction(long segment) {
    if (!diagView_) return;
    switch (segment) {
        case SegmentNewObject:
            diagView_->newObject();
            scrollControl_->show();
            showPadView();
            break;
        case SegmentNewLink:
            diagView_->newLink();
            scrollControl_->show();
            break;
        case SegmentDelete:
            diagView_->deleteMode();
            scrollControl_->hide();
            break;
        case SegmentEdit:
            diagView_->edit();
            scrollControl_->show();
            break;
        case SegmentView:
            diagView_->view();
            scrollControl_->hide();
            hidePadView();
            break;
        default: break;
    }
}

void kivDiagViewController::switchTiming() {
    // The timing mode is static state of kivObject, not of this screen. Anything other than kReal
    // switches back to kReal.
    kivObject::setTimingMode(kivObject::timingMode() == kivTiming::kReal ? kivTiming::kPlan : kivTiming::kReal);
    timingModeHasChanged();
}

void kivDiagViewController::openGantt() {
    if (auto d = AppServices::shared()) d->setRootViewTo(RootViewTypeGantt);
}

void kivDiagViewController::tintToolbar() {
    if (!toolbar_) return;
    toolbar_->setBarTintColor(schemeColor(kivObject::timingMode() == kivTiming::kPlan ? ctInterfaceTintPlanned : ctInterfaceTint));
}

// The tint and the choice of timing item both read the mode, so the new mode must be set before
// this is called.
void kivDiagViewController::timingModeHasChanged() {
    tintToolbar();
    setupToolbar();
    if (diagView_) diagView_->update();
}

// Colours were copied into the views when they were built, so each one is looked up and assigned
// again. Views not built yet are skipped and take the current colours on creation.
void kivDiagViewController::diagramStyleHasChanged() {
    tintToolbar();
    if (hidePadButton_) hidePadButton_->setBackgroundColor(schemeColor(ctInterfaceTint).withAlpha(0.9));
    if (auto* root = loadedView()) {
        root->setBackgroundColor(schemeColor(ctBackground));
        root->setNeedsDisplay();
    }
    if (padView_) padView_->diagramStyleHasChanged();
    if (diagView_) diagView_->fullUpdate();
}

void kivDiagViewController::setUndoState(bool active) {
    // The item does not exist until loadView has run, so an earlier call is ignored; loadView asks
    // the canvas for the state itself.
    if (undoItem_) undoItem_->setEnabled(active);
}

void kivDiagViewController::showUndoMenu() {
    if (!Device::isTablet() || !toolbar_ || !diagView_) return;
    const auto& items = toolbar_->items();
    // On a locked diagram the last item is the flexible space, whose tag is not the segments' one,
    // so no menu opens.
    if (items.size() >= 2 && items.back()->tag() == kEditModesItemTag) diagView_->showUndoMenu(items[items.size() - 2]);
}

std::shared_ptr<BarButtonItem> kivDiagViewController::itemForPopover() {
    return toolbar_ && toolbar_->items().size() > 2 ? toolbar_->items()[2] : nullptr;
}

std::shared_ptr<BarButtonItem> kivDiagViewController::itemForRollUpPopover() {
    return toolbar_ && !toolbar_->items().empty() ? toolbar_->items()[0] : nullptr;
}

// Computes where the pad and its hide button wait out of sight: 5 below the bottom edge in
// portrait, 5 beyond the left edge in landscape. With a pad 90 thick the landscape x is -95, so
// its right edge lies at -5. The button's frame is written only if a pointer is given.
Rect kivDiagViewController::padOffScreenFrame(bool portrait, double buttonThickness, Rect* button) const {
    const Rect b = loadedView() ? loadedView()->bounds() : Rect{};
    const double W = b.width, H = b.height, P = kivDiagObjectPadView::padViewHeight();
    if (portrait) {
        if (button) *button = Rect{W - 30, H + 5, 30, buttonThickness};
        return {0, H + 5, W, P};
    }
    if (button) *button = Rect{-5 - P, H - 30, buttonThickness, 30};
    return {-5 - P, 0, P, H};
}

// Places the pad, its button, the scroll view and the scroll control for the current value of
// isPadViewShown_. It sets frames without animating, so callers wrap it in an animation. In
// portrait, with a height of 480 and a pad of 90, the pad starts at 390, the scroll view is 390
// high and the control moves up to 338. Without the pad, the scroll view fills the root again.
void kivDiagViewController::layoutPad(Orientation o) {
    auto* root = loadedView();
    if (!root || !scrollView_) return;
    const double W = root->bounds().width, H = root->bounds().height, P = kivDiagObjectPadView::padViewHeight();
    if (isPadViewShown_ && padView_ && hidePadButton_) {
        if (isPortrait(o)) {
            padView_->setFrame(Rect{0, H - P, W, P});
            hidePadButton_->setFrame(Rect{W - 30, H - P + 7, 30, P - 7});
            scrollView_->setFrame(Rect{0, 0, W, H - P});
            scrollControl_->setFrame(Rect{kControlLeft, H - kControlBottom - P, kControlSize, kControlSize});
        } else {
            padView_->setFrame(Rect{0, 0, P, H});
            hidePadButton_->setFrame(Rect{0, H - 30, P - 7, 30});
            scrollView_->setFrame(Rect{P, 0, W - P, H});
            scrollControl_->setFrame(Rect{P + kControlLeft, H - kControlBottom, kControlSize, kControlSize});
        }
        return;
    }
    scrollView_->setFrame(root->bounds());
    scrollControl_->setFrame(Rect{kControlLeft, H - kControlBottom, kControlSize, kControlSize});
}

// Vertical means the landscape pad at the left edge. The insets come from the button's bounds, so
// its frame must be set first. A button 83 wide gets a left inset of 43, which leaves the last 40
// for the arrow; in portrait the arrow keeps the top 40 instead.
void kivDiagViewController::setHidePadButtonStyleFor(bool vertical) {
    if (!hidePadButton_) return;
    const Rect b = hidePadButton_->bounds();
    if (vertical) {
        hidePadButton_->setImage(screenArtwork(kSlidePadImage), ControlStateNormal);
        hidePadButton_->setImageEdgeInsets(EdgeInsets{0, b.width - 40, 0, 0});
    } else {
        hidePadButton_->setImage(screenArtwork(kSlidePadVImage), ControlStateNormal);
        hidePadButton_->setImageEdgeInsets(EdgeInsets{0, 0, b.height - 40, 0});
    }
}

// Does nothing if the pad is already shown, the application has it switched off or no view is
// loaded. The pad and button are built on first use and reused later. In both cases they start off
// screen for the current orientation, so the slide always enters from the right edge.
void kivDiagViewController::showPadView() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (isPadViewShown_ || !delegate || !delegate->isUseObjectPad() || !loadedView()) return;
    isPadViewShown_ = true;
    const Orientation o = interfaceOrientation();
    const bool portrait = isPortrait(o);
    Rect buttonFrame;
    const Rect padFrame = padOffScreenFrame(portrait, kivDiagObjectPadView::padViewHeight() - 7, &buttonFrame);
    if (padView_ && hidePadButton_) {
        padView_->setFrame(padFrame);
        hidePadButton_->setFrame(buttonFrame);
        padView_->setIsVertical(!portrait);
        padView_->setHidden(false);
        hidePadButton_->setHidden(false);
        setHidePadButtonStyleFor(!portrait);
    } else {
        padView_ = std::make_shared<kivDiagObjectPadView>(padFrame, !portrait, this);
        loadedView()->insertSubviewAbove(padView_, scrollView_.get());
        hidePadButton_ = Button::create(ButtonType::System, buttonFrame);
        hidePadButton_->setBackgroundColor(schemeColor(ctInterfaceTint).withAlpha(0.9));
        setHidePadButtonStyleFor(!portrait);
        hidePadButton_->addTarget(this, [this](Control&) { hidePadView(); }, ControlEventTouchUpInside);
        loadedView()->insertSubviewAbove(hidePadButton_, padView_.get());
    }
    Animations::animate(kPadDuration, [this, o] { layoutPad(o); });
}

// The flag is cleared first, so layoutPad inside the animation gives the scroll view its full size
// while the pad slides out. The views are only hidden afterwards, ready for the next showPadView.
void kivDiagViewController::hidePadView() {
    if (!isPadViewShown_) return;
    isPadViewShown_ = false;
    const Orientation o = interfaceOrientation();
    Animations::animate(
        kPadDuration,
        [this, o] {
            Rect buttonFrame;
            const Rect padFrame = padOffScreenFrame(isPortrait(o), kivDiagObjectPadView::padViewHeight() - 7, &buttonFrame);
            if (padView_) padView_->setFrame(padFrame);
            if (hidePadButton_) hidePadButton_->setFrame(buttonFrame);
            layoutPad(o);
        },
        [weak = weakSelf()](bool) {
            auto self = weak.lock();
            // Shown again meanwhile: the pad stays.
            if (!self || self->isPadViewShown_) return;
            if (self->padView_) self->padView_->setHidden(true);
            if (self->hidePadButton_) self->hidePadButton_->setHidden(true);
        });
}

void kivDiagViewController::willAnimateRotationToInterfaceOrientation(Orientation to, double duration) {
    if (isPadViewShown_ && padView_ && hidePadButton_) {
        // A shown pad changes edges when the device turns. It is first put off screen at its new
        // edge and then slides in during half of the rotation time.
        Rect buttonFrame;
        const Rect padFrame = padOffScreenFrame(isPortrait(to), kivDiagObjectPadView::padViewHeight() - 8, &buttonFrame);
        padView_->setFrame(padFrame);
        hidePadButton_->setFrame(buttonFrame);
        padView_->setIsVertical(!isPortrait(to));
        setHidePadButtonStyleFor(!isPortrait(to));
        Animations::animate(duration / 2, [this, to] { layoutPad(to); });
    }
    if (scrollControl_) scrollControl_->setHV();
    if (!Device::isTablet() && editModes_) {
        Rect sf{0, 0, segmentsWidth(loadedView() ? loadedView()->bounds().width : 0), kSegmentsHeight};
        editModes_->setFrame(sf);
    }
    // The new width changes the budget, so the choice of items is made again.
    setupToolbar();
}

// The point arrives in the pad's coordinates and is converted to the canvas's, which takes
// scrolling and zoom into account.
void kivDiagViewController::dragNewObjectOn(const platform::Point& p) {
    if (!padView_ || !diagView_) return;
    diagView_->dragNewObjectOn(padView_->convertPoint(p, diagView_.get()));
}

// Answers false when the pad or the canvas is missing; otherwise the canvas decides whether the
// object was added.
bool kivDiagViewController::dropNewObjectOfType(int32_t type, const platform::Point& p) {
    if (!padView_ || !diagView_) return false;
    return diagView_->addNewObjectOfType(type, padView_->convertPoint(p, diagView_.get()));
}

void kivDiagViewController::cancelDragNewObject() {
    if (diagView_) diagView_->cancelDragNewObject();
}

double kivDiagViewController::topContentInset() const { return scrollView_ ? scrollView_->contentInset().top : 0; }

// The control is detached from the scroll view before it is released. Once editModes_ is gone
// setupToolbar returns at once, so a rebuild still queued by a layout pass does nothing.
void kivDiagViewController::viewDidUnload() {
    if (scrollControl_) {
        scrollControl_->setScrollToControl(nullptr);
        scrollControl_->removeFromSuperview();
        scrollControl_.reset();
    }
    if (padView_) {
        padView_->removeFromSuperview();
        padView_.reset();
    }
    hidePadButton_.reset();
    if (diagView_) {
        diagView_->removeFromSuperview();
        diagView_.reset();
    }
    editModes_.reset();
    kivRootViewController::viewDidUnload();
}
