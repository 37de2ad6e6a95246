// The folders that show a diagram, found through the rows that name its GUID.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/RowSupport.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/database/Database.h"

namespace {

constexpr const char* kByDrillDownGUID = "SELECT object_id FROM kiv_object WHERE string_a=?";
constexpr const char* kByVersionGUID = "SELECT ol_object_id FROM kiv_object_link WHERE linked_guid=?";

// The static is built on the first call and then shared by every later one, so the statement
// outlives each search.
platform::HeldStatement& byDrillDownStatement() {
    static platform::HeldStatement st(kByDrillDownGUID);
    return st;
}
platform::HeldStatement& byVersionStatement() {
    static platform::HeldStatement st(kByVersionGUID);
    return st;
}

// Adds to what ids already holds, so a second query brings only new ones: with 7 and 9 there, rows
// 9 and 12 leave 7, 9, 12. If the statement can't be had, ids stays as it was and the caller goes
// on.
void collectIDs(platform::Database& db, platform::HeldStatement& held, const std::string& guid,
                std::vector<uint64_t>& ids) {
    auto use = held.use(db);
    if (!use) {
        rowsupport::reportPrepareFailure(use);
        return;
    }
    use->bindText(1, guid);
    while (use->step().isRow()) {
        auto id = static_cast<uint64_t>(use->columnInt64(0));
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
}

}  // namespace

// Ids from the drill-down query come first, then those only the version query finds.
std::vector<std::shared_ptr<kivObject>> kivDiagramm::foldersForDiagram(const OptString& guid) {
    std::vector<std::shared_ptr<kivObject>> folders;
    auto app = AppDelegate_Base::sharedDelegate();
    if (!guid || !app) return folders;
    std::vector<uint64_t> ids;
    collectIDs(app->database(), byDrillDownStatement(), *guid, ids);
    collectIDs(app->database(), byVersionStatement(), *guid, ids);
    // The queries don't check the type, so ids without an object and objects that aren't folders
    // drop out here.
    for (uint64_t id : ids) {
        auto o = kivObject::objectByID(id);
        if (o && o->kivType() == ObjectTypeFolder) folders.push_back(o);
    }
    return folders;
}
