#pragma once
// What a diagram keeps of its timing-state regions (see objects/kivDiagramm_regions.cpp for
// how it is kept and what it answers).
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/PointerMap.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/foundation/geometry/Geometry.h"

class kivObject;

// The kept regions of a diagram, one per state, mode and layer drawn.
// Besides the cells and tiles, an entry keeps what an update needs so that it costs what
// changed: the members as last seen, the other-state members bucketed by place, the cells
// bucketed by the area within their reach, and the objects reported changed since.
struct TimingRegionCache {
    struct Cell {
        platform::Rect rect;
        double reach = 0;          // a change of an object within this gap can change the cell
        bool everyCutter = false;  // cut by every other object (it reaches outside the canvas)
        std::optional<VtxPolygonList> polygons;
        uint64_t tile = 0;
        uint64_t order = 0;             // the member's place in the diagram
        std::vector<uint64_t> buckets;  // where reachBuckets lists it (none: in `wide`)
    };
    struct Seen {
        platform::Rect rect;
        bool in = false;
        uint64_t order = 0;
        uint64_t pass = 0;  // the last walk over every member that met it
    };
    struct Tile {
        std::optional<VtxPolygonList> polygons;          // the union of its cells
        std::vector<platform::Rect> bounds;              // of each of its polygons
        std::map<uint64_t, const kivObject*> members;    // its cells, by place
        bool dirty = true;
    };
    // The members in another state: by place, and bucketed by the cells their rects meet.
    struct Others {
        struct Item {
            platform::Rect rect;
            uint64_t order = 0;
            uint64_t stamp = 0;
        };
        std::unordered_map<const kivObject*, Item> items;
        std::map<uint64_t, const kivObject*> byOrder;
        std::unordered_map<uint64_t, std::vector<const kivObject*>> cells;
        std::map<uint64_t, const kivObject*> outside;  // reaching outside the canvas, by place
        // The largest width and height ever listed in `cells`: an object met in a bucket lies
        // within the bucket grown by them.
        double widest = 0, tallest = 0;
        uint64_t query = 0;
    };
    struct Entry {
        int32_t state = 0, mode = 0;
        int64_t layer = 0;
        uint64_t revision = 0, unattributed = 0;
        double width = 0, height = 0, footer = 0;
        bool made = false;
        uint64_t pass = 0;
        // Changed since the last update, each with whether it only moved (a flat table: a
        // dragged selection reports every member at every move).
        PointerMap<const kivObject*, bool> reported;
        // Changes of members left unlisted while nothing was in the state (moves, and members
        // that came or went without entering it): the next update that may make a cell
        // compares every member first.
        bool othersBehind = false;
        std::unordered_map<const kivObject*, Seen> seen;
        std::unordered_map<const kivObject*, Cell> cells;
        std::map<uint64_t, Tile> tiles;
        std::map<uint64_t, const kivObject*> order;  // the objects in the state, by place
        Others others;
        std::unordered_map<uint64_t, std::vector<const kivObject*>> reachBuckets;
        std::unordered_set<const kivObject*> wide, everyCutters;
        // What drawing fills: the tiles' unions, with each polygon's bounds.
        std::optional<VtxPolygonList> drawn;
        std::vector<platform::Rect> bounds;
        // The union of every cell, made when asked.
        bool wholeMade = false;
        std::optional<VtxPolygonList> whole;
    };
    std::vector<Entry> entries;
};
