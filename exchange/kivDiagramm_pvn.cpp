// The single-diagram archive: export and the imports into the import folder.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "exchange/kivLntArchiver.h"

namespace pvnimport {
constexpr const char* kPVDExtension = "pvd";
constexpr const char* kLNTExtension = "lnt";
}  // namespace pvnimport

// SEAM: kivDiagramm::makePVNData (no single-diagram archive yet)
std::vector<uint8_t> kivDiagramm::makePVNData() { return {}; }
// SEAM: kivDiagramm::importPVNFile (no import yet: nothing imported)
uint64_t kivDiagramm::importPVNFile(const std::string&) { return 0; }

uint64_t kivDiagramm::importFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == pvnimport::kPVDExtension) return importPVNFile(path);
    if (extension != pvnimport::kLNTExtension) return 0;
    kivLntArchiver archiver(path, true);
    auto root = archiver.importDiagram();
    if (!root) {
        AppDelegate_Base::reportShared(path + ": " + archiver.errorMessage());
        return 0;
    }
    return root->kivID();
}
