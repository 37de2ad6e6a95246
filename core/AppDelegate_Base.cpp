// The base delegate: the shared instance, error reports, saving, autosave and life-cycle events.
#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/DiagramSharing.h"
#include "core/ErrorTexts.h"
#include "core/SaveJournal.h"
#include "core/StoredReports.h"
#include "core/kivDiagramm.h"
#include "execution/kivTriggerWatch.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/time/Clock.h"

namespace {

constexpr double kRefusedSaveDelay = 10.0;
constexpr const char* kLaunchTitleTemplate = "{f} — {n}";
constexpr const char* kLaunchNotesTemplate = "{d}";

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<AppDelegate_Base>& sharedSlot() {
    static std::shared_ptr<AppDelegate_Base> slot;
    return slot;
}

std::mutex& reportMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

AppDelegate_Base::AppDelegate_Base() = default;

AppDelegate_Base::~AppDelegate_Base() {
    if (autoSaveTimer_) autoSaveTimer_->invalidate();
}

std::shared_ptr<AppDelegate_Base> AppDelegate_Base::create() {
    auto d = std::make_shared<AppDelegate_Base>();
    d->init();
    return d;
}

void AppDelegate_Base::init() {
    // A delegate this one replaces is let go outside the lock: its destructor closes its
    // database, which takes the database lock, and savers ask for the shared delegate while
    // they hold that one.
    std::shared_ptr<AppDelegate_Base> replaced = shared_from_this();
    {
        std::lock_guard<std::mutex> lock(sharedMutex());
        replaced.swap(sharedSlot());
    }
    replaced.reset();
    platform::registerReset("AppDelegate_Base.shared", [] {
        std::shared_ptr<AppDelegate_Base> old;
        {
            std::lock_guard<std::mutex> l(sharedMutex());
            old.swap(sharedSlot());
        }
        if (!old) return;
        if (old->autoSaveTimer_) old->autoSaveTimer_->invalidate();
        old->autoSaveTimer_.reset();
        old->database_.close();
        old->storeLock_.reset();
    });
}

std::shared_ptr<AppDelegate_Base> AppDelegate_Base::sharedDelegate() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    return sharedSlot();
}

OptString AppDelegate_Base::kivGUID() {
    auto d = sharedDelegate();
    return d ? d->kivGUID_ : std::nullopt;
}

void AppDelegate_Base::beginBaseLaunch() {
    isNeedRootPlanningRun_ = false;
    isNeedGuideReload_ = false;
    isCanSave_ = false;
    autoSaveLevel_ = 0;
    isAddSecondPage_ = false;
    isReviewWritten_ = false;
    isAddFolderNameToCalendarEvent_ = false;
    isLowMemoryMode_ = false;
    isVersionFlag_ = false;
    isGanttWRSection_ = isGanttMRSection_ = isGanttLocationSection_ = true;
    isCalendarPostInited_ = false;
    storeFaultReported_ = false;
    calendarEventTitleTemplate_ = kLaunchTitleTemplate;
    calendarEventNotesTemplate_ = kLaunchNotesTemplate;

    std::error_code ec;
    isFirstLaunch_ = !std::filesystem::exists(applicationDatabase(), ec);
    OpenDatabase(isFirstLaunch_);
}

void AppDelegate_Base::ReportError(const std::string& message) {
    platform::log::error(message);
    std::lock_guard<std::mutex> lock(reportMutex());
    reportedErrors_.push_back(message);
}

void AppDelegate_Base::reportShared(const std::string& message) {
    if (auto d = sharedDelegate()) {
        d->ReportError(message);
    } else {
        platform::log::error(message);
    }
}

void AppDelegate_Base::save() {
    if (!isCanSave_) {
        if (autoSaveTimer_) autoSaveTimer_->setFireDate(platform::Clock::now() + kRefusedSaveDelay);
        return;
    }
    if (isReadOnly()) {
        // The reason was shown when the store was found; the records stay marked.
        startAutosave();
        return;
    }
    bool saved = true;
    {
        // One transaction for all rows; each row's failure is still reported on its own. A
        // transaction that does not commit hands every record its earlier id and its need to
        // be saved back, so the next save writes them all.
        SaveJournal journal(database_);
        kivDiagramm::saveDiagramms();
        storedReports().save();
        if (auto r = journal.commit(); !r) {
            saved = false;
            ReportError(errortext::make(errortext::kSaveNotCommitted, r.message()));
        }
    }
    // Row deletes of edits are committed without waiting for the disk (RowDeleteBatch); the
    // save brings them there. A failed sync stays owed to the next save.
    if (auto r = database_.syncLog(); !r) platform::log::error("syncing the store's log: " + r.message());
    diagramSharing().saveCompleted();
    if (saved) indicateSavingProcess();
    startAutosave();
}

double AppDelegate_Base::autoSaveInterval() const {
    switch (autoSaveLevel_) {
        case 1: return 60;
        case 2: return 300;
        case 3: return 600;
        default: return 0;
    }
}

void AppDelegate_Base::startAutosave() {
    double interval = autoSaveInterval();
    if (autoSaveTimer_) {
        if (interval == 0) {
            autoSaveTimer_->invalidate();
            autoSaveTimer_.reset();
        } else {
            autoSaveTimer_->setFireDate(platform::Clock::now() + interval);
        }
        return;
    }
    if (interval == 0) return;
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    autoSaveTimer_ = platform::Timer::scheduled(interval, true, [weak](platform::Timer&) {
        if (auto d = weak.lock()) d->fireAutosave();
    });
    autoSaveTimer_->setUsesModel(true);
}

void AppDelegate_Base::fireAutosave() { save(); }

void AppDelegate_Base::setAutoSaveLevel(int64_t level) {
    autoSaveLevel_ = level;
    startAutosave();
    saveState();
}

void AppDelegate_Base::applicationWillResignActive() {
    save();
    saveState();
    diagramSharing().pause();
}

void AppDelegate_Base::applicationDidBecomeActive() {
    kivTriggerWatch::sharedWatch().setTimerDate();
    diagramSharing().resume();
}

void AppDelegate_Base::applicationWillTerminate() {
    save();
    saveState();
    kivDiagramm::releaseDiagramms();
    // The last connection's close checkpoints the write-ahead log into the file and removes
    // it, so a copy of the database file alone is a copy of everything.
    if (auto r = database_.close(); !r) platform::log::error("closing the store: " + r.message());
    storeLock_.reset();
}
