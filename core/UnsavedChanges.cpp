/*
 * Gathers what a save still owes into counts, diagram names and log lines, and turns the result
 * into a short phrase for the user. `collect` walks the diagram cache once, then adds the owed row
 * deletes; only when lines are asked for does it build text and look up deleted objects' names in
 * the database. `told` works solely from the `diagrams` and `deletes` that `collect` filled in.
 */
#include "core/UnsavedChanges.h"

#include "core/AppDelegate_Base.h"
#include "core/RowDeleteBatch.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"

namespace {

// `collect` fills the placeholders by position: name, id, the five counts, then the list of names.
// Change the text and the arguments together.
constexpr const char* kDiagramLine =
    "diagram \"%@\" (id %li): %li new objects, %li changed objects, %li links, %li layers, %li runs, assignments, "
    "allocations, material usages and versions of objects: %@";
constexpr const char* kDeletesLine = "%li row deletes (objects, links and what hangs on them deleted since the last save)";
// The objects of those deletes (a cut, a delete): their rows stay in the file.
constexpr const char* kComeBackLine = "deleted objects the database file still holds, which come back at the next start: %@";
// Starts with a comma because it is appended directly to a list that already holds names.
constexpr const char* kMoreNames = ", and %li more";
constexpr const char* kNameOfRow = "SELECT name FROM kiv_object WHERE object_id=?";
// Names listed in one line; the rest are counted. A diagram's line names its first objects
// only, so that a large unsaved edit leaves a short log.
constexpr std::size_t kMostNames = 100;
constexpr std::size_t kMostNamesOfDiagram = 10;
constexpr const char* kUnnamed = "(unnamed)";
// What a user is told (localised).
constexpr const char* kChangesToDiagram = "changes to 1 diagram (%@)";
constexpr const char* kChangesToDiagrams = "changes to %li diagrams (%@)";
constexpr const char* kAndMoreDiagrams = "%@ and %li more";
constexpr const char* kAndDeletions = "%@ and deletions";
constexpr const char* kDeletions = "deletions";
constexpr const char* kChanges = "changes";
// Diagrams named in what a user is told; the rest are counted.
constexpr std::size_t kMostDiagramsTold = 3;

// A record a save would write: its row is missing, taken back, or behind the record.
bool objectUnsaved(const kivObject& o) { return o.isNeedSave() || o.kivID() == 0 || o.isTemporaryID(); }

// A missing or empty name yields the bare marker, while an object really named "(unnamed)" shows
// in quotes.
std::string quoted(const OptString& name) { return name && !name->empty() ? "\"" + *name + "\"" : kUnnamed; }

std::string nameOf(const kivObject& o) { return quoted(o.name()); }

// The names the file holds for the object rows whose deletes are owed, as one list.
std::string namesComingBack(const std::vector<uint64_t>& ids) {
    auto app = AppDelegate_Base::sharedDelegate();
    // Without an open database the result is empty, and `collect` then leaves the line out.
    if (!app || !app->database().isOpen()) return {};
    std::string names;
    std::size_t listed = 0;
    // Declared before the statement, so the statement is destroyed first and the lock covers its
    // whole life.
    platform::DatabaseLock lock;
    platform::Statement st = app->database().prepare(kNameOfRow);
    if (!st) return {};
    for (uint64_t id : ids) {
        if (listed == kMostNames) {
            names += platform::format(kMoreNames, static_cast<int64_t>(ids.size() - listed));
            break;
        }
        // One prepared statement serves every id, so it is reset before the next id is bound.
        st.reset();
        st.bindInt64(1, static_cast<int64_t>(id));
        if (!st.step().isRow()) continue;  // gone already: nothing comes back
        names += (names.empty() ? "" : ", ") + quoted(st.columnText(0));
        ++listed;
    }
    return names;
}

}  // namespace

UnsavedChanges UnsavedChanges::collect(bool withLines) {
    UnsavedChanges u;
    for (const auto& d : kivDiagramm::diagrammCache()) {
        if (!d || d->isTransientObject()) continue;
        int64_t fresh = 0, changed = 0, links = 0, layers = 0, records = 0;
        std::string names;
        std::size_t named = 0, unnamed = 0;
        // Counts one object's own row and the records hanging on it separately. An object with
        // `kivID` 0 and two unsaved records adds 1 to `fresh` and 2 to `records`, but is named
        // once. A saved object with only hanging records is named too, without counting as
        // changed.
        auto count = [&](const kivObject& o) {
            if (o.isTransientObject()) return;
            const bool own = objectUnsaved(o);
            const int64_t hanging = o.unsavedRowCount();
            // A temporary id is not 0, so such an object counts as changed.
            if (own) ++(o.kivID() == 0 ? fresh : changed);
            records += hanging;
            if (!withLines || (!own && hanging == 0)) return;
            if (named == kMostNamesOfDiagram) {
                ++unnamed;
                return;
            }
            names += (names.empty() ? "" : ", ") + nameOf(o);
            ++named;
        };
        // The diagram is an object with a row of its own, so it is counted, and named first, when
        // unsaved.
        count(*d);
        for (const auto& o : d->kivObjects())
            if (o) count(*o);
        for (const auto& l : d->kivLinks())
            if (l && (l->isNeedSave() || l->kivID() == 0)) ++links;
        if (const auto& list = d->kivLayers()) {
            for (const auto& l : *list)
                if (l && (l->isNeedSave() || l->kivID() == 0)) ++layers;
        }
        u.newObjects += fresh;
        u.changedObjects += changed;
        u.links += links;
        u.layers += layers;
        u.records += records;
        if (fresh + changed + links + layers + records == 0) continue;
        u.diagrams.push_back(d->safeName());
        if (withLines) {
            // With 13 objects to name, ten are listed and ", and 3 more" follows.
            if (unnamed > 0) names += platform::format(kMoreNames, static_cast<int64_t>(unnamed));
            u.lines.push_back(platform::format(kDiagramLine, d->name().value_or(kUnnamed), static_cast<int64_t>(d->kivID()),
                                               fresh, changed, links, layers, records, names));
        }
    }
    u.deletes = static_cast<int64_t>(RowDeleteBatch::owedCount());
    if (withLines && u.deletes > 0) {
        u.lines.push_back(platform::format(kDeletesLine, u.deletes));
        // Only object rows are looked up here, whereas `deletes` is the whole owed count.
        if (std::string names = namesComingBack(kivObject::owedRowDeletes()); !names.empty())
            u.lines.push_back(platform::format(kComeBackLine, names));
    }
    return u;
}

std::string UnsavedChanges::told() const {
    if (diagrams.empty()) return platform::localized(deletes > 0 ? kDeletions : kChanges);
    std::string names;
    for (std::size_t i = 0; i < diagrams.size() && i < kMostDiagramsTold; ++i) names += (i == 0 ? "" : ", ") + diagrams[i];
    // Four diagrams A to D give "A, B, C and 1 more", while the count put before the brackets
    // stays 4.
    if (diagrams.size() > kMostDiagramsTold)
        names = platform::format(platform::localized(kAndMoreDiagrams), names,
                                 static_cast<int64_t>(diagrams.size() - kMostDiagramsTold));
    std::string told = diagrams.size() == 1
                           ? platform::format(platform::localized(kChangesToDiagram), names)
                           : platform::format(platform::localized(kChangesToDiagrams), static_cast<int64_t>(diagrams.size()), names);
    // Wraps the finished phrase, so the deletions come after the closing bracket.
    return deletes > 0 ? platform::format(platform::localized(kAndDeletions), told) : told;
}
