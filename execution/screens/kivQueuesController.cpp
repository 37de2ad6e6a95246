/*
 * Builds the panel of four queue columns and its toolbar, and decides which columns are in view
 * for a given width. Toolbar taps and swipes end in selectQueue, which stores the process-wide
 * selection and, when the wanted column lies outside the panel, runs layoutQueueViews in an
 * animation. That layout is derived afresh from the panel width and the selection, so the
 * selection has to be stored before it runs. Queue changes and diagram deletions come in as
 * notifications registered in loadView and removed by the destructor. The options screen calls
 * back through queuesChanged and dismissQueuesSetup.
 */
#include "execution/screens/kivQueuesController.h"

#include <cmath>

#include "canvas/screens/ScreenArtwork.h"
#include "core/kivDiagramm.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/screens/kivQueueView.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/views/Animations.h"

using platform::Rect;
using platform::ui::BarButtonItem;
using platform::ui::BarItemStyle;

namespace kivQueuesController_impl {

constexpr const char* kQueueImages[4] = {"queToDo", "queActive", "queWaiting", "queDeffered"};
constexpr const char* kOptionsImage = "dveOptions7.png";
constexpr double kSelectAnimation = 0.4;

// The number lives on the heap and is not freed, so the pointer held by the reset callback stays
// valid for the whole process. A reset puts back -1, which makes the next panel choose its queue
// again.
int& selected() {
    static int* made = [] {
        auto* s = new int(-1);
        platform::registerReset("kivQueuesController.selected", [s] { *s = -1; });
        return s;
    }();
    return *made;
}

// Without artwork of that name the button shows the name itself as its title, so the item stays
// usable. The width of 50 holds until layoutQueueViews sets one from the panel width.
std::shared_ptr<BarButtonItem> imageItem(const std::string& image, std::function<void()> action) {
    auto act = [action = std::move(action)](BarButtonItem&) { action(); };
    auto art = screenArtwork(image);
    auto item = art ? BarButtonItem::withImage(*art, BarItemStyle::Plain, act)
                    : BarButtonItem::withTitle(image, BarItemStyle::Plain, act);
    item->setWidth(50);
    return item;
}

}  // namespace kivQueuesController_impl

namespace qci = kivQueuesController_impl;

int kivQueuesController::selectedQueue() { return qci::selected(); }
void kivQueuesController::setSelectedQueue(int queue) { qci::selected() = queue; }

// The subtraction of 1 gives the right edge a point of slack, so a rounded x does not count as
// hidden. To Do is tested on the left and Deferred on the right because the row's ends cannot pass
// the opposite edge: columnLayout keeps the offset at 0 or below and Deferred's x at 0 or above.
bool kivQueuesController::isOutOfView(int queue, double x, double panelWidth, double columnWidth) {
    const bool left = x < 0;
    const bool right = x - 1 > panelWidth - columnWidth;
    if (queue == kivTaskQueue::kToDo) return left;
    if (queue == kivTaskQueue::kDeferred) return right;
    return left || right;
}

// A width of 768 gives 3 columns of 256. With queue 3 selected the offset is 256 * (3 - 1 - 3) =
// -256, so the columns start at -256, 0, 256 and 512 and just the To Do item is enabled. With
// queue 0 selected the offset is 0, Deferred starts at 768, and its item is the enabled one. A
// selection of -1 also gives offset 0.
kivQueuesController::ColumnLayout kivQueuesController::columnLayout(double panelWidth, int selectedQueue) {
    ColumnLayout l;
    l.columns = panelWidth < 480 ? 1 : panelWidth < 720 ? 2 : panelWidth < 960 ? 3 : 4;
    l.width = panelWidth / l.columns;
    l.offset = selectedQueue < l.columns ? 0 : l.width * (l.columns - 1 - selectedQueue);
    for (int k = 0; k < 4; ++k) {
        const double x = l.offset + k * l.width;
        // The To Do item only looks to the left (its column never lies to the right).
        l.itemEnabled[k] = k == 0 ? x < 0 : (x < 0 || x - 1 > panelWidth - l.width);
    }
    return l;
}

// Finds the first column that starts at or right of the panel's left edge and names the one after
// it. In a 400-point panel showing Active the positions are -400, 0, 400 and 800, so the answer is
// 2. When Deferred alone is in view the answer is -1, so there is no wrap-around.
int kivQueuesController::nextQueueFor(const std::array<double, 4>& x) {
    if (x[0] >= 0) return 1;
    if (x[1] >= 0) return 2;
    if (x[2] >= 0) return 3;
    return -1;
}

// Searches from the right for the nearest column hidden on the left. With positions -400, 0, 400
// and 800 that is To Do, 0. Once To Do is at 0 or further right nothing is hidden there and the
// answer is -1.
int kivQueuesController::prevQueueFor(const std::array<double, 4>& x) {
    if (x[2] < 0) return 2;
    if (x[1] < 0) return 1;
    if (x[0] < 0) return 0;
    return -1;
}

kivQueuesController::kivQueuesController(const std::shared_ptr<kivQueueControllerDelegate>& delegate)
    : delegate_(delegate) {
    // A later panel keeps the queue chosen earlier; the search below runs just while the selection
    // is still -1.
    if (selectedQueue() != -1) return;
    auto& m = kivTaskQueueManager::queueManager();
    // Active is the choice when all four queues are empty. Otherwise the first queue with tasks
    // wins, from left to right: with To Do and Active empty and tasks in Waiting, the pick is 2.
    int pick = kivTaskQueue::kActive;
    const kivTaskQueueManager::QueuePtr queues[] = {m.queueToDo(), m.queueActive(), m.queueWaiting(),
                                                    m.queueDeferred()};
    for (int k = 0; k < 4; ++k) {
        if (!queues[k]->tasks().empty()) {
            pick = k;
            break;
        }
    }
    setSelectedQueue(pick);
}

// The notification closures hold a plain pointer to this panel, so they must be gone before the
// panel is.
kivQueuesController::~kivQueuesController() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

void kivQueuesController::prepareFirstOpening(platform::Size size) {
    class NoDelegate : public kivQueueControllerDelegate {
    public:
        void dismissQueues() override {}
        void showDiagrammFor(const std::shared_ptr<kivObject>&) override {}
    };
    // Read before the panel is made, because its constructor replaces a selection of -1. Without
    // the restore at the end, this trial panel would settle the queue for the user's first one.
    const int selected = selectedQueue();
    {
        // The panel keeps a weak reference to its delegate, so this one is gone as soon as the
        // statement ends; the calls to the delegate check for that. The inner block releases the
        // panel before the selection is restored.
        auto panel = initWithDelegate(std::make_shared<NoDelegate>());
        auto v = panel->view();
        v->setFrame({{0, 0}, size});
        v->layoutIfNeeded();
    }
    // The user's first panel picks the queue to show from the queues as they are then.
    setSelectedQueue(selected);
}

// loadView and openSetup call shared_from_this, which needs the panel to be owned by a shared_ptr,
// so create panels through here or with make_shared.
std::shared_ptr<kivQueuesController> kivQueuesController::initWithDelegate(
    const std::shared_ptr<kivQueueControllerDelegate>& delegate) {
    return std::make_shared<kivQueuesController>(delegate);
}

void kivQueuesController::loadView() {
    using namespace platform::ui;
    // The frames here are for a nominal size of 1000 x 500, with four columns of 250.
    // layoutQueueViews replaces the column frames once the real width is known.
    auto root = std::make_shared<View>(Rect{0, 0, 1000, 500});
    root->setBackgroundColor(platform::gfx::Color::white(1));
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto& m = kivTaskQueueManager::queueManager();
    const kivTaskQueueManager::QueuePtr queues[] = {m.queueToDo(), m.queueActive(), m.queueWaiting(),
                                                    m.queueDeferred()};
    for (int k = 0; k < 4; ++k) {
        auto column = std::make_shared<kivQueueView>(queues[k], Rect{250.0 * k, 0, 250, 500});
        column->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleHeight);
        column->setParentController(std::dynamic_pointer_cast<kivQueuesController>(shared_from_this()));
        root->addSubview(column);
        column->updateQueue();
        queueViews_[k] = column;
    }
    toolbar_ = std::make_shared<Toolbar>(Rect{0, 450, 1000, 50});
    toolbar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    toolbar_->sizeToFit();
    Rect tf = toolbar_->frame();
    // sizeToFit may have changed the height, so the bar is moved to end at 500 again: a height of
    // 44 gives a y of 456. It is added after the columns because they reach down behind it and
    // would otherwise cover it.
    tf.y = 500 - tf.height;
    toolbar_->setFrame(tf);
    root->addSubview(toolbar_);

    // The toolbar and the gesture recognizers belong to the panel and its view. Strong references
    // in their actions would form a cycle that keeps the panel alive, hence the weak one.
    auto self = std::weak_ptr<kivQueuesController>(std::dynamic_pointer_cast<kivQueuesController>(shared_from_this()));
    auto call = [self](void (kivQueuesController::*op)()) {
        return [self, op] {
            if (auto s = self.lock()) ((*s).*op)();
        };
    };
    queueItems_[0] = qci::imageItem(qci::kQueueImages[0], call(&kivQueuesController::selectToDo));
    queueItems_[1] = qci::imageItem(qci::kQueueImages[1], call(&kivQueuesController::selectActive));
    queueItems_[2] = qci::imageItem(qci::kQueueImages[2], call(&kivQueuesController::selectWaiting));
    queueItems_[3] = qci::imageItem(qci::kQueueImages[3], call(&kivQueuesController::selectDeffered));
    setupItem_ = qci::imageItem(qci::kOptionsImage, call(&kivQueuesController::openSetup));
    auto closeItem = BarButtonItem::system(SystemItem::Stop, [self](BarButtonItem&) {
        if (auto s = self.lock()) s->close();
    });
    toolbar_->setItems({queueItems_[0], queueItems_[1], queueItems_[2], queueItems_[3], setupItem_,
                        BarButtonItem::flexibleSpace(), closeItem});
    tintSetupItem();

    auto left = std::make_shared<SwipeGestureRecognizer>();
    left->setDirection(SwipeLeft);
    left->addAction([self](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended)
            if (auto s = self.lock()) s->nextQueue();
    }, this);
    root->addGestureRecognizer(left);
    auto right = std::make_shared<SwipeGestureRecognizer>();
    right->setDirection(SwipeRight);
    right->addAction([self](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended)
            if (auto s = self.lock()) s->prevQueue();
    }, this);
    root->addGestureRecognizer(right);

    // Both observers are registered with this panel as their owner, the key by which the
    // destructor removes them. They take notifications from any sender, and
    // queueChangedNotification sorts out which columns are concerned.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(TaskQueueNotification, nullptr,
                       [this](const platform::Notification& n) { queueChangedNotification(n.sender); }, this);
    center.addObserver(DiagramDeletedNotification, nullptr,
                       [this](const platform::Notification&) { diagramDeletedNotification(); }, this);
    setView(root);
}

void kivQueuesController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutQueueViews();
}

void kivQueuesController::layoutQueueViews() {
    auto v = view();
    if (!v || !toolbar_) return;
    const Rect b = v->bounds();
    double y0 = b.y;
    double h = b.height;
    const auto insets = safeAreaInsets();
    // This must come before the top inset is taken off h, since the bar is placed against the full
    // height. With a height of 800, a bar of 50 and a bottom inset of 34, its y is 716.
    if (insets.bottom != 0) {
        toolbar_->sizeToFit();
        Rect tf = toolbar_->frame();
        tf.y = h - tf.height - insets.bottom;
        toolbar_->setFrame(tf);
    }
    // Top insets up to 20 leave the columns at the top edge. A larger one moves them down and
    // shortens them by the same amount: 47 in a height of 800 gives y 47 and height 753.
    if (insets.top > 20) {
        y0 = insets.top;
        h -= insets.top;
    }
    const ColumnLayout l = columnLayout(b.width, selectedQueue());
    for (int k = 0; k < 4; ++k) {
        if (queueViews_[k]) queueViews_[k]->setFrame({l.offset + k * l.width, y0, l.width, h});
        if (queueItems_[k]) queueItems_[k]->setEnabled(l.itemEnabled[k]);
    }
    // An eighth of the panel, but at least 40: a width of 768 gives 96 and a width of 300 gives
    // 40. The four queue items and the options item together take five eighths of a wide panel.
    const double itemWidth = std::max(40.0, std::round(b.width * 0.125));
    for (auto& item : queueItems_)
        if (item) item->setWidth(itemWidth);
    if (setupItem_) setupItem_->setWidth(itemWidth);
}

std::array<double, 4> kivQueuesController::columnXs() const {
    std::array<double, 4> x{};
    for (int k = 0; k < 4; ++k) x[k] = queueViews_[k] ? queueViews_[k]->frame().x : 0;
    return x;
}

// The queue must be 0 to 3, as it indexes the arrays unchecked. The selection is stored even when
// there is no view yet, and layoutQueueViews reads it from there. A column already in view is left
// where it is, so the row does not shift under the user.
void kivQueuesController::selectQueue(int queue) {
    setSelectedQueue(queue);
    auto v = view();
    if (!v || !queueViews_[queue]) return;
    const double x = queueViews_[queue]->frame().x;
    if (isOutOfView(queue, x, v->bounds().width, queueViews_[queue]->frame().width))
        platform::ui::Animations::animate(qci::kSelectAnimation, [this] { layoutQueueViews(); });
}

void kivQueuesController::nextQueue() {
    const int q = nextQueueFor(columnXs());
    if (q >= 0) selectQueue(q);
}

void kivQueuesController::prevQueue() {
    const int q = prevQueueFor(columnXs());
    if (q >= 0) selectQueue(q);
}

// A null sender reloads all the columns. Otherwise the sender is compared by address with each
// column's queue, so just the changed queue's column reloads.
void kivQueuesController::queueChangedNotification(const void* sender) {
    for (auto& column : queueViews_)
        if (column && (sender == nullptr || sender == column->queue().get())) column->updateQueue();
}

void kivQueuesController::diagramDeletedNotification() { updateQueues(); }

// The tint is refreshed along with the columns because a change of the filter resource arrives
// here too, through queuesChanged.
void kivQueuesController::updateQueues() {
    for (auto& column : queueViews_)
        if (column) column->updateQueue();
    tintSetupItem();
}

// Red tells the user that a filter is hiding tasks. Passing no colour takes the item back to its
// default tint.
void kivQueuesController::tintSetupItem() {
    if (!setupItem_) return;
    if (kivTaskQueueManager::queueManager().filterResource())
        setupItem_->setTintColor(platform::gfx::Color::rgba(1, 0, 0));
    else
        setupItem_->setTintColor(std::nullopt);
}

// Clearing the other columns keeps the selection to one column across the panel.
void kivQueuesController::objectSelectedIn(const kivQueueView* column) {
    for (auto& other : queueViews_)
        if (other && other.get() != column) other->clearSelection();
}

void kivQueuesController::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (auto d = delegate_.lock()) d->showDiagrammFor(obj);
}

void kivQueuesController::close() {
    if (auto d = delegate_.lock()) d->dismissQueues();
}

// Gives null for numbers outside 0 to 3, and also before loadView has made the columns.
kivQueueView* kivQueuesController::queueView(int queue) const {
    return queue >= 0 && queue < 4 ? queueViews_[queue].get() : nullptr;
}

std::shared_ptr<BarButtonItem> kivQueuesController::queueItem(int queue) const {
    return queue >= 0 && queue < 4 ? queueItems_[queue] : nullptr;
}

void kivQueuesController::popoverControllerDidDismissPopover() { presentPopover_.reset(); }

void kivQueuesController::queuesChanged() { updateQueues(); }

void kivQueuesController::openSetup() {
    auto self = std::dynamic_pointer_cast<kivQueuesController>(shared_from_this());
    auto setup = std::make_shared<kivQueuesSetupController>(self);
    if (!platform::ui::Device::isTablet()) {
        presentViewController(setup, true);
        return;
    }
    // A popover still open from an earlier tap is dismissed before its pointer is replaced.
    if (presentPopover_) presentPopover_->dismiss(true);
    presentPopover_ = platform::ui::PopoverController::create(setup);
    // The panel owns the popover, so its dismissal closure holds the panel weakly to avoid a
    // cycle.
    std::weak_ptr<kivQueuesController> weak = self;
    presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
        if (auto s = weak.lock()) s->popoverControllerDidDismissPopover();
    };
    // The popover points at the options button when that has a view on screen. Otherwise it is
    // anchored to a one-point square at the middle of the panel's bottom edge.
    if (setupItem_ && setupItem_->shownView())
        presentPopover_->presentFromBarButtonItem(*setupItem_, platform::ui::ArrowAny, true);
    else if (auto v = view())
        presentPopover_->presentFromRect({v->bounds().width / 2, v->bounds().height - 1, 1, 1}, v.get(),
                                         platform::ui::ArrowAny, true);
}

// Undoes whichever presentation openSetup used. Releasing the popover here lets the next openSetup
// start without one, and with nothing presented the call does nothing.
void kivQueuesController::dismissQueuesSetup() {
    if (platform::ui::Device::isTablet() && presentPopover_) {
        presentPopover_->dismiss(true);
        presentPopover_.reset();
        return;
    }
    if (presentedViewController()) dismissViewController(true);
}
