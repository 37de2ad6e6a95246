#pragma once
// One presented controller on screen: the views that hold it in the window (a dimming view
// and a panel for form sheets; the bare view for full-screen modals) and the transition in
// and out, with the appearance callbacks of both sides.
//
// Invariant: the container lives exactly as long as its presenter presents; the presenter
// owns it, it owns the presented controller. Dismissing takes the views out before the
// completion runs.
#include <functional>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class PresentationContainer : public std::enable_shared_from_this<PresentationContainer> {
public:
    PresentationContainer(ViewController& presenter, std::shared_ptr<ViewController> presented);
    ~PresentationContainer();

    const std::shared_ptr<ViewController>& presented() const { return presented_; }
    ViewController& presenter() const { return *presenter_; }
    // Whether the presenter disappears underneath (full screen, or a form sheet on the phone).
    bool coversPresenter() const { return covers_; }
    // The panel (form sheet) or the presented view itself.
    View* containerView() const;

    void show(bool animated, std::function<void()> completion);
    void hide(bool animated, std::function<void()> completion);
    // The presented controller's preferred size changed, or the window turned.
    void relayout();

private:
    Rect panelFrame() const;

    ViewController* presenter_;
    std::shared_ptr<ViewController> presented_;
    std::shared_ptr<View> dimming_;
    std::shared_ptr<View> panel_;
    std::weak_ptr<Window> window_;
    bool covers_ = true;
};

}  // namespace platform::ui
