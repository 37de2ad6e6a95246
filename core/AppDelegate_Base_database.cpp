// The database file: opening, creating the tables, the upgrade chain and plain statements.
//
// The process that writes the store holds the lock file beside it; another process (a second
// copy that was not handed over) opens the store read-only and says so once.
//
// An existing file is first looked at through a read-only connection (or, where a killed
// process left a log to recover, a connection that is kept from writing): a file with damaged
// pages or a newer data version is kept read-only (a damaged one copied aside first), so
// nothing writes to it. The check of every page is passed over for a file as this program's
// last clean quit stamped it (core/StoreStamp.h), and runs after the launch instead
// (core/AppDelegate_Base_damage.cpp), where damage met later is handled too. A file without objects (new, empty, or left by an interrupted first
// start) is completed in one transaction and counts as a first launch; a file with objects is
// never replaced, only upgraded and given the tables it lacks.
//
// The chain runs each step from the stored data version up to 17; every statement stands on
// its own, so a failing one is reported and the chain goes on. Data version 18 is written
// only once the whole chain has run; saves of the settings row inside the chain write that
// row alone, with the version reached, and load no registry. A file with objects whose
// settings row is lost has reached the version its columns show: the chain runs from there
// (never again over columns that exist), and the row is made anew.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "core/AppDelegate_Base.h"
#include "core/DatabaseSchema.h"
#include "core/ErrorTexts.h"
#include "core/SaveJournal.h"
#include "core/StoreStamp.h"
#include "core/StoredReports.h"
#include "core/WriteLeftovers.h"
#include "core/kivObject.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/FileLock.h"

namespace {

constexpr const char* kDatabaseFile = "kivbase.sqlite";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kSelectFlags = "SELECT settings_flags FROM kiv_settings";
constexpr const char* kSelectDataVersion = "SELECT data_version FROM kiv_settings";
constexpr const char* kSetSystemGUID = "UPDATE kiv_object SET object_guid=? WHERE object_id=?";
constexpr const char* kSetRootGUID = "UPDATE kiv_object SET object_guid=? WHERE object_id=? AND kiv_type=1";
constexpr const char* kFinishVersion =
    "UPDATE kiv_settings SET data_version=?,settings_flags=(ifnull(settings_flags,0)|128)";
constexpr const char* kTableNames = "SELECT name FROM sqlite_master WHERE type='table'";
constexpr const char* kTableInfo = "PRAGMA table_info(";
constexpr const char* kAnyObject = "SELECT 1 FROM kiv_object LIMIT 1";
constexpr const char* kAnySettingsRow = "SELECT 1 FROM kiv_settings LIMIT 1";
constexpr const char* kEnsureSettingsRow =
    "INSERT INTO kiv_settings (settings_flags,data_version,start_diagram_id) "
    "SELECT 128,?,0 WHERE NOT EXISTS (SELECT 1 FROM kiv_settings)";

using schema::Column;

struct Add {
    const char* table;
    std::vector<Column> columns;
};

}  // namespace

std::string AppDelegate_Base::applicationDocumentsDirectory() { return platform::Paths::documentsFolder(); }

std::string AppDelegate_Base::applicationDatabase() {
    return (std::filesystem::path(applicationDocumentsDirectory()) / kDatabaseFile).string();
}

std::string AppDelegate_Base::applicationDatabaseLock() { return applicationDatabase() + kLockSuffix; }

void AppDelegate_Base::reportPrepare(const platform::Statement& st) {
    ReportError(errortext::make(errortext::kPrepareStatement, st.prepareResult().message(), st.sql()));
}

bool AppDelegate_Base::executeSQL(const std::string& sql) {
    platform::DatabaseLock lock;
    platform::Statement st = database_.prepare(sql);
    if (!st) {
        reportPrepare(st);
        return false;
    }
    platform::SqlResult r = st.execute();
    if (!r) ReportError(errortext::make(errortext::kExecute, r.message()));
    return r.ok();
}

namespace {

std::set<std::string> tableNames(platform::Database& db) {
    std::set<std::string> names;
    platform::DatabaseLock lock;
    platform::Statement st = db.prepare(kTableNames);
    while (st && st.step().isRow()) names.insert(st.columnText(0).value_or(""));
    return names;
}

bool hasRow(platform::Database& db, const char* sql) {
    platform::DatabaseLock lock;
    platform::Statement st = db.prepare(sql);
    return st && st.step().isRow();
}

}  // namespace

void AppDelegate_Base::OpenDatabase(bool) {
    {
        std::lock_guard<std::mutex> lock(readOnlyMutex_);
        readOnlyReason_.reset();
        readOnlyCause_ = nullptr;
        isReadOnly_ = false;
    }
    isWorkNotKeptShown_ = false;
    isPageCheckOwed_ = false;
    isStoreInMemory_ = false;
    storedDataVersion_ = 0;
    const std::string path = applicationDatabase();
    std::error_code ec;
    const bool fileRefused = std::filesystem::exists(path, ec) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
    if (fileRefused || !isWritableFolder(std::filesystem::path(path).parent_path().string())) {
        openInUnwritableFolder(path);
        return;
    }
    platform::FileLock::Refusal refusal = platform::FileLock::Refusal::None;
    std::string lockError;
    storeLock_ = platform::FileLock::tryAcquire(applicationDatabaseLock(), &refusal, &lockError);
    if (refusal == platform::FileLock::Refusal::HeldElsewhere) {
        openStoreInUse(path);
        return;
    }
    if (!storeLock_) platform::log::warning("the store is not guarded against a second process: " + lockError);
    else removeWriteLeftovers(applicationDocumentsDirectory());
    // An empty file where a store was: its data went before this start (a sync tool, a disk
    // that filled as it was written). Unlike a first start that was cut short, it is told.
    const bool emptied = !isFirstLaunch_ && std::filesystem::file_size(path, ec) == 0 && !ec &&
                         platform::UserDefaults::standard().stringForKey(kLastVersionDefaultsKey).has_value();
    const bool checked = !isFirstLaunch_;
    std::optional<platform::StoreFiles> asChecked;
    if (checked && !checkExistingStore(path, asChecked)) return;

    // The file is this program's only as the check left it: written by another program since,
    // it is not vouched for at the quit.
    platform::SqlResult r = checked ? database_.open(path, platform::Database::OpenMode::ReadWriteCreate, asChecked)
                                    : database_.open(path);
    if (!r) {
        // The layer has closed and dropped the handle already.
        ReportError(errortext::make(errortext::kExecute, r.message()));
        return;
    }
    watchForDamage();
    // Objects left in a renamed table count as the file's objects: they come back first, and
    // while they cannot (the store busy), nothing is written, so no first content is made over them.
    if (!recoverObjectTable()) {
        database_.close();
        openStoreInUse(path);
        return;
    }
    // A file without objects never finished its first start: it is completed and the
    // launch makes the first content. A file with objects is upgraded, never replaced.
    if (!isFirstLaunch_ && !hasRow(database_, kAnyObject)) {
        isFirstLaunch_ = true;
        if (emptied) ReportError(errortext::make(errortext::kStoreFoundEmpty, path));
    }
    if (isFirstLaunch_) {
        MakeDatabase();
    } else {
        upgradeDatabase();
        // Tables lost from a file that has objects come back empty.
        const std::set<std::string> present = tableNames(database_);
        for (const auto& t : schema::currentTables()) {
            if (!present.count(t.name)) executeSQL(schema::createStatement(t.name, t.columns));
        }
    }
    keepIdentitiesGiven();
    createIndexes();
}

bool AppDelegate_Base::isWritableFolder(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
    // The effective user's rights (a process may run with another effective user), and a
    // read-only file system answers no as well.
    return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

void AppDelegate_Base::openInUnwritableFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string folder = fs::path(path).parent_path().string();
    std::error_code ec;
    if (!isFirstLaunch_ && fs::is_regular_file(path, ec)) {
        // A log left beside the file can be read only through a normal read-only connection;
        // without one, the file alone is read as it stands.
        platform::SqlResult r = database_.open(path, platform::Database::OpenMode::ReadOnly);
        if (!r) r = database_.open(path, platform::Database::OpenMode::Immutable);
        if (r) {
            database_.refuseWrites();
            watchForDamage();
            setReadOnly(errortext::make(errortext::kStoreInReadOnlyFolder, path), errortext::kCauseNotWritable);
            return;
        }
        platform::log::error("the store in a folder that cannot be written does not open: " + r.message());
    }
    openEmptyStoreInMemory(errortext::make(errortext::kFolderNotWritable, folder), errortext::kCauseNotWritable);
}

void AppDelegate_Base::openStoreInUse(const std::string& path) {
    const std::string reason = errortext::make(errortext::kStoreInUse, path);
    std::error_code ec;
    if (!isFirstLaunch_ && std::filesystem::is_regular_file(path, ec)) {
        // Never the immutable form here: the other process changes the file while we read it.
        platform::SqlResult r = database_.open(path, platform::Database::OpenMode::ReadOnly);
        if (r && hasRow(database_, kAnyObject)) {
            database_.refuseWrites();
            watchForDamage();
            setReadOnly(reason, errortext::kCauseInUse);
            return;
        }
        database_.close();
        if (!r) platform::log::error("the store in use by another process does not open: " + r.message());
    }
    // The other process is making the store right now.
    openEmptyStoreInMemory(reason, errortext::kCauseInUse);
}

void AppDelegate_Base::openEmptyStoreInMemory(const std::string& reason, const char* cause) {
    // Nothing to read: an empty store in memory lets the launch make the first content, which
    // the refusal keeps from being saved anywhere.
    isFirstLaunch_ = true;
    if (platform::SqlResult r = database_.open(":memory:"); !r) {
        platform::log::error("no store in memory either: " + r.message());
    } else {
        isStoreInMemory_ = true;
        MakeDatabase();
        createIndexes();
    }
    setReadOnly(reason, cause);
}

void AppDelegate_Base::setReadOnly(const std::string& reason, const char* cause, const std::string& details) {
    {
        std::lock_guard<std::mutex> lock(readOnlyMutex_);
        if (isReadOnly_) return;  // the first reason stands
        readOnlyReason_ = reason;
        readOnlyCause_ = cause;
        isReadOnly_.store(true, std::memory_order_release);
    }
    reportStoreFault(reason, details);
    storeTurnedReadOnly();
}

OptString AppDelegate_Base::readOnlyReason() const {
    std::lock_guard<std::mutex> lock(readOnlyMutex_);
    return readOnlyReason_;
}

bool AppDelegate_Base::isStoreHeldElsewhere() const {
    std::lock_guard<std::mutex> lock(readOnlyMutex_);
    return readOnlyCause_ == errortext::kCauseInUse;
}

std::string AppDelegate_Base::readOnlyCause() const {
    std::lock_guard<std::mutex> lock(readOnlyMutex_);
    return readOnlyCause_ != nullptr ? platform::localized(readOnlyCause_) : std::string();
}

const char* AppDelegate_Base::readOnlyAdvice() const {
    std::lock_guard<std::mutex> lock(readOnlyMutex_);
    // Another copy holds the store: what it keeps is that copy's, and the work made here goes to it by file.
    return readOnlyCause_ == errortext::kCauseInUse ? errortext::kAdviceOtherCopy : errortext::kAdviceKeepInFiles;
}

void AppDelegate_Base::reportStoreFault(const std::string& plain, const std::string& details) {
    if (!details.empty()) platform::log::error("store fault: " + details);
    // Logged and kept each time; shown once, whatever else this turn or a save holds back.
    AppDelegate_Base::ReportError(plain);
    if (!storeFaultReported_.exchange(true)) showToUser(plain);
}

bool AppDelegate_Base::checkExistingStore(const std::string& path, std::optional<platform::StoreFiles>& asChecked) {
    // Asked before the file is opened: opening makes the log beside it. The file and its log as
    // found first: the stamp vouched for them (when it held), the check below reads them.
    const std::optional<platform::StoreFiles> found = platform::StoreFiles::of(path);
    const bool untouched = storestamp::holds(path);
    platform::SqlResult r = database_.open(path, platform::Database::OpenMode::ReadOnly, found);
    // A read-only connection cannot recover the log that a killed process left; the normal
    // one can, and reading the log back writes nothing into the file.
    if (!r) r = database_.open(path, platform::Database::OpenMode::ReadWriteCreate, found);
    if (!r) {
        // A file that is no database any more (a sync tool's damage) is kept as it was; an
        // empty store in memory stands in, so the launch has something to show and no save
        // tries the file (nor fails on it again and again).
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            openEmptyStoreInMemory(errortext::make(errortext::kStoreUnreadable, r.message(), path, keepDamagedCopy(), path),
                                   errortext::kCauseUnreadable);
        } else {
            ReportError(errortext::make(errortext::kExecute, r.message()));
        }
        return false;
    }

    // Damaged pages: the quick check lists them, or fails itself on a page it cannot read. A
    // file that nothing touched since this program's last clean close holds the pages that
    // passed then and what this program wrote since (core/StoreStamp.h); the check runs after
    // the launch instead, for damage beneath the file system.
    const std::string damage = untouched ? std::string() : database_.pageDamage();
    if (!damage.empty()) {
        isStoreDamageKnown_ = true;
        database_.refuseWrites();
        const std::string copy = keepDamagedCopy();
        setReadOnly(errortext::make(errortext::kStoreDamaged, path, copy, path), errortext::kCauseDamaged,
                    "integrity check: " + damage);
        return false;
    }
    isPageCheckOwed_ = untouched;

    // A newer data version: this build would write rows the newer one does not expect.
    if (tableNames(database_).count("kiv_settings")) {
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(kSelectFlags);
        bool versioned = st && st.step().isRow() && (st.columnInt64(0) & static_cast<unsigned>(SettingsFlagVersioned));
        if (versioned) {
            platform::Statement v = database_.prepare(kSelectDataVersion);
            if (v && v.step().isRow()) storedDataVersion_ = v.columnInt64(0);
        }
    }
    if (storedDataVersion_ > schema::kCurrentDataVersion) {
        database_.refuseWrites();
        setReadOnly(errortext::make(errortext::kStoreNewer, storedDataVersion_,
                                    static_cast<int64_t>(schema::kCurrentDataVersion)),
                    errortext::kCauseNewer);
        return false;
    }
    database_.close();
    asChecked = database_.filesAsLastWritten();
    return true;
}

void AppDelegate_Base::MakeDatabase() {
    const auto& tables = schema::currentTables();
    SaveJournal journal(database_);
    executeSQL(schema::createStatement(tables[0].name, tables[0].columns));
    if (!hasRow(database_, kAnySettingsRow)) {
        executeSQL(platform::format(schema::kInsertSettingsRow, static_cast<unsigned>(SettingsFlagVersioned), schema::kCurrentDataVersion));
    } else {
        // A row left by an interrupted first start: it describes a store with no data yet.
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(kFinishVersion);
        st.bindInt64(1, schema::kCurrentDataVersion);
        if (auto done = st.execute(); !done) ReportError(errortext::make(errortext::kUpdate, done.message()));
    }
    for (size_t i = 1; i < tables.size(); ++i) executeSQL(schema::createStatement(tables[i].name, tables[i].columns));
    // Tables made by an earlier start may lack columns of the current form.
    for (const auto& t : tables) {
        const std::set<std::string> present = tableColumns(t.name);
        for (const auto& c : t.columns) {
            if (!present.count(c.name)) executeSQL(schema::addColumnStatement(t.name, c));
        }
    }
    if (auto r = journal.commit(); !r) ReportError(errortext::make(errortext::kExecute, r.message()));
    storedDataVersion_ = schema::kCurrentDataVersion;
}

void AppDelegate_Base::createIndexes() {
    for (const auto& sql : schema::indexStatements()) executeSQL(sql);
}

void AppDelegate_Base::upgradeDatabase() {
    auto readFirst = [this](const char* sql) -> std::optional<int64_t> {
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(sql);
        if (!st) {
            reportPrepare(st);
            return std::nullopt;
        }
        if (!st.step().isRow()) return std::nullopt;
        return st.columnInt64(0);
    };

    if (!hasRow(database_, kAnySettingsRow)) {
        // The row is lost but the file has objects: it has the schema of the version it
        // reached, so only the steps past it run, and the row comes back.
        const int64_t reached = reachedDataVersion();
        if (reached > 17) {
            markCurrentDataVersion();
            return;
        }
        runUpgradeSteps(reached);
        return;
    }
    int64_t from = 0;
    int64_t flags = readFirst(kSelectFlags).value_or(0);
    if (flags & SettingsFlagVersioned) {
        auto version = readFirst(kSelectDataVersion);
        if (version) {
            if (*version > 17) return;
            from = *version < 0 ? 0 : *version;
        }
    }
    runUpgradeSteps(from);
}

void AppDelegate_Base::runUpgradeSteps(int64_t from) {
    auto add = [this](const Add& a) {
        for (const auto& c : a.columns) executeSQL(schema::addColumnStatement(a.table, c));
    };
    auto create = [this](const char* table, std::vector<Column> columns) {
        executeSQL(schema::createStatement(table, columns));
    };
    // A settings save inside the chain: the row alone, with the version the file has reached.
    auto saveRowAt = [this](int64_t reached) {
        isReviewWritten_ = false;
        saveSettingsRow(reached);
    };

    for (int64_t step = from; step <= 17; ++step) {
        switch (step) {
            case 0:
                add({"kiv_settings", {{"data_version", "integer"}, {"post_calendar_name", "text"}}});
                add({"kiv_object", {{"plan_timing", "integer"}, {"calendar_event_id", "text"}}});
                add({"kiv_timing", {{"run_count", "integer"}}});
                isNeedRootPlanningRun_ = true;
                break;
            case 1:
                add({"kiv_settings", {{"color_scheme", "integer"}}});
                break;
            case 2:
                add({"kiv_object",
                     {{"time_units", "integer"}, {"expected_time", "real"}, {"optimistic_time", "real"},
                      {"pessimistic_time", "real"}, {"most_likely_time", "real"}, {"late_start_time", "real"}}});
                break;
            case 3:
                add({"kiv_object", {{"link_title", "text"}, {"link_ref", "text"}}});
                break;
            case 4:
                add({"kiv_object",
                     {{"number_parm1", "real"}, {"number_parm2", "real"}, {"color_red", "real"},
                      {"color_green", "real"}, {"color_blue", "real"}, {"color_alpha", "real"}}});
                break;
            case 5:
                add({"kiv_settings", {{"diagram_type", "integer"}}});
                add({"kiv_object", {{"list_order", "integer"}}});
                break;
            case 6:
                add({"kiv_settings",
                     {{"report_descriptions", "blob"}, {"last_report_type", "integer"}, {"autosave_level", "integer"}}});
                // The label font columns were declared the other way round in this step; values
                // keep their own kinds and are read by name, so both forms of file work.
                add({"kiv_object",
                     {{"name_font_name", "text"}, {"name_font_size", "integer"}, {"desc_font_name", "text"},
                      {"desc_font_size", "integer"}, {"desc_label_font_name", "integer"},
                      {"desc_label_font_size", "text"}, {"image", "blob"}}});
                break;
            case 7:
                add({"kiv_settings", {{"page_format_id", "integer"}}});
                break;
            case 8:
                add({"kiv_settings", {{"default_calendar_id", "integer"}, {"calendars_data", "blob"}}});
                add({"kiv_object", {{"calendar_id", "integer"}}});
                break;
            case 9: {
                add({"kiv_settings", {{"copyright_text", "text"}}});
                const auto& wr = schema::table("kiv_work_resource").columns;
                create("kiv_work_resource", std::vector<Column>(wr.begin(), wr.begin() + 15));
                create("kiv_object_link",
                       {{"object_link_id", "integer primary key"}, {"ol_object_id", "integer"},
                        {"link_type", "integer"}, {"link_subtype", "integer"}, {"linked_id", "integer"},
                        {"flags", "integer"}, {"ol_int_parm", "integer"}, {"ol_int_parm1", "integer"},
                        {"ol_float_parm", "real"}, {"ol_float_parm1", "real"}, {"ol_string", "text"},
                        {"ol_string1", "text"}});
                break;
            }
            case 10:
                // The settings columns this step would read arrive with the next step, which
                // loads, clears and saves the row itself.
                break;
            case 11:
                add({"kiv_settings", {{"base_guid", "text"}}});
                loadState();
                add({"kiv_object", {{"object_guid", "text"}, {"ref_object_guid", "text"}}});
                add({"kiv_object_link", {{"linked_guid", "text"}}});
                saveRowAt(12);
                break;
            case 12:
                loadState();
                create("kiv_material_resource",
                       {{"resource_id", "integer primary key"}, {"resource_type", "integer"},
                        {"resource_flags", "integer"}, {"mr_name", "text"}, {"mr_short_name", "text"},
                        {"mr_key", "text"}, {"mr_units", "text"}, {"mr_units_name", "text"},
                        {"mr_icon", "blob"}, {"mr_base_resource_id", "integer"}, {"mr_base_rate", "real"}});
                add({"kiv_object_link",
                     {{"ol_int_parm2", "integer"}, {"ol_int_parm3", "integer"}, {"ol_float_parm2", "real"},
                      {"ol_float_parm3", "real"}, {"ol_float_parm4", "real"}, {"ol_float_parm5", "real"}}});
                storedReports().addStandardMaterialReport();
                saveRowAt(13);
                break;
            case 13: {
                const auto& loc = schema::table("kiv_location").columns;
                create("kiv_location", std::vector<Column>(loc.begin(), loc.begin() + 13));
                step = 14;  // 13 and 14 are one step
                break;
            }
            case 15:
                add({"kiv_object", {{"object_timestamp", "real"}}});
                add({"kiv_work_resource", {{"wr_timestamp", "real"}}});
                add({"kiv_material_resource", {{"mr_timestamp", "real"}, {"mr_fraction_digits", "integer"}}});
                add({"kiv_location", {{"l_timestamp", "real"}}});
                add({"kiv_object", {{"queue_priority", "integer"}}});
                break;
            case 16:
                add({"kiv_object", {{"layers", "integer"}}});
                add({"kiv_link", {{"layer", "integer"}}});
                break;
            case 17:
                add({"kiv_object", {{"flow_mode", "integer"}}});
                add({"kiv_timing",
                     {{"timing_object_id", "integer"}, {"mode", "integer"}, {"context", "text"}, {"event_id", "text"}}});
                add({"kiv_object_link",
                     {{"ol_int_parm4", "integer"}, {"ol_int_parm5", "integer"}, {"ol_string2", "text"},
                      {"ol_string3", "text"}}});
                break;
            default:
                break;
        }
    }

    // The system GUIDs need the columns of the later steps, so they are set once all ran,
    // whatever step the chain began at.
    {
        struct SystemGUID {
            const char* sql;
            int64_t id;
            const char* guid;
        };
        for (const SystemGUID& g : {SystemGUID{kSetRootGUID, 1, SystemGUIDDesktop},
                                    SystemGUID{kSetSystemGUID, 2, SystemGUIDUserGuide},
                                    SystemGUID{kSetSystemGUID, 3, SystemGUIDDownloads}}) {
            platform::DatabaseLock lock;
            platform::Statement st = database_.prepare(g.sql);
            if (!st) {
                reportPrepare(st);
                continue;
            }
            st.bindText(1, g.guid);
            st.bindInt64(2, g.id);
            if (auto r = st.execute(); !r) ReportError(errortext::make(errortext::kUpdate, r.message()));
        }
    }

    markCurrentDataVersion();
    isNeedGuideReload_ = true;
}

int64_t AppDelegate_Base::reachedDataVersion() {
    // What each step leaves in the file, newest first: a column (or a table, with no column)
    // that no earlier step made. Columns where a step adds some: a table alone says less, as
    // files made by other builds may hold a table before the step that creates it ran.
    struct StepMark {
        int64_t reached;
        const char* table;
        const char* column;
    };
    static constexpr StepMark kStepMarks[] = {
        {18, "kiv_object", "flow_mode"},        {17, "kiv_object", "layers"},
        {16, "kiv_object", "object_timestamp"}, {15, "kiv_location", nullptr},
        {13, "kiv_object_link", "ol_int_parm2"}, {12, "kiv_object", "object_guid"},
        {10, "kiv_settings", "copyright_text"}, {9, "kiv_object", "calendar_id"},
        {8, "kiv_settings", "page_format_id"},  {7, "kiv_object", "image"},
        {6, "kiv_object", "list_order"},        {5, "kiv_object", "number_parm1"},
        {4, "kiv_object", "link_title"},        {3, "kiv_object", "time_units"},
        {2, "kiv_settings", "color_scheme"},    {1, "kiv_object", "plan_timing"},
    };
    const std::set<std::string> tables = tableNames(database_);
    std::map<std::string, std::set<std::string>> columns;
    auto columnsOf = [&](const std::string& table) -> const std::set<std::string>& {
        auto it = columns.find(table);
        if (it == columns.end()) it = columns.emplace(table, tableColumns(table)).first;
        return it->second;
    };
    for (const StepMark& mark : kStepMarks) {
        if (!tables.count(mark.table)) continue;
        if (!mark.column || columnsOf(mark.table).count(mark.column)) return mark.reached;
    }
    return 0;
}

std::set<std::string> AppDelegate_Base::tableColumns(const std::string& table) {
    std::set<std::string> names;
    platform::DatabaseLock lock;
    platform::Statement st = database_.prepare(std::string(kTableInfo) + table + ")");
    while (st && st.step().isRow()) names.insert(st.columnText(1).value_or(""));
    return names;
}

void AppDelegate_Base::markCurrentDataVersion() {
    // Only now is the file current: mark the row as versioned and at the current version.
    for (const char* sql : {kEnsureSettingsRow, kFinishVersion}) {
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(sql);
        if (!st) {
            reportPrepare(st);
            continue;
        }
        st.bindInt64(1, schema::kCurrentDataVersion);
        if (auto r = st.execute(); !r) ReportError(errortext::make(errortext::kUpdate, r.message()));
    }
}
