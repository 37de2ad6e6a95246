#pragma once
// The colour delegate of a stored item (an object, a work resource): forwards the colour
// protocol to the item without owning it, so a screen that outlives the item writes nothing.
#include <memory>

#include "objects/kivColorDelegate.h"

template <class Item>
class ColorDelegateOf final : public kivColorDelegate {
public:
    explicit ColorDelegateOf(std::weak_ptr<Item> item) : item_(std::move(item)) {}

    void setColorRed(double v) override { if (auto i = item_.lock()) i->setColorRed(v); }
    void setColorGreen(double v) override { if (auto i = item_.lock()) i->setColorGreen(v); }
    void setColorBlue(double v) override { if (auto i = item_.lock()) i->setColorBlue(v); }
    void setColorAlpha(double v) override { if (auto i = item_.lock()) i->setColorAlpha(v); }
    double colorRed() const override { auto i = item_.lock(); return i ? i->colorRed() : 0; }
    double colorGreen() const override { auto i = item_.lock(); return i ? i->colorGreen() : 0; }
    double colorBlue() const override { auto i = item_.lock(); return i ? i->colorBlue() : 0; }
    double colorAlpha() const override { auto i = item_.lock(); return i ? i->colorAlpha() : 0; }
    double maxColorAlpha() override { auto i = item_.lock(); return i ? i->maxColorAlpha() : 1.0; }
    void colorChanged() override { if (auto i = item_.lock()) i->colorChanged(); }

private:
    std::weak_ptr<Item> item_;
};

template <class Item>
std::shared_ptr<kivColorDelegate> colorDelegateFor(const std::shared_ptr<Item>& item) {
    return std::make_shared<ColorDelegateOf<Item>>(item);
}
