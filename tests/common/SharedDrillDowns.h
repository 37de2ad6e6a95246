#pragma once
// Diagram archives whose folders share their drill-downs: at each level two folders drill into
// the one diagram below, the bottom holding a task. The archive stays a few kilobytes (each
// diagram is written once), but a walk that follows every folder meets the bottom
// 2^levels times. Made record by record with the keyed archiver, since the export's own walks
// would meet those paths too.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/KeyedArchiver.h"

namespace plenvio_test {

inline constexpr const char* kSharedBottomTask = "bottom task";

// Folders `level-N left` and `level-N right` in diagram `level N` (N from 1 at the top)
// drill into `level N+1`; `level L+1` is the bottom.
struct SharedLevels {
    std::shared_ptr<kivDiagramm> top;
    std::vector<std::shared_ptr<kivDiagramm>> diagrams;  // top first, bottom last

    // Takes the diagrams out of the cache again (the archive is all a test wants of them).
    void forget() {
        for (const auto& d : diagrams) kivDiagramm::removeDiagramm(d);
    }
};

inline SharedLevels sharedLevels(int levels) {
    const platform::Rect place{40, 40, 150, 90};
    SharedLevels made;
    auto below = kivDiagramm::diagrammWithName("level " + std::to_string(levels + 1), place);
    below->addObject(makeRecord<kivProcess>(kSharedBottomTask, place));
    made.diagrams.push_back(below);
    for (int level = levels; level >= 1; --level) {
        auto d = kivDiagramm::diagrammWithName("level " + std::to_string(level), place);
        for (const char* side : {" left", " right"}) {
            auto folder = makeRecord<kivFolder>("level-" + std::to_string(level) + side, place);
            folder->setDrillDown(below);
            d->addObject(folder);
        }
        below->setParent(d->kivObjects().front());
        made.diagrams.insert(made.diagrams.begin(), d);
        below = d;
    }
    made.top = below;
    return made;
}

// The archive bytes of such a tree (a ".pvd" file's content); the tree leaves the cache.
inline std::vector<uint8_t> sharedLevelsArchive(int levels) {
    SharedLevels tree = sharedLevels(levels);
    auto bytes = platform::KeyedArchiver::archivedData(platform::ArchiveValue(tree.top));
    tree.forget();
    return bytes;
}

inline void writeSharedLevelsArchive(const std::filesystem::path& path, int levels) {
    const auto bytes = sharedLevelsArchive(levels);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace plenvio_test
