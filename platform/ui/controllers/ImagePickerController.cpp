/*
 * Wraps a stack of file choosers and turns their callbacks into calls on a delegate. A chooser
 * made here sends a chosen file to choose and its Cancel to didCancel, and subfolder choosers
 * inherit both callbacks. The picker does not close itself: the delegate is told and is left to
 * take it away. The delegate is held weakly, so once it has gone a choice or cancel is reported to
 * nobody.
 */
#include "platform/ui/controllers/ImagePickerController.h"

#include <cstdlib>
#include <system_error>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/FileChooserController.h"

namespace platform::ui {
namespace {

constexpr const char* kNotAPictureTitle = "Not a picture";
constexpr const char* kNotAPictureMessage = "This file cannot be read as a picture.";
constexpr const char* kOk = "Ok";
constexpr const char* kPicturesFolder = "Pictures";

}  // namespace

ImagePickerController::ImagePickerController() : NavigationController(nullptr) {}

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    auto picker = std::make_shared<ImagePickerController>();
    // Done after construction because setViewControllers reaches shared_from_this, which needs a
    // shared_ptr to own the picker already.
    picker->setStartFolder(defaultFolder());
    return picker;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    return type == ImagePickerSourceType::PhotoLibrary || type == ImagePickerSourceType::SavedPhotosAlbum;
}

std::filesystem::path ImagePickerController::defaultFolder() {
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the base is "/". With HOME as /home/u the result is
    // /home/u/Pictures if that is a folder, else /home/u.
    std::filesystem::path base = home != nullptr && *home != '\0' ? home : "/";
    std::error_code ec;
    if (std::filesystem::is_directory(base / kPicturesFolder, ec)) return base / kPicturesFolder;
    return base;
}

std::shared_ptr<FileChooserController> ImagePickerController::makeChooser(const std::filesystem::path& folder) {
    auto chooser = std::make_shared<FileChooserController>(folder, std::vector<std::string>{"png", "jpg", "jpeg"});
    // The choosers live inside this controller, so `this` outlives their callbacks.
    chooser->onChoose = [this](const std::filesystem::path& file) { choose(file); };
    chooser->onCancel = [this] {
        // Holds the picker until the call returns, since the delegate may drop the last other
        // reference in didCancel.
        std::shared_ptr<ViewController> keep = std::static_pointer_cast<ViewController>(shared_from_this());
        if (auto d = delegate_.lock()) d->didCancel(*this);
    };
    return chooser;
}

void ImagePickerController::setStartFolder(const std::filesystem::path& folder) {
    setViewControllers({makeChooser(folder)}, false);
}

FileChooserController& ImagePickerController::chooser() {
    auto top = std::dynamic_pointer_cast<FileChooserController>(topViewController());
    // The first screen must be a chooser, as setStartFolder leaves it, and the stack must not be
    // empty.
    return top ? *top : *std::static_pointer_cast<FileChooserController>(viewControllers().front());
}

bool ImagePickerController::choose(const std::filesystem::path& file) {
    std::shared_ptr<ViewController> keep = std::static_pointer_cast<ViewController>(shared_from_this());
    auto image = Image::fromFile(file);
    if (!image) {
        log::warning("Not a readable picture: " + file.string());
        auto alert = AlertController::create(localized(kNotAPictureTitle), localized(kNotAPictureMessage));
        // The cancel style lets Escape close this alert too.
        alert->addAction({localized(kOk), AlertActionStyle::Cancel, {}});
        alert->show();
        return false;
    }
    ImagePickerInfo info;
    info.originalImage = image;
    info.fileURL = file;
    if (auto d = delegate_.lock()) d->didFinishPickingMedia(*this, info);
    return true;
}

}  // namespace platform::ui
