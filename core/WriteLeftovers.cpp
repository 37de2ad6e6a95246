#include "core/WriteLeftovers.h"

#include <string>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/services/mail/DesktopMailComposer.h"

std::size_t removeWriteLeftovers(const std::string& documents) {
    // The configuration folder with its suites; the other folders alone (the data folder holds
    // the cloud folder's default place).
    std::size_t removed = platform::AtomicFile::removeLeftovers(platform::Paths::configFolder(), true);
    for (const std::string& folder :
         {platform::Paths::dataFolder(), platform::services::DesktopMailComposer::outboxFolder(),
          documents, platform::Paths::temporaryFolder()})
        removed += platform::AtomicFile::removeLeftovers(folder);
    return removed;
}
