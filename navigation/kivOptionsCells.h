#pragma once
// The cell kinds the options menu and the settings table share: a titled switch row and a
// labelled segmented-control row. Each control's actions are detached before the current value
// is shown and attached again after, so showing a value never fires an action.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/tables/TableView.h"
#include "platform/ui/tables/TableViewCell.h"

namespace platform::ui {
class SegmentedControl;
class Switch;
}  // namespace platform::ui

namespace options_cells {

inline constexpr int kSwitchTag = 4;
inline constexpr int kSegmentTag = 3;
inline constexpr int kLabelTag = 13;

struct SegmentLayout {
    double labelSide = 10, labelTop = 5, labelHeight = 25, labelFontSize = 18;
    double segmentTop = 30, segmentHeight = 35;
    bool boldLabel = true;
};

// A switch row ("CellIdentifierSetSwitch"): the title in bold 17 and a switch at the right edge
// showing `on`; `changed` gets the new value.
std::shared_ptr<platform::ui::TableViewCell> switchCell(platform::ui::TableView& table, const void* owner,
                                                        const std::string& title, bool on,
                                                        std::function<void(bool)> changed);

// A labelled segmented row: a label over a segmented control of `segments` (no label when the
// title is empty). `selected` may be -1 for none; `changed` gets the chosen segment.
std::shared_ptr<platform::ui::TableViewCell> segmentCell(platform::ui::TableView& table, const char* identifier,
                                                         const void* owner, const std::string& title,
                                                         const std::vector<std::string>& segments, long selected,
                                                         std::function<void(long)> changed,
                                                         const SegmentLayout& layout = {});

platform::ui::SegmentedControl* segmentsOf(platform::ui::TableViewCell& cell, int tag = kSegmentTag);
platform::ui::Switch* switchOf(platform::ui::TableViewCell& cell);

// Opens an address outside the application; false (after telling the user) when refused.
bool openAddress(const std::string& url);

}  // namespace options_cells
