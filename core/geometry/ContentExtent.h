#pragma once
// How far the content of a diagram reaches to the right and down, as the fitted canvas size
// measures it: an ordinary object with its margin, a link with its bounds. Kept so that
// growing the canvas after a paste or an insertion looks at what changed, not at every
// object and link.
//
// Invariants, kept by the diagram that owns it (core/kivDiagramm_index.cpp):
// - every member object that is not a group and every member link has an entry holding the
//   edges it reached when the diagram was last told of it (kivObject::setRect and
//   kivLink::linkChanged / setCount tell it of every change); groups, whose select
//   rectangle follows their label as well as their rect, are not kept: the size asks the
//   diagram's group list for them;
// - unless `stale_` is set, `reach_` holds the largest right and bottom edge of the entries,
//   0 where none is above 0 (an edge that is not above 0, or not a number, reaches nothing,
//   as the fitted size starts at 0); it is set when an entry that may have been the farthest
//   falls back or leaves, and the next reach() finds the farthest again in one pass. A drag
//   of many items then costs a comparison each, not a search in an ordered count.
#include <cstddef>
#include <cstdint>

#include "core/PointerMap.h"
#include "platform/foundation/geometry/Geometry.h"

class kivLink;
class kivObject;

class ContentExtent {
public:
    struct Edges {
        float right;
        float bottom;
    };
    // The edges an ordinary object reaches (its rect grown by the margin) and a rectangle
    // reaches as it is (a link's bounds, a group's select rectangle), in the single
    // precision the fitted size measures in.
    static Edges objectEdges(const platform::Rect& rect);
    static Edges rectEdges(const platform::Rect& bounds);

    // An object (not a group) or a link joined or left.
    void putObject(const kivObject* obj, const platform::Rect& rect);
    void putLink(const kivLink* link, const platform::Rect& bounds);
    void erase(const void* item);
    // A kept object or link moved; nothing for one that is not kept (an object that left
    // the diagram still tells it of its moves).
    void movedObject(const kivObject* obj, const platform::Rect& rect);
    void movedLink(const kivLink* link, const platform::Rect& bounds);

    // The farthest right and bottom edges; 0 when nothing reaches past the origin.
    Edges reach() const;
    std::size_t size() const { return items_.size(); }
    // Room for `n` items in all, so that a load putting every item grows the table once.
    void reserve(std::size_t n) { items_.reserve(n); }

private:
    void put(const void* item, Edges edges);
    void update(const void* item, Edges edges);
    // An entry's edges `was` give way to `now` (nothing: the entry leaves).
    void fallsBack(Edges was, const Edges* now);
    // An entry now reaches `e`; a kept entry's edges become `now`.
    void reaches(Edges e);
    void replace(Edges& kept, Edges now);

    PointerMap<const void*, Edges> items_;
    mutable Edges reach_{0, 0};
    mutable bool stale_ = false;
};
