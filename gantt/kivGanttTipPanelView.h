#pragma once
// The panel of the Gantt tip: the focus row's object (icon, list number, name, description
// and work-resource assignments) on a dark card next to the row, with a toolbar of four
// buttons (delete, drill down, card, flow chart) along its bottom 44 points. It keeps no copy
// of the object: its frame, toolbar and drawing read the focus row through the delegate.
#include <memory>

#include "platform/ui/views/View.h"

class kivGanttTipDelegate;
namespace platform::ui {
class Toolbar;
}

class kivGanttTipPanelView : public platform::ui::View {
public:
    static constexpr double kMinWidth = 200;
    static constexpr double kToolbarHeight = 44;
    static constexpr double kButtonWidth = 40;
    // Each assignment's block.
    static constexpr double kAssignmentHeight = 35;
    // The least height the name takes.
    static constexpr double kMinHeightOfName = 20;

    using View::View;
    // The frame argument is not used: the panel takes its tipFrame. No toolbar without a focus
    // row with an object.
    static std::shared_ptr<kivGanttTipPanelView> initWithFrame(const platform::Rect& frame,
                                                               kivGanttTipDelegate* delegate);

    // Where the panel belongs now, in the overlay's coordinates.
    platform::Rect tipFrame() const;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    void trash();
    void flowChart();
    void drillDown();
    void openCard();

    kivGanttTipDelegate* kivDelegate() const { return kivDelegate_; }
    platform::ui::Toolbar* toolbar() const { return toolbar_.get(); }

private:
    void makeToolbar();

    kivGanttTipDelegate* kivDelegate_ = nullptr;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
};
