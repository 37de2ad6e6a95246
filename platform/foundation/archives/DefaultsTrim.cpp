#include "platform/foundation/archives/DefaultsTrim.h"

#include <algorithm>

#include "platform/foundation/archives/BinaryPlistWriter.h"

namespace platform::defaults_trim {

namespace {

// A node's entry in the offset table and the reference its container holds to it, each at most
// 4 bytes in a list within the bounds (the writer takes the fewest bytes that hold them all).
constexpr std::uint64_t kOffsetAndReferenceBytes = 4 + 4;

}  // namespace

Weight node(std::uint64_t encoding) { return {1, encoding + kOffsetAndReferenceBytes}; }

Weight weigh(const BinaryPlistReader& reader, BinaryPlistReader::Index index) {
    Weight w;
    std::vector<BinaryPlistReader::Index> stack{index};
    while (!stack.empty()) {
        const auto at = stack.back();
        stack.pop_back();
        BinaryPlistReader::Object o;
        if (!reader.object(at, o)) continue;
        using Kind = BinaryPlistReader::Kind;
        switch (o.kind) {
            case Kind::Array:
            case Kind::Dictionary: {
                w += node(BinaryPlistWriter::markerSize(o.count));
                // A dictionary's keys are nodes as well.
                const bool dictionary = o.kind == Kind::Dictionary;
                for (std::uint64_t i = 0; i < (dictionary ? 2 * o.count : o.count); ++i) {
                    const auto item = reader.item(o, i);
                    if (item != BinaryPlistReader::kNone) stack.push_back(item);
                }
                break;
            }
            default: w += node(reader.scalarBytes(at, o).size()); break;
        }
    }
    return w;
}

Choice trim(const std::vector<Candidate>& entries, const Bounds& bounds) {
    Choice out;
    out.leaveOut.assign(entries.size(), false);
    std::uint64_t values = 1, bytes = kFrameBytes;
    for (const Candidate& e : entries) {
        if (e.absent) continue;
        values += e.weight.values;
        bytes += e.weight.bytes;
    }
    auto leaveOut = [&](std::size_t i) {
        out.leaveOut[i] = true;
        ++out.keysLeftOut;
        out.valuesLeftOut += entries[i].weight.values;
        values -= entries[i].weight.values;
        bytes -= entries[i].weight.bytes;
    };
    auto within = [&](std::uint64_t maxValues, std::uint64_t maxBytes) { return values <= maxValues && bytes <= maxBytes; };
    auto share = [&](std::size_t i) {
        return std::max(static_cast<double>(entries[i].weight.values) / static_cast<double>(bounds.values),
                        static_cast<double>(entries[i].weight.bytes) / static_cast<double>(bounds.bytes));
    };
    // Those of one kind, the largest share of a bound first.
    auto largestFirst = [&](auto&& ofKind) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].absent && !out.leaveOut[i] && ofKind(entries[i])) order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return share(a) > share(b); });
        return order;
    };

    if (within(bounds.values, bounds.bytes)) return out;

    for (std::size_t i : largestFirst([](const Candidate& e) { return !e.own && !e.changed; })) {
        if (within(bounds.values / 2, bounds.bytes / 2)) break;
        leaveOut(i);
    }
    // The program's own go only when they alone pass a bound, and then down to ownShare() of
    // it, so that the next changes find room; to the bound itself where the values set since
    // the last write alone take more than that share (leaving out the others would not make it).
    if (!within(bounds.values, bounds.bytes)) {
        Weight changed{1, kFrameBytes};
        for (const Candidate& e : entries)
            if (!e.absent && e.changed) changed += e.weight;
        const auto roomOf = [](std::uint64_t bound, std::uint64_t taken) {
            return taken <= ownShare(bound) ? ownShare(bound) : bound;
        };
        const std::uint64_t maxValues = roomOf(bounds.values, changed.values), maxBytes = roomOf(bounds.bytes, changed.bytes);
        for (std::size_t i : largestFirst([](const Candidate& e) { return !e.changed; })) {
            if (within(maxValues, maxBytes)) break;
            leaveOut(i);
        }
    }
    // Values set since the last write that together, not each alone, pass a bound.
    for (std::size_t i : largestFirst([](const Candidate&) { return true; })) {
        if (within(bounds.values, bounds.bytes)) break;
        leaveOut(i);
    }
    return out;
}

}  // namespace platform::defaults_trim
