#include "platform/foundation/archives/KeyedArchiver.h"

#include <plist/plist.h>
#include <unicode/utf8.h>

#include <type_traits>
#include <unordered_map>

#include "platform/foundation/archives/ArchiveFormat.h"

namespace platform {

using namespace archive_format;

namespace {
// libplist turns non-ASCII text into UTF-16 and trusts it to be well formed; ill-formed
// sequences become U+FFFD here, so what is written is what reads back.
plist_t newString(const std::string& s) {
    std::string clean;
    std::size_t i = 0, length = s.size();
    bool valid = true;
    while (i < length && valid) {
        UChar32 c;
        U8_NEXT(s.data(), i, length, c);
        valid = c >= 0;
    }
    if (valid) return plist_new_string(s.c_str());
    clean.reserve(s.size() + 8);
    for (i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s.data(), i, length, c);
        if (c < 0) c = 0xFFFD;
        char buf[U8_MAX_LENGTH];
        std::size_t n = 0;
        U8_APPEND_UNSAFE(buf, n, c);
        clean.append(buf, n);
    }
    return plist_new_string(clean.c_str());
}
}  // namespace

struct KeyedArchiver::Impl {
    std::vector<plist_t> objects;  // "$objects" in UID order; owned until finishEncoding
    std::vector<plist_t> frames;   // the dictionaries being filled; frames[0] is "$top"
    std::unordered_map<const Coding*, std::uint64_t> recordUids;
    std::vector<std::shared_ptr<const Coding>> keepAlive;
    std::unordered_map<std::string, std::uint64_t> classUids;
    std::unordered_map<std::string, std::uint64_t> stringUids;
    bool finished = false;

    Impl() {
        objects.push_back(plist_new_string(kNull));
        frames.push_back(plist_new_dict());
    }
    ~Impl() {
        for (plist_t node : objects)
            if (node) plist_free(node);
        for (plist_t node : frames)
            if (node) plist_free(node);
    }

    std::uint64_t add(plist_t node) {
        objects.push_back(node);
        return objects.size() - 1;
    }

    void set(const std::string& key, plist_t node) {
        if (finished) {
            plist_free(node);
            return;
        }
        plist_dict_set_item(frames.back(), key.c_str(), node);
    }

    std::uint64_t stringUid(const std::string& s) {
        auto it = stringUids.find(s);
        if (it != stringUids.end()) return it->second;
        std::uint64_t uid = add(newString(s));
        stringUids.emplace(s, uid);
        return uid;
    }

    std::uint64_t classUid(const std::string& name, const std::vector<std::string>& chain) {
        auto it = classUids.find(name);
        if (it != classUids.end()) return it->second;
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, kClassNameKey, newString(name));
        plist_t classes = plist_new_array();
        for (const auto& c : chain) plist_array_append_item(classes, newString(c));
        plist_dict_set_item(record, kClassesKey, classes);
        std::uint64_t uid = add(record);
        classUids.emplace(name, uid);
        return uid;
    }

    void setClass(plist_t record, const char* name, std::initializer_list<const char*> chain) {
        std::vector<std::string> c(chain.begin(), chain.end());
        plist_dict_set_item(record, kClassKey, plist_new_uid(classUid(name, c)));
    }

    plist_t uidArray(const std::vector<std::uint64_t>& uids) {
        plist_t array = plist_new_array();
        for (auto uid : uids) plist_array_append_item(array, plist_new_uid(uid));
        return array;
    }

    std::uint64_t dateUid(double since1970) {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, kTimeField, plist_new_real(since1970 - kSecondsFrom1970To2001));
        setClass(record, kNSDate, {kNSDate, kNSObject});
        return add(record);
    }

    std::uint64_t uuidUid(const ArchiveValue::UUIDBytes& bytes) {
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, kUUIDBytesField,
                            plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        setClass(record, kNSUUID, {kNSUUID, kNSObject});
        return add(record);
    }

    std::uint64_t recordUid(KeyedArchiver& coder, const std::shared_ptr<const Coding>& object) {
        if (!object) return 0;
        auto it = recordUids.find(object.get());
        if (it != recordUids.end()) return it->second;
        // Take the UID first, so references back to this record while it is written resolve.
        std::uint64_t uid = add(nullptr);
        recordUids.emplace(object.get(), uid);
        keepAlive.push_back(object);
        frames.push_back(plist_new_dict());
        object->encodeWithCoder(coder);
        plist_t record = frames.back();
        frames.pop_back();
        std::string name = object->codingClassName();
        auto known = classUids.find(name);
        std::uint64_t cls = known != classUids.end() ? known->second : classUid(name, object->codingClassChain());
        plist_dict_set_item(record, kClassKey, plist_new_uid(cls));
        objects[uid] = record;
        return uid;
    }

    std::uint64_t valueUid(KeyedArchiver& coder, const ArchiveValue& value) {
        return std::visit(
            [&](const auto& v) -> std::uint64_t {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    return 0;
                } else if constexpr (std::is_same_v<T, bool>) {
                    return add(plist_new_bool(v ? 1 : 0));
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return add(plist_new_uint(static_cast<std::uint64_t>(v)));
                } else if constexpr (std::is_same_v<T, double>) {
                    return add(plist_new_real(v));
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return stringUid(v);
                } else if constexpr (std::is_same_v<T, ArchiveValue::Bytes>) {
                    return add(plist_new_data(reinterpret_cast<const char*>(v.data()), v.size()));
                } else if constexpr (std::is_same_v<T, ArchiveValue::Date>) {
                    return dateUid(v.since1970);
                } else if constexpr (std::is_same_v<T, ArchiveValue::UUIDBytes>) {
                    return uuidUid(v);
                } else if constexpr (std::is_same_v<T, ArchiveValue::Array> || std::is_same_v<T, ArchiveValue::Set>) {
                    const ArchiveValue::Array* items;
                    if constexpr (std::is_same_v<T, ArchiveValue::Set>)
                        items = &v.items;
                    else
                        items = &v;
                    std::uint64_t uid = add(nullptr);
                    std::vector<std::uint64_t> uids;
                    uids.reserve(items->size());
                    for (const auto& item : *items) uids.push_back(valueUid(coder, item));
                    plist_t record = plist_new_dict();
                    plist_dict_set_item(record, kObjectsField, uidArray(uids));
                    if constexpr (std::is_same_v<T, ArchiveValue::Set>)
                        setClass(record, kNSSet, {kNSSet, kNSObject});
                    else
                        setClass(record, kNSArray, {kNSArray, kNSObject});
                    objects[uid] = record;
                    return uid;
                } else if constexpr (std::is_same_v<T, ArchiveValue::StringDictionary> ||
                                     std::is_same_v<T, ArchiveValue::NumberDictionary>) {
                    std::uint64_t uid = add(nullptr);
                    std::vector<std::uint64_t> keys, values;
                    keys.reserve(v.size());
                    values.reserve(v.size());
                    for (const auto& [k, item] : v) {
                        if constexpr (std::is_same_v<T, ArchiveValue::StringDictionary>)
                            keys.push_back(stringUid(k));
                        else
                            keys.push_back(add(plist_new_uint(static_cast<std::uint64_t>(k))));
                        values.push_back(valueUid(coder, item));
                    }
                    plist_t record = plist_new_dict();
                    plist_dict_set_item(record, kKeysField, uidArray(keys));
                    plist_dict_set_item(record, kObjectsField, uidArray(values));
                    setClass(record, kNSDictionary, {kNSDictionary, kNSObject});
                    objects[uid] = record;
                    return uid;
                } else {
                    static_assert(std::is_same_v<T, ArchiveValue::Object>);
                    return recordUid(coder, v);
                }
            },
            value.storage());
    }
};

KeyedArchiver::KeyedArchiver() : impl_(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

std::vector<std::uint8_t> KeyedArchiver::archivedData(const ArchiveValue& root, CoderDelegate* delegate) {
    KeyedArchiver coder;
    coder.setDelegate(delegate);
    coder.encodeValue(kRootKey, root);
    return coder.finishEncoding();
}

void KeyedArchiver::encodeBool(const std::string& key, bool value) { impl_->set(key, plist_new_bool(value ? 1 : 0)); }

void KeyedArchiver::encodeInt32(const std::string& key, std::int32_t value) {
    encodeInt64(key, value);
}

void KeyedArchiver::encodeInt64(const std::string& key, std::int64_t value) {
    impl_->set(key, plist_new_uint(static_cast<std::uint64_t>(value)));
}

void KeyedArchiver::encodeFloat(const std::string& key, float value) {
    impl_->set(key, plist_new_real(static_cast<double>(value)));
}

void KeyedArchiver::encodeDouble(const std::string& key, double value) { impl_->set(key, plist_new_real(value)); }

void KeyedArchiver::encodeRect(const std::string& key, const Rect& value) {
    impl_->set(key, plist_new_string(formatRect(value).c_str()));
}

void KeyedArchiver::encodeString(const std::string& key, const std::string& value) {
    if (impl_->finished) return;
    impl_->set(key, plist_new_uid(impl_->stringUid(value)));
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
    std::uint64_t uid = impl_->recordUid(*this, value);
    impl_->set(key, plist_new_uid(uid));
}

void KeyedArchiver::encodeValue(const std::string& key, const ArchiveValue& value) {
    if (impl_->finished) return;
    std::uint64_t uid = impl_->valueUid(*this, value);
    impl_->set(key, plist_new_uid(uid));
}

std::vector<std::uint8_t> KeyedArchiver::finishEncoding() {
    if (impl_->finished) return {};
    impl_->finished = true;
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, kArchiverKey, plist_new_string(kArchiverName));
    plist_dict_set_item(root, kVersionKey, plist_new_uint(kVersion));
    plist_dict_set_item(root, kTopKey, impl_->frames.front());
    impl_->frames.clear();
    plist_t objects = plist_new_array();
    for (plist_t node : impl_->objects) plist_array_append_item(objects, node);
    impl_->objects.clear();
    plist_dict_set_item(root, kObjectsKey, objects);

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::vector<std::uint8_t> out;
    if (bytes) {
        out.assign(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
        plist_to_bin_free(bytes);
    }
    plist_free(root);
    return out;
}

}  // namespace platform
