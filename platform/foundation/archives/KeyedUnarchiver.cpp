#include "platform/foundation/archives/KeyedUnarchiver.h"

#include <plist/plist.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/archives/ArchiveFormat.h"
#include "platform/foundation/archives/BinaryPlistCheck.h"

namespace platform {

using namespace archive_format;

namespace {

bool isType(plist_t node, plist_type type) { return node && plist_get_node_type(node) == type; }

bool validUTF8(const char* s, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// Calls f on each item of an array, in order, until f returns false. Arrays read from bytes
// have no index in libplist, so reaching an item by its index walks the list: iterate instead.
template <class F>
void forEachItem(plist_t array, F f) {
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    if (!iter) return;
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, iter, &item);
        if (!item || !f(item)) break;
    }
    std::free(iter);
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

struct KeyedUnarchiver::Impl {
    enum class State : std::uint8_t { NotStarted, InProgress, Done };
    struct Slot {
        State state = State::NotStarted;
        bool inValue = false;  // a container being rebuilt: meeting it again is a loop
        std::shared_ptr<Coding> record;
    };

    KeyedUnarchiver& owner;
    plist_t root = nullptr;
    std::vector<plist_t> objects;
    std::vector<Slot> slots;
    std::vector<plist_t> frames;  // dictionaries whose keys are being read; frames[0] is "$top"
    std::vector<std::string> allowed;
    std::size_t depth = 0;
    std::uint64_t nodeBudget = 0;  // values rebuilt
    std::uint64_t byteBudget = 0;  // bytes of text and data copied

    explicit Impl(KeyedUnarchiver& o) : owner(o) {}
    ~Impl() {
        if (root) plist_free(root);
    }

    bool failed() const { return owner.failed(); }
    void fail(const std::string& message) { owner.failWithError(message); }

    bool spend(std::uint64_t bytes) {
        if (nodeBudget == 0 || byteBudget < bytes) {
            fail("archive expands beyond its size");
            return false;
        }
        --nodeBudget;
        byteBudget -= bytes;
        return true;
    }

    plist_t lookup(const std::string& key) const {
        if (failed() || frames.empty()) return nullptr;
        return plist_dict_get_item(frames.back(), key.c_str());
    }

    bool readString(plist_t node, std::string& out) {
        if (!isType(node, PLIST_STRING)) return false;
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        if (!s) return false;
        if (std::memchr(s, 0, length) != nullptr || !validUTF8(s, length)) {
            fail("archive holds a damaged string");
            return false;
        }
        if (!spend(length)) return false;
        out.assign(s, length);
        return true;
    }

    // The object a UID names; nullptr for "$null" and on failure.
    plist_t objectAt(plist_t uidNode, std::uint64_t* indexOut = nullptr) {
        std::uint64_t index = 0;
        plist_get_uid_val(uidNode, &index);
        if (index >= objects.size()) {
            fail("archive refers to an object that is not there");
            return nullptr;
        }
        if (indexOut) *indexOut = index;
        return index == 0 ? nullptr : objects[index];
    }

    // Numbers and booleans, inline or behind a UID. Returns false (without failing) when
    // the node is null.
    bool number(plist_t node, const std::string& key, double* real, std::int64_t* integer, bool* isReal) {
        if (isType(node, PLIST_UID)) {
            node = objectAt(node);
            if (!node) return false;
        }
        switch (node ? plist_get_node_type(node) : PLIST_NONE) {
        case PLIST_UINT: {
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            *integer = static_cast<std::int64_t>(v);
            *isReal = false;
            return true;
        }
        case PLIST_BOOLEAN: {
            std::uint8_t v = 0;
            plist_get_bool_val(node, &v);
            *integer = v ? 1 : 0;
            *isReal = false;
            return true;
        }
        case PLIST_REAL:
            plist_get_real_val(node, real);
            *isReal = true;
            return true;
        default:
            fail("key \"" + key + "\" does not hold a number");
            return false;
        }
    }

    // The number under `key`; false (without failing) when the key is missing.
    bool numberForKey(const std::string& key, double* real, std::int64_t* integer, bool* isReal) {
        plist_t node = lookup(key);
        return node && number(node, key, real, integer, isReal);
    }

    std::int64_t integerForKey(const std::string& key) {
        double real = 0;
        std::int64_t integer = 0;
        bool isReal = false;
        if (!numberForKey(key, &real, &integer, &isReal)) return 0;
        if (!isReal) return integer;
        // 2^63 is exact as a double; anything at or past it does not fit.
        if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0) {
            fail("key \"" + key + "\" holds a number out of range");
            return 0;
        }
        return static_cast<std::int64_t>(real);
    }

    double realForKey(const std::string& key) {
        double real = 0;
        std::int64_t integer = 0;
        bool isReal = false;
        if (!numberForKey(key, &real, &integer, &isReal)) return 0;
        return isReal ? real : static_cast<double>(integer);
    }

    ArchiveValue inlineValue(plist_t node) {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            std::string s;
            if (!readString(node, s)) {
                fail("archive holds a damaged string");
                return {};
            }
            return ArchiveValue(std::move(s));
        }
        case PLIST_UINT: {
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return ArchiveValue(static_cast<std::int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return ArchiveValue(v);
        }
        case PLIST_BOOLEAN: {
            std::uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return ArchiveValue(v != 0);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            if (!spend(length)) return {};
            if (!p || length == 0) return ArchiveValue(ArchiveValue::Bytes{});
            auto* b = reinterpret_cast<const std::uint8_t*>(p);
            return ArchiveValue(ArchiveValue::Bytes(b, b + length));
        }
        default:
            fail("archive holds a value of an unknown kind");
            return {};
        }
    }

    // A value written in a record's key: inline, or a UID to an entry of "$objects".
    ArchiveValue valueOfNode(plist_t node, bool weak) {
        if (failed() || !node) return {};
        if (!isType(node, PLIST_UID)) return inlineValue(node);
        std::uint64_t index = 0;
        plist_t object = objectAt(node, &index);
        if (!object) return {};
        if (!spend(0)) return {};
        if (!isType(object, PLIST_DICT)) return inlineValue(object);
        return recordValue(index, object, weak);
    }

    // The class name of a record, from its "$class" class record.
    bool classNameOf(plist_t record, std::string& name) {
        plist_t classRef = plist_dict_get_item(record, kClassKey);
        if (!isType(classRef, PLIST_UID)) {
            fail("archive holds a record without a class");
            return false;
        }
        plist_t classRecord = objectAt(classRef);
        if (failed()) return false;
        if (!isType(classRecord, PLIST_DICT) ||
            !readString(plist_dict_get_item(classRecord, kClassNameKey), name)) {
            if (!failed()) fail("archive holds a damaged class record");
            return false;
        }
        return true;
    }

    struct DepthGuard {
        Impl& impl;
        bool ok;
        explicit DepthGuard(Impl& i) : impl(i), ok(++i.depth <= kMaxRecordNesting) {
            if (!ok) impl.fail("archive is nested too deeply");
        }
        ~DepthGuard() { --impl.depth; }
    };

    ArchiveValue recordValue(std::uint64_t index, plist_t record, bool weak) {
        std::string name;
        if (!classNameOf(record, name)) return {};
        DepthGuard depthGuard(*this);
        if (!depthGuard.ok) return {};
        bool isContainer = isOneOf(name, {kNSArray, kNSMutableArray, kNSSet, kNSMutableSet, kNSDictionary,
                                          kNSMutableDictionary});
        if (!isContainer && !isOneOf(name, {kNSString, kNSMutableString, kNSData, kNSMutableData, kNSDate, kNSUUID}))
            return customRecord(index, record, name, weak);

        Slot& slot = slots[index];
        if (slot.inValue) {
            fail("archive holds a value that contains itself");
            return {};
        }
        slot.inValue = true;
        ArchiveValue value = builtinValue(record, name);
        slots[index].inValue = false;
        return value;
    }

    // The items of an "NS.objects" or "NS.keys" array.
    bool items(plist_t record, const char* field, ArchiveValue::Array& out) {
        plist_t array = plist_dict_get_item(record, field);
        if (!isType(array, PLIST_ARRAY)) {
            fail(std::string("archive holds a container without \"") + field + "\"");
            return false;
        }
        forEachItem(array, [&](plist_t item) {
            if (!isType(item, PLIST_UID)) {
                fail("archive holds a container item that is not a reference");
                return false;
            }
            out.push_back(valueOfNode(item, false));
            return !failed();
        });
        return !failed();
    }

    ArchiveValue builtinValue(plist_t record, const std::string& name) {
        if (isOneOf(name, {kNSArray, kNSMutableArray})) {
            ArchiveValue::Array array;
            if (!items(record, kObjectsField, array)) return {};
            return ArchiveValue(std::move(array));
        }
        if (isOneOf(name, {kNSSet, kNSMutableSet})) {
            ArchiveValue::Set set;
            if (!items(record, kObjectsField, set.items)) return {};
            return ArchiveValue(std::move(set));
        }
        if (isOneOf(name, {kNSDictionary, kNSMutableDictionary})) return dictionary(record);
        if (isOneOf(name, {kNSString, kNSMutableString})) {
            ArchiveValue v = valueOfNode(plist_dict_get_item(record, kStringField), false);
            if (!failed() && !v.is<std::string>()) fail("archive holds a damaged string record");
            return v;
        }
        if (isOneOf(name, {kNSData, kNSMutableData})) {
            ArchiveValue v = valueOfNode(plist_dict_get_item(record, kBytesField), false);
            if (!failed() && !v.is<ArchiveValue::Bytes>()) fail("archive holds a damaged data record");
            return v;
        }
        if (name == kNSDate) {
            plist_t time = plist_dict_get_item(record, kTimeField);
            double seconds = 0;
            if (isType(time, PLIST_REAL)) {
                plist_get_real_val(time, &seconds);
            } else if (isType(time, PLIST_UINT)) {
                std::uint64_t v = 0;
                plist_get_uint_val(time, &v);
                seconds = static_cast<double>(static_cast<std::int64_t>(v));
            } else {
                fail("archive holds a damaged date");
                return {};
            }
            return ArchiveValue(ArchiveValue::Date{seconds + kSecondsFrom1970To2001});
        }
        // NSUUID
        plist_t bytes = plist_dict_get_item(record, kUUIDBytesField);
        std::uint64_t length = 0;
        const char* p = isType(bytes, PLIST_DATA) ? plist_get_data_ptr(bytes, &length) : nullptr;
        ArchiveValue::UUIDBytes uuid{};
        if (!p || length != uuid.size()) {
            fail("archive holds a damaged UUID");
            return {};
        }
        std::memcpy(uuid.data(), p, uuid.size());
        return ArchiveValue(uuid);
    }

    ArchiveValue dictionary(plist_t record) {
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

    ArchiveValue customRecord(std::uint64_t index, plist_t record, const std::string& name, bool weak) {
        Slot& slot = slots[index];
        if (slot.state == State::Done) return slot.record ? ArchiveValue(slot.record) : ArchiveValue();
        if (slot.state == State::InProgress) {
            if (weak) return ArchiveValue(slot.record);
            fail("archive has an owning reference to \"" + name + "\" inside itself");
            return {};
        }
        auto entry = CodingRegistry::find(name);
        if (!entry) {
            fail("archive holds a record of unknown class \"" + name + "\"");
            return {};
        }
        if (!isAllowed(*entry)) {
            fail("archive holds a record of class \"" + name + "\", which is not allowed here");
            return {};
        }
        std::shared_ptr<Coding> object = entry->factory ? entry->factory() : nullptr;
        if (!object) {
            fail("class \"" + name + "\" made no instance");
            return {};
        }
        slot.state = State::InProgress;
        slot.record = object;
        frames.push_back(record);
        bool ok = false;
        try {
            ok = object->initWithCoder(owner);
        } catch (...) {
            frames.pop_back();
            slots[index].state = State::Done;
            slots[index].record.reset();
            throw;
        }
        frames.pop_back();
        Slot& done = slots[index];
        done.state = State::Done;
        if (!ok) done.record.reset();
        return done.record ? ArchiveValue(done.record) : ArchiveValue();
    }

    void open(const std::vector<std::uint8_t>& data) {
        nodeBudget = 8 * static_cast<std::uint64_t>(data.size()) + 65536;
        byteBudget = 64 * static_cast<std::uint64_t>(data.size()) + (64u << 20);
        if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
            fail("archive is too large");
            return;
        }
        if (data.size() < 8 || !plist_is_binary(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::uint32_t>(data.size()))) {
            fail("not a binary property list");
            return;
        }
        std::string shape = checkBinaryPlistShape(data.data(), data.size());
        if (!shape.empty()) {
            fail(shape);
            return;
        }
        plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &root);
        if (!root) {
            fail("damaged property list");
            return;
        }
        std::string archiver;
        std::uint64_t version = 0;
        if (!isType(root, PLIST_DICT) || !readString(plist_dict_get_item(root, kArchiverKey), archiver) ||
            archiver != kArchiverName) {
            if (!failed()) fail("not a keyed archive");
            return;
        }
        plist_t versionNode = plist_dict_get_item(root, kVersionKey);
        if (isType(versionNode, PLIST_UINT)) plist_get_uint_val(versionNode, &version);
        plist_t top = plist_dict_get_item(root, kTopKey);
        plist_t list = plist_dict_get_item(root, kObjectsKey);
        if (version != kVersion || !isType(top, PLIST_DICT) || !isType(list, PLIST_ARRAY)) {
            fail("keyed archive of an unknown layout");
            return;
        }
        forEachItem(list, [&](plist_t item) {
            objects.push_back(item);
            return true;
        });
        std::string null;
        if (objects.empty() || !readString(objects.front(), null) || null != kNull) {
            if (!failed()) fail("keyed archive without \"$null\"");
            return;
        }
        slots.resize(objects.size());
        frames.push_back(top);
    }
};

KeyedUnarchiver::KeyedUnarchiver(const std::vector<std::uint8_t>& data, std::vector<std::string> allowedClasses)
    : impl_(std::make_unique<Impl>(*this)) {
    impl_->allowed = std::move(allowedClasses);
    impl_->open(data);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

ArchiveResult<ArchiveValue> KeyedUnarchiver::unarchivedValue(const std::vector<std::uint8_t>& data,
                                                             std::vector<std::string> allowedClasses,
                                                             CoderDelegate* delegate) {
    KeyedUnarchiver coder(data, std::move(allowedClasses));
    coder.setDelegate(delegate);
    ArchiveValue root = coder.decodeValue(kRootKey);
    coder.finishDecoding();
    if (coder.failed()) return ArchiveResult<ArchiveValue>::failure(coder.error());
    return ArchiveResult<ArchiveValue>::success(std::move(root));
}

void KeyedUnarchiver::failWithError(const std::string& message) {
    if (error_.empty()) error_ = message.empty() ? std::string("damaged archive") : message;
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return impl_->lookup(key) != nullptr; }

bool KeyedUnarchiver::decodeBool(const std::string& key) {
    plist_t node = impl_->lookup(key);
    if (!node) return false;
    double real = 0;
    std::int64_t integer = 0;
    bool isReal = false;
    if (!impl_->number(node, key, &real, &integer, &isReal)) return false;
    return isReal ? real != 0 : integer != 0;
}

std::int32_t KeyedUnarchiver::decodeInt32(const std::string& key) {
    std::int64_t v = impl_->integerForKey(key);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        failWithError("key \"" + key + "\" holds a number out of range");
        return 0;
    }
    return static_cast<std::int32_t>(v);
}

std::int64_t KeyedUnarchiver::decodeInt64(const std::string& key) { return impl_->integerForKey(key); }

float KeyedUnarchiver::decodeFloat(const std::string& key) {
    double v = impl_->realForKey(key);
    // Out of float range becomes an infinity instead of an undefined conversion.
    if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

double KeyedUnarchiver::decodeDouble(const std::string& key) { return impl_->realForKey(key); }

Rect KeyedUnarchiver::decodeRect(const std::string& key) {
    ArchiveValue v = impl_->valueOfNode(impl_->lookup(key), false);
    if (failed() || v.isNull()) return {};
    auto* text = v.get<std::string>();
    std::optional<Rect> rect = text ? archive_format::parseRect(*text) : std::nullopt;
    if (!rect) {
        failWithError("key \"" + key + "\" does not hold a rectangle");
        return {};
    }
    return *rect;
}

namespace {
// The value of a key as a T; null (or a missing key) gives nullopt, another kind fails.
template <class T>
std::optional<T> typed(KeyedUnarchiver& coder, ArchiveValue v, const std::string& key, const char* what) {
    if (coder.failed() || v.isNull()) return std::nullopt;
    if (T* p = v.get<T>()) return std::move(*p);
    coder.failWithError("key \"" + key + "\" does not hold " + what);
    return std::nullopt;
}
}  // namespace

std::string KeyedUnarchiver::decodeString(const std::string& key) {
    return decodeOptionalString(key).value_or(std::string());
}

std::optional<std::string> KeyedUnarchiver::decodeOptionalString(const std::string& key) {
    return typed<std::string>(*this, decodeValue(key), key, "a string");
}

std::vector<std::uint8_t> KeyedUnarchiver::decodeData(const std::string& key) {
    return typed<ArchiveValue::Bytes>(*this, decodeValue(key), key, "data").value_or(ArchiveValue::Bytes());
}

std::optional<double> KeyedUnarchiver::decodeDate(const std::string& key) {
    auto date = typed<ArchiveValue::Date>(*this, decodeValue(key), key, "a date");
    if (!date) return std::nullopt;
    return date->since1970;
}

std::optional<ArchiveValue::UUIDBytes> KeyedUnarchiver::decodeUUID(const std::string& key) {
    return typed<ArchiveValue::UUIDBytes>(*this, decodeValue(key), key, "a UUID");
}

ArchiveValue KeyedUnarchiver::decodeValue(const std::string& key) {
    return impl_->valueOfNode(impl_->lookup(key), false);
}

std::optional<ArchiveValue::Array> KeyedUnarchiver::decodeArray(const std::string& key) {
    ArchiveValue v = decodeValue(key);
    if (auto* set = v.get<ArchiveValue::Set>()) return std::move(set->items);
    return typed<ArchiveValue::Array>(*this, std::move(v), key, "an array");
}

std::optional<ArchiveValue::Array> KeyedUnarchiver::decodeSet(const std::string& key) {
    ArchiveValue v = decodeValue(key);
    if (auto* array = v.get<ArchiveValue::Array>()) return std::move(*array);
    auto set = typed<ArchiveValue::Set>(*this, std::move(v), key, "a set");
    if (!set) return std::nullopt;
    return std::move(set->items);
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObject(const std::string& key) {
    return typed<ArchiveValue::Object>(*this, decodeValue(key), key, "a record").value_or(nullptr);
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeWeakObject(const std::string& key) {
    ArchiveValue v = impl_->valueOfNode(impl_->lookup(key), true);
    return typed<ArchiveValue::Object>(*this, std::move(v), key, "a record").value_or(nullptr);
}

void KeyedUnarchiver::finishDecoding() {
    for (auto& slot : impl_->slots) slot.record.reset();
}

}  // namespace platform
