#include "inspector/kivTimingView.h"

#include "inspector/kivTimingDelegate.h"

kivTimingView::kivTimingView(const platform::Rect& frame, std::weak_ptr<kivTimingDelegate> delegate)
    : View(frame), kivDelegate_(std::move(delegate)) {}

// SEAM: kivTimingView::make (the timing control is not built yet: no panel)
std::shared_ptr<kivTimingView> kivTimingView::make(const platform::Rect&, std::weak_ptr<kivTimingDelegate>) { return nullptr; }
