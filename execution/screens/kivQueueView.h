#pragma once
// One column of the task-queue panel: a header (icon, name, task count) and a table of the
// queue's shown tasks (`taskList`) followed by one row with the queue's description.
// The column reorders through the queue model and animates the row itself (the model posts
// nothing for a reorder); moves between queues come back as notifications and reload it.
#include <memory>

#include "platform/ui/tables/TableViewDataSource.h"
#include "platform/ui/tables/TableViewDelegate.h"
#include "platform/ui/views/View.h"

class kivObject;
class kivQueuesController;
class kivTaskQueue;

namespace platform::ui {
class Label;
class TableView;
}  // namespace platform::ui

class kivQueueView : public platform::ui::View,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate {
public:
    kivQueueView(const std::shared_ptr<kivTaskQueue>& queue, const platform::Rect& frame);

    const std::shared_ptr<kivTaskQueue>& queue() const { return queue_; }
    std::shared_ptr<kivQueuesController> parentController() const { return parent_.lock(); }
    void setParentController(const std::shared_ptr<kivQueuesController>& p) { parent_ = p; }
    platform::ui::Label& nameLabel() { return *name_; }
    platform::ui::Label& statusLabel() { return *status_; }
    const std::shared_ptr<platform::ui::TableView>& queueTable() const { return queueTable_; }
    // How many times the column reloaded (tests watch the notification-driven reloads).
    int reloadCount() const { return reloads_; }

    void updateQueue();
    void upPriorityObject(const std::shared_ptr<kivObject>& obj);
    void downPriorityObject(const std::shared_ptr<kivObject>& obj);
    void topPriorityObject(const std::shared_ptr<kivObject>& obj);
    void bottomPriorityObject(const std::shared_ptr<kivObject>& obj);
    void toDiagrammObject(const std::shared_ptr<kivObject>&) {}
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj);
    void clearSelection();

    // Table
    long numberOfSections(platform::ui::TableView&) override { return 2; }
    long numberOfRows(platform::ui::TableView& table, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

private:
    // Index of the object in the shown list, or -1.
    long indexOf(const std::shared_ptr<kivObject>& obj);
    void moveRow(long from, long to);

    std::shared_ptr<kivTaskQueue> queue_;
    std::weak_ptr<kivQueuesController> parent_;
    std::shared_ptr<platform::ui::Label> name_;
    std::shared_ptr<platform::ui::Label> status_;
    std::shared_ptr<platform::ui::TableView> queueTable_;
    bool wired_ = false;
    int reloads_ = 0;
};
