/*
 * Animates a picture from a given rectangle to a centred resting place while the background
 * darkens, and plays the same way back on a touch. make builds the view tree and starts the
 * opening at once; close reuses the stored initial frame and detaches the viewer when its
 * animation completes.
 */
#include "navigation/kivShowImageView.h"

#include <algorithm>

#include "platform/ui/views/Animations.h"

using platform::Rect;

std::shared_ptr<kivShowImageView> kivShowImageView::make(const Rect& frame, const std::shared_ptr<platform::Image>& image,
                                                         const Rect& initFrame) {
    if (!image) return nullptr;
    auto viewer = std::make_shared<kivShowImageView>(frame);
    viewer->image_ = image;
    viewer->initialFrame_ = initFrame;
    viewer->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    viewer->setBackgroundColor(platform::gfx::Color::clear());
    auto iv = std::make_shared<platform::ui::ImageView>(initFrame);
    iv->setImage(*image);
    iv->setFit(platform::gfx::ImageFit::AspectFit);
    iv->setBackgroundColor(platform::gfx::Color::clear());
    // With all four margins flexible the picture keeps its size when the viewer is resized, and
    // the space around it takes up the change.
    iv->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin |
                            platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin);
    viewer->imageView_ = iv;
    viewer->addSubview(iv);
    // Computed from the bounds, not the frame, because the image view is laid out in the viewer's
    // own coordinates.
    const Rect target = targetFrame(viewer->bounds(), image->size());
    kivShowImageView* raw = viewer.get();
    platform::ui::Animations::animate(kDuration, [raw, target] {
        raw->setBackgroundColor(platform::gfx::Color{0, 0, 0, kShade});
        raw->imageView_->setFrame(target);
    });
    return viewer;
}

Rect kivShowImageView::targetFrame(const Rect& bounds, platform::Size imageSize) {
    // An image without area would cause a division by zero below; it gets an empty rectangle at
    // the centre.
    if (imageSize.width <= 0 || imageSize.height <= 0) return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, 0, 0};
    const double areaWidth = bounds.width - 2 * kInset, areaHeight = bounds.height - 2 * kInset;
    // The 1.0 prevents enlarging, and the outer maximum catches a viewer narrower or lower than 60
    // points, whose area would be negative. A 520 by 420 image in 320 by 480 bounds has an area of
    // 260 by 420, so the scale is 0.5 and the result is 260 by 210 at (30, 135).
    const double scale = std::max(0.0, std::min({areaWidth / imageSize.width, areaHeight / imageSize.height, 1.0}));
    const double w = imageSize.width * scale, h = imageSize.height * scale;
    return {bounds.x + (bounds.width - w) / 2, bounds.y + (bounds.height - h) / 2, w, h};
}

void kivShowImageView::close() {
    // A further call during the shrinking would start a second animation and a second removal.
    if (isClosing_) return;
    isClosing_ = true;
    setUserInteractionEnabled(false);
    std::weak_ptr<View> weak = shared_from_this();
    const Rect back = initialFrame_;
    platform::ui::Animations::animate(
        kDuration,
        [this, back] {
            imageView_->setFrame(back);
            setBackgroundColor(platform::gfx::Color::clear());
        },
        [weak](bool) {
            if (auto v = weak.lock()) v->removeFromSuperview();
        });
}

void kivShowImageView::touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event&) { close(); }
