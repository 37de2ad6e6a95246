#pragma once
// An item whose colour the colour screens edit. The screens read the four components and the
// largest alpha the item takes, write the components back unvalidated, then tell the item
// that its colour changed.

class kivColorDelegate {
public:
    virtual ~kivColorDelegate() = default;

    virtual void setColorRed(double v) = 0;
    virtual void setColorGreen(double v) = 0;
    virtual void setColorBlue(double v) = 0;
    virtual void setColorAlpha(double v) = 0;
    virtual double colorRed() const = 0;
    virtual double colorGreen() const = 0;
    virtual double colorBlue() const = 0;
    virtual double colorAlpha() const = 0;
    // The largest alpha the item accepts.
    virtual double maxColorAlpha() = 0;
    // The item's reaction after its colour was set.
    virtual void colorChanged() = 0;
};
