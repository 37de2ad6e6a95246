/*
 * Slides a dark bar with the hint panel up from the bottom, and back down when it closes. make
 * builds the view below its final place and animates it there; close reverses the move and then
 * detaches the view. The panel holds only a weak reference back, through which it can call close
 * itself.
 */
#include "scheduling/screens/kivDiagTOCWarnView.h"

#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Touch.h"
#include "scheduling/screens/kivDiagTOCWarnDisplayView.h"

using platform::Rect;
using namespace platform::ui;

namespace {
constexpr double kBarHeight = 150;
constexpr double kSlide = 155;  // the bar's height and a margin of 5
constexpr double kDuration = 0.2;
const platform::gfx::Color kTranslucentBlack{0, 0, 0, 0.8};
}  // namespace

kivDiagTOCWarnView::kivDiagTOCWarnView(const Rect& frame) : View(frame) {}

std::shared_ptr<kivDiagTOCWarnView> kivDiagTOCWarnView::make(const Rect& frame, HintedElement object, int64_t mode,
                                                             std::shared_ptr<TOCHintHost> view) {
    auto self = std::make_shared<kivDiagTOCWarnView>(Rect{frame.x, frame.y + kSlide, frame.width, frame.height});
    self->object_ = object;
    self->mode_ = mode;
    self->parent_ = view;
    self->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    const Rect bar{0, frame.height - kBarHeight, frame.width, kBarHeight};
    self->toolbar_ = std::make_shared<Toolbar>(bar);
    self->toolbar_->setBarTintColor(kTranslucentBlack);
    self->toolbar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    self->addSubview(self->toolbar_);
    // The arguments are moved only here, after the members above have taken their copies.
    self->panel_ = std::make_shared<kivDiagTOCWarnDisplayView>(bar, std::move(object), mode, std::move(view));
    self->panel_->setWeakView(self);
    self->addSubview(self->panel_);
    Animations::animate(kDuration, [self, frame] { self->setFrame(frame); });
    return self;
}

void kivDiagTOCWarnView::close() {
    // Stops further touches from starting a second close during the slide.
    setUserInteractionEnabled(false);
    auto self = std::static_pointer_cast<kivDiagTOCWarnView>(shared_from_this());
    Rect down = frame();
    down.y += kSlide;
    // Both closures hold the view, keeping it alive until it has left its superview.
    Animations::animate(
        kDuration, [self, down] { self->setFrame(down); }, [self](bool) { self->removeFromSuperview(); });
}

void kivDiagTOCWarnView::touchesBegan(const TouchSet& touches, const Event&) {
    auto touch = touches.anyObject();
    if (!touch) return;
    // Only touches above the bar and its margin close the hint: in a view 600 high, those with y
    // below 445, while the bar starts at 450.
    if (touch->locationInView(this).y < bounds().height - kSlide) {
        auto keep = shared_from_this();
        if (parent_) parent_->dismissHint();
        close();
    }
}
