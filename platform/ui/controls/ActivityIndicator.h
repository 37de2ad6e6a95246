#pragma once
// The spinning activity indicator: twelve spokes around the centre, the brightest one turning
// a step every 1/12 s while it animates. Stopped, it hides unless told otherwise. Styles:
// large white (37 points), white and gray (20 points). The turning is drawn from the clock, so
// a still picture (a headless screenshot) shows one step of it.
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/views/View.h"

namespace platform {
class Timer;
}

namespace platform::ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
public:
    static constexpr int kSpokes = 12;
    static constexpr double kStepInterval = 1.0 / kSpokes;

    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicator() override;

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    // The spokes' colour; by default white or gray by style.
    const gfx::Color& color() const { return color_; }
    void setColor(const gfx::Color& color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // The spoke drawn brightest now (0 at twelve o'clock, clockwise).
    int currentStep() const;
    // The side of the style's square, in points.
    static double sideForStyle(ActivityIndicatorStyle style);

    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;
    void didMoveToWindow() override;

private:
    // The step timer runs only while animating in a window.
    void updateTimer();

    ActivityIndicatorStyle style_;
    gfx::Color color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    std::shared_ptr<Timer> timer_;
};

}  // namespace platform::ui
