/*
 * Finds the folders whose drill-down row is gone and points each at a diagram it still holds. The
 * search collects the folders first; then, for each, one query picks the diagram and two updates
 * rewrite the folder and its links. The database lock is held throughout, so the choice and the
 * updates see the same rows.
 */
#include "core/FolderDrillDownMend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RowSupport.h"
#include "core/Vocabulary.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/database/DatabaseLock.h"
#include "platform/foundation/log/Log.h"

namespace storemend {
namespace {

// The kind is written into the text, not bound, so that the folders' index serves the search.
const std::string& danglingFolders() {
    static const std::string sql = "SELECT f.object_id, f.drilldown_id, f.string_a FROM kiv_object f WHERE f.kiv_type=" +
                                   std::to_string(ObjectTypeFolder) +
                                   " AND f.drilldown_id<>0 AND NOT EXISTS (SELECT 1 FROM kiv_object d WHERE "
                                   "d.object_id=f.drilldown_id)";
    return sql;
}
// The folder's drill-down GUID first, then the newest row.
constexpr const char* kHeldDiagrams =
    "SELECT object_id, object_guid FROM kiv_object WHERE diagramm_id=?1 AND kiv_type=?2 "
    "ORDER BY object_guid IS ?3 DESC, object_id DESC LIMIT 1";
constexpr const char* kRepointFolder = "UPDATE kiv_object SET drilldown_id=?1, string_a=?2 WHERE object_id=?3";
// Bound to both the folder and the missing row, so the folder's links to other rows stay as they
// are.
constexpr const char* kRepointVersions =
    "UPDATE kiv_object_link SET linked_id=?1 WHERE ol_object_id=?2 AND linked_id=?3";

struct Dangling {
    int64_t folder, missing;
    std::optional<std::string> guid;
};

}  // namespace

int mendFolderDrillDowns(platform::Database& db) {
    if (!db.isOpen() || !rowsupport::canWrite()) return 0;
    platform::DatabaseLock lock;
    std::vector<Dangling> found;
    {
        // The whole result is read before the first update, so no update changes rows that this
        // search is still walking.
        platform::Statement st = db.prepare(danglingFolders());
        if (!st) return 0;
        while (st.step().isRow()) found.push_back({st.columnInt64(0), st.columnInt64(1), st.columnText(2)});
    }
    int mended = 0;
    for (const auto& f : found) {
        // These stand when the folder holds no diagram: the identifier becomes 0, which the search
        // leaves out next time, and the GUID is kept.
        int64_t id = 0;
        std::optional<std::string> guid = f.guid;
        {
            // IS gives 1 for a match, null with null included, and descending order puts it first.
            // If folder 7 holds diagrams 12 (GUID A) and 15 (GUID B), a folder GUID of A picks 12,
            // and C picks 15.
            platform::Statement st = db.prepare(kHeldDiagrams);
            if (!st) return mended;
            st.bindInt64(1, f.folder);
            st.bindInt64(2, ObjectTypeDiagram);
            st.bindTextOrNull(3, f.guid);
            if (st.step().isRow()) {
                id = st.columnInt64(0);
                guid = st.columnText(1);
            }
        }
        platform::Statement folder = db.prepare(kRepointFolder);
        platform::Statement versions = db.prepare(kRepointVersions);
        if (!folder || !versions) return mended;
        folder.bindInt64(1, id);
        folder.bindTextOrNull(2, guid);
        folder.bindInt64(3, f.folder);
        versions.bindInt64(1, id);
        versions.bindInt64(2, f.folder);
        versions.bindInt64(3, f.missing);
        // A refused update is logged and not counted, and the next folder is still tried; a
        // statement that cannot be prepared ends the run.
        if (!folder.step().isDone() || !versions.step().isDone()) {
            platform::log::error("Cannot mend folder " + std::to_string(f.folder) + ": " + db.lastErrorMessage());
            continue;
        }
        platform::log::warning("Folder " + std::to_string(f.folder) + " named the missing diagram " +
                               std::to_string(f.missing) + "; it shows diagram " + std::to_string(id) + " now");
        ++mended;
    }
    return mended;
}

}  // namespace storemend
