#pragma once
// The grid the edit benchmarks work on: n processes in 100 columns, numbered 1..n along the
// rows, each linked to its right and to its lower neighbour (the links routed with three
// points, as the canvas routes them between neighbours). Places below the grid are free.
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTaskQueueManager.h"
#include "objects/kivProcess.h"

namespace bench {

constexpr int kGridColumns = 100;
constexpr double kGridCellW = 200, kGridCellH = 200;

inline platform::Rect gridCellRect(int i) {
    return platform::Rect{22 + (i % kGridColumns) * kGridCellW, 62 + (i / kGridColumns) * kGridCellH, 150, 100};
}

// The k-th free place below a grid of n objects, two rows below its last row.
inline platform::Rect gridFreeCell(int n, int k) {
    const int row = (n + kGridColumns - 1) / kGridColumns + 2 + k / kGridColumns;
    return platform::Rect{22 + (k % kGridColumns) * kGridCellW, 62 + row * kGridCellH, 150, 100};
}

inline std::shared_ptr<kivDiagramm> buildNumberedGrid(int n, std::vector<std::shared_ptr<kivObject>>& objects) {
    const int rows = (n + kGridColumns - 1) / kGridColumns;
    auto d = kivDiagramm::diagrammWithName(std::string("Edit"),
                                           platform::Rect{0, 0, kGridColumns * kGridCellW + 100, (rows + 20) * kGridCellH});
    objects.clear();
    objects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto o = makeRecord<kivProcess>("Process " + std::to_string(i + 1), gridCellRect(i));
        o->setListOrderDirect(i + 1);
        d->addObject(o, true);
        objects.push_back(o);
    }
    auto link = [&](int from, int to) {
        auto l = kivLink::createWithFrom(objects[static_cast<size_t>(from)], objects[static_cast<size_t>(to)]);
        const platform::Rect& a = objects[static_cast<size_t>(from)]->rect();
        const platform::Rect& b = objects[static_cast<size_t>(to)]->rect();
        if (to == from + 1) {
            l->add(LinkPointStart, platform::Point{a.maxX(), a.midY()});
            l->add(LinkPointHorizontal, platform::Point{(a.maxX() + b.minX()) / 2, a.midY()});
            l->add(LinkPointEnd | LinkPointHorizontal, platform::Point{b.minX(), b.midY()});
        } else {
            l->add(LinkPointStart, platform::Point{a.midX(), a.maxY()});
            l->add(LinkPointVertical, platform::Point{a.midX(), (a.maxY() + b.minY()) / 2});
            l->add(LinkPointEnd | LinkPointVertical, platform::Point{b.midX(), b.minY()});
        }
        d->addLink(l);
    };
    for (int i = 0; i < n; ++i) {
        if (i % kGridColumns != kGridColumns - 1 && i + 1 < n) link(i, i + 1);
        if (i + kGridColumns < n) link(i, i + kGridColumns);
    }
    return d;
}

// A store in the current PLENVIO_HOME holding the grid of n objects, saved and closed again so
// that a child process alone opens it (as its start diagram with `start`); answers the grid's id.
inline uint64_t saveNumberedGridStore(int n, bool start) {
    auto store = openStore();
    kivObject::setUseAutoOrder(true);
    kivTaskQueueManager::queueManager();
    std::vector<std::shared_ptr<kivObject>> objects;
    auto d = buildNumberedGrid(n, objects);
    store->save();
    const uint64_t id = d->kivID();
    if (start) {
        store->setStartDiagrammID(static_cast<int64_t>(id));
        store->saveState();
    }
    objects.clear();
    d.reset();
    platform::resetProcessState();
    return id;
}

}  // namespace bench
