#include "inspector/kivTimingCell.h"

#include "execution/kivTiming.h"

kivTimingCell::kivTimingCell() : TableViewCell(platform::ui::CellStyle::Default, TimingCellIdentifier) {}

std::shared_ptr<kivTimingCell> kivTimingCell::cellForTable(platform::ui::TableView& tableView) {
    if (auto cell = std::dynamic_pointer_cast<kivTimingCell>(tableView.dequeueReusableCell(TimingCellIdentifier)))
        return cell;
    return std::make_shared<kivTimingCell>();
}

// SEAM: kivTimingCell::heightFor (the timing cell is not built yet: the plain row of its empty form)
double kivTimingCell::heightFor(const std::shared_ptr<kivTiming>&, int64_t) { return 40; }

// SEAM: kivTimingCell::setTiming (the timing cell's views are not built yet: an empty row)
void kivTimingCell::setTiming(const std::shared_ptr<kivTiming>& timing) { timing_ = timing; }
