#pragma once
// One update of a kept timing-region entry, step by step: the members to look at, what
// changed since they were seen, the cells that reaches, making those cells again, uniting
// the tiles that changed, and what drawing fills. How the entry is kept, and why each step
// may leave the rest alone, is at the top of objects/kivDiagramm_regions.cpp.
#include <functional>
#include <optional>
#include <vector>

#include "core/kivDiagramm.h"
#include "objects/TimingRegionCache.h"

class PlacementGrid;

class TimingRegionUpdate {
public:
    struct Canvas {
        double width = 0, height = 0, footer = 0;
    };
    // Whether a member counts for the entry: nothing where it has no cell or cut here (a group,
    // another layer), else whether it is in the entry's state.
    using StateOf = std::function<std::optional<bool>(kivObject&)>;
    // The working area less the cuts of others[cutters[..]] (kivDiagramm::vorCellFor).
    using CellFor = std::function<std::optional<VtxPolygonList>(const platform::Rect&, const std::vector<platform::Rect>&,
                                                                const std::vector<uint32_t>&)>;

    // `walk`: something changed that no member reported, so every member is compared.
    TimingRegionUpdate(TimingRegionCache::Entry& entry, const kivDiagramm::MemberList& members, const PlacementGrid& grid,
                       Canvas canvas, bool walk, StateOf stateOf, CellFor cellFor);
    // Brings the entry's cells, tiles and what drawing fills up to date with the members.
    void run();

    // The union of cells in the given order, as one region: nothing without a cell.
    static std::optional<VtxPolygonList> unionOf(const std::vector<const VtxPolygonList*>& cells);

private:
    struct Now {
        const kivObject* object;
        kivObject* member;              // null: no longer a member
        uint64_t order;
        TimingRegionCache::Seen* seen;  // as last seen; null: not seen
    };

    // Whether a reported object is a member in the entry's state now.
    bool reportedComeIn();
    TimingRegionCache::Seen* seenOf(const kivObject* o);
    void collect();
    void collectEveryMember();
    void compare();
    void compareOne(const Now& c);
    void relist(const Now& c, TimingRegionCache::Seen& was, uint64_t order, bool in);
    void markReached();
    void remakeCells();
    bool uniteTiles();
    void gatherDrawn();

    TimingRegionCache::Entry& e_;
    const kivDiagramm::MemberList& members_;
    const PlacementGrid& grid_;
    const double W_, H_;
    bool everything_, resized_, walk_;
    StateOf stateOf_;
    CellFor cellFor_;
    double footer_;
    std::vector<Now> candidates_;
    std::vector<platform::Rect> changed_;      // where an object of another state came or went
    std::vector<const kivObject*> remade_;     // members whose cell is made anew
};
