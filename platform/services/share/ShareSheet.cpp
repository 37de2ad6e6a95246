/*
 * Carries out one activity for a presented file and reports it through the completion. The stored
 * completion doubles as the presented state: present() sets it, and perform() or cancel() takes it
 * out, so a second call finds nothing to do until the sheet is presented again. Showing the folder
 * and copying the path are answered before perform() returns, while a mail that was handed to the
 * composer is answered from the composer's callback.
 */
#include "platform/services/share/ShareSheet.h"

#include <gio/gio.h>

#include <filesystem>

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/services/mail/MailComposer.h"
#include "platform/services/mail/MailNote.h"

namespace platform::services {
namespace {

constexpr const char* kMailTitle = "Mail";
constexpr const char* kShowInFolderTitle = "Show in Folder";
constexpr const char* kCopyPathTitle = "Copy Path";
constexpr const char* kMailNotSent = "Mail not sent";
constexpr const char* kFileNotReadable = "The file could not be read: %@";
constexpr const char* kUnknownType = "application/octet-stream";

}  // namespace

ShareSheet::ShareSheet(std::string filePath, std::string subject, std::vector<std::string>)
    : filePath_(std::move(filePath)), subject_(std::move(subject)) {}

std::vector<ShareActivity> ShareSheet::activities() const {
    return {ShareActivity::Mail, ShareActivity::OpenContainingFolder, ShareActivity::CopyPath};
}

const char* ShareSheet::title(ShareActivity activity) {
    switch (activity) {
        case ShareActivity::Mail: return kMailTitle;
        case ShareActivity::OpenContainingFolder: return kShowInFolderTitle;
        // Leaves the switch for the return below, so that every path returns a title.
        case ShareActivity::CopyPath: break;
    }
    return kCopyPathTitle;
}

std::string ShareSheet::mimeTypeForFile(const std::string& path) {
    // By the name alone (shared-mime-info's patterns): the file is not read for this.
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(std::filesystem::path(path).filename().c_str(), nullptr, 0, &uncertain);
    // GLib's content type is platform-specific, so it is converted to a MIME type. Both strings
    // are allocated for the caller and freed below, after the copy into result; g_free accepts
    // null.
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    std::string result = mime ? mime : kUnknownType;
    g_free(mime);
    g_free(type);
    return result;
}

bool ShareSheet::perform(ShareActivity activity) {
    if (!completion_) return false;
    // Taken out before it runs: the completion may present the sheet again, and clearing the
    // member afterwards would wipe the new one. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (activity == ShareActivity::Mail) return mail(std::move(completion));
    bool done = false;
    std::string note;
    if (activity == ShareActivity::OpenContainingFolder) {
        // Made absolute first, because a bare name has an empty parent: report.pdf in /home/docs
        // gives /home/docs.
        std::filesystem::path folder = std::filesystem::absolute(filePath_).parent_path();
        auto opened = Opener::openFile(folder.string());
        if (!opened) log::error("Share: " + opened.reason);
        done = opened.opened;
        note = opened.reason;
    } else {
        Pasteboard::general().setString(std::filesystem::absolute(filePath_).string());
        done = true;
    }
    completion(activity, done, note);
    return done;
}

// True means that the message went to the composer, not that it was sent. The failures found here
// run the completion before returning false.
bool ShareSheet::mail(Completion completion) {
    // Captures by reference, which holds because it is called only while mail() is running.
    auto fail = [&](const std::string& note) {
        log::error("Share: " + note);
        completion(ShareActivity::Mail, false, note);
        return false;
    };
    // The file is read before a composer is made, so an unreadable file is reported with its own
    // reason.
    auto bytes = FileManager::contents(filePath_);
    if (!bytes) return fail(format(localized(kFileNotReadable), bytes.error));
    auto composer = MailComposer::make();
    if (!composer || !composer->canSendMail()) return fail(localized(kMailNotSent));

    MailMessage message;
    message.subject = subject_;
    const std::string name = std::filesystem::path(filePath_).filename().string();
    message.body = name;
    message.bodyIsHTML = false;
    message.attachments.push_back({std::move(*bytes.value), mimeTypeForFile(filePath_), name});
    // The composer stays alive until it has answered.
    composer->compose(message, [composer, completion, names = attachmentNames(message)](MailResult result,
                                                                                         const std::string& error) {
        // A saved mail counts as carried out too; the note tells the user which of the two
        // happened.
        const bool done = result == MailResult::Sent || result == MailResult::Saved;
        completion(ShareActivity::Mail, done, mailNote(result, *composer, names, error));
    });
    return true;
}

// After perform() or an earlier cancel() there is no completion left, and the call does nothing.
void ShareSheet::cancel() {
    if (!completion_) return;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(std::nullopt, false, {});
}

}  // namespace platform::services
