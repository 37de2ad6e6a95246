// The Gantt screen's toolbar and its side of list-order editing.
//
// Items never change after the view is built, only their enabled state and the two switch
// images. From the end the positions are the same on tablet (12 items) and phone (10): list
// order at count − 4, new object (tablet only) at count − 6, plan switch at count − 2, real
// switch at count − 1.
#include <functional>

#include "canvas/screens/ScreenArtwork.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppServices.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttViewController.h"
#include "navigation/kivListOrderController.h"
#include "navigation/kivListOrderView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"

using platform::Rect;
using namespace platform::ui;

namespace gantttoolbar {

// The item width is also the side of the square roll-up button, so that the custom view lines up
// with the image items.
constexpr double kItemWidth = 30, kSpacerWidth = 10;
constexpr const char* kResetTitleKey = "Reset order numbers for...";
constexpr const char* kCancelKey = "Cancel";
constexpr const char* kOnlyThisKey = "only this diagram";
constexpr const char* kIncludeNestedKey = "include nested";

// Without artwork the item shows the image name as its title. An item is made either way, so the
// positions the other methods count on do not shift.
std::shared_ptr<BarButtonItem> imageItem(const char* image, std::function<void()> action) {
    auto act = [action](BarButtonItem&) { action(); };
    auto art = screenArtwork(image);
    auto item = art ? BarButtonItem::withImage(*art, BarItemStyle::Bordered, act)
                    : BarButtonItem::withTitle(image, BarItemStyle::Bordered, act);
    item->setWidth(kItemWidth);
    return item;
}

// When the artwork is missing the item keeps the picture it had.
void setItemImage(BarButtonItem& item, const char* image) {
    if (auto art = screenArtwork(image)) item.setImage(*art);
}

}  // namespace gantttoolbar

void kivGanttViewController::makeToolbarItems() {
    using namespace gantttoolbar;
    // Roll-up is a real button inside a custom item because it needs two things the image items
    // here do not use: a separate picture for the disabled state and a long press beside the tap.
    auto rollUpButton = Button::create(ButtonType::System, Rect{0, 0, kItemWidth, kItemWidth});
    if (auto art = screenArtwork("dveRollUp.png")) rollUpButton->setImage(*art, ControlStateNormal);
    if (auto art = screenArtwork("dveRoot.png")) rollUpButton->setImage(*art, ControlStateDisabled);
    rollUpButton->addTarget(this, [this](Control&) { rollUp(); }, ControlEventTouchUpInside);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addAction(
        [this](GestureRecognizer& g) {
            // A long press reports several states while the finger is down and when it lifts;
            // acting on the first alone runs the handler once per press.
            if (g.state() == GestureState::Began) handleRollUpHierarhy();
        },
        this);
    rollUpButton->addGestureRecognizer(press);
    auto rollUpItem = BarButtonItem::withCustomView(rollUpButton);
    rollUpItem->setWidth(kItemWidth);
    // The order is a contract with the methods that find items by index. On the tablet options is
    // 2, new object 6, list order 8, plan 10 and real 11; on the phone options is 2, list order 6,
    // plan 8 and real 9. Adding or moving an item means checking each of those lookups.
    items_ = {rollUpItem,
              imageItem("dveList.png", [this] { openList(); }),
              imageItem("dveOptions7.png", [this] { openOptions(); }),
              BarButtonItem::fixedSpace(kSpacerWidth),
              imageItem("dveFlow.png", [this] { openFlowChart(); }),
              BarButtonItem::flexibleSpace()};
    if (Device::isTablet()) {
        items_.push_back(imageItem("dveObject.png", [this] { addNewObject(); }));
        items_.push_back(BarButtonItem::fixedSpace(kSpacerWidth));
    }
    items_.push_back(imageItem("dveListOrder.png", [this] { resetListOrders(); }));
    items_.push_back(BarButtonItem::fixedSpace(kSpacerWidth));
    items_.push_back(imageItem("planTiming.png", [this] { planTimingSwitch(); }));
    items_.push_back(imageItem("realTiming.png", [this] { realTimingSwitch(); }));
    toolbar_->setItems(items_);
}

// The bar is found by its tag in the loaded view, not through toolbar_. The result is null when
// there is no such view or bar, so callers check it.
Toolbar* kivGanttViewController::toolbar() const {
    auto* root = loadedView();
    return root ? dynamic_cast<Toolbar*>(root->viewWithTag(kToolbarTag)) : nullptr;
}

// This is the bar's bottom edge, not its own height: a bar at y 20 that is 44 high gives 64.
// Without a bar it is 0.
double kivGanttViewController::toolbarHeight() const {
    auto* bar = toolbar();
    return bar ? bar->frame().y + bar->frame().height : 0;
}

void kivGanttViewController::setupToolbar() {
    auto* bar = toolbar();
    if (!bar) return;
    // makeToolbarItems must have run before this, because the positions below are read without a
    // size check.
    const auto& items = bar->items();
    const size_t count = items.size();
    // Roll-up is off only on the root diagram; with no diagram it stays on.
    const bool rollUpOn = !diagramm() || diagramm()->kivID() != RootDiagramID;
    items[0]->setEnabled(rollUpOn);
    // The disabled picture belongs to the button's own state, so the button is switched as well as
    // the item around it.
    if (auto* button = dynamic_cast<Button*>(items[0]->customView().get())) button->setEnabled(rollUpOn);
    // A hidden or locked diagram turns off renumbering and new objects, while no diagram at all
    // counts as editable.
    const bool editable = !diagramm() || !diagramm()->isHiddenOrLocked();
    items[count - 4]->setEnabled(editable);
    // The tablet test matters: on the phone's 10 items, count − 6 is index 4, the flow chart item,
    // which must stay enabled.
    if (Device::isTablet()) items[count - 6]->setEnabled(editable);
    updateToollbarTiming();
}

// The pictures are read from the cache's switches, so a caller changes the switch first and calls
// this afterwards.
void kivGanttViewController::updateToollbarTiming() {
    auto* bar = toolbar();
    if (!bar || !ganttCache_) return;
    const auto& items = bar->items();
    const size_t count = items.size();
    gantttoolbar::setItemImage(*items[count - 2], ganttCache_->isPlanTimingOn() ? "planTiming.png" : "planTimingOff.png");
    gantttoolbar::setItemImage(*items[count - 1], ganttCache_->isRealTimingOn() ? "realTiming.png" : "realTimingOff.png");
}

// The edit frame is hidden because the bar it surrounds may no longer be drawn after the switch.
// The cache must exist by now, as it is used without a check.
void kivGanttViewController::planTimingSwitch() {
    ganttCache_->setIsPlanTimingOn(!ganttCache_->isPlanTimingOn());
    if (graphView_) graphView_->hideFrame();
    updateToollbarTiming();
    updateDiagrammView(true);
}

void kivGanttViewController::realTimingSwitch() {
    ganttCache_->setIsRealTimingOn(!ganttCache_->isRealTimingOn());
    if (graphView_) graphView_->hideFrame();
    updateToollbarTiming();
    updateDiagrammView(true);
}

// Clearing the focus row is what makes this a new object: cardObject returns null, so
// openObjectStage uses the toolbar button and never reads the empty rectangle or the null view.
void kivGanttViewController::addNewObject() {
    focusItem_.reset();
    openObjectStage(0, Rect{}, nullptr);
}

// Index 2 is the options item on both tablet and phone, since the tablet's extra items come later
// in the bar.
std::shared_ptr<BarButtonItem> kivGanttViewController::itemForPopover() {
    auto* bar = toolbar();
    return bar && bar->items().size() > 2 ? bar->items()[2] : nullptr;
}

std::shared_ptr<BarButtonItem> kivGanttViewController::itemForRollUpPopover() {
    auto* bar = toolbar();
    return bar && !bar->items().empty() ? bar->items()[0] : nullptr;
}

// ---- list order ----

void kivGanttViewController::openListOrderForItem(const std::shared_ptr<kivGanttCacheItem>& item) {
    if (!item) return;
    focusItem_ = item;
    if (graphView_) graphView_->hideFrame();
    if (!Device::isTablet()) {
        dismissTip();
        dismissListOrder();
        // The row is set again after the two closing calls, so the picker has its object whatever
        // they did to the focus.
        focusItem_ = item;
    }
    showListOrderPicker(item);
}

// The picker is handed the screen, not the row, and gets its object through object(). focusItem_
// must therefore be set before this runs; `item` only supplies the tablet popover's anchor.
void kivGanttViewController::showListOrderPicker(const std::shared_ptr<kivGanttCacheItem>& item) {
    auto self = std::static_pointer_cast<kivGanttViewController>(shared_from_this());
    if (!Device::isTablet()) {
        if (!view()) return;
        listOrderView_ = kivListOrderView::make(view()->bounds(), self);
        view()->addSubview(listOrderView_);
        return;
    }
    if (presentPopover()) {
        presentPopover()->dismiss(true);
        setPresentPopover(nullptr);
    }
    if (!namesView_ || !ganttCache_) return;
    auto popover = platform::ui::PopoverController::create(kivListOrderController::initWithDelegate(self));
    std::weak_ptr<kivGanttViewController> weak = self;
    // The picker shares the card's dismissal handler, so a tap outside it also hides the edit
    // frame and clears the focus row.
    popover->didDismiss = [weak](platform::ui::PopoverController& p) {
        if (auto s = weak.lock()) s->popoverControllerDidDismissPopover(p);
    };
    popover->presentFromRect(ganttCache_->itemListOrderRect(item), namesView_.get(), platform::ui::ArrowLeft, true);
    setPresentPopover(popover);
}

std::shared_ptr<kivObject> kivGanttViewController::object() { return focusItem_ ? focusItem_->obj() : nullptr; }

// On the tablet this closes whichever popover the screen holds, an object card included. The focus
// row is not cleared here.
void kivGanttViewController::dismissListOrder() {
    if (Device::isTablet() && presentPopover()) {
        presentPopover()->dismiss(true);
        setPresentPopover(nullptr);
    }
    if (listOrderView_) {
        listOrderView_->close();
        listOrderView_.reset();
    }
}

// A new number can move the row, so the chart is refreshed first and the row's rectangle is read
// afterwards, to scroll to its new place. The focus row is not cleared here, so the picker can go
// on changing the same object.
void kivGanttViewController::updateListOrder() {
    updateDiagrammView(true);
    if (graphView_) graphView_->hideFrame();
    if (focusItem_ && namesScrollView_) namesScrollView_->scrollRectToVisible(ganttCache_->itemNamesRect(focusItem_), false);
}

void kivGanttViewController::resetListOrders() {
    using namespace gantttoolbar;
    auto sheet = AlertController::create(platform::localized(kResetTitleKey), "", AlertStyle::ActionSheet);
    std::weak_ptr<kivGanttViewController> weak = std::static_pointer_cast<kivGanttViewController>(shared_from_this());
    // Each call makes a handler bound to one index, and the indices must match those
    // resetListOrdersAnswer accepts. Cancel gets an empty handler and so changes nothing.
    auto answer = [weak](long index) {
        return [weak, index] {
            if (auto self = weak.lock()) self->resetListOrdersAnswer(index);
        };
    };
    sheet->addAction({platform::localized(kOnlyThisKey), AlertActionStyle::Default, answer(0)});
    sheet->addAction({platform::localized(kIncludeNestedKey), AlertActionStyle::Default, answer(1)});
    sheet->addAction({platform::localized(kCancelKey), AlertActionStyle::Cancel, {}});
    // The sheet points at the list-order button: index 12 − 4 = 8 on the tablet, 10 − 4 = 6 on the
    // phone.
    if (auto* bar = toolbar(); bar && bar->items().size() >= 4) sheet->setSourceBarButtonItem(bar->items()[bar->items().size() - 4]);
    sheet->show(true, this);
}

// Index 0 passes false and renumbers this diagram alone; index 1 passes true and includes the
// nested ones. Other indices are rejected first, so they cannot be taken for "only this diagram".
void kivGanttViewController::resetListOrdersAnswer(long buttonIndex) {
    if (!diagramm() || (buttonIndex != 0 && buttonIndex != 1)) return;
    diagramm()->fixSortedInListOrder(buttonIndex == 1);
    updateDiagrammView(true);
}
