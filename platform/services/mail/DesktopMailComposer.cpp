/*
 * Delivers a message by writing it as an .eml file into the outbox folder and then, if the
 * settings name a mail program, opening that program with the file. Every path out of compose()
 * goes through one local function that logs an error and passes the outcome on.
 */
#include "platform/services/mail/DesktopMailComposer.h"

#include <filesystem>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/files/SafeFileName.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/mail/MimeMessage.h"

namespace platform::services {

std::string DesktopMailComposer::outboxFolder() {
    return (std::filesystem::path(Paths::dataFolder()) / "Outbox").string();
}

// Creates the folder as a side effect, so the answer tells whether messages can be stored, not
// whether a mail program is set.
bool DesktopMailComposer::canSendMail() { return bool(FileManager::createDirectory(outboxFolder())); }

void DesktopMailComposer::compose(const MailMessage& message, Completion completion) {
    auto finish = [completion](MailResult result, std::string error) {
        if (!error.empty()) log::error("Mail: " + error);
        // Holds its own copies of the completion and the outcome, as compose() may have returned
        // by the time it runs.
        if (completion) dispatchMain([completion, result, error] { completion(result, error); });
    };
    std::string folder = outboxFolder();
    if (auto made = FileManager::createDirectory(folder); !made) return finish(MailResult::Failed, made.error);
    std::string name = uniqueFileName(folder, message.subject.empty() ? "Message" : message.subject, "eml");
    std::string path = (std::filesystem::path(folder) / name).string();
    const std::string sender = UserDefaults::standard().stringForKey(kMailSenderKey).value_or("");
    if (auto written = AtomicFile::write(path, buildMimeMessage(message, Clock::now(), sender)); !written)
        return finish(MailResult::Failed, written.error);
    // Set before the program is tried, so the path is known even when opening fails.
    lastPath_ = path;

    auto program = UserDefaults::standard().stringArrayForKey(kMailProgramKey);
    // Without a program the stored file is the result. This check also makes the begin() + 1 below
    // valid.
    if (!program || program->empty() || program->front().empty()) return finish(MailResult::Saved, {});
    std::vector<std::string> arguments(program->begin() + 1, program->end());
    bool placed = false;
    // "%f" is replaced inside its own argument, so "--file=%f" stays one argument even if the path
    // has spaces. When no argument has the mark, the path is added as the last one.
    for (auto& a : arguments) {
        if (a.find("%f") == std::string::npos) continue;
        a = replaceAll(a, "%f", path);
        placed = true;
    }
    if (!placed) arguments.push_back(path);
    if (auto opened = Opener::openWith(program->front(), arguments); !opened)
        return finish(MailResult::Failed, opened.reason + " (the message is kept in " + path + ")");
    finish(MailResult::Sent, {});
}

}  // namespace platform::services
