#pragma once
// The image picker. The desktop has no photo library, so "pick an image" opens our file
// chooser over PNG and JPEG files (starting in the Pictures folder, else the home folder)
// inside this navigation controller. Choosing a file that reads as a picture finishes with
// its image as the original (there is no cropping step, so no edited image); a file that does
// not read says so and the chooser stays; Cancel reports a cancel. Present it as any screen.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"
#include "platform/ui/controllers/NavigationController.h"

namespace platform::ui {

class FileChooserController;
class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// The media type of still images.
inline constexpr const char* kMediaTypeImage = "public.image";

struct ImagePickerInfo {
    std::string mediaType = kMediaTypeImage;
    std::optional<Image> originalImage;
    std::optional<Image> editedImage;  // never set here: no cropping step
    std::filesystem::path fileURL;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMedia(ImagePickerController& picker, const ImagePickerInfo& info) = 0;
    virtual void didCancel(ImagePickerController& picker) = 0;
};

class ImagePickerController : public NavigationController {
public:
    // Opens on the default folder.
    static std::shared_ptr<ImagePickerController> create();
    ImagePickerController();
    // The file chooser stands in for the library and saved photos; there is no camera.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    // Where the chooser starts unless told: ~/Pictures when it exists, else the home folder.
    static std::filesystem::path defaultFolder();

    ImagePickerSourceType sourceType() const { return source_; }
    void setSourceType(ImagePickerSourceType type) { source_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    // Resets the chooser to this folder.
    void setStartFolder(const std::filesystem::path& folder);
    void setPickerDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    FileChooserController& chooser();
    // As a tap on the file in the chooser: finishes, or refuses a file that is no picture.
    bool choose(const std::filesystem::path& file);

private:
    std::shared_ptr<FileChooserController> makeChooser(const std::filesystem::path& folder);

    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    ImagePickerSourceType source_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
};

}  // namespace platform::ui
