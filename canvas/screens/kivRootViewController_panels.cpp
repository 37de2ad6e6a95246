// The panels a main screen opens from its toolbar and its options. On the tablet at most one
// popover is up at a time, held in presentPopover until it is dismissed.
#include "canvas/screens/kivRootViewController.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "exchange/kivFilesController.h"
#include "execution/screens/kivQueuesController.h"
#include "management/kivCalendarsController.h"
#include "management/kivLocationsController.h"
#include "management/kivMaterialResourcesController.h"
#include "management/kivWorkResourcesController.h"
#include "navigation/kivListNavController.h"
#include "navigation/kivNewProjectController.h"
#include "navigation/kivOptionsController.h"
#include "navigation/kivRollUpController.h"
#include "navigation/kivRollUpNavController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/PopoverController.h"

using platform::ui::PopoverController;

namespace {

// Getting a shared pointer to the screen goes through shared_from_this, so the screen must already
// be owned by a shared_ptr when a panel opens. The cast is needed because the pointer comes back
// as a base type.
std::shared_ptr<kivRootViewController> selfOf(kivRootViewController* screen) {
    return std::dynamic_pointer_cast<kivRootViewController>(screen->shared_from_this());
}

// A popover pointing from `item` (or from the top of the screen when the item is not shown).
std::shared_ptr<PopoverController> popoverFrom(kivRootViewController& screen,
                                                      const std::shared_ptr<platform::ui::ViewController>& content,
                                                      const std::shared_ptr<platform::ui::BarButtonItem>& item) {
    auto popover = PopoverController::create(content);
    // The screen holds the popover in presentPopover_, so a strong pointer in this callback would
    // make the two keep each other alive. With the weak one, a dismissal that arrives after the
    // screen has gone does nothing.
    std::weak_ptr<kivRootViewController> weak = selfOf(&screen);
    popover->didDismiss = [weak](PopoverController&) {
        if (auto s = weak.lock()) s->popoverControllerDidDismissPopover();
    };
    // An item without a shown view cannot anchor the arrow, so a 1 x 1 rectangle in the middle of
    // the top edge is used instead: for a view 1024 wide it sits at x 512, y 0. With no view
    // either, nothing is presented, yet the popover is still returned.
    if (item && item->shownView()) {
        popover->presentFromBarButtonItem(*item, platform::ui::ArrowAny, true);
    } else if (auto view = screen.view()) {
        const platform::Rect b = view->bounds();
        popover->presentFromRect({b.width / 2, 0, 1, 1}, view.get(), platform::ui::ArrowAny, true);
    }
    return popover;
}

// A centre opens after the options panel has closed (without animation on the phone, where
// the panel is modal).
void openCentre(kivRootViewController& screen, const std::shared_ptr<platform::ui::ViewController>& centre) {
    // The caller has already built the centre, since it is an argument, but it is presented only
    // after the options are told to close. A null centre still closes the options and then shows
    // nothing.
    screen.dismissOptionsAnimate(platform::ui::Device::isTablet());
    if (centre) screen.presentViewController(centre, true);
}

}  // namespace

// On the phone the panel is presented modally and presentPopover_ is not touched. On the tablet it
// replaces whatever popover is up, unlike rollUpHierarhy, which gives way to an open one.
void kivRootViewController::openOptions() {
    auto panel = kivOptionsController::initWithDelegateOpt(selfOf(this));
    if (!platform::ui::Device::isTablet()) {
        if (panel) presentViewController(panel, true);
        return;
    }
    // The old popover is dismissed before its pointer is dropped, and before the new one takes the
    // only slot. This happens even when no panel could be made.
    if (presentPopover_) {
        presentPopover_->dismiss(true);
        presentPopover_.reset();
    }
    if (panel) presentPopover_ = popoverFrom(*this, panel, itemForPopover());
}

void kivRootViewController::openList() {
    // The save comes before the list is created, so it runs even if no list results. openQueues
    // keeps the same order.
    AppDelegate_Base::saveShared();
    if (auto list = kivListNavController::initListWithDelegate(selfOf(this))) {
        list->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
        presentViewController(list, true);
    }
}

void kivRootViewController::openQueues() {
    AppDelegate_Base::saveShared();
    if (auto queues = kivQueuesController::initWithDelegate(selfOf(this))) {
        queues->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
        presentViewController(queues, true);
    }
}

void kivRootViewController::rollUpHierarhy() {
    if (!platform::ui::Device::isTablet()) {
        if (auto list = kivRollUpNavController::initWithDelegateRoolUp(selfOf(this))) presentViewController(list, true);
        return;
    }
    // Any popover already held, the options included, makes this call do nothing. The slot must be
    // empty again before the list can open on the tablet.
    if (presentPopover_) return;
    if (auto list = kivRollUpController::initWithDelegateRoolUp(selfOf(this))) {
        presentPopover_ = popoverFrom(*this, list, itemForRollUpPopover());
        // The size is taken from the list itself and applied once the popover has been created and
        // presented.
        presentPopover_->setPopoverContentSize(list->preferredContentSize());
    }
}

// This and the openers below differ only in the controller they build; openCentre does the closing
// and presenting. New project and files also receive the screen as their delegate, while the other
// centres take none.
void kivRootViewController::openCalendars() { openCentre(*this, kivCalendarsController::initCalendarsController()); }
void kivRootViewController::openWorkResources() {
    openCentre(*this, kivWorkResourcesController::initWorkResourcesController());
}
void kivRootViewController::openMaterialResources() {
    openCentre(*this, kivMaterialResourcesController::initMaterialResourcesController());
}
void kivRootViewController::openLocations() { openCentre(*this, kivLocationsController::initLocationsController()); }
void kivRootViewController::openNewProject() { openCentre(*this, kivNewProjectController::initWithDelegate(selfOf(this))); }
void kivRootViewController::openFiles(bool showLast) {
    openCentre(*this, kivFilesController::initWithDelegate(selfOf(this), showLast));
}
