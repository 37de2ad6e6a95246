#include "gantt/kivGanttTipView.h"

// SEAM: kivGanttTipView::initWithFrame (the tip panel is not built yet: no panel)
std::shared_ptr<kivGanttTipView> kivGanttTipView::initWithFrame(const platform::Rect&, kivGanttViewController*) {
    return nullptr;
}

void kivGanttTipView::dismiss() { removeFromSuperview(); }
