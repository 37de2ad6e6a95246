/*
 * Holds a dictionary as the property list it was read from plus the changes made since. adopt()
 * notes where keys and values lie, value() decodes one on demand, and a value given to set() takes
 * the place of the one in the list. encode() writes the remaining entries to a new list without
 * changing this object. written() then makes that list the new base; it matches results to entries
 * by position, so nothing may be set, removed or adopted between the two calls.
 */
#include "platform/foundation/archives/DefaultsDictionary.h"

#include <bit>
#include <cstring>
#include <utility>

namespace platform {

namespace {

using Index = BinaryPlistReader::Index;
using Kind = BinaryPlistReader::Kind;
using Ref = BinaryPlistWriter::Ref;

// The bytes of a text object: ASCII in place, UTF-16 as UTF-8.
std::string textOf(const BinaryPlistReader& reader, const BinaryPlistReader::Object& o) {
    if (o.kind == Kind::Ascii) return std::string(reader.bytes(o));
    std::string out;
    reader.appendUtf8(o, out);
    return out;
}

// The high half of a set's marker (the reader reads sets as arrays).
constexpr std::uint8_t kSetMarker = 0xC;

bool isText(const BinaryPlistReader::Object& o) { return o.kind == Kind::Ascii || o.kind == Kind::Utf16; }

// As written: -0.0 is not 0.0, and a NaN is the NaN it was.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

DefaultsDictionary::DefaultsDictionary() = default;

// Returns an empty string on success, else the reason. Everything is read into locals first, so a
// failure leaves the present contents untouched.
std::string DefaultsDictionary::adopt(std::vector<std::uint8_t> list) {
    BinaryPlistReader reader;
    if (std::string why = reader.open(list.data(), list.size()); !why.empty()) return why;
    BinaryPlistReader::Object top;
    if (!reader.object(reader.top(), top) || top.kind != Kind::Dictionary) return "not a property list dictionary";
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(top.count));
    std::string scratch;
    for (std::uint64_t i = 0; i < top.count; ++i) {
        std::string_view key;
        // A dictionary's items are all its keys, then all its values: with 3 entries, entry 1 has
        // its key at item 1 and its value at item 4.
        const Index keyAt = reader.item(top, i), valueAt = reader.item(top, top.count + i);
        if (keyAt == BinaryPlistReader::kNone || valueAt == BinaryPlistReader::kNone || !reader.keyText(keyAt, key, scratch))
            return "damaged property list dictionary";
        entries.push_back(Entry{std::string(key), keyAt, valueAt, std::nullopt, false});
    }
    // The reader points into the vector's buffer, which a move keeps where it is.
    list_ = std::move(list);
    reader_ = reader;
    entries_ = std::move(entries);
    // Links entries that share a key and points the index at the first of them.
    reindex();
    return {};
}

const DefaultsDictionary::Entry* DefaultsDictionary::find(const std::string& key) const {
    auto it = index_.find(key);
    // A removed entry keeps its place in the index, so it has to be filtered out here.
    if (it == index_.end() || entries_[it->second].removed) return nullptr;
    return &entries_[it->second];
}

bool DefaultsDictionary::contains(const std::string& key) const { return find(key) != nullptr; }

// Nothing comes back for an absent key, but also for a value that decode() has no type for;
// contains() is true in the second case.
std::optional<DefaultsDictionary::Value> DefaultsDictionary::value(const std::string& key) const {
    const Entry* e = find(key);
    if (!e) return std::nullopt;
    if (e->set) return *e->set;
    return decode(e->rawValue);
}

std::optional<DefaultsDictionary::Value> DefaultsDictionary::decode(Index index) const {
    BinaryPlistReader::Object o;
    if (!reader_.object(index, o)) return std::nullopt;
    switch (o.kind) {
        case Kind::Boolean: return Value(reader_.boolean(o));
        case Kind::Integer: return Value(static_cast<std::int64_t>(reader_.integer(o)));
        case Kind::Real: return Value(reader_.real(o));
        case Kind::Ascii:
        case Kind::Utf16: return Value(textOf(reader_, o));
        case Kind::Data: {
            const std::string_view bytes = reader_.bytes(o);
            return Value(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        case Kind::Array: {
            // All or nothing: a single item that is not text makes the whole array read as
            // nothing.
            std::vector<std::string> items;
            items.reserve(static_cast<std::size_t>(o.count));
            for (std::uint64_t i = 0; i < o.count; ++i) {
                BinaryPlistReader::Object item;
                if (!reader_.object(reader_.item(o, i), item) || !isText(item)) return std::nullopt;
                items.push_back(textOf(reader_, item));
            }
            return Value(std::move(items));
        }
        // Nested dictionaries end here. They cannot be read through value(), yet copy() still
        // carries them into the next list.
        default: return std::nullopt;
    }
}

bool DefaultsDictionary::holds(const std::string& key, const Value& value) const {
    const auto held = this->value(key);
    // The types must match first: integer 1 does not hold real 1.0.
    if (!held || held->index() != value.index()) return false;
    // Plain comparison would call a NaN different from itself and -0.0 equal to 0.0.
    if (const double* x = std::get_if<double>(&value)) return sameBits(*x, std::get<double>(*held));
    return *held == value;
}

void DefaultsDictionary::set(const std::string& key, Value value) {
    // A new key is given the place the push_back below fills. A known key keeps its entry even if
    // removed, and so keeps its position.
    auto [it, added] = index_.emplace(key, entries_.size());
    if (added) entries_.push_back(Entry{key, BinaryPlistReader::kNone, BinaryPlistReader::kNone, std::nullopt, false});
    Entry& e = entries_[it->second];
    e.set = std::move(value);
    // The value in the list is no longer used, while rawKey stays so that encode() can copy the
    // key as it was written.
    e.rawValue = BinaryPlistReader::kNone;
    e.removed = false;
}

// Entries are flagged, not erased, because index_ and the sameKey links refer to positions.
// written() drops them later.
bool DefaultsDictionary::remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end() || entries_[it->second].removed) return false;
    // Every entry of the key goes, so that none the first one hid is read in its place.
    for (std::size_t i = it->second; i != kNoEntry; i = entries_[i].sameKey) {
        Entry& e = entries_[i];
        e.removed = true;
        e.set.reset();
        e.rawValue = BinaryPlistReader::kNone;
    }
    return true;
}

defaults_trim::Weight DefaultsDictionary::weigh(std::size_t entry) const {
    namespace trim = defaults_trim;
    using Writer = BinaryPlistWriter;
    const Entry& e = entries_[entry];
    // A removed entry will not be written, so it weighs nothing.
    if (e.removed) return {};
    // The key as the list holds it, or as the writer will write it.
    trim::Weight w = e.rawKey != BinaryPlistReader::kNone ? trim::weigh(reader_, e.rawKey) : trim::node(Writer::stringSize(e.key));
    if (!e.set) return w += trim::weigh(reader_, e.rawValue);
    std::visit(
        [&w](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                w += trim::node(Writer::stringSize(v));
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                // Twenty bytes of data weigh 3 for the marker with its count plus 20.
                w += trim::node(Writer::markerSize(v.size()) + v.size());
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                w += trim::node(Writer::markerSize(v.size()));
                // Equal strings are weighed one by one, although the writer stores them once.
                for (const auto& s : v) w += trim::node(Writer::stringSize(s));
            } else {
                // Booleans, integers and reals are weighed at their upper bound rather than their
                // exact size.
                w += trim::node(Writer::kMaxNumberSize);
            }
        },
        *e.set);
    return w;
}

Ref DefaultsDictionary::copy(BinaryPlistWriter& writer, Index index) const {
    BinaryPlistReader::Object o;
    if (!reader_.object(index, o)) return writer.encoded(std::string_view("\x00", 1));  // checked at adopt(): never
    // Scalars cross in their encoded form, so kinds that decode() cannot represent are kept too.
    if (o.kind != Kind::Array && o.kind != Kind::Dictionary) return writer.encoded(reader_.scalarBytes(index, o));
    // Nesting is bounded by the reader's check, so the copy may recurse.
    const bool dictionary = o.kind == Kind::Dictionary;
    // Children are copied before their container, as the writer needs their references. A
    // container reached from two places is written twice, since the writer does not share
    // containers.
    std::vector<Ref> refs;
    refs.reserve(static_cast<std::size_t>(dictionary ? 2 * o.count : o.count));
    for (std::uint64_t i = 0; i < (dictionary ? 2 * o.count : o.count); ++i) refs.push_back(copy(writer, reader_.item(o, i)));
    // The marker's high nibble tells the two apart: 0xC2 is a set of two, 0xA2 an array of two.
    if (!dictionary) return (o.marker >> 4) == kSetMarker ? writer.set(refs) : writer.array(refs);
    const std::size_t n = static_cast<std::size_t>(o.count);
    // The first n references are the keys and the next n the values, in the order they were read.
    return writer.dictionary(std::span<const Ref>(refs.data(), n), std::span<const Ref>(refs.data() + n, n));
}

Ref DefaultsDictionary::put(BinaryPlistWriter& writer, const Value& value) {
    return std::visit(
        [&writer](const auto& v) -> Ref {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return writer.boolean(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return writer.integer(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return writer.real(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return writer.string(v);
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                return writer.data(v.data(), v.size());
            } else {
                // The strings go in first, because an array is made from references to existing
                // objects.
                std::vector<Ref> items;
                items.reserve(v.size());
                for (const auto& s : v) items.push_back(writer.string(s));
                return writer.array(items);
            }
        },
        value);
}

DefaultsDictionary::Encoded DefaultsDictionary::encode(const std::vector<bool>& leaveOut) const {
    BinaryPlistWriter writer;
    Encoded out;
    // An entry still at kNoRef after the loop was not written, which is how written() knows to
    // drop it.
    out.keys.assign(entries_.size(), kNoRef);
    out.values.assign(entries_.size(), kNoRef);
    std::vector<Ref> keys, values;
    keys.reserve(entries_.size());
    values.reserve(entries_.size());
    // An entry left out takes those of its key that it hid along (they come after it).
    std::vector<bool> skip = leaveOut;
    // leaveOut may be shorter than the entries; places beyond its end count as kept.
    skip.resize(entries_.size(), false);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // sameKey points forward, so one pass carries the mark down a chain: if entries 0, 2 and 5
        // share a key, leaving out 0 marks 2, which marks 5. This must run before the `continue`
        // below.
        if (skip[i] && e.sameKey != kNoEntry) skip[e.sameKey] = true;
        if (e.removed || skip[i]) continue;
        BinaryPlistReader::Object key;
        // A key from the list is copied in its original encoding; one added through set() is
        // encoded from its text.
        out.keys[i] = e.rawKey != BinaryPlistReader::kNone && reader_.object(e.rawKey, key)
                          ? writer.encoded(reader_.scalarBytes(e.rawKey, key))
                          : writer.string(e.key);
        out.values[i] = e.set ? put(writer, *e.set) : copy(writer, e.rawValue);
        keys.push_back(out.keys[i]);
        values.push_back(out.values[i]);
    }
    // The dictionary is added after everything it refers to and becomes the root.
    out.list = writer.finish(writer.dictionary(keys, values));
    return out;
}

void DefaultsDictionary::written(Encoded encoded) {
    list_ = std::move(encoded.list);
    // Needed after the move, as the reader points into the bytes of the list it was opened on.
    reader_.open(list_.data(), list_.size());  // written by BinaryPlistWriter: sound
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // This drops removed entries and also those encode() was told to leave out, so they are
        // gone from here as well as from the list.
        if (encoded.values[i] == kNoRef) continue;
        Entry& e = entries_[i];
        // The writer's references serve as reader indexes, because finish() lays objects out in
        // reference order. The set value is cleared, and from now on the value is decoded from the
        // new list.
        kept.push_back(Entry{std::move(e.key), encoded.keys[i], encoded.values[i], std::nullopt, false, e.sameKey});
    }
    // Places change only where entries went.
    const bool moved = kept.size() != entries_.size();
    entries_ = std::move(kept);
    if (moved) reindex();
}

void DefaultsDictionary::reindex() {
    index_.clear();
    index_.reserve(entries_.size());
    std::unordered_map<std::size_t, std::size_t> lastOfKey;  // by the first entry of a key held twice
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Clears links left from earlier positions before new ones are made.
        entries_[i].sameKey = kNoEntry;
        // The first entry of a key wins; emplace() leaves it in place when a later one turns up.
        auto [it, added] = index_.emplace(entries_[i].key, i);
        if (added) continue;
        // Starts the chain at the key's first entry. For a key at 0, 2 and 5, entry 0 is linked to
        // 2, then 2 to 5, without walking the chain again.
        auto [last, first] = lastOfKey.try_emplace(it->second, it->second);
        entries_[last->second].sameKey = i;
        last->second = i;
    }
}

// A list holding just this pair, made by a writer of its own. The value goes through the same
// put() as in encode(), so it is encoded the same way.
std::vector<std::uint8_t> DefaultsDictionary::encodeAlone(const std::string& key, const Value& value) {
    BinaryPlistWriter writer;
    const Ref k = writer.string(key);
    const Ref v = put(writer, value);
    return writer.finish(writer.dictionary(std::span<const Ref>(&k, 1), std::span<const Ref>(&v, 1)));
}

}  // namespace platform
