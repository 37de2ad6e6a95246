#pragma once
// Keyed archives made entry by entry, for shapes the archiver never writes: a record whose
// "$class" key stands twice, a list that names one record many times. Entry 0 is "$null";
// each call adds one entry and answers its UID.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/archives/BinaryPlistWriter.h"

namespace plenvio_test {

class HandmadeArchive {
public:
    // A value of a record's key: a reference to an entry, a text or a number.
    struct Value {
        enum class Kind { Entry, Text, Number } kind = Kind::Number;
        std::uint64_t entry = 0;
        std::string text;
        std::int64_t number = 0;
    };
    static Value ref(std::uint64_t entry) { return Value{Value::Kind::Entry, entry, {}, 0}; }
    static Value text(std::string t) { return Value{Value::Kind::Text, 0, std::move(t), 0}; }
    static Value number(std::int64_t n) { return Value{Value::Kind::Number, 0, {}, n}; }
    using Fields = std::vector<std::pair<std::string, Value>>;

    HandmadeArchive() { entries_.push_back(Entry{}); }

    // {"$classname": name, "$classes": [name, ancestors...]}.
    std::uint64_t classRecord(const std::string& name, std::vector<std::string> ancestors) {
        Entry e;
        e.isClass = true;
        e.chain.push_back(name);
        e.chain.insert(e.chain.end(), ancestors.begin(), ancestors.end());
        return add(std::move(e));
    }
    // A record of these keys in this order ("$class" among them, once or more).
    std::uint64_t record(Fields fields) {
        Entry e;
        e.fields = std::move(fields);
        return add(std::move(e));
    }
    // An array record ("NS.objects") naming these entries in order.
    std::uint64_t array(std::vector<std::uint64_t> items) {
        if (arrayClass_ == 0) arrayClass_ = classRecord("NSArray", {"NSObject"});
        Entry e;
        e.isArray = true;
        e.items = std::move(items);
        return add(std::move(e));
    }

    std::vector<std::uint8_t> finish(std::uint64_t root) const {
        platform::BinaryPlistWriter w;
        std::vector<platform::BinaryPlistWriter::Ref> objects;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            std::vector<platform::BinaryPlistWriter::Ref> keys, values;
            if (i == 0) {
                objects.push_back(w.string("$null"));
                continue;
            }
            if (e.isClass) {
                std::vector<platform::BinaryPlistWriter::Ref> chain;
                for (const auto& c : e.chain) chain.push_back(w.string(c));
                keys = {w.string("$classname"), w.string("$classes")};
                values = {w.string(e.chain.front()), w.array(chain)};
            } else if (e.isArray) {
                std::vector<platform::BinaryPlistWriter::Ref> items;
                items.reserve(e.items.size());
                for (std::uint64_t item : e.items) items.push_back(w.uid(item));
                keys = {w.string("NS.objects"), w.string("$class")};
                values = {w.array(items), w.uid(arrayClass_)};
            } else {
                for (const auto& [key, value] : e.fields) {
                    keys.push_back(w.string(key));
                    values.push_back(value.kind == Value::Kind::Entry  ? w.uid(value.entry)
                                     : value.kind == Value::Kind::Text ? w.string(value.text)
                                                                       : w.integer(value.number));
                }
            }
            objects.push_back(w.dictionary(keys, values));
        }
        const auto list = w.array(objects);
        const std::vector<platform::BinaryPlistWriter::Ref> topKeys = {w.string("root")}, topValues = {w.uid(root)};
        const auto top = w.dictionary(topKeys, topValues);
        const std::vector<platform::BinaryPlistWriter::Ref> keys = {w.string("$archiver"), w.string("$version"),
                                                                   w.string("$top"), w.string("$objects")};
        const std::vector<platform::BinaryPlistWriter::Ref> values = {w.string("NSKeyedArchiver"), w.integer(100000),
                                                                     top, list};
        return w.finish(w.dictionary(keys, values));
    }

private:
    struct Entry {
        bool isClass = false, isArray = false;
        std::vector<std::string> chain;
        Fields fields;
        std::vector<std::uint64_t> items;
    };
    std::uint64_t add(Entry e) {
        entries_.push_back(std::move(e));
        return entries_.size() - 1;
    }

    std::vector<Entry> entries_;
    std::uint64_t arrayClass_ = 0;
};

}  // namespace plenvio_test
