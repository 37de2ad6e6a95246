/*
 * Shows the picture of the host's object over a paper background and lets the user replace it from
 * the photo library. openImagePicker presents the system picker, in a popover on a tablet and
 * modally elsewhere, and the picker answers through didFinishPickingMedia or didCancel, which both
 * end in closePicker. That method must take the same tablet branch as the opening one. A picked
 * image is copied into the object, the host is told, and the view on screen is updated directly.
 */
#include "inspector/kivCardImageController.h"

#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "objects/PaperColors.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"

using platform::Rect;

namespace cardimage {

constexpr double kCardWidth = 400;
constexpr double kCardHeight = 460;
constexpr double kButtonWidth = 240;
constexpr double kButtonHeight = 50;
// The backdrop behind the picture: black at 30 %.
constexpr double kForeAlpha = 0.3;

// The page's root: kraft paper where the bundle has it, its mean colour otherwise.
class KraftPaperView : public platform::ui::View {
public:
    using View::View;
    // Without the paper nothing is painted and the view's plain background remains. Saving and
    // restoring the context keeps the paper fill from affecting later drawing.
    void drawRect(platform::gfx::Context& ctx, const Rect&) override {
        auto paper = kraftPaperColor();
        if (!paper) return;
        ctx.save();
        paper->setFill(ctx);
        ctx.fillRect(bounds());
        ctx.restore();
    }
};

}  // namespace cardimage

kivCardImageController::kivCardImageController(std::weak_ptr<kivCardDelegate> host) : kivDelegate_(std::move(host)) {
    setPreferredContentSize({cardimage::kCardWidth, cardimage::kCardHeight});
    setTitle(platform::localized("Illustration"));
}

// The popover's didDismiss handler holds the page weakly, and that reference no longer locks
// during destruction, so closing here cannot reach back into popover_.
kivCardImageController::~kivCardImageController() {
    if (popover_) popover_->dismiss(false);
}

// The subviews get no frames here; viewDidLayoutSubviews places them once the size and the guides
// are known. They are added back to front: backdrop, picture, button.
void kivCardImageController::loadView() {
    auto root = std::make_shared<cardimage::KraftPaperView>(Rect{0, 0, cardimage::kCardWidth, cardimage::kCardHeight});
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    if (auto paper = kraftPaperColor()) root->setBackgroundColor(paper->color);
    fore_ = std::make_shared<platform::ui::View>();
    fore_->setBackgroundColor(platform::gfx::Color::black().withAlpha(cardimage::kForeAlpha));
    root->addSubview(fore_);
    imageView_ = std::make_shared<platform::ui::ImageView>();
    imageView_->setBackgroundColor(platform::gfx::Color::clear());
    imageView_->setFit(platform::gfx::ImageFit::AspectFit);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    if (obj && obj->image()) imageView_->setImage(*obj->image());
    root->addSubview(imageView_);
    selectButton_ = platform::ui::Button::create(platform::ui::ButtonType::System);
    selectButton_->setTitle(platform::localized("Pick image"));
    selectButton_->setFont(platform::gfx::Font::systemFont(22));
    selectButton_->addTarget(this, [this](platform::ui::Control&) { openImagePicker(); }, platform::ui::ControlEventTouchUpInside);
    root->addSubview(selectButton_);
    setView(root);
}

void kivCardImageController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto* root = loadedView();
    // A layout pass may come before loadView has built the subviews.
    if (root == nullptr || !fore_) return;
    const Rect b = root->bounds();
    const double t = topLayoutGuideLength(), bottom = bottomLayoutGuideLength();
    // Reserves 70 points at the bottom for the button. In a 400 by 460 view without guides the
    // backdrop is 390 high, the picture is 390 by 380 and lies 5 points inside it on each side,
    // and the button runs from 80 to 320 across and from 400 to 450 down.
    fore_->setFrame({0, b.y + t, b.width, b.height - t - bottom - 70});
    imageView_->setFrame({5, b.y + t + 5, b.width - 10, b.height - t - bottom - 80});
    selectButton_->setFrame({(b.width - cardimage::kButtonWidth) / 2, b.y + b.height - bottom - 60, cardimage::kButtonWidth,
                             cardimage::kButtonHeight});
}

void kivCardImageController::viewDidAppear(bool animated) {
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    // Read again on each appearance, so a picture changed while the page was off screen shows up,
    // and a removed one clears the view.
    if (imageView_) imageView_->setImage(obj && obj->image() ? std::optional<platform::Image>(*obj->image()) : std::nullopt);
    ViewController::viewDidAppear(animated);
}

// Gives the rectangle the popover points at. A picture wider than kNarrowPicture is inset by
// kPopoverInset on each side, which takes twice the inset from width and height; a narrower one is
// used whole. Before the view is built the result is an empty rectangle.
Rect kivCardImageController::popoverAnchor() const {
    if (!imageView_) return {};
    Rect r = imageView_->frame();
    if (r.width > kNarrowPicture) r = {r.x + kPopoverInset, r.y + kPopoverInset, r.width - 2 * kPopoverInset, r.height - 2 * kPopoverInset};
    return r;
}

void kivCardImageController::openImagePicker() {
    using platform::ui::ImagePickerController;
    // Where the device offers no photo library the tap does nothing.
    if (!ImagePickerController::isSourceTypeAvailable(platform::ui::ImagePickerSourceType::PhotoLibrary)) return;
    auto picker = ImagePickerController::create();
    picker->setSourceType(platform::ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(false);
    auto self = std::dynamic_pointer_cast<kivCardImageController>(shared_from_this());
    picker->setPickerDelegate(std::weak_ptr<platform::ui::ImagePickerControllerDelegate>(self));
    if (platform::ui::Device::isTablet()) {
        if (popover_) popover_->dismiss(true);
        popover_ = platform::ui::PopoverController::create(picker);
        std::weak_ptr<kivCardImageController> weak = self;
        // The page owns the popover and the popover owns this handler, so a strong reference to
        // the page would be a cycle. Clearing the member shows that no popover is open any more.
        popover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto page = weak.lock()) page->popover_.reset();
        };
        popover_->presentFromRect(popoverAnchor(), view().get(), platform::ui::ArrowAny, true);
    } else {
        presentViewController(picker, true);
    }
}

void kivCardImageController::didFinishPickingMedia(platform::ui::ImagePickerController& picker,
                                                   const platform::ui::ImagePickerInfo& info) {
    if (info.mediaType == platform::ui::kMediaTypeImage) {
        // An edited version wins over the original when the picker delivers one.
        const auto& picked = info.editedImage ? info.editedImage : info.originalImage;
        auto h = kivDelegate();
        auto obj = h ? h->object() : nullptr;
        if (picked && obj) {
            // The object gets its own copy, because the picker's info is only lent for this call.
            obj->setImage(std::make_shared<platform::Image>(*picked));
            obj->setIsNeedSave(true);
            h->objectChanged();
            if (imageView_) imageView_->setImage(*picked);
        }
    }
    // Runs for every outcome, so the picker also closes when the medium is not an image or the
    // object is gone.
    closePicker(picker);
}

void kivCardImageController::didCancel(platform::ui::ImagePickerController& picker) { closePicker(picker); }

void kivCardImageController::closePicker(platform::ui::ImagePickerController&) {
    if (platform::ui::Device::isTablet()) {
        // On a tablet the popover may already have been cleared by its own handler, hence the
        // test; elsewhere the page dismisses the picker it presented.
        if (popover_) popover_->dismiss(false);
        popover_.reset();
    } else {
        dismissViewController(true);
    }
}
