#pragma once
// The table row of one timing record: an optional title ("Real timing", "Planned timing"),
// an optional execution-context row, then the state, the start and, when there is one, the
// end. Read-only: no controls, no selection highlight.
//
// Display mode bits: 1 shows the title row, 2 always shows the context row (otherwise only a
// timing with a context shows it). Callers set the mode first and the timing second: setting
// the timing lays the cell out, showing, hiding and placing every child again, so nothing of
// an earlier timing survives a reuse. heightFor answers the height of that same layout.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/graphics/Font.h"
#include "platform/ui/tables/TableViewCell.h"

class kivTiming;
class kivIconView;
namespace platform::ui {
class Label;
class TableView;
}  // namespace platform::ui

inline constexpr const char* TimingCellIdentifier = "TimingCell";

class kivTimingCell : public platform::ui::TableViewCell {
public:
    static constexpr int64_t kModeTitle = 1;
    static constexpr int64_t kModeContext = 2;

    // init
    kivTimingCell();
    // cellForTable: a reused cell of the table, or a new one.
    static std::shared_ptr<kivTimingCell> cellForTable(platform::ui::TableView& table);
    // heightFor:mode:
    static double heightFor(const std::shared_ptr<kivTiming>& timing, int64_t mode);
    // The caption and the value of the state row.
    static std::pair<std::string, std::string> stateTexts(const std::shared_ptr<kivTiming>& timing);

    // The shared fonts: system and bold system of 14 points.
    static const platform::gfx::Font& font();
    static const platform::gfx::Font& boldFont();

    int64_t mode() const { return mode_; }
    void setMode(int64_t mode) { mode_ = mode; }
    const std::shared_ptr<kivTiming>& timing() const { return timing_; }
    void setTiming(std::shared_ptr<kivTiming> timing);

    // The children, made on first use.
    platform::ui::Label& titleLabel();
    kivIconView& contextIcon();
    platform::ui::Label& context();
    platform::ui::Label& stateLabel();
    platform::ui::Label& state();
    platform::ui::Label& startLabel();
    platform::ui::Label& start();
    platform::ui::Label& endLabel();
    platform::ui::Label& end();

private:
    void setupViews();
    platform::ui::Label& made(std::shared_ptr<platform::ui::Label>& slot, bool caption, bool bold,
                              const char* text = nullptr);

    std::shared_ptr<kivTiming> timing_;
    int64_t mode_ = 0;
    std::shared_ptr<platform::ui::Label> titleLabel_, context_, stateLabel_, state_, startLabel_, start_, endLabel_,
        end_;
    std::shared_ptr<kivIconView> contextIcon_;
};
