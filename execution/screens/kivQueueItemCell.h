#pragma once
// One task of a queue column: the drawing layer and, while the row is selected, a row of seven
// buttons (previous queue, down, bottom, diagram, top, up, next queue) shown by where the task
// stands in the column's list and which queue the column shows. A tap on the task's timing
// strip sets its progress as on the canvas; a tap on the drawing of a selected row opens its
// diagram.
#include <array>
#include <memory>

#include "platform/ui/tables/TableViewCell.h"

class kivObject;
class kivQueueItemObjectLayer;
class kivQueueView;

namespace platform::ui {
class Button;
class TableView;
}  // namespace platform::ui

class kivQueueItemCell : public platform::ui::TableViewCell {
public:
    // The buttons left to right.
    enum ButtonIndex { ToPrevQueue, DownPriority, BottomPriority, ToDiagramm, TopPriority, UpPriority, ToNextQueue };

    kivQueueItemCell();
    static std::shared_ptr<kivQueueItemCell> cellForTable(platform::ui::TableView& table);

    const std::shared_ptr<kivObject>& object() const { return object_; }
    void setObject(const std::shared_ptr<kivObject>& obj);
    std::shared_ptr<kivQueueView> queueView() const { return queueView_.lock(); }
    void setQueueView(const std::shared_ptr<kivQueueView>& v) { queueView_ = v; }
    kivQueueItemObjectLayer& objectLayer() { return *objectLayer_; }
    platform::ui::Button& button(ButtonIndex b) { return *buttons_[b]; }

    void setSelected(bool selected, bool animated);
    void resetButtons();

    static long objectLines(const std::shared_ptr<kivObject>& obj);
    static double objectHeightFor(const std::shared_ptr<kivObject>& obj, double width);

    void toPrevQueueAction();
    void downPriorityAction();
    void bottomPriorityAction();
    void toDiagrammAction();
    void topPriorityAction();
    void upPriorityAction();
    void toNextQueueAction();

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void openTiming(const platform::Point& p);

private:
    std::shared_ptr<kivQueueItemObjectLayer> objectLayer_;
    std::shared_ptr<kivObject> object_;
    std::weak_ptr<kivQueueView> queueView_;
    std::array<std::shared_ptr<platform::ui::Button>, 7> buttons_;
};
