#pragma once
// A value of a keyed archive that is not a record of its own class: null, numbers, text,
// bytes, dates, UUIDs, arrays, sets and dictionaries (string or number keys), or a record.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Coding;

class ArchiveValue {
public:
    struct Date {  // an instant, seconds since 1970 (UTC)
        double since1970 = 0;
        friend bool operator==(const Date&, const Date&) = default;
    };
    using Bytes = std::vector<std::uint8_t>;
    using UUIDBytes = std::array<std::uint8_t, 16>;
    using Array = std::vector<ArchiveValue>;
    struct Set {  // unordered on the platform; kept in archive order here
        Array items;
        friend bool operator==(const Set&, const Set&) = default;
    };
    using StringDictionary = std::map<std::string, ArchiveValue>;
    using NumberDictionary = std::map<std::int64_t, ArchiveValue>;
    using Object = std::shared_ptr<Coding>;

    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date,
                                 UUIDBytes, Array, Set, StringDictionary, NumberDictionary, Object>;

    ArchiveValue() = default;
    ArchiveValue(std::nullptr_t) {}
    ArchiveValue(bool v) : storage_(v) {}
    ArchiveValue(int v) : storage_(std::int64_t{v}) {}
    ArchiveValue(std::int64_t v) : storage_(v) {}
    ArchiveValue(double v) : storage_(v) {}
    ArchiveValue(const char* v) : storage_(std::string(v)) {}
    ArchiveValue(std::string v) : storage_(std::move(v)) {}
    ArchiveValue(Bytes v) : storage_(std::move(v)) {}
    ArchiveValue(Date v) : storage_(v) {}
    ArchiveValue(UUIDBytes v) : storage_(v) {}
    ArchiveValue(Array v) : storage_(std::move(v)) {}
    ArchiveValue(Set v) : storage_(std::move(v)) {}
    ArchiveValue(StringDictionary v) : storage_(std::move(v)) {}
    ArchiveValue(NumberDictionary v) : storage_(std::move(v)) {}
    template <class T>
    ArchiveValue(std::shared_ptr<T> v) : storage_(Object(std::move(v))) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    template <class T>
    bool is() const { return std::holds_alternative<T>(storage_); }
    // The held value, or nullptr when the value is of another kind.
    template <class T>
    const T* get() const { return std::get_if<T>(&storage_); }
    template <class T>
    T* get() { return std::get_if<T>(&storage_); }

    const Storage& storage() const { return storage_; }
    Storage& storage() { return storage_; }

    // Records compare by identity, everything else by value.
    friend bool operator==(const ArchiveValue& a, const ArchiveValue& b) { return a.storage_ == b.storage_; }

private:
    Storage storage_;
};

}  // namespace platform
