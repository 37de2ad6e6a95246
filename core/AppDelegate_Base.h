#pragma once
// The base application delegate: owns the database connection, the settings, the root and
// start diagrams and the autosave timer; receives error reports.
//
// Invariants:
// - One shared instance (`sharedDelegate`), stored by `init`; the process reset closes its
//   database (which finalises every held statement) and drops it.
// - `isCanSave` is NO until the launch finishes; a refused save only delays the timer by 10 s.
// - Every database statement runs under the process-wide recursive database lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/geometry/Geometry.h"

namespace rowtable {
template <class Record>
class Table;
}  // namespace rowtable
namespace platform {
class FileLock;
class PageCheck;
class Timer;
}
class kivDiagramm;
class kivObject;
struct UnsavedChanges;

class AppDelegate_Base : public std::enable_shared_from_this<AppDelegate_Base> {
public:
    AppDelegate_Base();
    virtual ~AppDelegate_Base();
    AppDelegate_Base(const AppDelegate_Base&) = delete;
    AppDelegate_Base& operator=(const AppDelegate_Base&) = delete;

    // Makes a delegate and stores it as the shared one.
    static std::shared_ptr<AppDelegate_Base> create();
    void init();
    static std::shared_ptr<AppDelegate_Base> sharedDelegate();
    // The shared instance's base GUID; nothing without a delegate or before one is set.
    static OptString kivGUID();
    // Records made from here on take their GUIDs under the new base GUID `base`; every record
    // made before keeps its own (core/AppDelegate_Base_identity.cpp). NO when it cannot be
    // stored, and then the old base stays.
    bool renewBaseGUID(const std::string& base);
    // The highest row identifier the store has given a record (0 for none), kept through
    // deletes: a record made now takes a higher one. Nothing when the store cannot be asked.
    std::optional<int64_t> highestIdentity();
    // At each open: a store whose object table does not keep the identifiers it gave is
    // rebuilt once so that it does, every row keeping its identifier, when the disk has the
    // room for it (otherwise the user is told how much it needs, once a start).
    void keepIdentitiesGiven();
    // Records made from here on take identifiers above `highest` (given elsewhere under this
    // store's base: a note of the cloud folder).
    void keepIdentitiesAbove(int64_t highest);

    // ---- launch (the database part of the base launch) ----
    // Resets the launch state, decides the first launch and opens (creating or upgrading)
    // the database.
    void beginBaseLaunch();
    // The whole base launch: the database, then the first-launch content or the stored
    // state, the watches and managers, and autosave (core/AppDelegate_Base_launch.cpp).
    void applicationDidFinishLaunchingBase();
    // The running version: the bundle's, "0.0.0" when unknown.
    static std::string runningVersion();
    // The user-defaults key of the version that last ran; set once a first start is through.
    static constexpr const char* kLastVersionDefaultsKey = "zendrak.Plenvio:last_version";

    // ---- system folders, user guide and lost objects (core/AppDelegate_Base_folders.cpp) ----
    // The folder of the root diagram with that system GUID, made when missing.
    std::shared_ptr<kivObject> systemFolder(const std::string& guid);
    std::shared_ptr<kivObject> importFolder();
    std::shared_ptr<kivDiagramm> importFolderDiagramm();
    std::shared_ptr<kivDiagramm> sharedFolderDiagramm();
    // The user-guide folder, emptied, with identifier 2.
    std::shared_ptr<kivObject> safeUserGuideFolder();
    // Fills the user-guide folder from the bundle's guide, in one transaction; runs on the job
    // thread.
    std::shared_ptr<kivObject> restoreUserGuide();
    // Whether the guide folder is there without its guide while the bundle holds one: a first
    // start ended before its guide was in (the next start restores it).
    bool isUserGuideOwed();
    // Collects objects and diagrams whose owner is gone into a new "Lost objects" folder;
    // the identifier of its diagram (0 when none could be made).
    uint64_t restoreLostObject();

    // ---- URLs of the application's scheme (core/AppDelegate_Base_url.cpp) ----
    // The object or diagram the URL designates; nothing for another scheme, a file URL or a
    // path that fails (which is reported once).
    std::shared_ptr<kivObject> objectByURL(const std::string& url);
    // Whether the URL's scheme (the text before its first ':') is `scheme`, ignoring case.
    static bool isURLOfScheme(const std::string& url, std::string_view scheme);
    static constexpr const char* kAppScheme = "plenvio";
    static constexpr const char* kFileScheme = "file";

    // ---- errors ----
    // Logs the message; the messages are kept for the screens and tests to read.
    virtual void ReportError(const std::string& message);
    // ReportError of the shared delegate, or only the log when there is none.
    static void reportShared(const std::string& message);
    const std::vector<std::string>& reportedErrors() const { return reportedErrors_; }
    void clearReportedErrors() { reportedErrors_.clear(); }
    // Whether reports of the calling thread are held: logged and kept, shown to nobody, while
    // a save runs (it tells its outcome once).
    bool isHoldingReports() const;

    // ---- saving and autosave ----
    // Writes every change in one transaction: the owed row deletes first, then the cached
    // diagrams and the stored reports. YES when nothing is left unwritten. Each failed row is
    // reported on its own but shown to nobody; a save that leaves changes unwritten then tells
    // it once, with the reason and how many changes are not in the file, unless `tellFailure`
    // is NO. The reason stays in lastSaveFailure().
    bool save(bool tellFailure = true) { return saveWith(nullptr, tellFailure); }
    // The way an edit, a screen or a registry saves at once: save() of the shared delegate, so
    // every record goes into one transaction, a failure is told once and the cloud hears of it.
    // `also` writes first, in the same transaction, what the cached diagrams do not reach (a
    // tree of drill-downs taken back by an undo, the calendars' blob). Called while a
    // transaction is open on the thread, it writes into that one, whose owner commits and
    // tells the outcome (NO: nothing is in the file yet). Without a delegate there is no
    // store: nothing is written (YES).
    static bool saveShared(const std::function<void()>& also = nullptr);
    // Why the last save left changes unwritten, in plain words; empty after a complete save.
    const std::string& lastSaveFailure() const { return lastSaveFailure_; }
    // What the user can do about it (a localisation key of ErrorTexts.h), and whether the same
    // save may pass when tried again (the store full or busy may take it later; a store that is
    // not written this run never will).
    const char* lastSaveAdvice() const { return lastSaveAdvice_; }
    bool lastSaveMayPass() const { return lastSaveMayPass_; }
    // What a write that left changes out of the file tells: `cause` (the failure the store
    // gave), the reason in plain words and how many changes are not in the file.
    static std::string unsavedMessage(const platform::SqlResult& cause);
    // Holds the reports of the calling thread while it lives (isHoldingReports); a nested
    // hold, or one while another thread holds, holds nothing more.
    class HeldReports {
    public:
        explicit HeldReports(AppDelegate_Base& d);
        ~HeldReports();
        HeldReports(const HeldReports&) = delete;
        HeldReports& operator=(const HeldReports&) = delete;
        // Whether anything was reported since the hold began.
        bool anyReported() const;

    private:
        AppDelegate_Base& d_;
        std::size_t before_;
        bool owner_ = false;
    };
    void startAutosave();
    double autoSaveInterval() const;
    void fireAutosave();
    virtual void setAutoSaveLevel(int64_t level);
    virtual void indicateSavingProcess() {}
    virtual void updateDiagrammView() {}
    int64_t autoSaveLevel() const { return autoSaveLevel_; }
    const std::shared_ptr<platform::Timer>& autoSaveTimer() const { return autoSaveTimer_; }
    void setAutoSaveTimer(const std::shared_ptr<platform::Timer>& t) { autoSaveTimer_ = t; }

    // ---- platform events ----
    virtual void applicationWillResignActive();
    virtual void applicationDidBecomeActive();
    // Saves, and closes the store. A save that fails is tried again briefly (a quit by a
    // signal cannot ask anyone), unless the user chose to quit without those changes or it
    // cannot pass; what stays unsaved is then listed in the log. The store is stamped
    // (core/StoreStamp.h) only when it opened sound and the close left it as this program wrote it.
    virtual void applicationWillTerminate();
    virtual void applicationDidEnterBackground() {}
    virtual void applicationDidReceiveMemoryWarning() { save(); }

    // ---- database file, schema and upgrade chain ----
    static std::string applicationDocumentsDirectory();
    static std::string applicationDatabase();
    // The lock file beside the database: the process that holds it is the one that writes the
    // store; every other process opens the store read-only.
    static std::string applicationDatabaseLock();
    void OpenDatabase(bool unused = false);
    // Creates the tables and the settings row in one transaction; a file left by an
    // interrupted first start gets what it lacks (tables, columns, the row).
    void MakeDatabase();
    void upgradeDatabase();
    // Runs one statement that returns no rows; anything but "done" is reported. YES on "done".
    bool executeSQL(const std::string& sql);
    platform::Database& database() { return database_; }

    // ---- a store that must not be written ----
    // Why nothing is written to the store (damaged pages, a newer data version); absent while
    // it is written normally. Saves leave their records marked while it is set. Set once, on
    // any thread (damage met by a job's read); read on any thread.
    OptString readOnlyReason() const;
    bool isReadOnly() const { return isReadOnly_.load(std::memory_order_acquire); }
    // Whether another process holds the store's lock (another copy runs on this data folder),
    // so this one reads the store and leaves the files of that copy alone.
    bool isStoreHeldElsewhere() const;
    // Whether records may write their rows: yes unless the store is refused. The empty store
    // in memory that stands in for one that cannot be read takes the program's own first
    // content (the launch's, the guide's): its rows give those records their ids and reach no
    // file. What the user makes afterwards stays owed, so every save and the quit count it as
    // not kept.
    bool canWriteRows() const {
        return !isReadOnly() || (isStoreInMemory_ && (!isCanSave_ || isRestoringGuide_.load()));
    }
    // The one place damage met while the program runs is handled: any result of the store's
    // connection that says the file is damaged (a read, a write, a commit, a prepare, on any
    // thread; Database::setDamageHandler), and what the check of every page after the start
    // finds. Once a start (later damage, or damage found at open, adds nothing): the details
    // logged, the store kept from being written from now on (saves fail without a retry at the
    // quit, the close keeps no stamp), a copy of the file kept aside, one alert, and the window
    // marked.
    void storeDamaged(const std::string& message);
    // Tests: blocks until the check of every page started after the launch (when the start passed
    // over it) has ended; at once when none runs.
    void waitForPageCheck();
    // A fault of the whole store (damaged, newer, unreadable, in a folder that cannot be
    // written) is told once, in plain words; its details (the database's own texts) go to the
    // log. Reports after it, mostly failures the fault causes, are logged and kept but shown
    // to nobody (AppDelegate_Shared shows no alert for them).
    void reportStoreFault(const std::string& plain, const std::string& details);
    bool isStoreFaultReported() const { return storeFaultReported_.load(); }
    // Whether the folder exists and this process may create files in it.
    static bool isWritableFolder(const std::string& folder);
    // The data version the file had when it was opened (0 for a new file).
    int64_t storedDataVersion() const { return storedDataVersion_; }

    // ---- settings row and stored state ----
    void loadState();
    // The settings kept in the user defaults: the Gantt sections, calendar posting and the
    // event templates (a template is replaced only when its key holds a value).
    void loadDefaultsState();
    virtual void saveState();
    // YES when the blob was written.
    bool saveReportDecriptions(const std::vector<uint8_t>& data);
    std::optional<std::vector<uint8_t>> loadReportDecriptions();
    bool saveCalendarsData(const std::vector<uint8_t>& data);
    std::optional<std::vector<uint8_t>> loadCalendarsData();
    static platform::Size pageSizeForFormat(int32_t code);
    platform::Size pageSize() const { return pageSizeForFormat(prefferedFormat_); }
    // The format's key ("Letter (8,5″x11″)"); screens show pageFormatName.
    static std::string pageFormatDesc(int32_t code);
    // The format as screens show it: the key's text, its inches in the locale's number format.
    static std::string pageFormatName(int32_t code);
    // The settings flags word as saved (0x80 always set).
    uint64_t settingsFlags() const;
    void applySettingsFlags(uint64_t flags);

    bool isGrid() const { return isGrid_; }
    virtual void setIsGrid(bool v);
    bool isUserGuideInLists() const { return isUserGuideInLists_; }
    void setIsUserGuideInLists(bool v) { isUserGuideInLists_ = v; }
    bool isUseObjectPad() const { return isUseObjectPad_; }
    void setIsUseObjectPad(bool v) { isUseObjectPad_ = v; }
    bool isAddSecondPage() const { return isAddSecondPage_; }
    void setIsAddSecondPage(bool v);
    bool isReviewWritten() const { return isReviewWritten_; }
    void setIsReviewWritten(bool v) { isReviewWritten_ = v; }
    bool isAddFolderNameToCalendarEvent() const { return isAddFolderNameToCalendarEvent_; }
    void setIsAddFolderNameToCalendarEvent(bool v) { isAddFolderNameToCalendarEvent_ = v; }
    bool isLowMemoryMode() const { return isLowMemoryMode_; }
    void setIsLowMemoryMode(bool v) { isLowMemoryMode_ = v; }
    bool isVersionFlag() const { return isVersionFlag_; }
    void setIsVersionFlag(bool v) { isVersionFlag_ = v; }
    bool isGanttNamesToning() const { return isGanttNamesToning_; }
    void setIsGanttNamesToning(bool v) { isGanttNamesToning_ = v; }
    bool isGanttDiagramToning() const { return isGanttDiagramToning_; }
    void setIsGanttDiagramToning(bool v) { isGanttDiagramToning_ = v; }
    bool isGanttWRSection() const { return isGanttWRSection_; }
    void setIsGanttWRSection(bool v) { isGanttWRSection_ = v; }
    bool isGanttMRSection() const { return isGanttMRSection_; }
    void setIsGanttMRSection(bool v) { isGanttMRSection_ = v; }
    bool isGanttLocationSection() const { return isGanttLocationSection_; }
    void setIsGanttLocationSection(bool v) { isGanttLocationSection_ = v; }
    bool isCalendarPostInited() const { return isCalendarPostInited_; }
    void setIsCalendarPostInited(bool v);
    std::string calendarEventTitleTemplate() const;
    void setCalendarEventTitleTemplate(const OptString& t) { calendarEventTitleTemplate_ = t; }
    std::string calendarEventNotesTemplate() const;
    void setCalendarEventNotesTemplate(const OptString& t) { calendarEventNotesTemplate_ = t; }
    int32_t prefferedFormat() const { return prefferedFormat_; }
    void setPrefferedFormat(int32_t v) { prefferedFormat_ = v; }
    const OptString& copyrightString() const { return copyrightString_; }
    void setCopyrightString(const OptString& s) { copyrightString_ = s; }
    const OptString& baseGUID() const { return kivGUID_; }
    void setKivGUID(const OptString& g) { kivGUID_ = g; }
    int64_t startDiagrammID() const { return startDiagrammID_; }
    void setStartDiagrammID(int64_t v) { startDiagrammID_ = v; }
    int64_t rootViewTypeToOpen() const { return rootViewTypeToOpen_; }
    void setRootViewTypeToOpen(int64_t v) { rootViewTypeToOpen_ = v; }

    // ---- launch state ----
    bool isFirstLaunch() const { return isFirstLaunch_; }
    bool isCanSave() const { return isCanSave_; }
    void setIsCanSave(bool v) { isCanSave_ = v; }
    bool isNeedRootPlanningRun() const { return isNeedRootPlanningRun_; }
    bool isNeedGuideReload() const { return isNeedGuideReload_; }
    const std::shared_ptr<kivDiagramm>& rootDiagramm() const { return rootDiagramm_; }
    void setRootDiagramm(const std::shared_ptr<kivDiagramm>& d) { rootDiagramm_ = d; }
    const std::shared_ptr<kivDiagramm>& startDiagramm() const { return startDiagramm_; }
    void setStartDiagramm(const std::shared_ptr<kivDiagramm>& d) { startDiagramm_ = d; }

protected:
    // save(), with `also` written first inside its transaction.
    bool saveWith(const std::function<void()>& also, bool tellFailure);
    enum class RowWrite { NotPrepared, Failed, Written };
    // Writes the settings row; `dataVersion` is 18 except inside the upgrade chain, and a
    // higher version found in the file is kept. Only "done" is Written.
    RowWrite saveSettingsRow(int64_t dataVersion);
    // The settings row's columns (core/RowTable.h).
    static const rowtable::Table<AppDelegate_Base>& rowTable();
    // Looks at an existing file through a read-only connection before anything writes to
    // it; NO when it must not be written (damaged, newer, unreadable), which is reported. On
    // YES, `asChecked` is the file as the look left it, if nothing but that look touched it.
    bool checkExistingStore(const std::string& path, std::optional<platform::StoreFiles>& asChecked);
    // Copies the file (and its write-ahead log) aside, once for one damaged file; what the user
    // is told of it (errortext::kCopyKept with the copy's path, or kNoCopyKept).
    std::string keepDamagedCopy();
    // The store's file or folder cannot be written: an existing file is opened read-only, else an
    // empty store in memory stands in, so the launch makes its first content and nothing is
    // ever written. Told once either way.
    void openInUnwritableFolder(const std::string& path);
    // Another process holds the store's lock: its file is read through a read-only connection,
    // or, with nothing to read yet, an empty store in memory stands in. Told once either way.
    void openStoreInUse(const std::string& path);
    // The empty store in memory that stands in for one that cannot be read; `reason` is told once.
    void openEmptyStoreInMemory(const std::string& reason, const char* cause);
    // The store is not written from now on: `reason` (told once, as a fault of the whole store)
    // and `cause` (a key of ErrorTexts.h), its short form in what a save and the quit say.
    void setReadOnly(const std::string& reason, const char* cause, const std::string& details = {});
    // The short form of why the store is not written (see setReadOnly); empty while it is.
    std::string readOnlyCause() const;
    // What the user can do about work a store not written this run does not keep (a key).
    const char* readOnlyAdvice() const;
    // Damage the connection meets from now on goes to storeDamaged (core/AppDelegate_Base_damage.cpp).
    void watchForDamage();
    // The check of every page the start passed over (isPageCheckOwed_): started at idle after
    // the launch, on its own thread and connection, stopped by the quit (and the reset).
    void schedulePageCheck();
    void stopPageCheck();
    // Asks for a save once the main loop is idle after the launch (IdleWork.h), into a store
    // that is written: what the launch left owed is then not the first action's to write. It
    // fails as any save does (another program holding the store), the rows staying owed.
    void saveWhenIdle();
    // A save into a store that is not written: NO with changes to keep (lastSaveFailure says
    // why, and a quit does not try again), told when `tellFailure`.
    bool refuseSave(bool tellFailure);
    // A save into a store that is not written, with `owed` to keep: says so (each time in the
    // log, the first time in this start to the user too).
    void tellWorkNotKept(const UnsavedChanges& owed);
    // Shows the message to the user, whatever was shown before; only logged here.
    virtual void showToUser(const std::string&) {}
    // The store is not written from now on (at the start, or on damage found later, on any
    // thread): screens may say so.
    virtual void storeTurnedReadOnly() {}
    // Steps of the upgrade chain from `from` (0..17) on.
    void runUpgradeSteps(int64_t from);
    // The data version a file has reached by the columns and tables it has (for a file that
    // lost its settings row); 18 when it is current.
    int64_t reachedDataVersion();
    // Makes the settings row if there is none, versioned and at the current data version.
    void markCurrentDataVersion();
    // The indexes the loads need; created at every open.
    void createIndexes();
    // The names of the columns of `table` in the file (none: no such table).
    std::set<std::string> tableColumns(const std::string& table);
    // At each open, before the first launch is decided: objects an earlier build's rebuild of
    // the object table, run outside a transaction, left in the renamed table go back to the
    // object table (core/AppDelegate_Base_identity.cpp). NO when they are still there (the
    // store refused the transaction): then nothing may be written this run.
    bool recoverObjectTable();
    // The rebuild of keepIdentitiesGiven in one transaction, with the new table's creation
    // statement and the columns to copy: committed, or rolled back with what failed.
    platform::SqlResult rebuildObjectTable(const std::string& create, const std::string& columns);
    void reportPrepare(const platform::Statement& st);
    std::size_t reportCount() const;
    // The last failure the store gave (a committed save whose rows were refused tells this one).
    platform::SqlResult lastStoreFailure() const;
    // Saves until no change of the cached diagrams is owed, while each save writes some of
    // what the one before left; NO when one failed or left as much owed as the one before
    // (lastSaveFailure says why).
    bool saveUntilNothingOwed();
    // Set when the user chose to quit without the changes a failing save left.
    bool quitWithoutUnsaved_ = false;

    platform::Database database_;
    std::shared_ptr<platform::FileLock> storeLock_;  // held while this process writes the store
    std::shared_ptr<kivDiagramm> rootDiagramm_, startDiagramm_;
    std::shared_ptr<platform::Timer> autoSaveTimer_;
    std::vector<std::string> reportedErrors_;
    std::atomic<std::thread::id> reportsHeldBy_{};
    std::string lastSaveFailure_;
    // Whether the last failed save may succeed when tried again unchanged (a store busy or full
    // may take writes a moment later); a quit tries again only then.
    bool lastSaveMayPass_ = true;
    const char* lastSaveAdvice_ = nullptr;

    int64_t startDiagrammID_ = 0;
    int64_t rootViewTypeToOpen_ = 0;
    bool isFirstLaunch_ = false;
    bool isCanSave_ = false;
    bool isNeedRootPlanningRun_ = false;
    bool isNeedGuideReload_ = false;
    int64_t autoSaveLevel_ = 0;
    OptString kivGUID_;
    // Why the store is not written; set once, on any thread, under readOnlyMutex_, and then
    // isReadOnly_ raised.
    mutable std::mutex readOnlyMutex_;
    OptString readOnlyReason_;
    const char* readOnlyCause_ = nullptr;  // a key of ErrorTexts.h
    std::atomic<bool> isReadOnly_{false};
    std::atomic<bool> isWorkNotKeptShown_{false};  // a save into the read-only store told the user once
    std::atomic<bool> isRestoringGuide_{false};
    std::atomic<bool> storeFaultReported_{false};
    std::atomic<bool> isStoreDamageKnown_{false};  // damage told this start: later damage says nothing
    bool isStoreInMemory_ = false;
    // The start passed over the check of every page (the stamp held): it runs after the launch.
    bool isPageCheckOwed_ = false;
    std::shared_ptr<platform::Timer> pageCheckTimer_;
    std::shared_ptr<platform::PageCheck> pageCheck_;
    int64_t storedDataVersion_ = 0;

    bool isGrid_ = false, isUserGuideInLists_ = false, isUseObjectPad_ = true,
         isAddSecondPage_ = false, isReviewWritten_ = false,
         isAddFolderNameToCalendarEvent_ = false, isLowMemoryMode_ = false,
         isVersionFlag_ = false, isGanttNamesToning_ = true, isGanttDiagramToning_ = true,
         isGanttWRSection_ = true, isGanttMRSection_ = true, isGanttLocationSection_ = true,
         isCalendarPostInited_ = false;
    OptString calendarEventTitleTemplate_, calendarEventNotesTemplate_;
    int32_t prefferedFormat_ = 0;
    OptString copyrightString_;
};
