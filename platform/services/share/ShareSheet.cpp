#include "platform/services/share/ShareSheet.h"

#include <filesystem>

#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/log/Log.h"

namespace platform::services {

ShareSheet::ShareSheet(std::string filePath, std::string subject, std::vector<std::string>)
    : filePath_(std::move(filePath)), subject_(std::move(subject)) {}

std::vector<ShareActivity> ShareSheet::activities() const {
    return {ShareActivity::OpenContainingFolder, ShareActivity::CopyPath};
}

const char* ShareSheet::title(ShareActivity activity) {
    return activity == ShareActivity::OpenContainingFolder ? "Show in Folder" : "Copy Path";
}

bool ShareSheet::perform(ShareActivity activity) {
    if (!completion_) return false;
    bool done = false;
    if (activity == ShareActivity::OpenContainingFolder) {
        std::filesystem::path folder = std::filesystem::absolute(filePath_).parent_path();
        auto opened = Opener::openFile(folder.string());
        if (!opened) log::error("Share: " + opened.reason);
        done = opened.opened;
    } else {
        Pasteboard::general().setString(std::filesystem::absolute(filePath_).string());
        done = true;
    }
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(activity, done);
    return done;
}

void ShareSheet::cancel() {
    if (!completion_) return;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(std::nullopt, false);
}

}  // namespace platform::services
