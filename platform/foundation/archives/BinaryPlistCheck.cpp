/*
 * Walks a binary property list from its top object through a BinaryPlistReader and decides whether
 * libplist may have it. An explicit stack holds the containers being read, while tables indexed by
 * object keep each one's state, height and node count. A finished object's count is added to the
 * container that refers to it, so the top object's count ends as the size of the whole expansion.
 */
#include "platform/foundation/archives/BinaryPlistCheck.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/archives/BinaryPlistReader.h"

namespace platform::archive_format {

namespace {

// Written by expansionRefusal and looked for by isExpansionRefusal, so both must keep using this
// one text.
constexpr const char* kExpandsPast = "property list expands to more than ";

// Tests before adding, since a wrapped sum would look small and pass the limits: three references
// at each of 64 levels already expand past 2^64.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

struct Container {
    BinaryPlistReader::Object object;
    std::uint64_t count = 0;  // references held: a dictionary's keys, then its values
};

}  // namespace

std::string expansionRefusal(std::uint64_t maxNodes) { return kExpandsPast + std::to_string(maxNodes) + " values"; }

bool isExpansionRefusal(const std::string& why) { return why.starts_with(kExpandsPast); }

std::string checkBinaryPlistShape(const std::uint8_t* data, std::size_t size, std::uint64_t maxNodes) {
    BinaryPlistReader reader;
    if (std::string error = reader.open(data, size); !error.empty()) return error;
    const std::uint64_t objectCount = reader.objectCount();
    const std::uint64_t topObject = reader.top();

    // The references of a container object, or count 0 for any other object.
    auto containerAt = [&](std::uint64_t index, Container& out, std::string& error) -> bool {
        out = Container{};
        if (!reader.object(index, out.object)) {
            error = "damaged property list object";
            return false;
        }
        using Kind = BinaryPlistReader::Kind;
        if (out.object.kind == Kind::Array) out.count = out.object.count;
        // A dictionary of 3 entries holds 6 references; object() bounded the count by the bytes
        // present, so doubling cannot overflow.
        if (out.object.kind == Kind::Dictionary) out.count = 2 * out.object.count;
        return true;
    };

    // Post-order walk without recursion, remembering each finished object's height and the
    // number of nodes libplist would build for it.
    enum : std::uint8_t { kUnseen, kOpen, kDone };
    std::vector<std::uint8_t> state(objectCount, kUnseen);
    std::vector<std::uint8_t> height(objectCount, 0);
    std::vector<std::uint64_t> built(objectCount, 0);
    struct Frame {
        std::uint64_t index;
        Container container;
        std::uint64_t next = 0;
    };
    std::vector<Frame> stack;
    std::uint64_t objectsSeen = 0, refsSeen = 0;
    std::string error;

    auto open = [&](std::uint64_t index) -> bool {
        Container c;
        if (!containerAt(index, c, error)) return false;
        state[index] = kOpen;
        built[index] = 1;
        height[index] = 1;
        ++objectsSeen;
        refsSeen += c.count;
        stack.push_back(Frame{index, c, 0});
        if (stack.size() > kMaxPlistNesting) {
            error = "property list nested too deeply";
            return false;
        }
        return true;
    };
    if (!open(topObject)) return error;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.container.count) {
            const std::uint64_t child = reader.item(frame.container.object, frame.next);
            // Advanced before open(), whose push_back may move the stack and leave `frame`
            // dangling.
            ++frame.next;
            if (child == BinaryPlistReader::kNone) return "property list refers to an object that is not there";
            if (state[child] == kOpen) return "property list contains itself";
            if (state[child] == kUnseen) {
                if (!open(child)) return error;
                // The new object's count reaches its parent when it is popped, not here.
                continue;
            }
            Frame& parent = stack.back();
            // A finished object met again is not walked again; its whole count is added once more.
            built[parent.index] = saturatingAdd(built[parent.index], built[child]);
            height[parent.index] = std::max<std::uint8_t>(height[parent.index], height[child] + 1);
            if (stack.size() - 1 + height[child] > kMaxPlistNesting) return "property list nested too deeply";
            continue;
        }
        // Copied out first, because pop_back destroys the frame that `frame` refers to.
        std::uint64_t done = frame.index;
        state[done] = kDone;
        stack.pop_back();
        if (!stack.empty()) {
            Frame& parent = stack.back();
            built[parent.index] = saturatingAdd(built[parent.index], built[done]);
            height[parent.index] = std::max<std::uint8_t>(height[parent.index], height[done] + 1);
        }
    }
    // Tested before the ratio below, so that passing the caller's own limit gives the refusal that
    // isExpansionRefusal recognises.
    if (built[topObject] > maxNodes) return expansionRefusal(maxNodes);
    // A tree builds one node per reference; allow some sharing of containers beyond that.
    if (built[topObject] > 4 * (objectsSeen + refsSeen) + 1024) return "property list expands beyond its size";
    return {};
}

}  // namespace platform::archive_format
