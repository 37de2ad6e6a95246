// The settings row, the settings flags word and the settings kept in the user defaults.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/DatabaseSchema.h"
#include "core/ErrorTexts.h"
#include "core/LaunchSteps.h"
#include "core/RowTable.h"
#include "core/SaveJournal.h"
#include "core/StoredReports.h"
#include "core/WorkCalendars.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/UUID.h"
#include "platform/foundation/time/NumberFormatter.h"

namespace {

// Neither blob column is in rowTable(), so saving the settings row leaves both alone and loadState
// does not read them. The statements name no row: the code treats kiv_settings as a table of one
// row.
constexpr const char* kSaveReports = "UPDATE kiv_settings SET report_descriptions=?";
constexpr const char* kSaveCalendars = "UPDATE kiv_settings SET calendars_data=?";
constexpr const char* kLoadReports = "SELECT report_descriptions FROM kiv_settings";
constexpr const char* kLoadCalendars = "SELECT calendars_data FROM kiv_settings";

// The three skip keys hold the opposite of their fields: true hides a Gantt section, false shows
// it. The calendar keys hold their values as they are.
constexpr const char* kGanttSkipWR = "zendrak.Plenvio:gantt_skip_wr_section";
constexpr const char* kGanttSkipMR = "zendrak.Plenvio:gantt_skip_mr_section";
constexpr const char* kGanttSkipLoc = "zendrak.Plenvio:gantt_skip_loc_section";
constexpr const char* kCalendarEventPost = "zendrak.Plenvio:calendar_event_post";
constexpr const char* kCalendarEventTitle = "zendrak.Plenvio:calendar_event_title";
constexpr const char* kCalendarEventNotes = "zendrak.Plenvio:calendar_event_notes";

// Used when a template is unset or empty. They are handed out by the getters and not stored.
constexpr const char* kDefaultTitleTemplate = "{f} — {n}";
constexpr const char* kDefaultNotesTemplate = "{d}";

}  // namespace

// Packs the switches into one word for the settings_flags column; applySettingsFlags is its
// mirror, so a bit added to one needs its line in the other, with the same sense. Bits named Off
// are set when the feature is off, so a clear bit means on. The values come from this object, from
// kivObject's shared switches and from the work calendars.
uint64_t AppDelegate_Base::settingsFlags() const {
    // Set in every word made here, so a saved word is not 0 even with all switches at their
    // clear-bit value. applySettingsFlags does not look at it.
    uint64_t f = SettingsFlagVersioned;
    auto put = [&f](bool on, uint64_t bit) {
        if (on) f |= bit;
    };
    put(isGrid_, SettingsFlagGrid);
    put(kivObject::isShadow(), SettingsFlagShadow);
    put(isUserGuideInLists_, SettingsFlagUserGuideInLists);
    put(!isUseObjectPad_, SettingsFlagObjectPadOff);
    put(isAddSecondPage_, SettingsFlagAddSecondPage);
    put(isReviewWritten_, SettingsFlagReviewWritten);
    put(kivObject::isListOrders(), SettingsFlagListOrders);
    put(isAddFolderNameToCalendarEvent_, SettingsFlagFolderNameInEvent);
    put(workCalendars().isSafeCalendar(), SettingsFlagSafeCalendar);
    put(isLowMemoryMode_, SettingsFlagLowMemory);
    put(isVersionFlag_, SettingsFlagVersion);
    // Inverted from here on: toning turned off sets the bit, toning turned on leaves it clear.
    put(!isGanttNamesToning_, SettingsFlagGanttNamesToningOff);
    put(!isGanttDiagramToning_, SettingsFlagGanttDiagramToningOff);
    put(!kivObject::isTacticalColoring(), SettingsFlagTacticalColoringOff);
    put(!kivObject::isUseTimingKeepers(), SettingsFlagTimingKeepersOff);
    put(!kivObject::isAutoplanner(), SettingsFlagAutoplannerOff);
    put(!kivObject::isAutoOrder(), SettingsFlagAutoOrderOff);
    put(!kivObject::isAutoThumbnails(), SettingsFlagAutoThumbnailsOff);
    return f;
}

// Spreads a flags word back over the same three places. A word of 0, for example, gives grid off,
// shadow off and lists without the guide, but object pad, both tonings, autoplanner and auto
// thumbnails on, because those are stored as Off bits.
void AppDelegate_Base::applySettingsFlags(uint64_t f) {
    auto on = [f](uint64_t bit) { return (f & bit) != 0; };
    isGrid_ = on(SettingsFlagGrid);
    kivObject::setShadow(on(SettingsFlagShadow));
    isUserGuideInLists_ = on(SettingsFlagUserGuideInLists);
    isUseObjectPad_ = !on(SettingsFlagObjectPadOff);
    isAddSecondPage_ = on(SettingsFlagAddSecondPage);
    isReviewWritten_ = on(SettingsFlagReviewWritten);
    kivObject::setListOrders(on(SettingsFlagListOrders));
    isAddFolderNameToCalendarEvent_ = on(SettingsFlagFolderNameInEvent);
    workCalendars().setIsSafeCalendar(on(SettingsFlagSafeCalendar));
    isLowMemoryMode_ = on(SettingsFlagLowMemory);
    isVersionFlag_ = on(SettingsFlagVersion);
    isGanttNamesToning_ = !on(SettingsFlagGanttNamesToningOff);
    isGanttDiagramToning_ = !on(SettingsFlagGanttDiagramToningOff);
    kivObject::setTacticalColoring(!on(SettingsFlagTacticalColoringOff));
    kivObject::setUseTimingKeepers(!on(SettingsFlagTimingKeepersOff));
    kivObject::setUseAutoplanner(!on(SettingsFlagAutoplannerOff));
    kivObject::setUseAutoOrder(!on(SettingsFlagAutoOrderOff));
    kivObject::setUseAutoThumbnails(!on(SettingsFlagAutoThumbnailsOff));
}

// One table, built on the first call, supplies the select, update and match statements, so columns
// and parameters cannot drift apart. Each entry has a column, a binder for saving and a reader for
// loading; nullptr means the table does not do that half itself. Some entries bind and read shared
// objects rather than this one, such as the diagram style and the default calendar.
const rowtable::Table<AppDelegate_Base>& AppDelegate_Base::rowTable() {
    using St = platform::Statement;
    using A = AppDelegate_Base;
    // The data version is bound by each save; the flags are read and applied by loadState.
    static const rowtable::Table<AppDelegate_Base> table("kiv_settings", nullptr, {
        {"data_version", nullptr, nullptr},
        {"settings_flags", [](A& a, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(a.settingsFlags())); },
         nullptr},
        {"start_diagram_id", [](A& a, St& st, int i) { st.bindInt64(i, a.startDiagrammID_); },
         [](A& a, const St& st, int c) { a.startDiagrammID_ = st.columnInt64(c); }},
        {"post_calendar_name", nullptr, nullptr},
        {"color_scheme", [](A&, St& st, int i) { st.bindInt64(i, kivObject::diagramStyle()); },
         [](A&, const St& st, int c) { kivObject::setDiagramStyle(static_cast<int32_t>(st.columnInt64(c))); }},
        {"diagram_type", [](A& a, St& st, int i) { st.bindInt64(i, a.rootViewTypeToOpen_); },
         [](A& a, const St& st, int c) { a.rootViewTypeToOpen_ = st.columnInt64(c); }},
        {"last_report_type", [](A&, St& st, int i) { st.bindInt64(i, storedReports().lastReportNumber()); },
         [](A&, const St& st, int c) { storedReports().setLastReportNumber(st.columnInt64(c)); }},
        {"autosave_level", [](A& a, St& st, int i) { st.bindInt64(i, a.autoSaveLevel_); },
         [](A& a, const St& st, int c) { a.autoSaveLevel_ = st.columnInt64(c); }},
        {"page_format_id", [](A& a, St& st, int i) { st.bindInt64(i, a.prefferedFormat_); },
         [](A& a, const St& st, int c) { a.prefferedFormat_ = static_cast<int32_t>(st.columnInt64(c)); }},
        {"default_calendar_id", [](A&, St& st, int i) { st.bindInt64(i, workCalendars().defaultCalendarId()); },
         [](A&, const St& st, int c) { workCalendars().setDefaultCalendarId(st.columnInt64(c)); }},
        {"copyright_text", [](A& a, St& st, int i) { st.bindTextOrNull(i, a.copyrightString_); },
         [](A& a, const St& st, int c) { a.copyrightString_ = st.columnText(c); }},
        {"base_guid", [](A& a, St& st, int i) { st.bindTextOrNull(i, a.kivGUID_); },
         [](A& a, const St& st, int c) { a.kivGUID_ = st.columnText(c); }},
    });
    return table;
}

// Reads the settings row and then applies the flags word. With a failed prepare or no row, the
// fields the table reads keep the values they had, but the flags are still applied, as 0.
void AppDelegate_Base::loadState() {
    uint64_t flags = 0;
    {
        // The inner block ends the statement and the lock before the flags are applied to the
        // other objects.
        platform::DatabaseLock lock;
        platform::Statement st = database_.prepare(rowTable().selectSQL());
        if (!st) {
            reportPrepare(st);
        } else if (st.step().isRow()) {
            // The table has no reader for this column, so the word is taken out by hand and held
            // until the block is left.
            flags = static_cast<uint64_t>(st.columnInt64(rowTable().column("settings_flags")));
            rowTable().read(*this, st);
        }
    }
    // A store without a base GUID gets a new one here. It is only in memory until the next
    // saveSettingsRow binds it.
    if (!kivGUID_) kivGUID_ = platform::newUUIDString();
    // With flags still 0 this also clears isVersionFlag_, and the launch then skips its comparison
    // of versions.
    applySettingsFlags(flags);
}

// Loads what lives in the user defaults instead of the settings row. A template key that is
// missing leaves its field untouched, and the getter falls back to the default text if the field
// is unset.
void AppDelegate_Base::loadDefaultsState() {
    auto& defaults = platform::UserDefaults::standard();
    isGanttWRSection_ = !defaults.boolForKey(kGanttSkipWR);
    isGanttMRSection_ = !defaults.boolForKey(kGanttSkipMR);
    isGanttLocationSection_ = !defaults.boolForKey(kGanttSkipLoc);
    isCalendarPostInited_ = defaults.boolForKey(kCalendarEventPost);
    if (auto t = defaults.stringForKey(kCalendarEventTitle)) calendarEventTitleTemplate_ = *t;
    if (auto t = defaults.stringForKey(kCalendarEventNotes)) calendarEventNotesTemplate_ = *t;
}

// Writes the settings row, if it differs from what is stored. NotPrepared is kept apart from
// Failed because saveState stops early only on the former; Written also covers a row that was
// already right.
AppDelegate_Base::RowWrite AppDelegate_Base::saveSettingsRow(int64_t dataVersion) {
    platform::DatabaseLock lock;
    platform::Statement st = database_.prepare(rowTable().updateSQL());
    if (!st) {
        reportPrepare(st);
        return RowWrite::NotPrepared;
    }
    // A version above ours stays: the file is never marked older than it is.
    const int64_t version = std::max(dataVersion, storedDataVersion_);
    // Serves both the match and the update, so the row compared is exactly the row written. The
    // version is bound separately as its entry has no binder: with dataVersion 5 and a stored
    // version of 7, 7 is bound.
    auto bindRow = [this, version](platform::Statement& s) {
        rowTable().bind(*this, s);
        s.bindInt64(rowTable().parameter("data_version"), version);
    };
    // A row that says all this already is not written again: a save of unchanged settings
    // needs no write, so it cannot fail while another program holds the file.
    if (platform::Statement same = database_.prepare(rowTable().matchSQL())) {
        bindRow(same);
        // Answered before canWrite is asked, so an unchanged row counts as written even when
        // writing is refused. If the match cannot be prepared, the update simply goes ahead.
        if (same.step().isRow() && same.columnInt64(0) == 1) return RowWrite::Written;
    }
    if (!SaveJournal::canWrite()) return RowWrite::Failed;
    bindRow(st);
    if (auto r = st.execute(); !r) {
        ReportError(errortext::make(errortext::kUpdate, r.message()));
        // Tells the journal as well as the user, so the failure counts for the transaction and not
        // just for this row.
        SaveJournal::writeFailed(r);
        return RowWrite::Failed;
    }
    return RowWrite::Written;
}

// Saves everything the settings consist of: registries and row in one transaction, the user
// defaults beside it, then the reports. The first launch calls it with a journal of its own
// already open, so the one made here is then nested.
void AppDelegate_Base::saveState() {
    // The registries, the calendars blob and the settings row are written together: a
    // transaction that does not commit gives every record written in it back its need to be
    // saved. A store that must not be written keeps them all as they are.
    std::optional<SaveJournal> journal;
    std::optional<HeldReports> held;
    // HeldReports starts before the first registry is saved, so that failures in any of them are
    // counted by anyReported() below.
    if (!isReadOnly()) {
        // A failed row is reported on its own; the outcome is told once, as a save tells it.
        held.emplace(*this);
        journal.emplace(database_);
        workCalendars().saveCalendars();
        kivLocation::saveLocations();
        kivMaterialResource::saveResources();
        kivWorkResource::saveResources();
    }

    // The user defaults are outside the transaction: they are written in a read-only run too, and
    // stay written if the commit fails.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(!isGanttWRSection_, kGanttSkipWR);
    defaults.setBool(!isGanttMRSection_, kGanttSkipMR);
    defaults.setBool(!isGanttLocationSection_, kGanttSkipLoc);
    auto putTemplate = [&defaults](const OptString& value, const char* key) {
        if (value) {
            defaults.setObject(*value, key);
        } else {
            // Without the removal, a template that was unset would come back from its old key at
            // the next loadDefaultsState.
            defaults.removeObjectForKey(key);
        }
    };
    putTemplate(calendarEventTitleTemplate_, kCalendarEventTitle);
    putTemplate(calendarEventNotesTemplate_, kCalendarEventNotes);

    if (journal) {
        // The row comes last inside the transaction. A Failed row does not prevent the commit; it
        // is told through the held reports.
        RowWrite row = saveSettingsRow(schema::kCurrentDataVersion);
        platform::SqlResult committed = journal->commit();
        // Read before the reset, which ends the journal. The same goes for anyReported() and held.
        const platform::SqlResult rowFailure = journal->firstFailure();
        journal.reset();
        const bool rowsFailed = held->anyReported();
        held.reset();
        if (isReadOnly()) {
            // Damage met while it ran: told once already, and no later save tries again.
        } else if (!committed) {
            // A failed commit goes first and excludes the branch below, so one save gives one
            // closing message.
            ReportError(unsavedMessage(committed));
        } else if (rowsFailed) {
            // A result that tests true is a success. If the journal recorded no failure, for
            // example when a statement could not be prepared and writeFailed was not called, the
            // store's last failure is told instead.
            ReportError(unsavedMessage(rowFailure ? lastStoreFailure() : rowFailure));
        }
        // Leaves out the launch step and the reports. A Failed row and a read-only run both go on
        // to them.
        if (row == RowWrite::NotPrepared) return;
    }

    launchSteps().stateSaved();
    storedReports().save();
}

// Runs a full saveState for one switch, since the grid is a bit of the settings row.
void AppDelegate_Base::setIsGrid(bool v) {
    isGrid_ = v;
    saveState();
}

void AppDelegate_Base::setIsAddSecondPage(bool v) {
    isAddSecondPage_ = v;
    saveState();
}

// saveState does not write this key, so the setter has to store it itself.
void AppDelegate_Base::setIsCalendarPostInited(bool v) {
    if (v == isCalendarPostInited_) return;
    isCalendarPostInited_ = v;
    platform::UserDefaults::standard().setBool(v, kCalendarEventPost);
}

// An empty template counts as unset, so clearing the text brings the default back.
std::string AppDelegate_Base::calendarEventTitleTemplate() const {
    if (calendarEventTitleTemplate_ && !calendarEventTitleTemplate_->empty()) return *calendarEventTitleTemplate_;
    return kDefaultTitleTemplate;
}

std::string AppDelegate_Base::calendarEventNotesTemplate() const {
    if (calendarEventNotesTemplate_ && !calendarEventNotesTemplate_->empty()) return *calendarEventNotesTemplate_;
    return kDefaultNotesTemplate;
}

// Sizes are in points, 72 to the inch: Letter is 8.5 x 72 = 612 by 11 x 72 = 792. Code 0, which
// the first launch stores, and any unknown code give Letter. The codes must agree with
// pageFormatDesc.
platform::Size AppDelegate_Base::pageSizeForFormat(int32_t code) {
    switch (code) {
        case 1: return platform::Size{792, 1224};
        case 2: return platform::Size{595, 842};
        case 3: return platform::Size{842, 1190};
        default: return platform::Size{612, 792};
    }
}

// The text is also the key that pageFormatName looks up for translation, so a changed text needs
// its translations changed too.
std::string AppDelegate_Base::pageFormatDesc(int32_t code) {
    switch (code) {
        case 1: return "Ledger (11″x17″)";
        case 2: return "A4 (210x297 mm)";
        case 3: return "A3 (297x420 mm)";
        default: return "Letter (8,5″x11″)";
    }
}

// Letter is recognised by its description, so unknown codes such as 9 take the same path as 0.
// Only there is the translated text used as a format, with the width as its argument.
std::string AppDelegate_Base::pageFormatName(int32_t code) {
    const std::string text = platform::localized(pageFormatDesc(code));
    if (pageFormatDesc(code) != pageFormatDesc(0)) return text;
    // Letter is 8.5 inches wide.
    return platform::format(text, platform::NumberFormatter(platform::NumberStyle::Decimal).format(8.5));
}

namespace {

// Stores one blob through a statement whose single parameter is the data. True means the update
// ran; a read-only store or a refused write gives false without a report, while a failed prepare
// or update is reported.
bool writeBlob(AppDelegate_Base& d, const char* sql, const std::vector<uint8_t>& data) {
    if (d.isReadOnly()) return false;
    platform::DatabaseLock lock;
    platform::Statement st = d.database().prepare(sql);
    if (!st) {
        d.ReportError(errortext::make(errortext::kPrepareStatement, st.prepareResult().message(), st.sql()));
        return false;
    }
    if (!SaveJournal::canWrite()) return false;
    st.bindBlob(1, data);
    if (auto r = st.execute(); !r) {
        d.ReportError(errortext::make(errortext::kUpdate, r.message()));
        SaveJournal::writeFailed(r);
        return false;
    }
    return true;
}

// A failed prepare, a missing row and a NULL column all give nullopt, without a report, so the
// caller cannot tell them apart.
std::optional<std::vector<uint8_t>> readBlob(AppDelegate_Base& d, const char* sql) {
    platform::DatabaseLock lock;
    platform::Statement st = d.database().prepare(sql);
    if (!st) return std::nullopt;
    // Result columns count from 0, whereas the parameter bound in writeBlob counts from 1.
    if (!st.step().isRow() || st.columnIsNull(0)) return std::nullopt;
    return st.columnBlob(0);
}

}  // namespace

bool AppDelegate_Base::saveReportDecriptions(const std::vector<uint8_t>& data) {
    return writeBlob(*this, kSaveReports, data);
}
std::optional<std::vector<uint8_t>> AppDelegate_Base::loadReportDecriptions() { return readBlob(*this, kLoadReports); }
bool AppDelegate_Base::saveCalendarsData(const std::vector<uint8_t>& data) {
    return writeBlob(*this, kSaveCalendars, data);
}
std::optional<std::vector<uint8_t>> AppDelegate_Base::loadCalendarsData() { return readBlob(*this, kLoadCalendars); }
