// The base delegate: the shared instance, error reports, saving, autosave and life-cycle events.
#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "core/DiagramSharing.h"
#include "core/ErrorTexts.h"
#include "core/LaunchSteps.h"
#include "core/RowDeleteBatch.h"
#include "core/SaveJournal.h"
#include "core/StoreStamp.h"
#include "core/StoredReports.h"
#include "core/UnsavedChanges.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/time/Clock.h"

namespace {

constexpr double kRefusedSaveDelay = 10.0;
// A quit whose save fails (the disk full, the file busy) tries again this often, this far
// apart, before it lists what is lost: room freed or a lock let go meanwhile still counts.
constexpr int kQuitSaveRetries = 3;
constexpr auto kQuitSaveRetryDelay = std::chrono::seconds(1);
constexpr const char* kQuitRetryLog = "the changes could not be saved (%@); trying again";
constexpr const char* kQuitLostLog = "quitting without the %@ that could not be saved (%@); not saved:";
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
    stopPageCheck();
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
    // A settings file that cannot be written is told once, in plain words.
    platform::UserDefaults::setWriteFailureHandler([](const std::string& path, const platform::FileStatus& failure) {
        reportShared(errortext::make(errortext::kSettingsNotWritten, path, errortext::reason(failure.code, failure.error)));
    });
    platform::registerReset("AppDelegate_Base.shared", [] {
        std::shared_ptr<AppDelegate_Base> old;
        {
            std::lock_guard<std::mutex> l(sharedMutex());
            old.swap(sharedSlot());
        }
        if (!old) return;
        if (old->autoSaveTimer_) old->autoSaveTimer_->invalidate();
        old->autoSaveTimer_.reset();
        old->stopPageCheck();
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
    isStoreDamageKnown_ = false;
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

bool AppDelegate_Base::isHoldingReports() const { return reportsHeldBy_.load() == std::this_thread::get_id(); }

AppDelegate_Base::HeldReports::HeldReports(AppDelegate_Base& d) : d_(d), before_(d.reportCount()) {
    std::thread::id none{};
    owner_ = d_.reportsHeldBy_.compare_exchange_strong(none, std::this_thread::get_id());
}

AppDelegate_Base::HeldReports::~HeldReports() {
    if (owner_) d_.reportsHeldBy_.store(std::thread::id{});
}

bool AppDelegate_Base::HeldReports::anyReported() const { return d_.reportCount() != before_; }

std::string AppDelegate_Base::unsavedMessage(const platform::SqlResult& cause) {
    return errortext::make(errortext::kSaveNotCommitted, cause.message(), errortext::reason(cause),
                           UnsavedChanges::collect().told());
}

bool AppDelegate_Base::saveWith(const std::function<void()>& also, bool tellFailure) {
    if (SaveJournal::isOpen()) {
        // Inside a transaction already (the settings' save, an import, a save whose work asked
        // for a save): the rows join it, and its owner commits them and tells the outcome. A
        // save does not call itself: inside one, the walk under way passes once more instead.
        if (also) also();
        kivDiagramm::saveDiagramms();
        return false;
    }
    if (!isCanSave_) {
        // The launch is not done: what it made is its own to write.
        if (autoSaveTimer_) autoSaveTimer_->setFireDate(platform::Clock::now() + kRefusedSaveDelay);
        return true;
    }
    if (isReadOnly()) {
        startAutosave();
        return refuseSave(tellFailure);
    }
    platform::SqlResult failure = platform::SqlResult::success();
    platform::SqlResult rowFailure = platform::SqlResult::success();
    bool rowsFailed = false;
    bool walked = false;
    {
        // One transaction for all rows; a row's failure is reported on its own, and the save
        // tells the outcome once. A transaction that does not commit hands every record its
        // earlier id and its need to be saved back, and owes its deletes again, so the next
        // save writes them all.
        HeldReports held(*this);
        SaveJournal journal(database_);
        RowDeleteBatch::writeOwed();
        if (also) also();
        walked = kivDiagramm::saveDiagramms();
        storedReports().save();
        failure = journal.commit();
        rowFailure = journal.firstFailure();
        rowsFailed = held.anyReported();
    }
    // Damage met while it ran (storeDamaged): nothing of it was committed, and none will be.
    if (isReadOnly()) {
        startAutosave();
        return refuseSave(tellFailure);
    }
    // Row deletes of edits are committed without waiting for the disk (RowDeleteBatch); the
    // save brings them there. A failed sync stays owed to the next save.
    if (auto r = database_.syncLog(); !r) platform::log::error("syncing the store's log: " + r.message());
    // A walk whose work kept asking for more leaves that owed, though the store took every write.
    const bool saved = failure && !rowsFailed && walked && RowDeleteBatch::owedCount() == 0;
    if (saved) {
        // The cloud follows only a save the store took whole, its documents waiting meanwhile: a
        // state the store does not hold never goes up, where a quit would leave this side's own
        // published state ahead of its store (and a later start would send the store's older
        // state as an edit of its own, over it).
        diagramSharing().saveCompleted();
        lastSaveFailure_.clear();
        indicateSavingProcess();
    } else {
        // The next save asks every record of every diagram, not only those marked since.
        SaveSet::distrustAll();
        // Committed, but a row or a delete was refused: the first refused write says why (the
        // connection's last failure may be a harmless one of a later statement).
        lastSaveMayPass_ = true;
        if (failure && !rowsFailed && !walked) {
            failure = platform::SqlResult::failure(SQLITE_ERROR, SQLITE_ERROR,
                                                   platform::localized(errortext::kReasonEditedWhileSaving));
            lastSaveMayPass_ = false;
        } else if (failure) {
            failure = rowFailure ? lastStoreFailure() : rowFailure;
        }
        lastSaveFailure_ = errortext::reason(failure);
        lastSaveAdvice_ = lastSaveMayPass_ ? errortext::advice(failure) : errortext::kAdviceTryAgain;
        if (tellFailure) ReportError(unsavedMessage(failure));
    }
    startAutosave();
    return saved;
}

bool AppDelegate_Base::refuseSave(bool tellFailure) {
    // Nothing reaches the file; the records stay marked. With nothing to keep, nothing is
    // lost; otherwise the save says so, every time, and what the quit would lose. Trying again
    // cannot help: the store is not written again this run.
    const UnsavedChanges owed = UnsavedChanges::collect();
    if (owed.total() == 0) {
        lastSaveFailure_.clear();
        return true;
    }
    lastSaveFailure_ = readOnlyCause();
    lastSaveMayPass_ = false;
    lastSaveAdvice_ = readOnlyAdvice();
    if (tellFailure) tellWorkNotKept(owed);
    return false;
}

void AppDelegate_Base::tellWorkNotKept(const UnsavedChanges& owed) {
    const std::string message = errortext::make(errortext::kWorkNotKept, owed.told(), readOnlyCause());
    // Logged and kept each time; shown once a start (the store's fault was shown when it was
    // found, and the window marks the store read-only meanwhile).
    ReportError(message);
    if (isWorkNotKeptShown_.exchange(true)) return;
    showToUser(message);
}

bool AppDelegate_Base::saveShared(const std::function<void()>& also) {
    auto d = sharedDelegate();
    return !d || d->saveWith(also, true);
}

platform::SqlResult AppDelegate_Base::lastStoreFailure() const {
    return platform::SqlResult::failure(database_.lastErrorCode(), database_.lastErrorCode(), database_.lastErrorMessage());
}

std::size_t AppDelegate_Base::reportCount() const {
    std::lock_guard<std::mutex> lock(reportMutex());
    return reportedErrors_.size();
}

double AppDelegate_Base::autoSaveInterval() const {
    switch (autoSaveLevel_) {
        case AutoSaveEveryMinute: return 60;
        case AutoSaveEvery5Min: return 300;
        case AutoSaveEvery10Min: return 600;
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
    launchSteps().becameActive();
    diagramSharing().resume();
}

bool AppDelegate_Base::saveUntilNothingOwed() {
    // Each save may leave owed what its own work marked (an edit made while it ran): saved
    // again while that shrinks; the cache is dropped after this, and what is owed with it.
    int64_t owed = std::numeric_limits<int64_t>::max();
    for (;;) {
        if (!save(false)) return false;
        const int64_t left = UnsavedChanges::collect().total();
        if (left == 0) return true;
        if (left >= owed) {
            lastSaveFailure_ = platform::localized(errortext::kReasonEditedWhileSaving);
            lastSaveMayPass_ = false;
            return false;
        }
        owed = left;
    }
}

void AppDelegate_Base::applicationWillTerminate() {
    // Before anything else: the check reads the store on a connection of its own, which must
    // be gone when the store closes (the last connection's close leaves the file whole).
    stopPageCheck();
    bool saved = saveUntilNothingOwed();
    for (int i = 0; !saved && lastSaveMayPass_ && !quitWithoutUnsaved_ && i < kQuitSaveRetries; ++i) {
        platform::log::warning(platform::format(kQuitRetryLog, lastSaveFailure_));
        std::this_thread::sleep_for(kQuitSaveRetryDelay);
        saved = saveUntilNothingOwed();
    }
    if (!saved) {
        // Nobody is left to ask: the log says exactly what the file lacks, a line per diagram.
        const UnsavedChanges lost = UnsavedChanges::collect(true);
        platform::log::error(platform::format(kQuitLostLog, lost.told(), lastSaveFailure_));
        for (const auto& line : lost.lines) platform::log::error("  " + line);
    }
    saveState();
    kivDiagramm::releaseDiagramms();
    // The last connection's close checkpoints the write-ahead log into the file and removes
    // it, so a copy of the database file alone is a copy of everything.
    const bool wasWriter = database_.isOpen() && !isReadOnly() && !isStoreInMemory_ && !isStoreDamageKnown_;
    const platform::SqlResult closed = database_.close();
    // Sound at open, and since then written by this program alone (no other write came between
    // two of its own): the next start need not check every page while the file stays so.
    const std::optional<platform::StoreFiles> left = database_.filesAsLastWritten();
    if (!closed) {
        platform::log::error("closing the store: " + closed.message());
        storestamp::forget();
    } else if (wasWriter && left) {
        storestamp::keep(applicationDatabase(), left->file);
    } else {
        if (wasWriter) platform::log::info("the store was written by another program as well; the next start checks it");
        storestamp::forget();
    }
    storeLock_.reset();
}
