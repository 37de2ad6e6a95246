#include "platform/foundation/archives/DefaultsTrim.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/archives/BinaryPlistReader.h"

namespace platform::defaults_trim {

namespace {

struct Weight {
    std::uint64_t values = 0;  // the value's nodes and its key
    std::uint64_t bytes = 0;   // about what it takes in the file
};

// What the value at `index` takes, every reference to an object counted (as the reader
// counts values), walked without recursion. The list was just encoded from a tree, so the walk
// is as long as the tree is.
Weight weigh(const BinaryPlistReader& reader, BinaryPlistReader::Index index) {
    constexpr std::uint64_t kNodeBytes = 10;  // marker, offset and a reference or two
    Weight w{1, kNodeBytes};                  // its key
    std::vector<BinaryPlistReader::Index> stack{index};
    while (!stack.empty()) {
        BinaryPlistReader::Object o;
        if (!reader.object(stack.back(), o)) return Weight{};
        stack.pop_back();
        w.values += 1;
        w.bytes += kNodeBytes;
        using Kind = BinaryPlistReader::Kind;
        switch (o.kind) {
            case Kind::Data:
            case Kind::Ascii: w.bytes += o.count; break;
            case Kind::Utf16: w.bytes += 2 * o.count; break;
            case Kind::Array:
            case Kind::Dictionary: {
                const std::uint64_t references = o.kind == Kind::Dictionary ? 2 * o.count : o.count;
                if (o.kind == Kind::Dictionary) {
                    w.values += o.count;  // the keys
                    w.bytes += kNodeBytes * o.count;
                }
                for (std::uint64_t i = o.kind == Kind::Dictionary ? o.count : 0; i < references; ++i)
                    stack.push_back(reader.item(o, i));
                break;
            }
            default: break;
        }
    }
    return w;
}

struct Entry {
    std::string key;
    plist_t value = nullptr;  // null: the key cannot be named
    Weight weight;
    bool asked = false;
    bool kept = true;
};

}  // namespace

Trimmed trim(plist_t root, const std::uint8_t* encoded, std::size_t size, const std::string* keep,
             const std::set<std::string>& asked, std::uint64_t maxValues, std::uint64_t maxBytes) {
    Trimmed out;
    BinaryPlistReader reader;
    BinaryPlistReader::Object top;
    if (!reader.open(encoded, size).empty() || !reader.object(reader.top(), top) ||
        top.kind != BinaryPlistReader::Kind::Dictionary)
        return out;
    std::vector<Entry> entries;
    std::set<std::string> seen;
    std::string scratch;
    Weight total{1, 0};
    for (std::uint64_t i = 0; i < top.count; ++i) {
        std::string_view key;
        if (!reader.keyText(reader.item(top, i), key, scratch)) return out;
        if (!seen.insert(std::string(key)).second) continue;  // written twice: one entry
        Entry e;
        e.key = std::string(key);
        if (e.key.find('\0') == std::string::npos) e.value = plist_dict_get_item(root, e.key.c_str());
        if (e.value) {
            e.weight = weigh(reader, reader.item(top, top.count + i));
            e.asked = asked.count(e.key) > 0;
            total.values += e.weight.values;
            total.bytes += e.weight.bytes;
        } else {
            e.kept = false;
        }
        entries.push_back(std::move(e));
    }
    // Largest share of a bound first; of equal ones, those the program never named.
    std::vector<Entry*> order;
    for (Entry& e : entries)
        if (e.value && !(keep && e.key == *keep)) order.push_back(&e);
    auto share = [&](const Entry* e) {
        return std::max(static_cast<double>(e->weight.values) / static_cast<double>(maxValues),
                        static_cast<double>(e->weight.bytes) / static_cast<double>(maxBytes));
    };
    std::stable_sort(order.begin(), order.end(), [&](const Entry* a, const Entry* b) {
        const double x = share(a), y = share(b);
        return x != y ? x > y : (!a->asked && b->asked);
    });
    for (Entry* e : order) {
        if (total.values <= maxValues / 2 && total.bytes <= maxBytes / 2) break;
        e->kept = false;
        total.values -= e->weight.values;
        total.bytes -= e->weight.bytes;
    }
    out.root = plist_new_dict();
    for (const Entry& e : entries) {
        if (e.kept) {
            plist_dict_set_item(out.root, e.key.c_str(), plist_copy(e.value));
            continue;
        }
        ++out.keysLeftOut;
        out.valuesLeftOut += e.value ? e.weight.values : 1;
        if (out.keysLeftOut <= 3) {
            std::string shown;
            for (char c : e.key.substr(0, 40)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
            out.someKeys += (out.someKeys.empty() ? "\"" : ", \"") + shown + "\"";
        }
    }
    return out;
}

}  // namespace platform::defaults_trim
