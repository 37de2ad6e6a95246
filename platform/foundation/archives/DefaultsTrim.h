#pragma once
// Room in a defaults file that a write would take past the reader's bounds: the file may have
// been brought to the edge of them by another program (the reader takes up to the bound), and
// then no setting could ever be written again. What the reader takes can always be written
// back: when the file would pass a bound, other programs' entries are left out, those that
// take the most room first, until the file holds at most half of each bound, so that the
// settings written after it fit for a long time. The program's own entries go only when its
// own alone are past a bound: first those not changed since the last write, largest first,
// down to ownShare() of each bound, so that the next changes find room and a run of small
// changes near the bound does not trim (and keep a copy of the file) at every write; then,
// only when the values set since the last write alone pass a bound, the largest of them, no
// more than it takes to fit (they are kept nowhere else). Nesting takes no trim: the reader
// and the writer keep one bound, so every entry read lies within it, and the program's own
// values are at most a list of texts.
//
// Every entry is weighed as the writer will write it, whether read from the list or set since:
// each node (key, value, item) by its encoding as BinaryPlistWriter writes it, plus the widest
// offset and reference a list within the bounds takes. Scalars the writer shares are counted
// at each place they are used, so a list's size is at most the sum of its entries' weights: a
// file trimmed to fit by weight fits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/foundation/archives/BinaryPlistReader.h"

namespace platform::defaults_trim {

struct Weight {
    std::uint64_t values = 0;  // its key and its value's nodes, every reference counted (as the reader counts)
    std::uint64_t bytes = 0;   // at most what it takes in the file

    Weight& operator+=(const Weight& other) {
        values += other.values;
        bytes += other.bytes;
        return *this;
    }
};

// What the program's own entries are trimmed down to, of a bound: 7/8 leaves 2 MB and 25,000
// values of room, more than the settings of thousands of starts (a start changes a few
// kilobytes; the largest own value, the widget's picture, some hundred), while it leaves out
// an eighth of the program's own entries (they stay in the copy kept aside) where half, what
// other programs' entries go down to, would leave out half.
constexpr std::uint64_t ownShare(std::uint64_t bound) { return bound / 8 * 7; }

// What a list takes beside its entries: the header, the trailer, and the root's marker with
// its count and its offset.
inline constexpr std::uint64_t kFrameBytes = 8 + 32 + 10 + 4;

// One node whose encoding (a scalar's marker and payload, a container's marker and count) takes
// `encoding` bytes: BinaryPlistWriter::stringSize and markerSize tell them.
Weight node(std::uint64_t encoding);
// The object at `index` of a list and all it holds, as the writer copies it (scalars byte for
// byte); walked without recursion. The list passed the reader's check, so the walk is as long
// as the values the reader counted.
Weight weigh(const BinaryPlistReader& reader, BinaryPlistReader::Index index);

struct Candidate {
    Weight weight;
    bool own = false;      // one of the program's keys
    bool changed = false;  // set since the file was last written
    bool absent = false;   // removed: not written anyway
};

// Bounds below 4 GB and 2^32 values: a list within them takes at most 4 bytes an offset and a
// reference, as the weights count them.
struct Bounds {
    std::uint64_t values = 0;  // the root dictionary counted
    std::uint64_t bytes = 0;
};

struct Choice {
    std::vector<bool> leaveOut;  // by candidate
    std::size_t keysLeftOut = 0;
    std::uint64_t valuesLeftOut = 0;
};

Choice trim(const std::vector<Candidate>& entries, const Bounds& bounds);

}  // namespace platform::defaults_trim
