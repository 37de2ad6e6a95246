#include "core/UnsavedChanges.h"

#include "core/RowDeleteBatch.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/text/Format.h"

namespace {

constexpr const char* kDiagramLine =
    "diagram \"%@\" (id %li): %li new objects, %li changed objects, %li links, %li layers, %li runs, assignments, "
    "allocations, material usages and versions of objects: %@";
constexpr const char* kDeletesLine = "%li row deletes (objects, links and what hangs on them deleted since the last save)";
constexpr const char* kUnnamed = "(unnamed)";

// A record a save would write: its row is missing, taken back, or behind the record.
bool objectUnsaved(const kivObject& o) { return o.isNeedSave() || o.kivID() == 0 || o.isTemporaryID(); }

std::string nameOf(const kivObject& o) {
    if (o.name() && !o.name()->empty()) return "\"" + *o.name() + "\"";
    return kUnnamed;
}

}  // namespace

UnsavedChanges UnsavedChanges::collect(bool withLines) {
    UnsavedChanges u;
    for (const auto& d : kivDiagramm::diagrammCache()) {
        if (!d || d->isTransientObject()) continue;
        int64_t fresh = 0, changed = 0, links = 0, layers = 0, records = 0;
        std::string names;
        auto count = [&](const kivObject& o) {
            if (o.isTransientObject()) return;
            const bool own = objectUnsaved(o);
            const int64_t hanging = o.unsavedRowCount();
            if (own) ++(o.kivID() == 0 ? fresh : changed);
            records += hanging;
            if (withLines && (own || hanging > 0)) names += (names.empty() ? "" : ", ") + nameOf(o);
        };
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
        if (withLines && fresh + changed + links + layers + records > 0) {
            u.lines.push_back(platform::format(kDiagramLine, d->name().value_or(kUnnamed), static_cast<int64_t>(d->kivID()),
                                               fresh, changed, links, layers, records, names));
        }
    }
    u.deletes = static_cast<int64_t>(RowDeleteBatch::owedCount());
    if (withLines && u.deletes > 0) u.lines.push_back(platform::format(kDeletesLine, u.deletes));
    return u;
}
