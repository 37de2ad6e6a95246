#pragma once
// The phone host of the timing control: a panel over the diagram screen's whole view with the
// strip at its bottom edge. Keeps its timing delegate without owning it.
#include <memory>

#include "platform/ui/views/View.h"

class kivTimingDelegate;

class kivTimingView : public platform::ui::View {
public:
    // initWithFrame:delegate:; nothing when no panel can be made.
    static std::shared_ptr<kivTimingView> make(const platform::Rect& frame, std::weak_ptr<kivTimingDelegate> delegate);
    kivTimingView(const platform::Rect& frame, std::weak_ptr<kivTimingDelegate> delegate);

    std::shared_ptr<kivTimingDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivTimingDelegate> d) { kivDelegate_ = std::move(d); }

private:
    std::weak_ptr<kivTimingDelegate> kivDelegate_;
};
