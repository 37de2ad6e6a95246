/*
 * Builds a fixed header over a two-section table and serves the task rows straight from the
 * queue's current list. The table gets its data source only in the first updateQueue, which must
 * run once a shared pointer owns the column. A priority change looks up the task's index, changes
 * the queue and then moves the row, so table and list agree without a reload. Selections and
 * diagram requests go up to the controller, which is held weakly; they are dropped if it is gone.
 */
#include "execution/screens/kivQueueView.h"

#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "core/kivObject.h"
#include "execution/kivTaskQueue.h"
#include "execution/screens/kivQueueItemCell.h"
#include "execution/screens/kivQueuesController.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Text.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::gfx::Font;
using platform::ui::IndexPath;
using platform::ui::TableView;

namespace kivQueueView_impl {

// Indexed by queueType(), so the order must follow the queue type values; a type outside 0 to 3
// gets no icon.
constexpr const char* kColumnImages[4] = {"queToDo", "queActive", "queWaiting", "queDeffered"};
constexpr const char* kDescriptionCell = "CellIdentifierDescription";
// The table starts here, directly below the one-point line that the constructor places at 72.
constexpr double kHeader = 73;

platform::gfx::Color schemeColor(int32_t id) { return kivObject::getColor(id).color; }

}  // namespace kivQueueView_impl

namespace qvi = kivQueueView_impl;

// A null queue is accepted: the labels stay empty and the type falls back to 0.
kivQueueView::kivQueueView(const std::shared_ptr<kivTaskQueue>& queue, const Rect& frame)
    : View(frame), queue_(queue) {
    using namespace platform::ui;
    const double w = frame.width;
    const double h = frame.height;
    setBackgroundColor(qvi::schemeColor(ctBaseFill));
    auto icon = std::make_shared<ImageView>(Rect{15, 26, 22, 22});
    const int64_t type = queue ? queue->queueType() : 0;
    if (type >= 0 && type < 4) icon->setImage(screenArtwork(qvi::kColumnImages[type]));
    addSubview(icon);

    name_ = std::make_shared<Label>(Rect{46, 25, w - 58, 25});
    name_->setAutoresizingMask(FlexibleWidth);
    name_->setFont(Font::boldSystemFont(21));
    name_->setTextColor(qvi::schemeColor(ctBaseText));
    name_->setBackgroundColor(platform::gfx::Color::clear());
    name_->setText(queue ? queue->queueName() : "");
    addSubview(name_);

    status_ = std::make_shared<Label>(Rect{46, 51, w - 58, 17});
    status_->setAutoresizingMask(FlexibleWidth);
    status_->setFont(Font::systemFont(12));
    status_->setAlpha(0.5);
    status_->setTextColor(qvi::schemeColor(ctBaseText));
    status_->setBackgroundColor(platform::gfx::Color::clear());
    status_->setText(queue ? queue->queueStatus() : "");
    addSubview(status_);

    queueTable_ = std::make_shared<TableView>(Rect{0, qvi::kHeader, w, h - qvi::kHeader}, TableViewStyle::Plain);
    queueTable_->setBackgroundColor(qvi::schemeColor(ctBaseFill));
    queueTable_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    queueTable_->setSeparatorStyle(SeparatorStyle::None);
    addSubview(queueTable_);

    auto rule = std::make_shared<View>(Rect{0, 72, w, 1});
    rule->setAutoresizingMask(FlexibleWidth);
    rule->setUserInteractionEnabled(false);
    rule->setAlpha(0.5);
    rule->setBackgroundColor(qvi::schemeColor(ctBaseText));
    addSubview(rule);
}

// Refreshes the task count and all rows. The first call also connects the table; later calls only
// reload. The name is set once in the constructor and is not refreshed here.
void kivQueueView::updateQueue() {
    if (!wired_) {
        // The table holds its source weakly: the column can hand itself out only once owned.
        auto self = std::dynamic_pointer_cast<kivQueueView>(shared_from_this());
        queueTable_->setDataSource(self);
        queueTable_->setTableDelegate(self);
        wired_ = true;
    }
    if (queue_) status_->setText(queue_->queueStatus());
    ++reloads_;
    queueTable_->reloadData();
}

long kivQueueView::numberOfRows(TableView&, long section) {
    if (section == 1) return 1;
    // Reporting no rows without a queue matters beyond the count: the section 0 branches of
    // cellForRow and heightForRow use queue_ without a check.
    return queue_ ? static_cast<long>(queue_->taskList().size()) : 0;
}

std::shared_ptr<platform::ui::TableViewCell> kivQueueView::cellForRow(TableView& table, const IndexPath& ip) {
    using namespace platform::ui;
    if (ip.section == 0) {
        auto cell = kivQueueItemCell::cellForTable(table);
        // The column comes before the task, because setObject updates the buttons from the
        // column's queue.
        cell->setQueueView(std::dynamic_pointer_cast<kivQueueView>(shared_from_this()));
        const auto& list = queue_->taskList();
        // A row past the end of the list gets a null task, which the layer draws as a dashed
        // frame.
        cell->setObject(ip.row < static_cast<long>(list.size()) ? list[ip.row] : nullptr);
        return cell;
    }
    // The description cell has its own reuse identifier, so it never shares a pool with the task
    // cells.
    auto cell = table.dequeueReusableCell(qvi::kDescriptionCell);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, qvi::kDescriptionCell);
    cell->setBackgroundColor(qvi::schemeColor(ctBaseFill));
    cell->textLabel().setFont(Font::systemFont(14));
    cell->textLabel().setTextColor(qvi::schemeColor(ctBaseText));
    cell->textLabel().setNumberOfLines(0);
    cell->textLabel().setText(queue_ ? queue_->queueDescription() : "");
    return cell;
}

std::optional<double> kivQueueView::heightForRow(TableView& table, const IndexPath& ip) {
    const double width = table.bounds().width;
    if (ip.section == 0) {
        const auto& list = queue_->taskList();
        // The list may be shorter than the row asked for, in which case no height is given.
        if (ip.row >= static_cast<long>(list.size())) return std::nullopt;
        return kivQueueItemCell::objectHeightFor(list[ip.row], width);
    }
    // The font must be the one cellForRow sets on the label, or the measured height will not fit
    // the text. The text height is capped at 400 and gets 25 points of padding: 34 gives a row of
    // 59, and the tallest row is 425.
    const auto size = platform::gfx::measureText(queue_ ? queue_->queueDescription() : "", Font::systemFont(14),
                                                 {std::max(0.0, width - 20), 400});
    return std::min(size.height, 400.0) + 25;
}

void kivQueueView::didSelectRow(TableView&, const IndexPath&) {
    // Passes the column itself, so the controller can tell which one was selected.
    if (auto p = parentController()) p->objectSelectedIn(this);
}

// Compares by pointer. A null queue also gives -1, so callers that have ruled out -1 can use
// queue_ without another check.
long kivQueueView::indexOf(const std::shared_ptr<kivObject>& obj) {
    if (!queue_ || !obj) return -1;
    const auto& list = queue_->taskList();
    auto it = std::find(list.begin(), list.end(), obj);
    return it == list.end() ? -1 : static_cast<long>(it - list.begin());
}

// Call only after the queue holds the new order. The row moves first, so the scroll target is the
// task's new position.
void kivQueueView::moveRow(long from, long to) {
    queueTable_->moveRow({0, from}, {0, to});
    queueTable_->scrollToRow({0, to}, platform::ui::TableScrollPosition::None, true);
}

void kivQueueView::upPriorityObject(const std::shared_ptr<kivObject>& obj) {
    // The index is taken before the queue changes, because afterwards the old row could no longer
    // be found. A task at index 2 gives moveRow(2, 1).
    const long i = indexOf(obj);
    // Covers both a task that is already first and one that is not in the list.
    if (i <= 0) return;
    queue_->upObject(obj);
    moveRow(i, i - 1);
}

void kivQueueView::downPriorityObject(const std::shared_ptr<kivObject>& obj) {
    const long i = indexOf(obj);
    // Stops at the last row: with three tasks, index 2 gives 3 >= 3 and nothing moves.
    if (i < 0 || i + 1 >= static_cast<long>(queue_->taskList().size())) return;
    queue_->downObject(obj);
    moveRow(i, i + 1);
}

void kivQueueView::topPriorityObject(const std::shared_ptr<kivObject>& obj) {
    const long i = indexOf(obj);
    if (i <= 0) return;
    queue_->toTopObject(obj);
    // The row goes to index 0 in one animated move, however far down it was.
    moveRow(i, 0);
}

void kivQueueView::bottomPriorityObject(const std::shared_ptr<kivObject>& obj) {
    const long i = indexOf(obj);
    if (i < 0 || i + 1 >= static_cast<long>(queue_->taskList().size())) return;
    queue_->toBottomObject(obj);
    // In a list of five, a task at index 1 moves from row 1 to row 4.
    moveRow(i, static_cast<long>(queue_->taskList().size()) - 1);
}

void kivQueueView::showDiagrammFor(const std::shared_ptr<kivObject>& obj) {
    if (auto p = parentController()) p->showDiagrammFor(obj);
}

void kivQueueView::clearSelection() {
    // Does nothing when no row is selected; otherwise the deselection is animated.
    if (auto selected = queueTable_->indexPathForSelectedRow()) queueTable_->deselectRow(*selected, true);
}
