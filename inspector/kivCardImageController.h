#pragma once
// The illustration card: the object's picture large on kraft paper, and "Pick image", which
// opens the image picker (PNG and JPEG files stand for the photo library): in a popover on a
// tablet, pointing at the picture area (shrunk by 150 pt a side when wider than 380 pt),
// presented over the page on a phone. A picked picture becomes the object's image whole and
// at once (marked for saving, the host told, shown here); the object's record keeps it as PNG.
// A cancel or a card without object stores nothing. Removing the picture is the Auxiliary
// page's business. One popover at a time: tapping again replaces it.
// Keeps the host without owning it; owns its views and the popover while shown.
#include <memory>

#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"

class kivCardDelegate;

class kivCardImageController : public platform::ui::ViewController, public platform::ui::ImagePickerControllerDelegate {
public:
    // Pictures wider than this have the popover point at their middle.
    static constexpr double kNarrowPicture = 380;
    static constexpr double kPopoverInset = 150;

    // initWithDelegate:
    explicit kivCardImageController(std::weak_ptr<kivCardDelegate> host);
    ~kivCardImageController() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::ui::View>& fore() const { return fore_; }
    const std::shared_ptr<platform::ui::Button>& selectButton() const { return selectButton_; }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return popover_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

    void openImagePicker();
    // Where the tablet's popover points, in the page's view.
    platform::Rect popoverAnchor() const;
    void didFinishPickingMedia(platform::ui::ImagePickerController& picker, const platform::ui::ImagePickerInfo& info) override;
    void didCancel(platform::ui::ImagePickerController& picker) override;

private:
    void closePicker(platform::ui::ImagePickerController& picker);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::View> fore_;
    std::shared_ptr<platform::ui::Button> selectButton_;
    std::shared_ptr<platform::ui::PopoverController> popover_;
};
