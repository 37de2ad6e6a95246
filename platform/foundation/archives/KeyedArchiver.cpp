/*
 * Builds a keyed archive in memory: a flat list of objects that name one another by position,
 * written out as a binary property list. Encode calls fill the innermost open frame: numbers,
 * flags and rects given through their own methods are stored there directly, while texts, records
 * and general values go to the object list and the frame holds their UID. A record encodes itself
 * by calling back into the same archiver while a frame of its own is open, and that frame becomes
 * its dictionary. Nesting too deep does not stop the encoding but stores an error, for which
 * finishEncoding() gives no bytes. finishEncoding() works once; later encode calls leave objects
 * and frames as they are.
 */
#include "platform/foundation/archives/KeyedArchiver.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "platform/foundation/archives/ArchiveFormat.h"
#include "platform/foundation/archives/BinaryPlistWriter.h"
#include "platform/foundation/log/Log.h"

namespace platform {

using namespace archive_format;
using Ref = BinaryPlistWriter::Ref;

// Two numberings run side by side and must not be mixed: a Ref names a node in the writer, a UID
// is a position in objects. Containers hold UIDs wrapped by writer.uid(), so an object can be
// referred to before its own node exists, which is what lets records form cycles.
struct KeyedArchiver::Impl {
    // The keys of a dictionary being filled, in the order they were first written. A key
    // written again replaces its value: small frames scan their keys, larger ones (a record
    // of 50 keys) probe a table of positions kept with the frame and reused for the next
    // record, so filling a frame allocates nothing once the frames have grown.
    struct Frame {
        static constexpr std::size_t kScanLimit = 16;
        static constexpr std::uint32_t kFree = ~std::uint32_t{0};
        std::vector<Ref> keys, values;
        std::vector<std::uint32_t> index;  // positions in keys, by key; a power of two in size
        bool indexed = false;

        void clear() {
            keys.clear();
            values.clear();
            // A table that is not in use may hold stale positions: nothing reads it until
            // reindex() has refilled it, so small frames skip the cost of clearing it.
            if (indexed) std::fill(index.begin(), index.end(), kFree);
            indexed = false;
        }
        // Keys are compared by reference, which is enough because the writer gives equal strings
        // one reference.
        void set(Ref key, Ref value) {
            if (keys.size() < kScanLimit) {
                for (std::size_t i = 0; i < keys.size(); ++i)
                    if (keys[i] == key) {
                        values[i] = value;
                        return;
                    }
            } else {
                // The table is built at the first set() that finds 16 keys, with 64 slots, and
                // grows when one more key would fill over half of it: at 32 keys, 33 * 2 = 66 >
                // 64, so it goes to 128. Staying at most half full also guarantees the free slot
                // that ends the probe below.
                if (!indexed || (keys.size() + 1) * 2 > index.size()) reindex(std::max<std::size_t>(64, 4 * keys.size()));
                const std::size_t mask = index.size() - 1;
                // The multiplier is odd, so neighbouring references start at different slots. With
                // 64 slots, keys 1, 2 and 3 start at 49, 34 and 19.
                std::size_t i = key * std::size_t{0x9E3779B1} & mask;
                for (; index[i] != kFree; i = (i + 1) & mask)
                    if (keys[index[i]] == key) {
                        values[index[i]] = value;
                        return;
                    }
                // The position is taken before the key is appended below, so it is the one the key
                // is about to get.
                index[i] = static_cast<std::uint32_t>(keys.size());
            }
            keys.push_back(key);
            values.push_back(value);
        }
        void reindex(std::size_t atLeast) {
            // Starts from the present size and never shrinks, so a frame that once held a large
            // record serves the next one without allocating. Doubling from 64 keeps the size a
            // power of two, which the mask needs.
            std::size_t size = index.empty() ? 64 : index.size();
            while (size < atLeast) size *= 2;
            index.assign(size, kFree);
            const std::size_t mask = size - 1;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                std::size_t i = keys[k] * std::size_t{0x9E3779B1} & mask;
                while (index[i] != kFree) i = (i + 1) & mask;
                index[i] = static_cast<std::uint32_t>(k);
            }
            indexed = true;
        }
    };

    BinaryPlistWriter writer;
    std::vector<Ref> objects;   // "$objects" in UID order
    std::vector<Frame> frames;  // frames[0] is "$top"; frames[depth - 1] is being filled
    std::size_t depth = 1;
    // The UID of each record met so far, by address: a record referred to twice is written once.
    std::unordered_map<const Coding*, std::uint64_t> recordUids;
    // Holds every written record until the archiver goes, since an address freed and used again by
    // another record would find the wrong UID in recordUids.
    std::vector<std::shared_ptr<const Coding>> keepAlive;
    // By class name alone: the chain given with the first use of a name is the one written.
    std::unordered_map<std::string, std::uint64_t> classUids;
    std::vector<std::uint64_t> uidOfString;  // by the writer's reference of the string; 0: none
    Ref classKey, objectsField, keysField;
    bool finished = false;
    std::size_t nesting = 0;  // records and containers open; the root is written at 1
    std::string error;

    // Whether one more level (a record or container referred to from the current one) may be
    // written; the first refusal is the archive's failure.
    bool mayNest() {
        // The root is asked for at nesting 0 and becomes level 1; with kMaxRecordNesting levels
        // open, the next one is refused. Callers then refer to UID 0 instead and carry on, which
        // does no harm because the stored error discards the whole archive.
        if (nesting + 1 <= kMaxRecordNesting) return true;
        if (error.empty())
            error = "the archive would be nested more than " + std::to_string(kMaxRecordNesting) +
                    " levels deep, which cannot be read back";
        return false;
    }
    struct Level {
        Impl& impl;
        explicit Level(Impl& i) : impl(i) { ++impl.nesting; }
        ~Level() { --impl.nesting; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
    };

    Impl() {
        classKey = writer.string(kClassKey);
        objectsField = writer.string(kObjectsField);
        keysField = writer.string(kKeysField);
        // Must be the first object: UID 0 stands for "no value" throughout, and uidOfString relies
        // on no text having it.
        objects.push_back(writer.string(kNull));
        frames.emplace_back();
    }

    std::uint64_t add(Ref node) {
        objects.push_back(node);
        return objects.size() - 1;
    }

    void set(const std::string& key, Ref node) {
        if (finished) return;
        frames[depth - 1].set(writer.string(key), node);
    }

    // Frames past depth keep their storage from earlier records, hence the clear(). The returned
    // reference holds only until a deeper openFrame(), which may move the vector; code that runs
    // after nested encoding goes through frames[depth - 1] instead.
    Frame& openFrame() {
        if (frames.size() == depth) frames.emplace_back();
        Frame& frame = frames[depth++];
        frame.clear();
        return frame;
    }

    Ref closeFrame() {
        Frame& frame = frames[--depth];
        return writer.dictionary(frame.keys, frame.values);
    }

    // The writer shares equal strings, so its reference names the text: no second table of
    // the texts themselves.
    std::uint64_t stringUid(const std::string& s) {
        const Ref ref = writer.string(s);
        if (ref >= uidOfString.size()) uidOfString.resize(std::max<std::size_t>(2 * uidOfString.size(), ref + 1u), 0);
        std::uint64_t& uid = uidOfString[ref];
        // A text that happens to equal kNull still gets a UID of its own here, as the constructor
        // leaves no entry for it, so it is not mistaken for an absent value.
        if (uid == 0) uid = add(ref);
        return uid;
    }

    // The class description is an object like any other, added at first use. For a date encoded
    // first in a new archive, the class takes UID 1 and the date UID 2; a second date takes 3 and
    // refers to class 1 again.
    std::uint64_t classUid(const std::string& name, const std::vector<std::string>& chain) {
        auto it = classUids.find(name);
        if (it != classUids.end()) return it->second;
        std::vector<Ref> classes;
        classes.reserve(chain.size());
        for (const auto& c : chain) classes.push_back(writer.string(c));
        const Ref keys[] = {writer.string(kClassNameKey), writer.string(kClassesKey)};
        const Ref values[] = {writer.string(name), writer.array(classes)};
        std::uint64_t uid = add(writer.dictionary(keys, values));
        classUids.emplace(name, uid);
        return uid;
    }

    Ref classRef(const char* name, std::initializer_list<const char*> chain) {
        return writer.uid(classUid(name, std::vector<std::string>(chain.begin(), chain.end())));
    }

    std::uint64_t dateUid(double since1970) {
        const Ref keys[] = {writer.string(kTimeField), classKey};
        // Archived dates count from the start of 2001, so that moment is written as 0 and earlier
        // ones as negative numbers.
        const Ref values[] = {writer.real(since1970 - kSecondsFrom1970To2001), classRef(kNSDate, {kNSDate, kNSObject})};
        return add(writer.dictionary(keys, values));
    }

    std::uint64_t uuidUid(const ArchiveValue::UUIDBytes& bytes) {
        const Ref keys[] = {writer.string(kUUIDBytesField), classKey};
        const Ref values[] = {writer.data(bytes.data(), bytes.size()), classRef(kNSUUID, {kNSUUID, kNSObject})};
        return add(writer.dictionary(keys, values));
    }

    Ref uidArray(const std::vector<std::uint64_t>& uids) {
        std::vector<Ref> refs;
        refs.reserve(uids.size());
        for (auto uid : uids) refs.push_back(writer.uid(uid));
        return writer.array(refs);
    }

    std::uint64_t recordUid(KeyedArchiver& coder, const std::shared_ptr<const Coding>& object) {
        if (!object) return 0;
        // Asked before the look-up, so at the limit even a reference to a record already written
        // is refused.
        if (!mayNest()) return 0;
        auto it = recordUids.find(object.get());
        if (it != recordUids.end()) return it->second;
        // Take the UID first, so references back to this record while it is written resolve.
        std::uint64_t uid = add(0);
        // Has to precede encodeWithCoder(): a record that reaches itself again finds its UID here
        // instead of being encoded without end.
        recordUids.emplace(object.get(), uid);
        keepAlive.push_back(object);
        openFrame();
        {
            Level level(*this);
            object->encodeWithCoder(coder);
        }
        std::string name = object->codingClassName();
        // Looked up here first so that the class chain is built only for a class not seen before.
        auto known = classUids.find(name);
        std::uint64_t cls = known != classUids.end() ? known->second : classUid(name, object->codingClassChain());
        // Set after the record's own fields, so the class replaces whatever the record may have
        // stored under that key.
        frames[depth - 1].set(classKey, writer.uid(cls));
        // Replaces the placeholder put in when the UID was taken.
        objects[uid] = closeFrame();
        return uid;
    }

    // Adds a value to the object list and gives its UID. Texts and records are shared; other
    // values get a new object each time, even when equal.
    std::uint64_t valueUid(KeyedArchiver& coder, const ArchiveValue& value) {
        return std::visit(
            [&](const auto& v) -> std::uint64_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    return 0;
                } else if constexpr (std::is_same_v<T, bool>) {
                    return add(writer.boolean(v));
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return add(writer.integer(v));
                } else if constexpr (std::is_same_v<T, double>) {
                    return add(writer.real(v));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return stringUid(v);
                } else if constexpr (std::is_same_v<T, ArchiveValue::Bytes>) {
                    return add(writer.data(v.data(), v.size()));
                } else if constexpr (std::is_same_v<T, ArchiveValue::Date>) {
                    // Dates and UUIDs count as a level because they are dictionaries, but open no
                    // Level since nothing is nested inside them.
                    return mayNest() ? dateUid(v.since1970) : 0;
                } else if constexpr (std::is_same_v<T, ArchiveValue::UUIDBytes>) {
                    return mayNest() ? uuidUid(v) : 0;
                } else if constexpr (std::is_same_v<T, ArchiveValue::Array> || std::is_same_v<T, ArchiveValue::Set>) {
                    const ArchiveValue::Array* items;
                    if constexpr (std::is_same_v<T, ArchiveValue::Set>)
                        items = &v.items;
                    else
                        items = &v;
                    if (!mayNest()) return 0;
                    // The container takes its UID before its items. An array of "a" and "a" in a
                    // new archive gets UID 1, the text UID 2, the class UID 3, and the item list
                    // is {2, 2}.
                    std::uint64_t uid = add(0);
                    std::vector<std::uint64_t> uids;
                    uids.reserve(items->size());
                    {
                        Level level(*this);
                        for (const auto& item : *items) uids.push_back(valueUid(coder, item));
                    }
                    Ref cls = std::is_same_v<T, ArchiveValue::Set> ? classRef(kNSSet, {kNSSet, kNSObject})
                                                                   : classRef(kNSArray, {kNSArray, kNSObject});
                    const Ref keys[] = {objectsField, classKey};
                    const Ref values[] = {uidArray(uids), cls};
                    objects[uid] = writer.dictionary(keys, values);
                    return uid;
                } else if constexpr (std::is_same_v<T, ArchiveValue::StringDictionary> ||
                                     std::is_same_v<T, ArchiveValue::NumberDictionary>) {
                    if (!mayNest()) return 0;
                    std::uint64_t uid = add(0);
                    // Parallel lists: the key at a position belongs to the value at the same
                    // position.
                    std::vector<std::uint64_t> keyUids, valueUids;
                    keyUids.reserve(v.size());
                    valueUids.reserve(v.size());
                    Level level(*this);
                    for (const auto& [k, item] : v) {
                        if constexpr (std::is_same_v<T, ArchiveValue::StringDictionary>)
                            keyUids.push_back(stringUid(k));
                        else
                            keyUids.push_back(add(writer.integer(k)));
                        valueUids.push_back(valueUid(coder, item));
                    }
                    const Ref keys[] = {keysField, objectsField, classKey};
                    const Ref values[] = {uidArray(keyUids), uidArray(valueUids),
                                          classRef(kNSDictionary, {kNSDictionary, kNSObject})};
                    objects[uid] = writer.dictionary(keys, values);
                    return uid;
                } else {
                    // A kind added to ArchiveValue without a branch here fails to compile.
                    static_assert(std::is_same_v<T, ArchiveValue::Object>);
                    return recordUid(coder, v);
                }
            },
            value.storage());
    }
};

KeyedArchiver::KeyedArchiver() : impl_(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

std::vector<std::uint8_t> KeyedArchiver::archivedData(const ArchiveValue& root, CoderDelegate* delegate,
                                                     std::string* error) {
    KeyedArchiver coder;
    coder.setDelegate(delegate);
    coder.encodeValue(kRootKey, root);
    std::vector<std::uint8_t> bytes = coder.finishEncoding();
    // Written on success too, as an empty text, so a caller's earlier message does not linger.
    if (error) *error = coder.error();
    return bytes;
}

const std::string& KeyedArchiver::error() const { return impl_->error; }

void KeyedArchiver::encodeBool(const std::string& key, bool value) { impl_->set(key, impl_->writer.boolean(value)); }

void KeyedArchiver::encodeInt32(const std::string& key, std::int32_t value) {
    encodeInt64(key, value);
}

void KeyedArchiver::encodeInt64(const std::string& key, std::int64_t value) {
    impl_->set(key, impl_->writer.integer(value));
}

void KeyedArchiver::encodeFloat(const std::string& key, float value) {
    impl_->set(key, impl_->writer.real(static_cast<double>(value)));
}

void KeyedArchiver::encodeDouble(const std::string& key, double value) { impl_->set(key, impl_->writer.real(value)); }

void KeyedArchiver::encodeRect(const std::string& key, const Rect& value) {
    impl_->set(key, impl_->writer.string(formatRect(value)));
}

void KeyedArchiver::encodeString(const std::string& key, const std::string& value) {
    // Checked before stringUid(), which would otherwise add an object to a finished archive.
    if (impl_->finished) return;
    impl_->set(key, impl_->writer.uid(impl_->stringUid(value)));
}

void KeyedArchiver::encodeOptionalString(const std::string& key, const std::optional<std::string>& value) {
    if (value)
        encodeString(key, *value);
    else
        encodeValue(key, ArchiveValue());
}

void KeyedArchiver::encodeData(const std::string& key, const std::vector<std::uint8_t>& value) {
    encodeValue(key, ArchiveValue(value));
}

void KeyedArchiver::encodeDate(const std::string& key, double since1970) {
    encodeValue(key, ArchiveValue(ArchiveValue::Date{since1970}));
}

void KeyedArchiver::encodeUUID(const std::string& key, const ArchiveValue::UUIDBytes& value) {
    encodeValue(key, ArchiveValue(value));
}

void KeyedArchiver::encodeObject(const std::string& key, std::shared_ptr<const Coding> value) {
    if (impl_->finished) return;
    // The UID comes first: encoding the record opens and closes frames of its own, and only
    // afterwards is the caller's frame the innermost again, ready for the key. A null object gives
    // UID 0.
    std::uint64_t uid = impl_->recordUid(*this, value);
    impl_->set(key, impl_->writer.uid(uid));
}

void KeyedArchiver::encodeValue(const std::string& key, const ArchiveValue& value) {
    if (impl_->finished) return;
    std::uint64_t uid = impl_->valueUid(*this, value);
    impl_->set(key, impl_->writer.uid(uid));
}

std::vector<std::uint8_t> KeyedArchiver::finishEncoding() {
    if (impl_->finished) return {};
    // Set before the error check, so a failed archive is finished as well and a second call
    // returns nothing without logging again.
    impl_->finished = true;
    if (!impl_->error.empty()) {
        log::error("An archive was not written: " + impl_->error + ".");
        return {};
    }
    BinaryPlistWriter& w = impl_->writer;
    const Ref objects = w.array(impl_->objects);
    const Ref top = w.dictionary(impl_->frames[0].keys, impl_->frames[0].values);
    const Ref keys[] = {w.string(kArchiverKey), w.string(kVersionKey), w.string(kTopKey), w.string(kObjectsKey)};
    const Ref values[] = {w.string(kArchiverName), w.integer(kVersion), top, objects};
    return w.finish(w.dictionary(keys, values));
}

}  // namespace platform
