#pragma once
// The outcome of reading an archive: a value, or the reason the bytes could not be read.
#include <optional>
#include <string>
#include <utility>

namespace platform {

template <class T>
class ArchiveResult {
public:
    static ArchiveResult success(T value) {
        ArchiveResult r;
        r.value_ = std::move(value);
        return r;
    }
    static ArchiveResult failure(std::string message) {
        ArchiveResult r;
        r.error_ = std::move(message);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace platform
