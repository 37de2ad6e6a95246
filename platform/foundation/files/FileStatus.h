#pragma once
// Outcome of a file operation: success, or failure with a message for the user or the log.
#include <optional>
#include <string>
#include <utility>

namespace platform {

struct FileStatus {
    std::string error;  // empty on success
    int code = 0;       // the system's error number (errno) behind a failure, when there is one

    static FileStatus success() { return {}; }
    static FileStatus failure(std::string message, int code = 0) { return FileStatus{std::move(message), code}; }
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

template <class T>
struct FileResult {
    std::optional<T> value;  // set on success
    std::string error;       // set on failure

    static FileResult success(T v) { return FileResult{std::move(v), {}}; }
    static FileResult failure(std::string message) { return FileResult{std::nullopt, std::move(message)}; }
    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

}  // namespace platform
