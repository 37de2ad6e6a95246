/*
 * Turns one table row into a task drawing with a strip of seven buttons and routes taps back to
 * the models. The cell owns its task but holds its column weakly, so the column is checked before
 * each use. Assigning a task and changing the selection both end in resetButtons, which reads the
 * column's queue and the task's place in it to choose the buttons. Moves between queues go
 * straight to the queue manager, while priority changes and opening a diagram go through the
 * column, which owns the table. The column has to be set before the task, because the buttons are
 * worked out on assignment.
 */
#include "execution/screens/kivQueueItemCell.h"

#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/screens/kivQueueItemObjectLayer.h"
#include "execution/screens/kivQueueView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Touch.h"

using platform::Rect;

namespace kivQueueItemCell_impl {

constexpr const char* kReuseIdentifier = "QueueItemCell";
constexpr double kButtonSize = 30;

// The image name doubles as the button's accessibility identifier and as its title when no artwork
// is found.
struct ButtonSpec {
    const char* image;
    void (kivQueueItemCell::*action)();
};
// The order must match ButtonIndex: the constructor stores the buttons by position and
// resetButtons addresses them by enum value.
constexpr ButtonSpec kButtons[7] = {
    {"quePrev", &kivQueueItemCell::toPrevQueueAction},     {"navDown", &kivQueueItemCell::downPriorityAction},
    {"navBottom", &kivQueueItemCell::bottomPriorityAction}, {"fullWindowTemplate", &kivQueueItemCell::toDiagrammAction},
    {"navTop", &kivQueueItemCell::topPriorityAction},       {"navRollup", &kivQueueItemCell::upPriorityAction},
    {"queNext", &kivQueueItemCell::toNextQueueAction},
};

}  // namespace kivQueueItemCell_impl

namespace qic = kivQueueItemCell_impl;

kivQueueItemCell::kivQueueItemCell() : TableViewCell(platform::ui::CellStyle::Default, qic::kReuseIdentifier) {
    using namespace platform::ui;
    setBackgroundColor(platform::gfx::Color::clear());
    setSelectionStyle(CellSelectionStyle::None);
    View& content = contentView();
    const double w = content.bounds().width;
    const double h = content.bounds().height;
    objectLayer_ = std::make_shared<kivQueueItemObjectLayer>(content.bounds());
    objectLayer_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content.addSubview(objectLayer_);
    // Three buttons on the left, one in the centre, three mirrored on the right: a width of 320
    // gives 0, 35, 65, 145, 225, 255 and 290.
    const double xs[7] = {0, 35, 65, (w - qic::kButtonSize) / 2, w - 95, w - 65, w - 30};
    for (int b = 0; b < 7; ++b) {
        auto button = Button::create(ButtonType::Custom, {xs[b], h - 35, qic::kButtonSize, qic::kButtonSize});
        // The flexible top margin keeps the strip at the bottom as the row grows; the side margins
        // keep the middle button centred and the last three at the right edge.
        unsigned mask = FlexibleTopMargin;
        if (b == ToDiagramm) mask |= FlexibleLeftMargin | FlexibleRightMargin;
        else if (b > ToDiagramm) mask |= FlexibleLeftMargin;
        button->setAutoresizingMask(mask);
        if (auto art = screenArtwork(qic::kButtons[b].image)) button->setImage(*art);
        else button->setTitle(qic::kButtons[b].image);
        button->setAccessibilityIdentifier(qic::kButtons[b].image);
        button->setHidden(true);
        auto action = qic::kButtons[b].action;
        button->addTarget(this, [this, action](Control&) { (this->*action)(); }, ControlEventTouchUpInside);
        content.addSubview(button);
        buttons_[b] = button;
    }
}

std::shared_ptr<kivQueueItemCell> kivQueueItemCell::cellForTable(platform::ui::TableView& table) {
    // A reused cell still carries its former task and column, so the caller has to set both again.
    if (auto cell = std::dynamic_pointer_cast<kivQueueItemCell>(table.dequeueReusableCell(qic::kReuseIdentifier)))
        return cell;
    return std::make_shared<kivQueueItemCell>();
}

void kivQueueItemCell::setObject(const std::shared_ptr<kivObject>& obj) {
    object_ = obj;
    objectLayer_->setObject(obj);
    resetButtons();
}

void kivQueueItemCell::setSelected(bool selected, bool animated) {
    // The base class goes first because resetButtons reads isSelected().
    TableViewCell::setSelected(selected, animated);
    objectLayer_->setSelected(selected);
    resetButtons();
    setNeedsDisplay();
}

void kivQueueItemCell::resetButtons() {
    auto column = queueView();
    const int64_t t = column && column->queue() ? column->queue()->queueType() : 0;
    // Set before the early return, so unselected rows of the deferred queue are dimmed too.
    objectLayer_->setAlpha(t == kivTaskQueue::kDeferred ? 0.5 : 1);
    if (!isSelected() || !column || !column->queue()) {
        for (auto& b : buttons_) b->setHidden(true);
        return;
    }
    const auto& list = column->queue()->taskList();
    const auto it = std::find(list.begin(), list.end(), object_);
    // A task that is not in the list gets -1; the column's priority methods ignore such a task.
    const long i = it == list.end() ? -1 : static_cast<long>(it - list.begin());
    const long n = static_cast<long>(list.size());
    buttons_[ToDiagramm]->setHidden(false);
    buttons_[UpPriority]->setHidden(i == 0);
    // With two tasks a single step already reaches either end, so the jump buttons are hidden. In
    // a list of three the middle task shows all four priority buttons; in a list of two the first
    // shows only the down button.
    buttons_[TopPriority]->setHidden(i == 0 || n == 2);
    buttons_[DownPriority]->setHidden(i == n - 1);
    buttons_[BottomPriority]->setHidden(n == 2 || i == n - 1);
    buttons_[ToNextQueue]->setHidden(t == kivTaskQueue::kDeferred);
    buttons_[ToPrevQueue]->setHidden(t == kivTaskQueue::kToDo);
}

// Counts the name lines above the task by climbing from diagram to parent object until a folder or
// a missing parent. A task in diagram A, whose parent object lies in diagram B directly under a
// folder, gives 2. The drawing loop in kivQueueItemObjectLayer must count the same way, or the
// reserved height will not fit.
long kivQueueItemCell::objectLines(const std::shared_ptr<kivObject>& obj) {
    if (!obj || !obj->diagramm()) return 0;
    long lines = 0;
    std::shared_ptr<kivObject> o = obj;
    while (o && o->kivType() != ObjectTypeFolder) {
        auto d = o->diagramm();
        auto p = d ? d->parent() : nullptr;
        if (!p) break;
        ++lines;
        o = p;
    }
    return lines;
}

double kivQueueItemCell::objectHeightFor(const std::shared_ptr<kivObject>& obj, double width) {
    const Rect r = obj ? obj->rect() : Rect{};
    // Spreads the object's area over the drawing width (20 points of margin on each side) and
    // clamps the result to 100 to 350. A 300 by 200 object in a 340 wide table gives 60000 / 300 =
    // 200; with two name lines the row is 200 + 55 + 40 = 295 high.
    const double area = std::min(std::max(r.width * r.height / (width - 40), 100.0), 350.0);
    return area + 55 + 20.0 * objectLines(obj);
}

void kivQueueItemCell::toPrevQueueAction() {
    if (object_) kivTaskQueueManager::queueManager().moveToPreviousQueue(object_);
}
void kivQueueItemCell::toNextQueueAction() {
    if (object_) kivTaskQueueManager::queueManager().moveToNextQueue(object_);
}
void kivQueueItemCell::downPriorityAction() {
    if (auto c = queueView()) c->downPriorityObject(object_);
}
void kivQueueItemCell::bottomPriorityAction() {
    if (auto c = queueView()) c->bottomPriorityObject(object_);
}
void kivQueueItemCell::topPriorityAction() {
    if (auto c = queueView()) c->topPriorityObject(object_);
}
void kivQueueItemCell::upPriorityAction() {
    if (auto c = queueView()) c->upPriorityObject(object_);
}
void kivQueueItemCell::toDiagrammAction() {
    if (auto c = queueView()) c->showDiagrammFor(object_);
}

void kivQueueItemCell::touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) {
    if (auto touch = touches.anyObject(); touch && object_) {
        const platform::Point p = touch->locationInView(this);
        const Rect& r = objectLayer_->objectRect();
        // The timing strip is tested first and works on unselected rows too. The drawing reacts
        // only if the row was selected before the base class handles this touch.
        if (object_->isTimingPress(p, r)) openTiming(p);
        else if (isSelected() && r.contains(p))
            if (auto c = queueView()) c->showDiagrammFor(object_);
    }
    TableViewCell::touchesEnded(touches, event);
}

void kivQueueItemCell::openTiming(const platform::Point& p) {
    if (!object_ || !object_->timing() || object_->haveDrillDown()) return;
    if (auto d = object_->diagramm()) d->setLastRun(nullptr);
    // Uses the rectangle of the last drawing pass, so the point is measured against what is on
    // screen; the canvas is refreshed only if the call reports success.
    if (object_->setProgressByPoint(p, objectLayer_->objectRect()))
        if (auto app = AppDelegate_Base::sharedDelegate()) app->updateDiagrammView();
}
