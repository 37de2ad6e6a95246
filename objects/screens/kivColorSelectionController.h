#pragma once
// The colour screen: the palette of named colours, a sample of the colour over a checkerboard,
// the colour's name and an opacity slider whose maximum is the item's largest alpha.
//
// It edits its own `color` and hands it to the colour delegate only through updateObject: a
// palette tap sends at once; slider moves send once, kUpdateDelay after the last move, by a
// one-shot timer on the main run loop. That timer holds the screen, so an update still
// pending when the screen closes is delivered all the same.
#include <memory>
#include <string>

#include "objects/kivColorDelegate.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class Label;
class Slider;
}  // namespace platform::ui
class kivColorPaletteView;
class kivColorsScrollView;
class kivColorSampleLayer;

class kivColorSelectionController : public platform::ui::ViewController {
public:
    static constexpr int kContainerTag = 7;
    static constexpr double kUpdateDelay = 0.3;
    static constexpr double kHeaderHeight = 95;  // above the palette: sample, name, slider, strip

    struct Components {
        double red = 0, green = 0, blue = 0, alpha = 0;
    };

    // The name of the nearest named colour.
    static std::string colorName(double red, double green, double blue);

    // `delegate` may be none: the screen then edits its own colour and sends nothing.
    explicit kivColorSelectionController(std::shared_ptr<kivColorDelegate> delegate);
    ~kivColorSelectionController() override;

    // Opens the screen from `from`: on the tablet in a popover at `anchor` (in `anchorView`),
    // or pushed when `from` already sits in one; on the phone pushed onto `from`'s navigation
    // stack (presented in one of its own when there is none).
    static void show(const std::shared_ptr<kivColorSelectionController>& screen, platform::ui::ViewController& from,
                     const platform::Rect& anchor, platform::ui::View* anchorView);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // A palette tap: takes the colour's components (keeping the alpha, but an alpha of 0 becomes
    // the largest the item allows) and sends them at once.
    void setColorName(const std::string& name, double red, double green, double blue);
    // The slider's action: takes its value as the alpha and sends it after a pause.
    void alphaChanged(platform::ui::Slider& slider);
    void updateObject();
    void updateTimerFire();

    // The item being coloured (not owned by the screen).
    virtual kivColorDelegate* colorDelegate() const { return delegate_.get(); }
    platform::ui::Label* colorName() const { return colorName_.get(); }
    kivColorSampleLayer* sampleLayer() const { return sampleLayer_.get(); }
    std::shared_ptr<platform::Timer> updateTimer() const { return updateTimer_.lock(); }
    const Components& color() const { return color_; }
    double maxAlpha() const { return maxAlpha_; }
    platform::ui::Slider* alphaSlider() const { return alphaSlider_.get(); }
    platform::ui::Label* opacityLabel() const { return opacityLabel_.get(); }
    kivColorPaletteView* paletteView() const;
    kivColorsScrollView* scrollView() const { return scrollView_.get(); }

protected:
    Components color_;
    double maxAlpha_ = 1.0;

private:
    std::shared_ptr<kivColorDelegate> delegate_;
    std::shared_ptr<kivColorsScrollView> scrollView_;
    std::shared_ptr<kivColorSampleLayer> sampleLayer_;
    std::shared_ptr<platform::ui::Label> colorName_;
    std::shared_ptr<platform::ui::Label> opacityLabel_;
    std::shared_ptr<platform::ui::Slider> alphaSlider_;
    // The run loop owns a scheduled timer; the timer's action owns the screen.
    std::weak_ptr<platform::Timer> updateTimer_;
};
