#pragma once
// The row that shows one timing record (or "No timing") in the inspector's timing sections.
// Display mode bits: 1 adds a title line naming the timing's mode, 2 always shows the
// context line.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableView.h"
#include "platform/ui/tables/TableViewCell.h"

class kivTiming;

inline constexpr const char* TimingCellIdentifier = "TimingCell";

class kivTimingCell : public platform::ui::TableViewCell {
public:
    kivTimingCell();
    // A cell dequeued by its identifier, or a new one.
    static std::shared_ptr<kivTimingCell> cellForTable(platform::ui::TableView& tableView);
    // The row height for the timing (none: the "No timing" form) in the display mode.
    static double heightFor(const std::shared_ptr<kivTiming>& timing, int64_t mode);

    void setMode(int64_t mode) { mode_ = mode; }
    int64_t mode() const { return mode_; }
    void setTiming(const std::shared_ptr<kivTiming>& timing);
    const std::shared_ptr<kivTiming>& timing() const { return timing_; }

private:
    int64_t mode_ = 0;
    std::shared_ptr<kivTiming> timing_;
};
