/*
 * Keeps the palette and the scrollable area in step with the view's size, remembering the last
 * size fitted so that layout passes without a size change cost nothing.
 */
#include "objects/screens/kivColorsScrollView.h"

#include "objects/screens/kivColorPaletteView.h"

void kivColorsScrollView::setFrame(const platform::Rect& frame) {
    View::setFrame(frame);
    fitPalette();
}

// Frames also change by autoresizing, which does not pass through setFrame.
void kivColorsScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (bounds().size() != fittedSize_) fitPalette();
}

void kivColorsScrollView::fitPalette() {
    if (!paletteView_) return;
    fittedSize_ = bounds().size();
    paletteView_->setSize(fittedSize_);
    // Read back from the palette after setSize, not copied from fittedSize_.
    setContentSize(paletteView_->bounds().size());
    paletteView_->setNeedsDisplay();
}
