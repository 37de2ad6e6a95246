// What a document's tree stores, without the identities a copy changes: two states are kept
// as one only when they agree in all of it.
//
// Each record gives the values its row would hold, bound as its row table binds them (so a
// column added to a record's row is compared from then on), without the columns that name
// rows, GUIDs, containers and change dates: an object's row, its run and plan timings, its
// assignments, material usages and allocations, a diagram's layers, and each link's row with
// its two ends told by what they store. A drill-down that travels in the document is told
// under the object it belongs to; a folder's contents are documents of their own.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/RowSupport.h"
#include "core/RowTable.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramLayer.h"
#include "core/kivMaterialUsage.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectLink.h"
#include "exchange/CloudDocumentLedger.h"
#include "exchange/CloudDocumentStates.h"
#include "execution/kivTiming.h"
#include "platform/foundation/database/HeldStatement.h"

namespace cloudstates {
namespace {

using Skip = std::span<const std::string_view>;

// Columns that name rows, GUIDs or containers, or date a change.
constexpr std::string_view kObjectIdentity[] = {"object_guid", "ref_object_guid", "diagramm_id", "drilldown_id", "timing",
                                  "plan_timing", "object_timestamp", "calendar_event_id"};
// A folder's first text is the GUID of its drill-down.
constexpr std::string_view kFolderIdentity[] = {"object_guid", "ref_object_guid", "diagramm_id",       "drilldown_id", "timing",
                                  "plan_timing", "object_timestamp", "calendar_event_id", "string_a"};
constexpr std::string_view kLinkIdentity[] = {"from_id", "to_id", "diagramm_id"};
constexpr std::string_view kObjectLinkIdentity[] = {"ol_object_id", "linked_guid"};

std::string numberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A text as one field: its length first, so no text can pass for two fields.
std::string field(std::string_view s) { return std::to_string(s.size()) + ":" + std::string(s); }

// "SELECT ?1 AS a,?2 AS b,..." over the table's columns: the row's values as the table binds them.
template <class Record>
std::string valuesSQL(const rowtable::Table<Record>& table) {
    std::string sql = "SELECT ";
    for (int i = 0; i < table.size(); ++i) {
        if (i != 0) sql += ",";
        sql += "?" + std::to_string(i + 1) + " AS " + table.columnName(i);
    }
    return sql;
}

// The flags an object's row holds that say what an analysis found or how the Gantt chart
// shows it: worked out again, never edited.
constexpr uint64_t kWorkedOutFlags =
    ObjectFlagTOCNoETWarn | ObjectFlagTOCCriticalPath | ObjectFlagTOCNeedBuffer | ObjectFlagExpandedInGantt;
constexpr std::string_view kObjectFlags = "object_flags";

// The values of the row `r` would be stored as, but for the columns in `skip`; a text left
// empty is no text, and an object's flags are those edited.
template <class Record>
std::string rowText(const rowtable::Table<Record>& table, Record& r, Skip skip) {
    static platform::HeldStatement held(valuesSQL(table));
    platform::Database* db = rowsupport::database();
    if (db == nullptr) return {};
    auto use = held.use(*db);
    if (!use) return {};
    table.bind(r, *use);
    if (!use->step().isRow()) return {};
    std::string out;
    for (int i = 0; i < table.size(); ++i) {
        const std::string_view name = table.columnName(i);
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        out += "|";
        switch (use->columnType(i)) {
            case platform::ColumnType::Null: out += "n"; break;
            case platform::ColumnType::Integer: {
                int64_t v = use->columnInt64(i);
                if (name == kObjectFlags) v &= ~static_cast<int64_t>(kWorkedOutFlags);
                out += "i" + std::to_string(v);
                break;
            }
            case platform::ColumnType::Real: out += "f" + numberText(use->columnDouble(i)); break;
            case platform::ColumnType::Text: {
                const auto text = use->columnText(i).value_or("");
                out += text.empty() ? "n" : "t" + field(text);
                break;
            }
            case platform::ColumnType::Blob: {
                out += "b" + clouddocuments::fingerprint(use->columnBlob(i));
                break;
            }
        }
    }
    return out;
}

std::string timingText(const std::shared_ptr<kivTiming>& t) {
    if (!t) return "-";
    return std::to_string(t->port()) + "," + std::to_string(t->runCount()) + "," + numberText(t->progress()) + "," +
           (t->start() ? numberText(*t->start()) : "-") + "," + (t->end() ? numberText(*t->end()) : "-") + "," +
           std::to_string(t->mode()) + "," + field(t->context().value_or(""));
}

std::string linkText(kivObjectLink& l) { return rowText(kivObjectLink::rowTable(), l, kObjectLinkIdentity); }

// An object's row with what hangs on it.
std::string objectText(const std::shared_ptr<kivObject>& o) {
    std::string line = rowText(kivObject::rowTable(), *o, o->kivType() == ObjectTypeFolder ? Skip(kFolderIdentity) : Skip(kObjectIdentity));
    line += "\tT" + timingText(o->realTiming()) + "\tP" + timingText(o->planTiming());
    std::vector<std::string> hung;
    if (const auto& list = o->assignments())
        for (const auto& a : *list) hung.push_back("A" + linkText(*a));
    if (const auto& list = o->materialUsages())
        for (const auto& u : *list) hung.push_back("M" + linkText(*u));
    if (auto a = o->allocation()) hung.push_back("L" + linkText(*a));
    if (const auto& a = o->destinationAllocation()) hung.push_back("D" + linkText(*a));
    std::sort(hung.begin(), hung.end());
    for (const auto& h : hung) line += "\t" + h;
    return line;
}

// The lines of a tree's content; `at` tells the object whose drill-down `d` is.
void addContent(const std::shared_ptr<kivDiagramm>& d, const std::string& at, std::vector<std::string>& lines,
                std::unordered_set<const kivDiagramm*>& seen) {
    if (!d || !seen.insert(d.get()).second) return;
    lines.push_back("D\t" + at + "\t" + rowText(kivObject::rowTable(), static_cast<kivObject&>(*d), kObjectIdentity));
    if (const auto& layers = d->kivLayers())
        for (const auto& l : *layers) lines.push_back("Y\t" + at + "\t" + linkText(*l));
    std::unordered_map<const kivObject*, std::string> texts;
    for (const auto& o : d->kivObjects()) {
        const std::string text = objectText(o);
        texts.emplace(o.get(), text);
        lines.push_back("O\t" + at + "\t" + text);
        if (o->kivType() != ObjectTypeFolder && o->haveDrillDown()) {
            const std::string& key = text;
            addContent(o->drillDown(), at + "/" + clouddocuments::fingerprint(std::vector<uint8_t>(key.begin(), key.end())),
                       lines, seen);
        }
    }
    for (const auto& l : d->kivLinks()) {
        if (!l->from() || !l->to()) continue;
        auto end = [&](const std::shared_ptr<kivObject>& o) {
            auto known = texts.find(o.get());
            return known != texts.end() ? known->second : objectText(o);
        };
        lines.push_back("L\t" + at + "\t" + rowText(kivLink::rowTable(), *l, kLinkIdentity) + "\t" + end(l->from()) +
                        "\t" + end(l->to()));
    }
}

}  // namespace

std::string contentOf(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> lines;
    std::unordered_set<const kivDiagramm*> seen;
    addContent(d, "", lines, seen);
    // Order-free: a diagram read back from the store may list its members in another order.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return clouddocuments::fingerprint(std::vector<uint8_t>(all.begin(), all.end()));
}

}  // namespace cloudstates
