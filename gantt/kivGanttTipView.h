#pragma once
// The tip panel over the Gantt screen's focus row: an overlay covering the screen right of
// the safe-area inset, whose panel reads the focus row through its delegate.
#include <memory>

#include "platform/ui/views/View.h"

class kivGanttViewController;

class kivGanttTipView : public platform::ui::View {
public:
    using View::View;
    // None while the panel cannot be built.
    static std::shared_ptr<kivGanttTipView> initWithFrame(const platform::Rect& frame, kivGanttViewController* delegate);
    // Fades out and removes itself.
    void dismiss();
};
