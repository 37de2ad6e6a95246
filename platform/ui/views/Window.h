#pragma once
// The window: root of a view tree, the target of the host's events, and the keeper of the
// dirty region the host redraws.
//
// Touch delivery (one call of sendTouches is one event): a new touch goes to the view hit
// under it and to the enabled recognizers of that view and its ancestors (deepest first). The
// recognizers see each change first; then the view gets it, unless a recognizer took the touch
// (cancelsTouchesInView: the view gets touchesCancelled once and nothing more) or withholds
// touchesBegan (delaysTouchesBegan: delivered late if the recognizer fails, dropped if it
// recognizes). A view without multiple touch gets only its first finger. Keys and text go to
// the first responder, else to the window, and on up the responder chain.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/files/Image.h"
#include "platform/ui/views/KeyEvent.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class GestureRecognizer;
class ViewControllerBase;

// One finger's change, as a host reports it (location in window coordinates).
struct TouchInput {
    std::int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;
};

// Windows are owned through std::shared_ptr (std::make_shared), as all views are; the key
// window is kept alive by the application.
class Window : public View {
public:
    // Taps this close in time (seconds) and place (points) count as one multiple tap.
    static constexpr double kMultipleTapInterval = 0.35;
    static constexpr double kMultipleTapDistance = 20;

    explicit Window(const Rect& frame = {});
    ~Window() override;

    bool isWindow() const override { return true; }
    // Shows the window and makes it the application's key window. A new window is hidden.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    void setRootViewController(std::shared_ptr<ViewControllerBase> controller);
    std::shared_ptr<ViewControllerBase> rootViewController() const { return root_; }

    Responder* firstResponder() const { return firstResponder_; }
    // Makes `responder` (null: none) the first responder if the current one may resign.
    bool makeFirstResponder(Responder* responder);

    // --- events, main thread (hosts post them through the run loop) ---
    void sendTouches(const std::vector<TouchInput>& changes, double timestamp);
    bool sendKey(const KeyEvent& event);
    bool sendText(const std::string& text);
    // To the view under `location` and up its responder chain.
    bool sendScrollWheel(Point location, double dx, double dy);
    bool sendMagnify(Point location, double factor);
    std::size_t activeTouchCount() const { return touches_.size(); }

    // --- display ---
    void addDirtyRect(const Rect& rect);
    const Rect& dirtyRect() const { return dirty_; }
    // Lays out what asked for it, then hands over the area to redraw (all of it while
    // animations run) and clears it.
    Rect prepareForDisplay();
    // Draws the window's views within `area` (window coordinates), clipped to it.
    void draw(gfx::Context& ctx, const Rect& area);
    // The whole window as an image (white under transparent parts) at `scale` pixels per point.
    Image snapshot(double scale = 1);

    Responder* nextResponder() const override;

private:
    friend class View;
    friend class Responder;
    friend class GestureRecognizer;
    void forgetFirstResponder(Responder* responder);
    void subtreeWillLeave(View* view);
    void recognizerRecognized(GestureRecognizer& recognizer);
    void recognizerFailed(GestureRecognizer& recognizer);
    void scheduleRecognizerReset();
    void resetFinishedRecognizers();
    void deliverToView(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    void releaseWithheld(const std::shared_ptr<Touch>& touch);
    void cancelInViews(const std::vector<std::shared_ptr<Touch>>& touches);
    Event currentEvent(double timestamp) const;

    std::shared_ptr<ViewControllerBase> root_;
    bool rootAppeared_ = false;
    Responder* firstResponder_ = nullptr;
    std::map<std::int64_t, std::shared_ptr<Touch>> touches_;
    std::vector<std::weak_ptr<GestureRecognizer>> inPlay_;
    bool resetScheduled_ = false;
    double eventTime_ = 0;
    struct LastTap {
        Point location;
        double time = -1e300;
        int count = 0;
    } lastTap_;
    Rect dirty_;
    bool layoutPending_ = true;
};

}  // namespace platform::ui
