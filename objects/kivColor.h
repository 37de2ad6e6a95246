/*
 * Holds four double components that are stored as given, without clamping, and handed out as a
 * drawing colour on request. A default-made instance has every component at 0, so it is fully
 * transparent until the setters or initWithCoder fill it.
 */
#pragma once
// One stored RGBA colour of a style. Archived in single precision, so a stored colour comes
// back rounded to float.
#include <memory>
#include <string>

#include "platform/foundation/archives/Coding.h"
#include "platform/graphics/Color.h"

class kivColor : public platform::Coding {
public:
    kivColor() = default;
    kivColor(double red, double green, double blue, double alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}
    static std::shared_ptr<kivColor> colorWithRed(double red, double green, double blue, double alpha) {
        return std::make_shared<kivColor>(red, green, blue, alpha);
    }

    platform::gfx::Color color() const { return {red_, green_, blue_, alpha_}; }
    // Ignores the stored alpha: a colour kept with alpha 0.3, or even 0, comes out solid here
    // while alpha() still returns the stored value.
    platform::gfx::Color opaqueColor() const { return {red_, green_, blue_, 1}; }

    double red() const { return red_; }
    void setRed(double v) { red_ = v; }
    double green() const { return green_; }
    void setGreen(double v) { green_ = v; }
    double blue() const { return blue_; }
    void setBlue(double v) { blue_ = v; }
    double alpha() const { return alpha_; }
    void setAlpha(double v) { alpha_ = v; }

    std::string codingClassName() const override { return "kivColor"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
};
