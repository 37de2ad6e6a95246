#pragma once
// The picture viewer: a view over the diagram screen that shows an object's picture grown out
// of its place on the canvas, and shrinks it back when touched.
#include <memory>

#include "platform/foundation/files/Image.h"
#include "platform/ui/views/View.h"

class kivShowImageView : public platform::ui::View {
public:
    // initWithFrame:image:initFrame: (`initFrame` in the frame's coordinates); nothing when no
    // viewer can be shown.
    static std::shared_ptr<kivShowImageView> make(const platform::Rect& frame, const std::shared_ptr<platform::Image>& image,
                                                  const platform::Rect& initFrame);
    using View::View;
};
