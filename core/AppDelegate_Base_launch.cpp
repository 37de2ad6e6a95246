// The base launch: the database, then either the first-launch content (the Desktop, the
// system folders and a first folder) or the stored state, then what every launch starts.
//
// Saving stays refused (isCanSave NO) from the first step until the last, so nothing the
// launch touches is written by an autosave half way through.
#include <cstdio>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/DiagramSharing.h"
#include "core/FolderDrillDownMend.h"
#include "core/LaunchSteps.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/IdleWork.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/UUID.h"
#include "platform/ui/app/Device.h"

namespace {

constexpr const char* kDesktopName = "Desktop";
constexpr const char* kFirstDiagramName = "My first diagram";
constexpr const char* kNoBundleVersion = "0.0.0";
constexpr const char* kSmallDeviceModel = "iPod";
constexpr const char* kSetRootID = "update kiv_object set object_id=1 where object_id=%lu;";
const platform::Rect kFirstDiagramRect{62, 92, 150, 120};
// How long a statement waits for a file another program holds once the launch is done (the
// launch itself waits longer, and says so in the log), and how long statements then fail at
// once rather than wait again: an action never holds the main thread much past a second.
constexpr double kBusyWaitAfterLaunch = 1.0;
constexpr double kBusyCoolOff = 3.0;
// The idle work of the save after the launch.
constexpr const char* kLaunchSave = "store.launchSave";

// Saves a new folder and its new drill-down; the drill-down's row is written once more, so
// that the GUID made from the identifier of its first write is in the row too.
void saveWithDrillDown(const std::shared_ptr<kivObject>& folder) {
    folder->save();
    if (auto d = folder->drillDown()) {
        d->setIsNeedSave(true);
        d->save();
    }
}

}  // namespace

std::string AppDelegate_Base::runningVersion() {
    std::string v = platform::Bundle::version();
    return v.empty() ? kNoBundleVersion : v;
}

void AppDelegate_Base::applicationDidFinishLaunchingBase() {
    beginBaseLaunch();
    const std::string version = runningVersion();
    auto& defaults = platform::UserDefaults::standard();

    if (isFirstLaunch_) {
        isGrid_ = true;
        isUserGuideInLists_ = true;
        isUseObjectPad_ = true;
        prefferedFormat_ = 0;
        isVersionFlag_ = true;  // no news panel on the first launch
        // Everything else starts off, the Gantt toning too (a missing row, read later, would
        // leave its inverted bits clear and so turn toning on).
        isGanttNamesToning_ = false;
        isGanttDiagramToning_ = false;
        kivGUID_ = platform::newUUIDString();
        if (platform::ui::Device::scale() > 1.0) {
            kivObject::setShadow(false);
            if (platform::ui::Device::modelName().find(kSmallDeviceModel) != std::string::npos) isLowMemoryMode_ = true;
        } else {
            kivObject::setShadow(true);
        }

        // The first content and the settings row go in one transaction: a start killed at any
        // moment leaves all of it or none, and a store without objects starts as a first one
        // again. The guide follows in a transaction of its own (restoreUserGuide).
        SaveJournal journal(database_);
        rootDiagramm_ = kivDiagramm::diagrammWithName(platform::localized(kDesktopName), kivObject::defaultDiagrammRect());
        rootDiagramm_->setKivGUID(std::string(SystemGUIDDesktop));
        rootDiagramm_->save();
        if (rootDiagramm_->kivID() != RootDiagramID && rootDiagramm_->kivID() != 0) {
            // Names the root's own row, so no other row is touched.
            char sql[96];
            std::snprintf(sql, sizeof sql, kSetRootID, static_cast<unsigned long>(rootDiagramm_->kivID()));
            executeSQL(sql);
            rootDiagramm_->setKivID(RootDiagramID);
            kivDiagramm::cachedIdentityChanged();
        }

        safeUserGuideFolder();
        if (auto folder = importFolder()) {
            if (!folder->haveDrillDown()) folder->addDrillDownUsing(0);
            saveWithDrillDown(folder);
        }

        auto first = makeRecordOfType(ObjectTypeFolder, platform::localized(kFirstDiagramName),
                                      rootDiagramm_->safeRectForRect(kFirstDiagramRect));
        rootDiagramm_->addObject(first);
        first->addDrillDownUsing(0);
        saveWithDrillDown(first);
        rootDiagramm_->save();

        startDiagramm_ = rootDiagramm_;
        defaults.setObject(version, kLastVersionDefaultsKey);
        saveState();
        // Not committed: every record keeps its need to be saved, and the next save writes them.
        if (auto r = journal.commit(); !r) ReportError(unsavedMessage(r));
    } else {
        loadState();
        if (isVersionFlag_) {
            auto last = defaults.stringForKey(kLastVersionDefaultsKey);
            if (!last || *last != version) {
                isVersionFlag_ = false;
                isReviewWritten_ = false;
                defaults.setObject(version, kLastVersionDefaultsKey);
            }
        }
        loadDefaultsState();
        launchSteps().stateLoaded();

        // Before any diagram loads: a folder left pointing at a missing diagram is mended.
        storemend::mendFolderDrillDowns(database_);
        rootDiagramm_ = kivDiagramm::loadByID(1);
        if (startDiagrammID_ != 0) {
            startDiagramm_ = kivDiagramm::loadByID(static_cast<uint64_t>(startDiagrammID_));
            if (startDiagramm_) kivDiagramm::setFocusDiagramm(startDiagramm_);
        }
        if (!rootDiagramm_) {
            // A store that cannot give its Desktop (refused, damaged): an empty one that is
            // never written stands in, so the screens have something to show.
            platform::log::warning("the store has no Desktop diagram; showing an empty one");
            rootDiagramm_ = kivDiagramm::diagrammWithName(platform::localized(kDesktopName),
                                                          kivObject::defaultDiagrammRect());
            rootDiagramm_->setIsTransientObject(true);
        }
        if (!startDiagramm_) startDiagramm_ = rootDiagramm_;
        platform::log::info("the start diagram holds " + std::to_string(startDiagramm_->kivObjects().size()) +
                            " objects and " + std::to_string(startDiagramm_->kivLinks().size()) + " links");
        diagramSharing().start();
    }

    launchSteps().launched(*this);
    isCanSave_ = true;
    // From here on the user waits for each action: a file another program holds costs one
    // short wait, and what could not be written is tried again later.
    database_.setBusyWait(kBusyWaitAfterLaunch, kBusyCoolOff);
    startAutosave();
    schedulePageCheck();
    saveWhenIdle();
}

void AppDelegate_Base::saveWhenIdle() {
    // What the launch left owed (numbers the task queues gave a queue past its band, or two
    // tasks on one number) and the first save's walk of every loaded record (a loaded diagram's
    // save set starts untrusted) would otherwise fall to the user's first action that saves:
    // the first opening of the task queues wrote thousands of rows. A store that is not written
    // this run is left alone: its save would only tell that nothing is kept.
    if (isReadOnly()) return;
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    platform::doWhenIdle(kLaunchSave, [weak] {
        if (auto d = weak.lock(); d && !d->isReadOnly()) d->save();
    });
}
