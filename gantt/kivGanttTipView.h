#pragma once
// The tip over the Gantt screen's focus row: a transparent overlay over the chart (right of
// the left safe-area inset, so its x 0 is the names pane's x 0) that closes the tip when
// touched, holding the panel that draws the row's object next to the row.
#include <memory>

#include "platform/ui/views/View.h"

class kivGanttTipDelegate;
class kivGanttTipPanelView;

class kivGanttTipView : public platform::ui::View {
public:
    static constexpr double kFadeDuration = 0.5;

    using View::View;
    // Builds the overlay with its panel and fades it in from transparent.
    static std::shared_ptr<kivGanttTipView> initWithFrame(const platform::Rect& frame, kivGanttTipDelegate* delegate);

    // Places the panel at its tipFrame again and redraws it.
    void layoutTip();
    // Fades out, then leaves the superview.
    void close();
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    kivGanttTipDelegate* kivDelegate() const { return kivDelegate_; }
    void setKivDelegate(kivGanttTipDelegate* d) { kivDelegate_ = d; }
    const std::shared_ptr<kivGanttTipPanelView>& panel() const { return panel_; }
    void setPanel(const std::shared_ptr<kivGanttTipPanelView>& p) { panel_ = p; }

private:
    kivGanttTipDelegate* kivDelegate_ = nullptr;
    std::shared_ptr<kivGanttTipPanelView> panel_;
};
