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
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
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

// The shortest text that reads back as `v`.
std::string numberText(double v) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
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

// A text, or a line of the tree, told by two hashes of other kinds (a 128-bit key): the lines
// of a large tree are sorted and compared as keys, never joined into one text.
struct Key {
    uint64_t a = 0, b = 0;
    auto operator<=>(const Key&) const = default;
};

Key keyOf(std::string_view text) {
    uint64_t fnv = 1469598103934665603ull;  // FNV-1a
    for (char c : text) fnv = (fnv ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return {fnv, std::hash<std::string_view>{}(text)};
}

// A line of the tree: its kind, where it is (the key of the object whose drill-down holds it)
// and what it holds.
Key lineKey(char kind, const Key& at, const Key& held) {
    char bytes[1 + 4 * sizeof(uint64_t)];
    bytes[0] = kind;
    std::memcpy(bytes + 1, &at, sizeof at);
    std::memcpy(bytes + 1 + sizeof at, &held, sizeof held);
    return keyOf(std::string_view(bytes, sizeof bytes));
}

// An object's row with what hangs on it.
Key objectKey(const std::shared_ptr<kivObject>& o) {
    std::string line = rowText(kivObject::rowTable(), *o,
                               o->kivType() == ObjectTypeFolder ? Skip(kFolderIdentity) : Skip(kObjectIdentity));
    line += "\tT" + timingText(o->realTiming()) + "\tP" + timingText(o->planTiming());
    std::vector<std::string> hung;
    if (const auto& list = o->assignments())
        for (const auto& a : *list) hung.push_back("A" + linkText(*a));
    if (const auto& list = o->materialUsages())
        for (const auto& u : *list) hung.push_back("M" + linkText(*u));
    // Its own allocation: one it takes from its group or its diagram's holder is the holder's.
    if (auto a = o->allocation(); a && a->object() == o) hung.push_back("L" + linkText(*a));
    if (const auto& a = o->destinationAllocation()) hung.push_back("D" + linkText(*a));
    std::sort(hung.begin(), hung.end());
    for (const auto& h : hung) line += "\t" + h;
    return keyOf(line);
}

// An object's key; with `identified`, joined with its GUID.
Key recordKey(const std::shared_ptr<kivObject>& o, bool identified) {
    const Key key = objectKey(o);
    if (!identified) return key;
    std::string line = o->kivGUID().value_or("?") + "\t";
    line.append(reinterpret_cast<const char*>(&key), sizeof key);
    return keyOf(line);
}

// The lines of a tree's content; `at` tells the object whose drill-down `d` is. With
// `identified`, each record's line names its GUID as well.
void addContent(const std::shared_ptr<kivDiagramm>& d, const Key& at, bool identified, std::vector<Key>& lines,
                std::unordered_set<const kivDiagramm*>& seen) {
    if (!d || !seen.insert(d.get()).second) return;
    std::string row = rowText(kivObject::rowTable(), static_cast<kivObject&>(*d), kObjectIdentity);
    if (identified) row = d->kivGUID().value_or("?") + "\t" + row;
    lines.push_back(lineKey('D', at, keyOf(row)));
    if (const auto& layers = d->kivLayers())
        for (const auto& l : *layers) lines.push_back(lineKey('Y', at, keyOf(linkText(*l))));
    std::unordered_map<const kivObject*, Key> keys;
    for (const auto& o : d->kivObjects()) {
        const Key key = recordKey(o, identified);
        keys.emplace(o.get(), key);
        lines.push_back(lineKey('O', at, key));
        if (o->kivType() != ObjectTypeFolder && o->haveDrillDown()) addContent(o->drillDown(), key, identified, lines, seen);
    }
    for (const auto& l : d->kivLinks()) {
        if (!l->from() || !l->to()) continue;
        auto end = [&](const std::shared_ptr<kivObject>& o) {
            auto known = keys.find(o.get());
            return known != keys.end() ? known->second : recordKey(o, identified);
        };
        const Key from = end(l->from()), to = end(l->to());
        std::string line = rowText(kivLink::rowTable(), *l, kLinkIdentity);
        line.append(reinterpret_cast<const char*>(&from), sizeof from).append(reinterpret_cast<const char*>(&to), sizeof to);
        lines.push_back(lineKey('L', at, keyOf(line)));
    }
}

// The fingerprint of a tree's lines.
std::string treeContent(const std::shared_ptr<kivDiagramm>& d, bool identified) {
    std::vector<Key> lines;
    std::unordered_set<const kivDiagramm*> seen;
    addContent(d, Key{}, identified, lines, seen);
    // Order-free: a diagram read back from the store may list its members in another order.
    std::sort(lines.begin(), lines.end());
    std::vector<uint8_t> bytes(lines.size() * sizeof(Key));
    if (!lines.empty()) std::memcpy(bytes.data(), lines.data(), bytes.size());
    return clouddocuments::fingerprint(bytes);
}

}  // namespace

std::string objectContentOf(const std::shared_ptr<kivObject>& o) {
    const Key key = objectKey(o);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(key.a),
                  static_cast<unsigned long long>(key.b));
    return text;
}

std::string contentOf(const std::shared_ptr<kivDiagramm>& d) { return treeContent(d, false); }

std::string signatureOf(const std::shared_ptr<kivDiagramm>& d) { return kSignatureForm + treeContent(d, true); }

}  // namespace cloudstates
