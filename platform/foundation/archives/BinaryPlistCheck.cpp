#include "platform/foundation/archives/BinaryPlistCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::archive_format {

namespace {

// Keyed archives nest five levels (top dictionary, "$objects", a record, its array, a UID).
constexpr std::size_t kMaxNesting = 32;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

struct Container {
    std::size_t refs = 0;      // where the references start
    std::uint64_t count = 0;   // how many references
};

}  // namespace

std::string checkBinaryPlistShape(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize + kTrailerSize || std::memcmp(data, "bplist00", kHeaderSize) != 0)
        return "not a binary property list";
    const std::uint8_t* trailer = data + size - kTrailerSize;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t objectCount = readBigEndian(trailer + 8, 8);
    const std::uint64_t topObject = readBigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    const std::size_t tableEnd = size - kTrailerSize;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
        topObject >= objectCount || tableOffset < kHeaderSize || tableOffset > tableEnd ||
        objectCount > (tableEnd - tableOffset) / offsetSize)
        return "damaged property list trailer";

    auto offsetOf = [&](std::uint64_t index) -> std::uint64_t {
        return readBigEndian(data + tableOffset + index * offsetSize, offsetSize);
    };
    // The references of a container object, or count 0 for any other object.
    auto containerAt = [&](std::uint64_t index, Container& out, std::string& error) -> bool {
        std::uint64_t offset = offsetOf(index);
        if (offset < kHeaderSize || offset >= tableOffset) {
            error = "damaged property list offset";
            return false;
        }
        std::size_t at = static_cast<std::size_t>(offset);
        const std::uint8_t marker = data[at];
        const std::uint8_t kind = marker >> 4;
        out = Container{};
        if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
        std::uint64_t count = marker & 0x0F;
        ++at;
        if (count == 0x0F) {  // the count follows as an integer object
            if (at >= tableOffset || (data[at] >> 4) != 0x1 || (data[at] & 0x0F) > 3) {
                error = "damaged property list count";
                return false;
            }
            std::size_t bytes = std::size_t{1} << (data[at] & 0x0F);
            ++at;
            if (bytes > tableOffset - at) {
                error = "damaged property list count";
                return false;
            }
            count = readBigEndian(data + at, bytes);
            at += bytes;
        }
        if (kind == 0xD) {
            if (count > UINT64_MAX / 2) {
                error = "damaged property list count";
                return false;
            }
            count *= 2;  // keys, then values
        }
        if (count > (tableOffset - at) / refSize) {
            error = "property list container larger than its bytes";
            return false;
        }
        out.refs = at;
        out.count = count;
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
        if (stack.size() > kMaxNesting) {
            error = "property list nested too deeply";
            return false;
        }
        return true;
    };
    if (!open(topObject)) return error;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.container.count) {
            std::uint64_t child =
                readBigEndian(data + frame.container.refs + frame.next * refSize, refSize);
            ++frame.next;
            if (child >= objectCount) return "property list refers to an object that is not there";
            if (state[child] == kOpen) return "property list contains itself";
            if (state[child] == kUnseen) {
                if (!open(child)) return error;
                continue;
            }
            Frame& parent = stack.back();
            built[parent.index] = saturatingAdd(built[parent.index], built[child]);
            height[parent.index] = std::max<std::uint8_t>(height[parent.index], height[child] + 1);
            if (stack.size() - 1 + height[child] > kMaxNesting) return "property list nested too deeply";
            continue;
        }
        std::uint64_t done = frame.index;
        state[done] = kDone;
        stack.pop_back();
        if (!stack.empty()) {
            Frame& parent = stack.back();
            built[parent.index] = saturatingAdd(built[parent.index], built[done]);
            height[parent.index] = std::max<std::uint8_t>(height[parent.index], height[done] + 1);
        }
    }
    // A tree builds one node per reference; allow some sharing of containers beyond that.
    if (built[topObject] > 4 * (objectsSeen + refsSeen) + 1024) return "property list expands beyond its size";
    return {};
}

}  // namespace platform::archive_format
