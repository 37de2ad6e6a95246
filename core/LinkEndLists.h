#pragma once
// A diagram's links filed under the objects at their ends: for each object, the links leaving
// it and those entering it. Callers keep an object's list while links come and go elsewhere,
// so the lists live in fixed blocks that never move; a table of addresses finds an object's
// place there. No allocation per object, and a diagram's links joining at once (a load) grow
// each list once, with one look-up per end.
//
// Invariants:
// - places_ maps each object with lists to its own place in blocks_; no place serves two;
// - a place that serves no object is in free_, and its lists are empty and hold no room.
// Which objects keep lists (those at the end of a link) is the owner's rule: it drops an
// object's place once both its lists are empty (core/kivDiagramm_index.cpp, D4).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/PointerMap.h"

class kivObject;
class kivLink;

class LinkEndLists {
public:
    using LinkList = std::vector<std::shared_ptr<kivLink>>;
    struct Ends {
        LinkList out, in;
    };

    // The number of objects with lists.
    std::size_t size() const { return places_.size(); }
    // Room for that many objects in the table (the blocks grow as they are used).
    void reserve(std::size_t objects) { places_.reserve(objects); }
    void clear();

    // The lists of `obj`; nullptr when it has none.
    const Ends* find(const kivObject* obj) const;
    Ends* find(const kivObject* obj);
    // The lists of `obj`, empty ones made when it has none.
    Ends& of(const kivObject* obj) { return at(placeOf(obj)); }
    // Gives up the lists of `obj` (emptied) and their place.
    void erase(const kivObject* obj);

    // Files each of `links` (none null, none filed yet) after the links filed, in their order:
    // the lists of each object grow once, to their new length.
    void appendAll(const LinkList& links);

private:
    static constexpr unsigned kBlockBits = 10;
    static constexpr uint32_t kBlockSize = 1u << kBlockBits;

    // The place of `obj`, a fresh one when it has none.
    uint32_t placeOf(const kivObject* obj);
    Ends& at(uint32_t place) { return blocks_[place >> kBlockBits][place & (kBlockSize - 1)]; }
    const Ends& at(uint32_t place) const { return blocks_[place >> kBlockBits][place & (kBlockSize - 1)]; }

    PointerMap<const kivObject*, uint32_t> places_;
    std::vector<std::unique_ptr<Ends[]>> blocks_;
    uint32_t used_ = 0;  // places handed out of the blocks so far
    std::vector<uint32_t> free_;
};
