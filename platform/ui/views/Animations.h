#pragma once
// View animations of frame (center, bounds, transform) and alpha. Inside an animation block
// the model values change at once, as always; the animation only changes what is shown while
// it runs, so no model code depends on animations running.
//
// Hosts choose: disabled (the headless host and tests) finishes every animation at once and
// still calls the completions, in the order the animations were made, at the next turn of the
// run loop; enabled (the windowed host) shows the change over the duration and calls the
// completion from a run-loop timer at its end. Completions may touch the model: like touches,
// they wait while a job holds the model lock.
//
// Invariant: a view has at most one running animation record; animating it again starts from
// what is shown at that moment and takes the view out of the earlier animation.
#include <cstddef>
#include <functional>

#include "platform/ui/views/View.h"

namespace platform::ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
};

class Animations {
public:
    using Completion = std::function<void(bool finished)>;

    static void setEnabled(bool enabled);
    static bool enabled();

    // Runs `animations` now; the views it changes animate from their shown state to the new one.
    // Blocks may nest: each block is its own animation with its own completion.
    static void animate(double duration, const std::function<void()>& animations, Completion completion = {},
                        const AnimationOptions& options = {});

    static bool isAnimating(const View& view);
    static std::size_t runningCount();
    // Stops the view's animation: it shows its model state, and an animation left with no
    // views calls its completion with finished = false.
    static void removeAll(View& view);

    // What the view shows now: its model geometry, or the animation's current frame.
    static ViewGeometry presentation(const View& view);

    // Called by the view's setters before an animatable value changes.
    static void viewWillChange(View& view);
    // Called by the view's destructor.
    static void viewDestroyed(const View* view);
};

}  // namespace platform::ui
