#pragma once
// Sharing a file from the file manager: the desktop offers two activities, showing the file
// in its folder (through the opener) and copying its path (to the general pasteboard). The
// activity types a caller excludes name the platform's other activities, none of which
// exist here, so they change nothing. The completion runs once, with the activity chosen
// and whether it was carried out (nothing chosen: a cancel).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

enum class ShareActivity { OpenContainingFolder, CopyPath };

class ShareSheet {
public:
    using Completion = std::function<void(std::optional<ShareActivity> activity, bool completed)>;

    ShareSheet(std::string filePath, std::string subject, std::vector<std::string> excludedActivityTypes = {});

    // The activities offered, in order.
    std::vector<ShareActivity> activities() const;
    // The label of an activity, a localisation key.
    static const char* title(ShareActivity activity);

    void present(Completion completion) { completion_ = std::move(completion); }
    bool isPresented() const { return bool(completion_); }
    // The user chose an activity (or dismissed the sheet with cancel()).
    bool perform(ShareActivity activity);
    void cancel();

    const std::string& filePath() const { return filePath_; }
    const std::string& subject() const { return subject_; }

private:
    std::string filePath_;
    std::string subject_;
    Completion completion_;
};

}  // namespace platform::services
