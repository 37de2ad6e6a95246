#pragma once
// A 100 x 100 panel of three buttons in the canvas's bottom-right corner: fit the canvas to
// its content, widen it, heighten it. A press acts on release only when the touch never
// left its button; every acting press marks the diagram for saving.
#include <cstdint>

#include "canvas/layers/CanvasLayer.h"

class kivDiagFitControlsLayer : public CanvasLayer<kivDiagFitControlsLayer> {
public:
    enum Button : int64_t { ButtonNone = 0, ButtonFit = 1, ButtonWiden = 2, ButtonHeighten = 3 };
    // Widening and heightening go in these steps, stopping once on these marks.
    static constexpr double kStep = 50;
    static constexpr double kWidthMark = 1024;
    static constexpr double kHeightMark = 954;

    using CanvasLayer::CanvasLayer;

    int64_t buttonID() const { return buttonID_; }

    // The button's rectangle in the panel's coordinates; the button under a point, or none.
    static platform::Rect buttonRect(int64_t button);
    static int64_t buttonAt(const platform::Point& p);
    // One widening or heightening step from `size`.
    static double widened(double width);
    static double heightened(double height);

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    void press(int64_t button);
    void act(int64_t button);

    int64_t buttonID_ = ButtonNone;
};
