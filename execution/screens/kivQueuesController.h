#pragma once
// The task-queue panel: the four queues side by side (To Do, Active, Waiting, Deferred), as
// many as fit the width, over a toolbar that pages to a queue, opens the queue options and
// closes the panel.
// Rules: the selected queue is one process-wide number (-1 until the first panel settles it)
// that outlives the panel; the columns form one row of four of equal width, shifted so that
// the selected queue is in view (it becomes the rightmost visible column when it lies beyond
// the first n); a queue item is enabled only while its column is out of view. The panel owns
// no model state: every reorder and move goes through the queue model, whose change
// notification reloads the columns.
#include <array>
#include <memory>

#include "execution/screens/kivQueueControllerDelegate.h"
#include "execution/screens/kivQueuesSetupController.h"
#include "platform/ui/controllers/ViewController.h"

class kivObject;
class kivQueueView;
class kivTaskQueue;

namespace platform::ui {
class BarButtonItem;
class PopoverController;
class Toolbar;
}  // namespace platform::ui

class kivQueuesController : public platform::ui::ViewController, public kivQueuesSetupDelegate {
public:
    // The columns' layout for a panel width and the selected queue.
    struct ColumnLayout {
        int columns = 1;      // how many fit: 1 under 480 points, 2 under 720, 3 under 960, else 4
        double width = 0;     // of one column
        double offset = 0;    // x of the To Do column (0 or negative)
        // Column k out of view, that is its queue item enabled.
        std::array<bool, 4> itemEnabled{};
    };
    static ColumnLayout columnLayout(double panelWidth, int selectedQueue);
    // Whether the queue's column lies outside a panel of that width.
    static bool isOutOfView(int queue, double columnX, double panelWidth, double columnWidth);
    // The queue a left swipe (next) or right swipe (previous) selects from the columns' x
    // positions, or -1 for none.
    static int nextQueueFor(const std::array<double, 4>& columnX);
    static int prevQueueFor(const std::array<double, 4>& columnX);

    // The process-wide selected queue (0 To Do ... 3 Deferred), -1 before the first panel.
    static int selectedQueue();
    static void setSelectedQueue(int queue);

    explicit kivQueuesController(const std::shared_ptr<kivQueueControllerDelegate>& delegate);
    ~kivQueuesController() override;
    static std::shared_ptr<kivQueuesController> initWithDelegate(
        const std::shared_ptr<kivQueueControllerDelegate>& delegate);
    // A panel of `size` made and laid out once, with nothing shown and the selected queue left
    // as it was: what a first opening would build (its artwork, the cells' fonts, the queues'
    // lists) is then at hand.
    static void prepareFirstOpening(platform::Size size);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void layoutQueueViews();

    void selectToDo() { selectQueue(0); }
    void selectActive() { selectQueue(1); }
    void selectWaiting() { selectQueue(2); }
    void selectDeffered() { selectQueue(3); }
    void nextQueue();
    void prevQueue();

    void queueChangedNotification(const void* sender);
    void diagramDeletedNotification();
    void updateQueues();
    void objectSelectedIn(const kivQueueView* column);
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj);
    void close();
    void openSetup();
    void dismissQueuesSetup() override;
    void queuesChanged() override;
    void popoverControllerDidDismissPopover();

    // The four columns left to right and the toolbar's items (for tests and layout).
    kivQueueView* queueView(int queue) const;
    const std::shared_ptr<platform::ui::Toolbar>& toolbar() const { return toolbar_; }
    std::shared_ptr<platform::ui::BarButtonItem> queueItem(int queue) const;
    const std::shared_ptr<platform::ui::BarButtonItem>& setupItem() const { return setupItem_; }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return presentPopover_; }

private:
    void selectQueue(int queue);
    void tintSetupItem();
    std::array<double, 4> columnXs() const;

    std::weak_ptr<kivQueueControllerDelegate> delegate_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::array<std::shared_ptr<platform::ui::BarButtonItem>, 4> queueItems_;
    std::shared_ptr<platform::ui::BarButtonItem> setupItem_;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    std::array<std::shared_ptr<kivQueueView>, 4> queueViews_;
};
