#pragma once
// The phone's host of the timing control: a transparent panel over the whole view of the
// diagram screen, with the control on a toolbar at its bottom edge. It slides in from below
// (0.2 s) when made and slides out (0.2 s) on `close`, then removes itself; the screen keeps
// no reference to it.
//
// States: sliding in / shown -> (close) sliding out, taking no touches -> removed. While shown
// it covers the canvas, so a touch above the strip (y < H - 72 - 5) does not reach the canvas:
// it tells the owner dismissTiming and closes the panel.
#include <memory>

#include "inspector/kivTimingDelegate.h"
#include "platform/ui/views/View.h"

class kivTimingControlView;
namespace platform::ui {
class Toolbar;
}

class kivTimingView : public platform::ui::View, public kivTimingControlDelegate {
public:
    // initWithFrame:delegate:. The screen adds the panel as its view's topmost child and keeps
    // no other reference to it.
    static std::shared_ptr<kivTimingView> make(const platform::Rect& frame, std::weak_ptr<kivTimingDelegate> delegate);
    kivTimingView(const platform::Rect& frame, std::weak_ptr<kivTimingDelegate> delegate);
    ~kivTimingView() override;

    // Lays the strip over the bottom safe-area inset: the toolbar fills the inset below the
    // control. Runs at every layout, so a changed inset takes effect.
    void safeAreaInsetsDidChange();
    void layoutSubviews() override;
    void close() override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

    std::shared_ptr<kivTimingDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivTimingDelegate> d) { kivDelegate_ = std::move(d); }
    const std::shared_ptr<kivTimingControlView>& tcView() const { return tcView_; }
    const std::shared_ptr<platform::ui::Toolbar>& toolbar() const { return toolbar_; }

private:
    std::weak_ptr<kivTimingDelegate> kivDelegate_;
    std::shared_ptr<kivTimingControlView> tcView_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    bool closing_ = false;
};
