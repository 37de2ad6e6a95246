// The process-wide report list: loading from and saving to the settings row, the standard
// reports, and the remembered last report.
//
// The last report is kept as the report itself, not as its position, so reordering or
// deleting reports never turns it into another report; its index is computed when asked.
// Before the list is loaded (the settings row is read early, possibly inside the upgrade
// chain, where the list must not be read yet) the stored index waits and is resolved when
// the list loads.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/SaveJournal.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Localization.h"
#include "reports/kivReportCurator.h"

namespace reportlist {

// One instance per process. The last report is held weakly, so remembering it does not keep a
// deleted report alive.
struct State {
    // No value means not loaded yet, which differs from a loaded list that is empty: the latter is
    // not read again.
    std::optional<kivReportCurator::ReportList> list;
    // Covers changes to the list itself, such as added or removed reports. Edits inside a report
    // are tracked by that report's own isNeedSave, and saveReportsArray looks at both.
    bool changed = false;
    std::weak_ptr<kivReportDescription> last;
    // The stored index while the list is not loaded yet.
    int64_t pendingIndex = kivReportCurator::kNotFound;
};

// Created on first use and not deleted, so it stays usable while other statics are destroyed. The
// reset assigns a fresh State into the same object: references to the state stay valid, references
// to the list or its elements do not.
State& state() {
    static State* s = [] {
        auto* made = new State;
        platform::registerReset("kivReportCurator.reports", [made] { *made = State{}; });
        return made;
    }();
    return *s;
}

// The defaults let the standard reports name just what differs: {ReportFieldStartDate, 0, true} is
// format 0 with rows lacking a start date left out.
struct FieldSpec {
    int32_t type;
    int64_t format = 0;
    bool skipEmpty = false;
    bool skipPresent = false;
};

std::shared_ptr<kivReportDescription> makeReport(const char* nameKey, int32_t structType,
                                                 std::initializer_list<FieldSpec> fields) {
    auto report = std::make_shared<kivReportDescription>();
    report->setName(platform::localized(nameKey));
    report->setStructType(structType);
    for (const auto& spec : fields) {
        // The field is appended first and then set up through back(), so the report's field order
        // is the order of the specs.
        report->addFieldOfType(spec.type);
        auto& f = *report->fields().back();
        f.setFormat(spec.format);
        f.setIsSkipRowWhenEmpty(spec.skipEmpty);
        f.setIsSkipRowWhenPresent(spec.skipPresent);
    }
    return report;
}

// All or nothing: one item that is not a report rejects the whole list, and the caller falls back
// to the standard reports. An archived empty array is a valid result and stays an empty list.
std::optional<kivReportCurator::ReportList> unarchiveList(const std::vector<uint8_t>& data) {
    kivReportCurator::registerCodingClasses();
    auto result = platform::KeyedUnarchiver::unarchivedValue(data, {"kivReportDescription", "kivReportField"});
    if (!result) {
        platform::log::error("report list not readable: " + result.error());
        return std::nullopt;
    }
    const auto* array = result.value().get<platform::ArchiveValue::Array>();
    if (!array) return std::nullopt;
    kivReportCurator::ReportList list;
    for (const auto& item : *array) {
        const auto* object = item.get<platform::ArchiveValue::Object>();
        auto report = object ? std::dynamic_pointer_cast<kivReportDescription>(*object) : nullptr;
        if (!report) return std::nullopt;
        list.push_back(std::move(report));
    }
    return list;
}

}  // namespace reportlist

// The static initialiser runs the registration once per process, so both reading and writing can
// call this first without caring about the other.
void kivReportCurator::registerCodingClasses() {
    static const bool done = [] {
        kivReportField::registerCodingClass();
        kivReportDescription::registerCodingClass();
        return true;
    }();
    (void)done;
}

// Hands out the live list, not a copy. The reference is good until the list is loaded again or
// released.
kivReportCurator::ReportList& kivReportCurator::reportsArray() {
    auto& s = reportlist::state();
    if (!s.list) return loadReportsArray();
    return *s.list;
}

kivReportCurator::ReportList& kivReportCurator::loadReportsArray() {
    auto& s = reportlist::state();
    // Loading replaces what is in memory: reports held only by the old list are gone, and curators
    // holding one keep an object that is no longer in the list.
    s.list.reset();
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (auto data = delegate ? delegate->loadReportDecriptions() : std::nullopt; data && !data->empty()) {
        s.list = reportlist::unarchiveList(*data);
    }
    if (!s.list) {
        // The empty list must exist before addStandartReports runs. That method goes through
        // reportsArray, which would otherwise see no list and call this method again without end.
        s.list.emplace();
        s.list->reserve(10);
        addStandartReports();
    }
    if (s.pendingIndex != kNotFound) {
        const int64_t index = s.pendingIndex;
        // The waiting index is used up here, after the list is in place; setLastReportNumb would
        // otherwise just store it again. An index outside the new list leaves no last report.
        s.pendingIndex = kNotFound;
        setLastReportNumb(index);
    }
    return *s.list;
}

// Appends to the list without looking for reports already there, so a second call adds a second
// set.
void kivReportCurator::addStandartReports() {
    auto& list = reportsArray();
    // The two date rules work together: a row needs a start date and must have no end date, which
    // leaves tasks that have begun and not ended.
    list.push_back(reportlist::makeReport("Active task register", ReportStructPlain,
                                          {{ReportFieldWBS},
                                           {ReportFieldName},
                                           {ReportFieldDescription},
                                           {ReportFieldStartDate, 0, true},
                                           {ReportFieldEndDate, 17, false, true}}));
    list.push_back(reportlist::makeReport("Gantt chart shedule detail", ReportStructGanttTree,
                                          {{ReportFieldWBS},
                                           {ReportFieldName},
                                           {ReportFieldDescription},
                                           {ReportFieldExpectedTime},
                                           {ReportFieldStartDate},
                                           {ReportFieldEndDate},
                                           {ReportFieldPlanStartDate},
                                           {ReportFieldPlanEndDate},
                                           {ReportFieldCriticalPath}}));
    // The drill-down field drops rows without a value, so the tree lists just the objects that
    // have one.
    list.push_back(reportlist::makeReport(
        "Diagram register tree", ReportStructTree,
        {{ReportFieldWBS}, {ReportFieldName}, {ReportFieldDescription}, {ReportFieldDrillDown, 0, true}}));
    list.push_back(reportlist::makeReport("Resources assignments", ReportStructPlain,
                                          {{ReportFieldWBS},
                                           {ReportFieldName},
                                           {ReportFieldDescription},
                                           {ReportFieldWorkResources, 7, true},
                                           {ReportFieldFolderName}}));
    addStandartMrReport();
    setReportsNeedSave();
}

// Appends without marking the list as changed; addStandartReports raises the mark after calling
// it. Other callers need setReportsNeedSave for the addition to count as a change of the list.
void kivReportCurator::addStandartMrReport() {
    reportsArray().push_back(reportlist::makeReport("Material resource report", ReportStructTree,
                                                    {{ReportFieldWBS},
                                                     {ReportFieldName},
                                                     {ReportFieldDescription},
                                                     {ReportFieldWorkResources, 135},
                                                     {ReportFieldMaterialUsed, 128, true},
                                                     {ReportFieldMaterialExpected, 129},
                                                     {ReportFieldMaterialReal, 129}}));
}

void kivReportCurator::setReportsNeedSave() { reportlist::state().changed = true; }

// A list that was not loaded has nothing to write. Otherwise the whole list is written, even when
// a single report changed.
void kivReportCurator::saveReportsArray() {
    auto& s = reportlist::state();
    if (!s.list) return;
    // Collected before the write, so the same reports have their marks cleared afterwards and
    // given back if the transaction fails.
    std::vector<std::shared_ptr<kivReportDescription>> dirty;
    for (const auto& r : *s.list)
        if (r->isNeedSave()) dirty.push_back(r);
    if (!s.changed && dirty.empty()) return;
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate) return;
    registerCodingClasses();
    platform::ArchiveValue::Array array;
    for (const auto& r : *s.list) array.emplace_back(std::static_pointer_cast<platform::Coding>(r));
    // A list that was not written keeps its marks, so the next save writes it again.
    if (!delegate->saveReportDecriptions(platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::move(array)))))
        return;
    // Kept before the mark is cleared, because the rollback must restore the value from before
    // this save; a list that was not marked should not become marked by it.
    const bool wasChanged = s.changed;
    s.changed = false;
    for (const auto& r : dirty) r->setIsNeedSave(false);
    // A transaction that does not commit gives the marks back.
    SaveJournal::remember([wasChanged, dirty] {
        if (wasChanged) reportlist::state().changed = true;
        for (const auto& r : dirty) r->setIsNeedSave(true);
    });
}

// The index has to be taken while the list still exists. On a second call in a row the list is
// already gone, so the waiting index is left as it is.
void kivReportCurator::releaseReportsArray() {
    auto& s = reportlist::state();
    // The remembered report survives as its index, resolved again on the next load.
    if (s.list) s.pendingIndex = lastReportNumb();
    s.list.reset();
}

// Gives the stored index, unchecked, while the list is not loaded. Afterwards it searches for the
// remembered report, and kNotFound means none is remembered, it no longer exists, or it was
// removed from the list.
int64_t kivReportCurator::lastReportNumb() {
    auto& s = reportlist::state();
    if (!s.list) return s.pendingIndex;
    auto last = s.last.lock();
    if (!last) return kNotFound;
    auto it = std::find(s.list->begin(), s.list->end(), last);
    return it == s.list->end() ? kNotFound : static_cast<int64_t>(it - s.list->begin());
}

// Before loading, the number is stored without a range check and without triggering a load, so it
// can be called early. With the list loaded, a number out of range, kNotFound included, clears the
// last report.
void kivReportCurator::setLastReportNumb(int64_t n) {
    auto& s = reportlist::state();
    if (!s.list) {
        s.pendingIndex = n;
        return;
    }
    if (n >= 0 && n < static_cast<int64_t>(s.list->size())) {
        s.last = (*s.list)[static_cast<size_t>(n)];
    } else {
        s.last.reset();
    }
}

// Unlike lastReportNumb this loads the list. The number is read first and may be an unchecked
// stored index, hence the range check against the loaded list.
std::shared_ptr<kivReportDescription> kivReportCurator::lastReportDecription() {
    const int64_t n = lastReportNumb();
    auto& list = reportsArray();
    if (n == kNotFound || n < 0 || n >= static_cast<int64_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(n)];
}

void kivReportCurator::setLastReportDescNumb(const std::shared_ptr<kivReportDescription>& report) {
    // Loading first also uses up a waiting index, which could otherwise replace the choice made
    // here on a later load.
    auto& list = reportsArray();
    auto& s = reportlist::state();
    if (report && std::find(list.begin(), list.end(), report) != list.end()) {
        s.last = report;
    } else {
        s.last.reset();
    }
}
