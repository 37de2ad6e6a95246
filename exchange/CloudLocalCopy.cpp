#include "exchange/CloudLocalCopy.h"

#include <vector>

#include "core/RowSupport.h"
#include "core/kivDiagramm.h"

namespace cloudlocalcopy {
namespace {

// Each diagram row with the GUID, with whether it is shown rather than kept as a version: its
// holder is no folder, or is a folder whose drill-down it is (by identifier, or by GUID where
// the folder's identifier names no row).
constexpr const char* kDiagramsByGUID =
    "SELECT d.object_id, f.object_id IS NULL OR f.kiv_type<>?2 OR f.drilldown_id=d.object_id OR "
    "(f.string_a=?1 AND NOT EXISTS (SELECT 1 FROM kiv_object g WHERE g.object_id=f.drilldown_id)) "
    "FROM kiv_object d LEFT JOIN kiv_object f ON f.object_id=d.diagramm_id "
    "WHERE d.object_guid=?1 AND d.kiv_type=?3 ORDER BY d.object_id";

platform::HeldStatement& diagramsByGUID() {
    static platform::HeldStatement st(kDiagramsByGUID);
    return st;
}

}  // namespace

std::shared_ptr<kivDiagramm> localCopyOf(const OptString& guid) {
    platform::Database* db = rowsupport::database();
    if (!guid || guid->empty() || db == nullptr) return nullptr;
    std::vector<uint64_t> shown, versions;
    {
        auto use = diagramsByGUID().use(*db);
        if (!use) {
            rowsupport::reportPrepareFailure(use);
            return nullptr;
        }
        use->bindText(1, *guid);
        use->bindInt64(2, ObjectTypeFolder);
        use->bindInt64(3, ObjectTypeDiagram);
        while (use->step().isRow()) {
            const auto id = static_cast<uint64_t>(use->columnInt64(0));
            (use->columnInt64(1) != 0 ? shown : versions).push_back(id);
        }
    }
    for (const auto* list : {&shown, &versions}) {
        for (uint64_t id : *list) {
            if (auto d = kivDiagramm::loadByID(id)) return d;
        }
    }
    return nullptr;
}

}  // namespace cloudlocalcopy
