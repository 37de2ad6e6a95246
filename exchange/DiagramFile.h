#pragma once
// The single-diagram archive ("pvd" files and the body of cloud files) and the imports into
// the import folder (exchange/DiagramFile.cpp says how each works).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Vocabulary.h"

class kivDiagramm;
class kivDiagrammStore;

class DiagramFile {
public:
    // The archive of the diagram's tree in a SyncMode: none for a file, catalog or version for
    // the cloud (other numbers write as none); makePVNData is the file's.
    static std::vector<uint8_t> makeData(kivDiagramm& diagramm, int32_t mode);
    // The same in a cloud mode, the store also carrying the change counts that `addCounts`
    // sets on it; it is asked once the tree is saved (its new records have their GUIDs then).
    static std::vector<uint8_t> makeData(kivDiagramm& diagramm, int32_t mode,
                                         const std::function<void(kivDiagrammStore&)>& addCounts);
    static std::vector<uint8_t> makePVNData(kivDiagramm& diagramm);
    // Reads an archive file: a store, never none; without a diagram when the file held none
    // (its readError says why). The registry records it carries are merged into the local
    // registries and the tree names the local ones. With `objectLimit`, an archive of more
    // objects and links than that is refused before it is read whole.
    static std::shared_ptr<kivDiagrammStore> loadDiagramFromPVNFile(const std::string& path, uint64_t objectLimit = 0);
    // Reads a diagram archive from bytes, as loadDiagramFromPVNFile does from a file, counting
    // its objects and links against `objectLimit` as it does.
    static std::shared_ptr<kivDiagrammStore> loadDiagramFromPVNData(const std::vector<uint8_t>& bytes,
                                                                    uint64_t objectLimit = 0);
    // Imports into the import folder; the new diagram's identifier, 0 on failure.
    static uint64_t importPVNFile(const std::string& path);
    static uint64_t importFile(const std::string& path);
};
