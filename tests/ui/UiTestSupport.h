#pragma once
// Small views and helpers shared by the UI tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace uitest {

using platform::Point;
using platform::Rect;

// A view that logs what reaches it: "began tag (x,y)" and the like, with locations in its own
// coordinates.
class LogView : public platform::ui::View {
public:
    LogView(const Rect& frame, std::vector<std::string>* log, std::string name)
        : View(frame), log_(log), name_(std::move(name)) {}

    void touchesBegan(const platform::ui::TouchSet& t, const platform::ui::Event& e) override { note("began", t); }
    void touchesMoved(const platform::ui::TouchSet& t, const platform::ui::Event& e) override { note("moved", t); }
    void touchesEnded(const platform::ui::TouchSet& t, const platform::ui::Event& e) override { note("ended", t); }
    void touchesCancelled(const platform::ui::TouchSet& t, const platform::ui::Event& e) override {
        note("cancelled", t);
    }

    std::vector<Point> previous;  // previous locations, in order

private:
    void note(const char* what, const platform::ui::TouchSet& touches) {
        auto t = touches.anyObject();
        Point p = t->locationInView(this);
        previous.push_back(t->previousLocationInView(this));
        log_->push_back(std::string(what) + " " + name_ + " " + fmt(p) +
                        (touches.count() > 1 ? " x" + std::to_string(touches.count()) : ""));
    }
    static std::string fmt(Point p) {
        auto n = [](double v) {
            std::string s = std::to_string(v);
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        return "(" + n(p.x) + "," + n(p.y) + ")";
    }
    std::vector<std::string>* log_;
    std::string name_;
};

// A key window of `w` x `h` points on a pinned clock, through the headless host.
inline std::shared_ptr<platform::ui::Window> keyWindow(double w = 320, double h = 240) {
    platform::Clock::set(1'700'000'000);
    auto window = std::make_shared<platform::ui::Window>(Rect{0, 0, w, h});
    window->makeKeyAndVisible();
    return window;
}

}  // namespace uitest
