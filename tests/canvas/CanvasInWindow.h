#pragma once
// A canvas of a diagram filling a key 1024x768 window under a plain view controller, so that
// the canvas's points are the window's (touches go where the test says).
#include <memory>

#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace canvastest {

inline std::shared_ptr<kivDiagView> canvasInWindow(const std::shared_ptr<kivDiagramm>& d, kivDiagViewDelegate* delegate,
                                                   std::shared_ptr<platform::ui::Window>& window,
                                                   std::shared_ptr<platform::ui::ViewController>& root) {
    window = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, 1024, 768});
    root = std::make_shared<platform::ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto canvas = kivDiagView::initWithDiagramm(d, delegate);
    root->view()->addSubview(canvas);
    return canvas;
}

}  // namespace canvastest
