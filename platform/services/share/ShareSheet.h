#pragma once
// Sharing a file from the file manager: the desktop offers three activities, mailing the file
// (a message with the file attached and the sheet's subject, through the mail service: handed
// to the configured mail program, else kept in the outbox), showing the file in its folder
// (through the opener) and copying its path (to the general pasteboard). The activity types a
// caller excludes name the platform's other activities, none of which exist here, so they
// change nothing.
//
// The completion runs once, with the activity chosen (nothing: a cancel), whether it was
// carried out, and a note for the user (where a mail was kept, why it failed; empty when
// there is nothing to say). For mail it runs when the mail service answers, on the main loop.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::services {

enum class ShareActivity { Mail, OpenContainingFolder, CopyPath };

class ShareSheet {
public:
    using Completion =
        std::function<void(std::optional<ShareActivity> activity, bool completed, const std::string& note)>;

    ShareSheet(std::string filePath, std::string subject, std::vector<std::string> excludedActivityTypes = {});

    // The activities offered, in order.
    std::vector<ShareActivity> activities() const;
    // The label of an activity, a localisation key.
    static const char* title(ShareActivity activity);

    void present(Completion completion) { completion_ = std::move(completion); }
    bool isPresented() const { return bool(completion_); }
    // The user chose an activity (or dismissed the sheet with cancel()). False when nothing is
    // presented or the activity could not be started.
    bool perform(ShareActivity activity);
    void cancel();

    const std::string& filePath() const { return filePath_; }
    const std::string& subject() const { return subject_; }

    // The MIME type a file of this name is sent as (application/octet-stream when unknown).
    static std::string mimeTypeForFile(const std::string& path);

private:
    bool mail(Completion completion);

    std::string filePath_;
    std::string subject_;
    Completion completion_;
};

}  // namespace platform::services
