#include "navigation/kivShowImageView.h"

// SEAM: kivShowImageView::make (the picture viewer is not built yet: no viewer)
std::shared_ptr<kivShowImageView> kivShowImageView::make(const platform::Rect&, const std::shared_ptr<platform::Image>&,
                                                         const platform::Rect&) {
    return nullptr;
}
