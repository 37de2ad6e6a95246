/*
 * Shows the work resource that filters the task queues and lets the user pick another or clear it.
 * The root screen keeps no copy of the filter: it reads it from the shared queue manager each time
 * it refreshes. Picking pushes the resource list, whose answer arrives in selectedWorkResource;
 * picking and clearing then both go through filterChanged, which stores, refreshes, reports and
 * closes in that order. The delegate is held weakly, so the options do not keep the queue panel
 * alive.
 */
#include "execution/screens/kivQueuesSetupController.h"

#include "core/kivWorkResource.h"
#include "execution/kivTaskQueueManager.h"
#include "management/kivWorkResourceIconView.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;

namespace kivQueuesSetupController_impl {
// Used by the navigation controller and by its root, so both ask for the same size.
constexpr platform::Size kContentSize{400, 460};
// Stands in the name label while no filter is set.
constexpr const char* kNoResource = ". . .";
}  // namespace kivQueuesSetupController_impl

namespace qsc = kivQueuesSetupController_impl;

kivQueuesSetupController::kivQueuesSetupController(const std::shared_ptr<kivQueuesSetupDelegate>& delegate)
    : NavigationController(std::make_shared<kivQueuesSetupRootController>(delegate)) {
    setPreferredContentSize(qsc::kContentSize);
    setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
}

kivQueuesSetupRootController::kivQueuesSetupRootController(const std::shared_ptr<kivQueuesSetupDelegate>& delegate)
    : kivDelegate_(delegate) {
    setPreferredContentSize(qsc::kContentSize);
    setTitle("Queues options");
    // Without a delegate nothing could carry out the closing, so the Stop button is left out. Its
    // action captures the delegate weakly and not this controller.
    if (delegate) {
        std::weak_ptr<kivQueuesSetupDelegate> weak = delegate;
        navigationItem().setRightBarButtonItem(
            platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [weak](platform::ui::BarButtonItem&) {
                if (auto d = weak.lock()) d->dismissQueuesSetup();
            }));
    }
}

void kivQueuesSetupRootController::loadView() {
    using namespace platform::ui;
    // The frames below fit this nominal 320-point square, where the icon of 100 is centred by
    // margins of 110. layoutViews sets the frames for the real size.
    auto v = std::make_shared<View>(Rect{0, 0, 320, 320});
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    v->setBackgroundColor(Color::white(0.95));
    v->setAutoresizesSubviews(true);

    wrIconView_ = std::make_shared<kivWorkResourceIconView>(nullptr, Rect{110, 30, 100, 100});
    wrIconView_->setIsGhostSign(true);
    wrIconView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    v->addSubview(wrIconView_);

    wrNameLabel_ = std::make_shared<Label>(Rect{30, 150, 260, 30});
    wrNameLabel_->setBackgroundColor(Color::clear());
    wrNameLabel_->setFont(Font::boldSystemFont(17));
    wrNameLabel_->setAutoresizingMask(FlexibleWidth);
    wrNameLabel_->setTextAlignment(platform::gfx::TextAlignment::Center);
    wrNameLabel_->setText(qsc::kNoResource);
    v->addSubview(wrNameLabel_);

    wrSelect_ = Button::create(ButtonType::System, {10, 210, 300, 50});
    wrSelect_->setFont(Font::systemFont(20));
    wrSelect_->setTitle("Select working resource");
    wrSelect_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    wrSelect_->addTarget(this, [this](Control&) { selectResource(); }, ControlEventTouchUpInside);
    v->addSubview(wrSelect_);

    wrDelete_ = Button::create(ButtonType::System, {10, 290, 300, 50});
    wrDelete_->setFont(Font::systemFont(20));
    wrDelete_->setTitle("Clear working resource");
    wrDelete_->setTintColor(Color::rgba(1, 0, 0));
    wrDelete_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    wrDelete_->addTarget(this, [this](Control&) { clearResource(); }, ControlEventTouchUpInside);
    v->addSubview(wrDelete_);
    setView(v);
    // Has to come last: it writes to the icon, the label and the clear button, so all three must
    // exist by then.
    setupResource();
}

void kivQueuesSetupRootController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutViews();
}

bool kivQueuesSetupRootController::isCompactLayout(double height, double t, double b) {
    const double available = height - b - t;
    return available - t < 320;
}

// The name label stands for all four subviews in this check, since loadView makes them together.
// Positions count from the top guide, which keeps the content below the bars. The icon is centred
// by half its size: in a width of 400 the larger one of 120 starts at 140. The roomier arrangement
// ends 370 points below the guide, the compact one 270.
void kivQueuesSetupRootController::layoutViews() {
    auto v = view();
    if (!v || !wrNameLabel_) return;
    const double w = v->bounds().width;
    const double t = topLayoutGuideLength();
    if (isCompactLayout(v->bounds().height, t, bottomLayoutGuideLength())) {
        wrIconView_->setFrame({w / 2 - 45, t + 30, 90, 90});
        wrNameLabel_->setFrame({30, t + 140, w - 60, 30});
        wrSelect_->setFrame({10, t + 180, w - 20, 50});
        wrDelete_->setFrame({10, t + 220, w - 20, 50});
    } else {
        wrIconView_->setFrame({w / 2 - 60, t + 40, 120, 120});
        wrNameLabel_->setFrame({30, t + 200, w - 60, 30});
        wrSelect_->setFrame({10, t + 270, w - 20, 50});
        wrDelete_->setFrame({10, t + 320, w - 20, 50});
    }
}

// Does nothing until loadView has made the views. A resource without a name gives an empty label,
// while no resource gives the placeholder. The clear button is enabled just while there is a
// filter to clear.
void kivQueuesSetupRootController::setupResource() {
    if (!wrNameLabel_) return;
    const auto& resource = kivTaskQueueManager::queueManager().filterResource();
    wrIconView_->setWorkResource(resource);
    wrNameLabel_->setText(resource ? resource->name().value_or("") : qsc::kNoResource);
    wrDelete_->setEnabled(resource != nullptr);
}

// The list gets this controller as its selection delegate. It needs the surrounding navigation
// controller to be shown, so without one nothing happens.
void kivQueuesSetupRootController::selectResource() {
    auto self = std::dynamic_pointer_cast<kivQueuesSetupRootController>(shared_from_this());
    auto list = kivWorkResourcesListController::initWithMode(kivWorkResourcesListController::kModeSelect, self);
    if (list && navigationController()) navigationController()->pushViewController(list, true);
}

// A null resource is ignored here, so an empty answer from the list cannot remove the filter; that
// is left to clearResource.
void kivQueuesSetupRootController::selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) {
    if (resource) filterChanged(resource);
}

void kivQueuesSetupRootController::clearResource() { filterChanged(nullptr); }

// The manager must have the new filter first, because setupResource and the panel's refresh both
// read it from there. Closing comes last, after the panel has reloaded its columns. The locked
// pointer keeps the delegate alive across both calls, and without a delegate the filter is still
// stored and shown.
void kivQueuesSetupRootController::filterChanged(const std::shared_ptr<kivWorkResource>& resource) {
    kivTaskQueueManager::queueManager().setFilterResource(resource);
    setupResource();
    if (auto d = kivDelegate_.lock()) {
        d->queuesChanged();
        d->dismissQueuesSetup();
    }
}

void kivQueuesSetupRootController::dismissQueuesSetup() {
    if (auto d = kivDelegate_.lock()) d->dismissQueuesSetup();
}
