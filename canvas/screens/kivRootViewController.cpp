// The root-screen base: creation, the notifications, the contract's base answers and the
// closing of panels.
#include "canvas/screens/kivRootViewController.h"

#include "canvas/screens/kivWaitScreen.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppServices.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/screens/kivQueuesController.h"
#include "platform/foundation/runtime/IdleWork.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/views/Look.h"

kivRootViewController::kivRootViewController() = default;

kivRootViewController::~kivRootViewController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void kivRootViewController::setUpWithDiagramm(const std::shared_ptr<kivDiagramm>& diagramm) {
    diagramm_ = diagramm;
    presentPopover_.reset();
    waitedData_.reset();
    waitScreen_.reset();
    pwString_.reset();
    isDataReady_ = false;
    pwEncoding_ = kUTF8Encoding;
    // Observers hold no reference: the destructor removes them, and both run on the main
    // thread (the posts come through the idle notification queue).
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        DiagramReplacedNotification, nullptr,
        [this](const platform::Notification& n) {
            if (!diagramm_) return;
            if (auto* replacing = n.info<std::shared_ptr<kivDiagramm>>(std::to_string(diagramm_->kivID()))) {
                diagramReplacedNotification(*replacing);
            }
        },
        this);
    center.addObserver(
        ObjectDidChangedNotification, nullptr,
        [this](const platform::Notification& n) { objectCangedNotification(n.sender); }, this);
    // The task queues open over this screen: their first opening costs what later ones do. What
    // the preparation makes lives for the process, so a screen made again asks for nothing.
    platform::doOnceWhenIdle("queues.panel",
                             [] { kivQueuesController::prepareFirstOpening(platform::ui::Device::screenSize()); });
}

void kivRootViewController::loadView() {
    auto v = std::make_shared<platform::ui::View>(platform::Rect{{0, 0}, platform::ui::Device::screenSize()});
    v->setBackgroundColor(platform::ui::look::groupedBackground());
    v->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    setView(v);
}

void kivRootViewController::viewDidUnload() {
    if (platform::ui::Device::isTablet() && presentPopover_) {
        presentPopover_->dismiss(false);
        presentPopover_.reset();
    }
}

void kivRootViewController::objectCangedNotification(const void* sender) {
    updateDiagrammView(sender != nullptr && sender == diagramm_.get());
}

void kivRootViewController::diagramReplacedNotification(const std::shared_ptr<kivDiagramm>& replacing) {
    if (replacing) showDiagramm(replacing->kivID());
}

void kivRootViewController::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (!obj) return;
    if (auto d = obj->diagramm()) showDiagramm(d->kivID());
}

void kivRootViewController::dismissList() {
    if (presentsPanel()) dismissViewController(true);
}

void kivRootViewController::dismissQueues() {
    if (presentsPanel()) dismissViewController(true);
}

bool kivRootViewController::canExportFormat(int32_t format) {
    // Codes 1, 2 and 4 are never asked; 1 and 4 answer YES as the format list always did.
    return format == ExportFormatPrint || format == 1 || format == ExportFormatPDF || format == 4;
}

bool kivRootViewController::isIncludeDrillDowns() {
    if (!diagramm_) return false;
    for (const auto& o : diagramm_->kivObjects()) {
        if (o->haveDrillDown()) return true;
    }
    return false;
}

bool kivRootViewController::haveTOCMarks() { return diagramm_ && diagramm_->isHaveTOCMark(); }

void kivRootViewController::clearTOCMarks() {
    if (!diagramm_) return;
    diagramm_->clearTOCMarks();
    analyseAsProjectNext();
}

void kivRootViewController::setRootViewTo(int64_t type) {
    dismissOptionsAnimate(false);
    if (type == rootViewType()) return;
    if (auto d = AppServices::shared()) d->setRootViewTo(type);
}

void kivRootViewController::dismissOptionsAnimate(bool animated) {
    if (platform::ui::Device::isTablet() && presentPopover_) {
        presentPopover_->dismiss(animated);
        presentPopover_.reset();
    } else if (presentsPanel()) {
        dismissViewController(animated);
    }
}

void kivRootViewController::popoverControllerDidDismissPopover() { presentPopover_.reset(); }

