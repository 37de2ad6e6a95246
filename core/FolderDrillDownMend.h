#pragma once
// A folder must never point at a diagram that does not exist. A store in which one does (a
// replacement that stopped half-way) is mended at launch: the folder is pointed again at the
// diagram that names it as its parent.
namespace platform {
class Database;
}

namespace storemend {

// Mends every folder whose drill-down identifier names no row, and answers how many it
// mended. The diagram chosen among those held by the folder: the one with the folder's
// drill-down GUID, else the newest; with none, the folder keeps no identifier (and finds its
// drill-down by GUID). Version entries that named the missing row follow.
int mendFolderDrillDowns(platform::Database& db);

}  // namespace storemend
