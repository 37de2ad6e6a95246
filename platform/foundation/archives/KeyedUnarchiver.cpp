#include "platform/foundation/archives/KeyedUnarchiver.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>

#include "platform/foundation/archives/ArchiveFormat.h"
#include "platform/foundation/archives/BinaryPlistReader.h"

namespace platform {

using namespace archive_format;

namespace {

using PlistIndex = BinaryPlistReader::Index;
using PlistObject = BinaryPlistReader::Object;
using PlistKind = BinaryPlistReader::Kind;
constexpr PlistIndex kNoNode = BinaryPlistReader::kNone;
constexpr const char* kDamagedPlist = "damaged property list";

bool validUTF8(const char* s, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

bool isPlistText(const PlistObject& o) { return o.kind == PlistKind::Ascii || o.kind == PlistKind::Utf16; }

// What a class record names: a value class the unarchiver rebuilds itself, or a record class
// looked up in the registry.
enum class ClassKind : std::uint8_t { Array, Set, Dictionary, String, Data, Date, UUID, Record };

ClassKind classKindOf(const std::string& name) {
    if (name == kNSArray || name == kNSMutableArray) return ClassKind::Array;
    if (name == kNSSet || name == kNSMutableSet) return ClassKind::Set;
    if (name == kNSDictionary || name == kNSMutableDictionary) return ClassKind::Dictionary;
    if (name == kNSString || name == kNSMutableString) return ClassKind::String;
    if (name == kNSData || name == kNSMutableData) return ClassKind::Data;
    if (name == kNSDate) return ClassKind::Date;
    if (name == kNSUUID) return ClassKind::UUID;
    return ClassKind::Record;
}

}  // namespace

// The archive is read in place through BinaryPlistReader: a record's keys are looked up in
// its dictionary's bytes, each class record is read once, and only what is decoded is read.
struct KeyedUnarchiver::Impl {
    enum class State : std::uint8_t { NotStarted, InProgress, Done };
    // What is known of an entry of "$objects" once it was met as a record, a container or a
    // class record; most entries are scalars and never get one.
    struct Slot {
        State state = State::NotStarted;
        bool inValue = false;         // a container being rebuilt: meeting it again is a loop
        std::uint32_t classRead = 0;  // as a class record: 1 + its place in classRecords, once read
        std::shared_ptr<Coding> record;
    };
    // A class record as read the first time a record named it.
    struct ClassRecord {
        std::string name;
        ClassKind kind = ClassKind::Record;
        bool lookedUp = false;  // the registry consulted (record classes only)
        bool allowed = false;
        std::int8_t counted = -1;  // under a record bound: whether it counts; -1 not asked yet
        std::shared_ptr<const CodingRegistry::Entry> entry;
    };
    // A dictionary whose keys are being read, and where its next key is likely to stand.
    struct Frame {
        PlistObject dictionary;
        std::uint64_t hint = 0;
        bool indexed = false;  // its keys are in keyTables at its depth
    };
    // Up to this many keys a dictionary is scanned for a key that is not at the hint; past it
    // (a record of 50 keys, some of them read out of order or missing) its keys are indexed.
    static constexpr std::uint64_t kScannedKeys = 12;
    static constexpr std::uint64_t kIndexedKeys = std::uint64_t{1} << 24;

    KeyedUnarchiver& owner;
    std::vector<std::uint8_t> owned;  // the archive when it was handed over, else empty
    BinaryPlistReader plist;
    PlistObject objects;                // "$objects": its items are the entries by UID
    std::vector<std::uint32_t> slotOf;  // by UID: 1 + the entry's place in slots, 0: none yet
    std::deque<Slot> slots;             // a deque: references stay valid while it grows
    std::deque<ClassRecord> classRecords;  // a deque: references stay valid while it grows
    mutable std::vector<Frame> frames;     // frames[0] is "$top"
    mutable std::vector<BinaryPlistReader::KeyTable> keyTables;  // by frame, reused
    std::vector<std::string> allowed;
    std::size_t depth = 0;
    std::uint64_t nodeBudget = 0;  // values rebuilt
    std::uint64_t byteBudget = 0;  // bytes of text and data copied
    RecordBound bound;
    std::uint64_t referencesCounted = 0;  // references to counted records met

    explicit Impl(KeyedUnarchiver& o) : owner(o) {}

    bool failed() const { return owner.failed(); }
    void fail(const std::string& message) const { owner.failWithError(message); }

    bool spend(std::uint64_t count) {
        if (nodeBudget == 0 || byteBudget < count) {
            fail("archive expands beyond its size");
            return false;
        }
        --nodeBudget;
        byteBudget -= count;
        return true;
    }

    // The object at `node`; false for no node, and (failing the archive) for a damaged one.
    bool objectOf(PlistIndex node, PlistObject& out) const {
        if (node == kNoNode) return false;
        if (plist.object(node, out)) return true;
        fail(kDamagedPlist);
        return false;
    }

    // The value of `key` in a dictionary of the property list.
    PlistIndex field(const PlistObject& dictionary, std::string_view key, std::uint64_t& hint) const {
        bool damaged = false;
        PlistIndex node = plist.find(dictionary, key, hint, damaged);
        if (damaged) fail(kDamagedPlist);
        return damaged ? kNoNode : node;
    }
    PlistIndex field(const PlistObject& dictionary, std::string_view key) const {
        std::uint64_t hint = 0;
        return field(dictionary, key, hint);
    }

    void pushFrame(const PlistObject& dictionary) {
        frames.push_back(Frame{dictionary, 0, false});
        if (keyTables.size() < frames.size()) keyTables.resize(frames.size());
    }

    PlistIndex lookup(std::string_view key) const {
        if (failed() || frames.empty()) return kNoNode;
        Frame& frame = frames.back();
        const PlistObject& d = frame.dictionary;
        if (d.count <= kScannedKeys || d.count > kIndexedKeys) return field(d, key, frame.hint);
        // At the hint first: keys read in the order they were written are found at once.
        bool damaged = false;
        std::uint64_t at = frame.hint < d.count ? frame.hint : 0;
        BinaryPlistReader::KeyTable& table = keyTables[frames.size() - 1];
        const bool atHint = frame.indexed ? table.keyAt(at, key) : plist.keyEquals(plist.item(d, at), key, damaged);
        if (!atHint && !damaged) {
            if (!frame.indexed) damaged = !(frame.indexed = table.build(plist, d));
            at = damaged ? BinaryPlistReader::kNone : table.position(key);
        }
        PlistIndex node = damaged || at == BinaryPlistReader::kNone ? kNoNode : plist.item(d, d.count + at);
        if (damaged || (at != BinaryPlistReader::kNone && node == kNoNode)) {
            fail(kDamagedPlist);
            return kNoNode;
        }
        if (node != kNoNode) frame.hint = at + 1;
        return node;
    }

    // Text as checked UTF-8 (in the archive's bytes, or in `scratch` for UTF-16), counted
    // against the budget. False (failing the archive) for damaged text.
    bool text(const PlistObject& o, std::string_view& out, std::string& scratch) {
        if (o.kind == PlistKind::Ascii) {
            out = plist.bytes(o);
            if (std::memchr(out.data(), 0, out.size()) != nullptr || !validUTF8(out.data(), out.size())) {
                fail("archive holds a damaged string");
                return false;
            }
        } else {
            scratch.clear();
            plist.appendUtf8(o, scratch);
            if (scratch.find('\0') != std::string::npos) {
                fail("archive holds a damaged string");
                return false;
            }
            out = scratch;
        }
        return spend(out.size());
    }

    // The text at `node`; false when it is not text (failing the archive only if damaged).
    bool readString(PlistIndex node, std::string& out) {
        PlistObject o;
        if (!objectOf(node, o) || !isPlistText(o)) return false;
        std::string_view view;
        if (!text(o, view, out)) return false;
        if (view.data() != out.data()) out.assign(view);
        return true;
    }

    // The object a UID names; kNoNode for "$null" and on failure.
    PlistIndex objectAt(const PlistObject& uid, std::uint64_t* indexOut = nullptr) const {
        const std::uint64_t index = plist.uid(uid);
        if (index >= objects.count) {
            fail("archive refers to an object that is not there");
            return kNoNode;
        }
        if (indexOut) *indexOut = index;
        return index == 0 ? kNoNode : plist.item(objects, index);  // checked in open()
    }

    // The slot of the entry at `index` (a UID below the entry count), made when first asked for.
    Slot& slot(std::uint64_t index) {
        std::uint32_t& at = slotOf[index];
        if (at == 0) {
            slots.emplace_back();
            at = static_cast<std::uint32_t>(slots.size());
        }
        return slots[at - 1];
    }

    // Numbers and booleans, inline or behind a UID. Returns false (without failing) when
    // the node is null.
    bool number(PlistIndex node, std::string_view key, double* real, std::int64_t* integer, bool* isReal) {
        PlistObject o;
        if (!objectOf(node, o)) return false;
        if (o.kind == PlistKind::Uid && !objectOf(objectAt(o), o)) return false;
        switch (o.kind) {
        case PlistKind::Integer:
            *integer = static_cast<std::int64_t>(plist.integer(o));
            *isReal = false;
            return true;
        case PlistKind::Boolean:
            *integer = plist.boolean(o) ? 1 : 0;
            *isReal = false;
            return true;
        case PlistKind::Real:
            *real = plist.real(o);
            *isReal = true;
            return true;
        default:
            fail("key \"" + std::string(key) + "\" does not hold a number");
            return false;
        }
    }

    // The number under `key`; false (without failing) when the key is missing.
    bool numberForKey(std::string_view key, double* real, std::int64_t* integer, bool* isReal) {
        PlistIndex node = lookup(key);
        return node != kNoNode && number(node, key, real, integer, isReal);
    }

    std::int64_t integerForKey(std::string_view key) {
        double real = 0;
        std::int64_t integer = 0;
        bool isReal = false;
        if (!numberForKey(key, &real, &integer, &isReal)) return 0;
        if (!isReal) return integer;
        // 2^63 is exact as a double; anything at or past it does not fit.
        if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0) {
            fail("key \"" + std::string(key) + "\" holds a number out of range");
            return 0;
        }
        return static_cast<std::int64_t>(real);
    }

    double realForKey(std::string_view key) {
        double real = 0;
        std::int64_t integer = 0;
        bool isReal = false;
        if (!numberForKey(key, &real, &integer, &isReal)) return 0;
        return isReal ? real : static_cast<double>(integer);
    }

    ArchiveValue inlineValue(const PlistObject& o) {
        switch (o.kind) {
        case PlistKind::Ascii:
        case PlistKind::Utf16: {
            std::string scratch;
            std::string_view view;
            if (!text(o, view, scratch)) return {};
            if (view.data() == scratch.data()) return ArchiveValue(std::move(scratch));
            return ArchiveValue(std::string(view));
        }
        case PlistKind::Integer:
            return ArchiveValue(static_cast<std::int64_t>(plist.integer(o)));
        case PlistKind::Real:
            return ArchiveValue(plist.real(o));
        case PlistKind::Boolean:
            return ArchiveValue(plist.boolean(o));
        case PlistKind::Data: {
            if (!spend(o.count)) return {};
            std::string_view b = plist.bytes(o);
            const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
            return ArchiveValue(ArchiveValue::Bytes(p, p + b.size()));
        }
        default:
            fail("archive holds a value of an unknown kind");
            return {};
        }
    }

    // A value written in a record's key: inline, or a UID to an entry of "$objects".
    // `countedAlready`: the reference was counted against the record bound (a list's item).
    ArchiveValue valueOf(const PlistObject& o, bool weak, bool countedAlready = false) {
        if (failed()) return {};
        if (o.kind != PlistKind::Uid) return inlineValue(o);
        std::uint64_t index = 0;
        PlistObject object;
        if (!objectOf(objectAt(o, &index), object)) return {};
        if (!spend(0)) return {};
        if (object.kind != PlistKind::Dictionary) return inlineValue(object);
        return recordValue(index, object, weak, countedAlready);
    }

    ArchiveValue valueOfNode(PlistIndex node, bool weak) {
        PlistObject o;
        if (failed() || !objectOf(node, o)) return {};
        return valueOf(o, weak);
    }

    // The class record a record names through "$class", read once per archive. Every reading
    // of a record's class comes here, so the record bound counts the class that is decoded.
    // `again`: the name counts against the budget as if read again (not when only counting).
    ClassRecord* classOf(const PlistObject& record, bool again = true) {
        PlistObject ref;
        std::uint64_t hint = record.count - 1;  // the archiver writes "$class" last
        if (!objectOf(field(record, kClassKey, hint), ref) || ref.kind != PlistKind::Uid) {
            if (!failed()) fail("archive holds a record without a class");
            return nullptr;
        }
        std::uint64_t index = 0;
        PlistIndex node = objectAt(ref, &index);
        if (failed()) return nullptr;
        if (node != kNoNode && slotOf[index] != 0 && slots[slotOf[index] - 1].classRead != 0) {
            ClassRecord& known = classRecords[slots[slotOf[index] - 1].classRead - 1];
            return !again || spend(known.name.size()) ? &known : nullptr;  // as reading the name again would
        }
        PlistObject classRecord;
        std::string name;
        if (!objectOf(node, classRecord) || classRecord.kind != PlistKind::Dictionary ||
            !readString(field(classRecord, kClassNameKey), name)) {
            if (!failed()) fail("archive holds a damaged class record");
            return nullptr;
        }
        ClassRecord& read = classRecords.emplace_back();
        read.kind = classKindOf(name);
        read.name = std::move(name);
        slot(index).classRead = static_cast<std::uint32_t>(classRecords.size());
        return &read;
    }

    struct DepthGuard {
        Impl& impl;
        bool ok;
        explicit DepthGuard(Impl& i) : impl(i), ok(++i.depth <= kMaxRecordNesting) {
            if (!ok) impl.fail("archive is nested too deeply");
        }
        ~DepthGuard() { --impl.depth; }
    };

    // Counts one reference to a record of the class against the bound; false (failing the
    // archive) one past it.
    bool count(ClassRecord& cls) {
        if (bound.limit == 0) return true;
        if (cls.counted < 0) cls.counted = bound.counts && bound.counts(cls.name) ? 1 : 0;
        if (cls.counted == 0 || ++referencesCounted <= bound.limit) return true;
        referencesCounted = bound.limit + 1;
        fail(kPastRecordBound);
        return false;
    }

    // Item `i` of a container's list, which must be a reference; false (failing the archive)
    // when it is not.
    bool itemAt(const PlistObject& array, std::uint64_t i, PlistObject& item) {
        if (!objectOf(plist.item(array, i), item)) {
            if (!failed()) fail(kDamagedPlist);
            return false;
        }
        if (item.kind != PlistKind::Uid) {
            fail("archive holds a container item that is not a reference");
            return false;
        }
        return true;
    }

    // Counts the references of a list's items to records, before any item is decoded. Checks
    // each item as decoding it would; false (failing the archive) for a damaged one.
    bool countItems(const PlistObject& array) {
        for (std::uint64_t i = 0; i < array.count; ++i) {
            PlistObject item, target;
            if (!itemAt(array, i, item)) return false;
            if (!objectOf(objectAt(item), target)) {
                if (failed()) return false;
                continue;  // "$null"
            }
            if (target.kind != PlistKind::Dictionary) continue;
            ClassRecord* cls = classOf(target, false);
            if (!cls || !count(*cls)) return false;
        }
        return true;
    }

    ArchiveValue recordValue(std::uint64_t index, const PlistObject& record, bool weak, bool countedAlready) {
        ClassRecord* classRecord = classOf(record);
        if (!classRecord) return {};
        if (!countedAlready && !count(*classRecord)) return {};
        DepthGuard depthGuard(*this);
        if (!depthGuard.ok) return {};
        if (classRecord->kind == ClassKind::Record) return customRecord(index, record, *classRecord, weak);

        Slot& entry = slot(index);
        if (entry.inValue) {
            fail("archive holds a value that contains itself");
            return {};
        }
        entry.inValue = true;
        ArchiveValue value = builtinValue(record, classRecord->kind);
        entry.inValue = false;
        return value;
    }

    // The items of an "NS.objects" or "NS.keys" array.
    bool items(const PlistObject& record, const char* name, ArchiveValue::Array& out) {
        PlistObject array;
        if (!objectOf(field(record, name), array) || array.kind != PlistKind::Array) {
            if (!failed()) fail(std::string("archive holds a container without \"") + name + "\"");
            return false;
        }
        const bool itemsCounted = bound.limit != 0;
        if (itemsCounted && !countItems(array)) return false;
        out.reserve(std::min<std::uint64_t>(array.count, 4096));
        for (std::uint64_t i = 0; i < array.count; ++i) {
            PlistObject item;
            if (!itemAt(array, i, item)) return false;
            out.push_back(valueOf(item, false, itemsCounted));
            if (failed()) return false;
        }
        return true;
    }

    ArchiveValue builtinValue(const PlistObject& record, ClassKind kind) {
        switch (kind) {
        case ClassKind::Array: {
            ArchiveValue::Array array;
            if (!items(record, kObjectsField, array)) return {};
            return ArchiveValue(std::move(array));
        }
        case ClassKind::Set: {
            ArchiveValue::Set set;
            if (!items(record, kObjectsField, set.items)) return {};
            return ArchiveValue(std::move(set));
        }
        case ClassKind::Dictionary:
            return dictionary(record);
        case ClassKind::String: {
            ArchiveValue v = valueOfNode(field(record, kStringField), false);
            if (!failed() && !v.is<std::string>()) fail("archive holds a damaged string record");
            return v;
        }
        case ClassKind::Data: {
            ArchiveValue v = valueOfNode(field(record, kBytesField), false);
            if (!failed() && !v.is<ArchiveValue::Bytes>()) fail("archive holds a damaged data record");
            return v;
        }
        case ClassKind::Date: {
            PlistObject time;
            double seconds = 0;
            if (!objectOf(field(record, kTimeField), time)) time.kind = PlistKind::Other;
            if (time.kind == PlistKind::Real) {
                seconds = plist.real(time);
            } else if (time.kind == PlistKind::Integer) {
                seconds = static_cast<double>(static_cast<std::int64_t>(plist.integer(time)));
            } else {
                if (!failed()) fail("archive holds a damaged date");
                return {};
            }
            return ArchiveValue(ArchiveValue::Date{seconds + kSecondsFrom1970To2001});
        }
        case ClassKind::UUID: {
            PlistObject bytes;
            ArchiveValue::UUIDBytes uuid{};
            if (!objectOf(field(record, kUUIDBytesField), bytes) || bytes.kind != PlistKind::Data ||
                bytes.count != uuid.size()) {
                if (!failed()) fail("archive holds a damaged UUID");
                return {};
            }
            std::memcpy(uuid.data(), plist.bytes(bytes).data(), uuid.size());
            return ArchiveValue(uuid);
        }
        case ClassKind::Record:
            break;
        }
        return {};
    }

    ArchiveValue dictionary(const PlistObject& record) {
        ArchiveValue::Array keys, values;
        if (!items(record, kKeysField, keys) || !items(record, kObjectsField, values)) return {};
        if (keys.size() != values.size()) {
            fail("archive holds a dictionary with unpaired keys");
            return {};
        }
        bool numberKeys = !keys.empty() && keys.front().is<std::int64_t>();
        ArchiveValue::StringDictionary byString;
        ArchiveValue::NumberDictionary byNumber;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (numberKeys) {
                auto* k = keys[i].get<std::int64_t>();
                if (!k) break;
                byNumber.insert_or_assign(*k, std::move(values[i]));
            } else {
                auto* k = keys[i].get<std::string>();
                if (!k) break;
                byString.insert_or_assign(std::move(*k), std::move(values[i]));
            }
            if (i + 1 == keys.size()) keys.clear();  // all keys were of the one kind
        }
        if (!keys.empty()) {
            fail("archive holds a dictionary with keys of mixed or unknown kinds");
            return {};
        }
        if (numberKeys) return ArchiveValue(std::move(byNumber));
        return ArchiveValue(std::move(byString));
    }

    bool isAllowed(const CodingRegistry::Entry& entry) const {
        for (const auto& c : entry.chain)
            if (std::find(allowed.begin(), allowed.end(), c) != allowed.end()) return true;
        return false;
    }

    ArchiveValue customRecord(std::uint64_t index, const PlistObject& record, ClassRecord& cls, bool weak) {
        if (++owner.recordsMet_ % kKeepGoingRecords == 0 && owner.keepGoing_ && !owner.keepGoing_()) {
            fail("stopped");
            return {};
        }
        Slot& entry = slot(index);
        if (entry.state == State::Done) return entry.record ? ArchiveValue(entry.record) : ArchiveValue();
        if (entry.state == State::InProgress) {
            if (weak) return ArchiveValue(entry.record);
            fail("archive has an owning reference to \"" + cls.name + "\" inside itself");
            return {};
        }
        if (!cls.lookedUp) {
            cls.entry = CodingRegistry::find(cls.name);
            cls.allowed = cls.entry && isAllowed(*cls.entry);
            cls.lookedUp = true;
        }
        if (!cls.entry) {
            fail("archive holds a record of unknown class \"" + cls.name + "\"");
            return {};
        }
        if (!cls.allowed) {
            fail("archive holds a record of class \"" + cls.name + "\", which is not allowed here");
            return {};
        }
        std::shared_ptr<Coding> object = cls.entry->factory ? cls.entry->factory() : nullptr;
        if (!object) {
            fail("class \"" + cls.name + "\" made no instance");
            return {};
        }
        entry.state = State::InProgress;
        entry.record = object;
        pushFrame(record);
        bool ok = false;
        try {
            ok = object->initWithCoder(owner);
        } catch (...) {
            frames.pop_back();
            entry.state = State::Done;
            entry.record.reset();
            throw;
        }
        frames.pop_back();
        entry.state = State::Done;
        if (!ok) entry.record.reset();
        return entry.record ? ArchiveValue(entry.record) : ArchiveValue();
    }

    void open(const std::vector<std::uint8_t>& data) {
        nodeBudget = 8 * static_cast<std::uint64_t>(data.size()) + 65536;
        byteBudget = 64 * static_cast<std::uint64_t>(data.size()) + (64u << 20);
        if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
            fail("archive is too large");
            return;
        }
        std::string error = plist.open(data.data(), data.size());
        if (!error.empty()) {
            fail(error);
            return;
        }
        PlistObject root;
        if (!objectOf(plist.top(), root)) return;
        std::string archiver;
        if (root.kind != PlistKind::Dictionary || !readString(field(root, kArchiverKey), archiver) ||
            archiver != kArchiverName) {
            if (!failed()) fail("not a keyed archive");
            return;
        }
        PlistObject version, top, list;
        bool known = objectOf(field(root, kVersionKey), version) && version.kind == PlistKind::Integer &&
                     plist.integer(version) == kVersion;
        known = objectOf(field(root, kTopKey), top) && top.kind == PlistKind::Dictionary && known;
        known = objectOf(field(root, kObjectsKey), list) && list.kind == PlistKind::Array && known;
        if (!known) {
            if (!failed()) fail("keyed archive of an unknown layout");
            return;
        }
        if (list.count > std::numeric_limits<std::uint32_t>::max()) {
            fail("archive is too large");
            return;
        }
        for (std::uint64_t i = 0; i < list.count; ++i) {
            if (plist.item(list, i) == kNoNode) {
                fail(kDamagedPlist);
                return;
            }
        }
        std::string null;
        if (list.count == 0 || !readString(plist.item(list, 0), null) || null != kNull) {
            if (!failed()) fail("keyed archive without \"$null\"");
            return;
        }
        objects = list;
        slotOf.resize(list.count);
        pushFrame(top);
    }
};

KeyedUnarchiver::KeyedUnarchiver(const std::vector<std::uint8_t>& data, std::vector<std::string> allowedClasses)
    : impl_(std::make_unique<Impl>(*this)) {
    impl_->allowed = std::move(allowedClasses);
    impl_->open(data);
}

KeyedUnarchiver::KeyedUnarchiver(std::vector<std::uint8_t>&& data, std::vector<std::string> allowedClasses)
    : impl_(std::make_unique<Impl>(*this)) {
    impl_->allowed = std::move(allowedClasses);
    impl_->owned = std::move(data);
    impl_->open(impl_->owned);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

ArchiveResult<ArchiveValue> KeyedUnarchiver::unarchivedValue(const std::vector<std::uint8_t>& data,
                                                             std::vector<std::string> allowedClasses,
                                                             CoderDelegate* delegate,
                                                             std::function<bool()> keepGoing, RecordBound bound) {
    KeyedUnarchiver coder(data, std::move(allowedClasses));
    coder.setDelegate(delegate);
    coder.setKeepGoing(std::move(keepGoing));
    coder.setRecordBound(std::move(bound));
    ArchiveValue root = coder.decodeValue(kRootKey);
    coder.finishDecoding();
    if (coder.failed()) return ArchiveResult<ArchiveValue>::failure(coder.error());
    return ArchiveResult<ArchiveValue>::success(std::move(root));
}

void KeyedUnarchiver::setRecordBound(RecordBound bound) { impl_->bound = std::move(bound); }

std::uint64_t KeyedUnarchiver::recordsCounted() const { return impl_->referencesCounted; }

void KeyedUnarchiver::failWithError(const std::string& message) {
    if (error_.empty()) error_ = message.empty() ? std::string("damaged archive") : message;
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return impl_->lookup(key) != kNoNode; }

bool KeyedUnarchiver::decodeBool(std::string_view key) {
    PlistIndex node = impl_->lookup(key);
    if (node == kNoNode) return false;
    double real = 0;
    std::int64_t integer = 0;
    bool isReal = false;
    if (!impl_->number(node, key, &real, &integer, &isReal)) return false;
    return isReal ? real != 0 : integer != 0;
}

std::int32_t KeyedUnarchiver::decodeInt32(std::string_view key) {
    std::int64_t v = impl_->integerForKey(key);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        failWithError("key \"" + std::string(key) + "\" holds a number out of range");
        return 0;
    }
    return static_cast<std::int32_t>(v);
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) { return impl_->integerForKey(key); }

float KeyedUnarchiver::decodeFloat(std::string_view key) {
    double v = impl_->realForKey(key);
    // Out of float range becomes an infinity instead of an undefined conversion.
    if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

double KeyedUnarchiver::decodeDouble(std::string_view key) { return impl_->realForKey(key); }

Rect KeyedUnarchiver::decodeRect(std::string_view key) {
    // Written inline as text: parsed from the archive's bytes without a copy.
    PlistIndex node = impl_->lookup(key);
    PlistObject o;
    std::string scratch;
    std::string_view text;
    ArchiveValue v;
    if (impl_->objectOf(node, o) && isPlistText(o)) {
        if (!impl_->text(o, text, scratch)) return {};
    } else {
        v = impl_->valueOfNode(node, false);
        if (failed() || v.isNull()) return {};
        if (auto* s = v.get<std::string>()) text = *s;
    }
    std::optional<Rect> rect = text.data() ? archive_format::parseRect(text) : std::nullopt;
    if (!rect) {
        failWithError("key \"" + std::string(key) + "\" does not hold a rectangle");
        return {};
    }
    return *rect;
}

namespace {
// The value of a key as a T; null (or a missing key) gives nullopt, another kind fails.
template <class T>
std::optional<T> typed(KeyedUnarchiver& coder, ArchiveValue v, std::string_view key, const char* what) {
    if (coder.failed() || v.isNull()) return std::nullopt;
    if (T* p = v.get<T>()) return std::move(*p);
    coder.failWithError("key \"" + std::string(key) + "\" does not hold " + what);
    return std::nullopt;
}
}  // namespace

std::string KeyedUnarchiver::decodeString(std::string_view key) {
    return decodeOptionalString(key).value_or(std::string());
}

std::optional<std::string> KeyedUnarchiver::decodeOptionalString(std::string_view key) {
    return typed<std::string>(*this, decodeValue(key), key, "a string");
}

std::vector<std::uint8_t> KeyedUnarchiver::decodeData(std::string_view key) {
    return typed<ArchiveValue::Bytes>(*this, decodeValue(key), key, "data").value_or(ArchiveValue::Bytes());
}

std::optional<double> KeyedUnarchiver::decodeDate(std::string_view key) {
    auto date = typed<ArchiveValue::Date>(*this, decodeValue(key), key, "a date");
    if (!date) return std::nullopt;
    return date->since1970;
}

std::optional<ArchiveValue::UUIDBytes> KeyedUnarchiver::decodeUUID(std::string_view key) {
    return typed<ArchiveValue::UUIDBytes>(*this, decodeValue(key), key, "a UUID");
}

ArchiveValue KeyedUnarchiver::decodeValue(std::string_view key) {
    return impl_->valueOfNode(impl_->lookup(key), false);
}

std::optional<ArchiveValue::Array> KeyedUnarchiver::decodeArray(std::string_view key) {
    ArchiveValue v = decodeValue(key);
    if (auto* set = v.get<ArchiveValue::Set>()) return std::move(set->items);
    return typed<ArchiveValue::Array>(*this, std::move(v), key, "an array");
}

std::optional<ArchiveValue::Array> KeyedUnarchiver::decodeSet(std::string_view key) {
    ArchiveValue v = decodeValue(key);
    if (auto* array = v.get<ArchiveValue::Array>()) return std::move(*array);
    auto set = typed<ArchiveValue::Set>(*this, std::move(v), key, "a set");
    if (!set) return std::nullopt;
    return std::move(set->items);
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObject(std::string_view key) {
    return typed<ArchiveValue::Object>(*this, decodeValue(key), key, "a record").value_or(nullptr);
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeWeakObject(std::string_view key) {
    ArchiveValue v = impl_->valueOfNode(impl_->lookup(key), true);
    return typed<ArchiveValue::Object>(*this, std::move(v), key, "a record").value_or(nullptr);
}

void KeyedUnarchiver::finishDecoding() {
    for (auto& slot : impl_->slots) slot.record.reset();
}

}  // namespace platform
