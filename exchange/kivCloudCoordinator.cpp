#include "exchange/kivCloudCoordinator.h"

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/text/Localization.h"

kivCloudCoordinator& kivCloudCoordinator::coordinator() {
    static kivCloudCoordinator made;
    return made;
}
// SEAM: kivCloudCoordinator::syncDiagrams (cloud sync is never active yet)
void kivCloudCoordinator::syncDiagrams() {}
// SEAM: kivCloudCoordinator::pauseFilePresenting
void kivCloudCoordinator::pauseFilePresenting() {}
// SEAM: kivCloudCoordinator::activateFilePresenting
void kivCloudCoordinator::activateFilePresenting() {}
// SEAM: kivCloudCoordinator::diagrammNeedSync (cloud sync is never active yet)
void kivCloudCoordinator::diagrammNeedSync(const std::shared_ptr<kivDiagramm>&) {}
// SEAM: kivCloudCoordinator::status (cloud sharing never runs yet)
int32_t kivCloudCoordinator::status() const { return 0; }
// SEAM: kivCloudCoordinator::cloudStatus
int32_t kivCloudCoordinator::cloudStatus() { return 0; }
// SEAM: kivCloudCoordinator::removeFromCloud
void kivCloudCoordinator::removeFromCloud(const std::shared_ptr<kivDiagramm>&) {}

std::string kivCloudCoordinator::cloudStatusDescription(int64_t status) {
    switch (status) {
        case 0: return platform::localized("iCloud disabled by user");
        case 1: return platform::localized("iCloud active");
        case 2: return platform::localized("iCloud account changed");
        case 3: return platform::localized("iCloud starting");
        case 5: return platform::localized("iCloud halted");
        default: return platform::localized("iCloud not avaible");
    }
}

bool kivCloudCoordinator::isCloudEnabled() const {
    return platform::UserDefaults::standard().boolForKey(kCloudEnabledKey);
}

void kivCloudCoordinator::setIsCloudEnabled(bool on) {
    if (on == isCloudEnabled()) return;
    platform::UserDefaults::standard().setBool(on, kCloudEnabledKey);
    if (on) startCloud();
    else stopCloud();
}

int64_t kivCloudCoordinator::versionsCount() const {
    const int64_t stored = platform::UserDefaults::standard().integerForKey(kVersionsCountKey);
    return stored > 0 ? stored : 10;
}

void kivCloudCoordinator::setVersionsCount(int64_t count) {
    auto& defaults = platform::UserDefaults::standard();
    if (count == defaults.integerForKey(kVersionsCountKey)) return;
    defaults.setInteger(count, kVersionsCountKey);
}

// SEAM: kivCloudCoordinator::startCloud (cloud sharing never runs yet)
void kivCloudCoordinator::startCloud() {}
// SEAM: kivCloudCoordinator::stopCloud (cloud sharing never runs yet)
void kivCloudCoordinator::stopCloud() {}
