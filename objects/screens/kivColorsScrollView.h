#pragma once
// The scroll view around the palette: whenever its size changes the palette is laid out
// again for the new size and the content size follows it.
#include <memory>

#include "platform/ui/views/ScrollView.h"

class kivColorPaletteView;

class kivColorsScrollView : public platform::ui::ScrollView {
public:
    explicit kivColorsScrollView(const platform::Rect& frame = {}) : ScrollView(frame) {}

    // Sets the frame and fits the palette to it.
    void setFrame(const platform::Rect& frame);
    void layoutSubviews() override;

    const std::shared_ptr<kivColorPaletteView>& paletteView() const { return paletteView_; }
    void setPaletteView(std::shared_ptr<kivColorPaletteView> palette) { paletteView_ = std::move(palette); }

private:
    void fitPalette();

    std::shared_ptr<kivColorPaletteView> paletteView_;
    platform::Size fittedSize_{-1, -1};
};
