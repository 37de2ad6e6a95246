#pragma once
// The picture viewer: a view over the diagram screen that grows an object's picture out of
// its place on the canvas (`initialFrame`) to the middle of the screen over a darkened
// background, never beyond the picture's own size and 30 points clear of the edges; a touch
// anywhere shrinks it back and then removes the viewer. Once closing has begun the viewer
// takes no further touches.
#include <memory>

#include "platform/foundation/files/Image.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

class kivShowImageView : public platform::ui::View {
public:
    static constexpr double kInset = 30;
    static constexpr double kDuration = 0.7;
    static constexpr double kShade = 0.6;

    // initWithFrame:image:initFrame: (`initFrame` in the frame's coordinates); nothing
    // without an image.
    static std::shared_ptr<kivShowImageView> make(const platform::Rect& frame, const std::shared_ptr<platform::Image>& image,
                                                  const platform::Rect& initFrame);
    using View::View;

    // Where the picture comes to rest in a viewer of `bounds`: fitted inside the bounds inset
    // by 30, never enlarged, centred.
    static platform::Rect targetFrame(const platform::Rect& bounds, platform::Size imageSize);

    const std::shared_ptr<platform::Image>& image() const { return image_; }
    const platform::Rect& initialFrame() const { return initialFrame_; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
    bool isClosing() const { return isClosing_; }

    void close();
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    std::shared_ptr<platform::Image> image_;
    platform::Rect initialFrame_{};
    std::shared_ptr<platform::ui::ImageView> imageView_;
    bool isClosing_ = false;
};
