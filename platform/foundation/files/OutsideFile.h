#pragma once
// A file that another program put where this process reads: a document in the cloud folder, a
// file to import, the calendar file, a contact card. Such a path may name a FIFO (whose open
// blocks until a writer comes), a device (/dev/zero never ends), a folder, a link loop, or a
// sparse file of many gigabytes. Rules that hold for every reading through this class:
// - The path must name a regular file (after following links); anything else is refused before
//   it is opened, so opening a device has no effect either.
// - The open does not block (O_NONBLOCK, cleared once open), and what was opened is checked
//   again with fstat: a regular file swapped in after the first look cannot pass a FIFO in.
// - At most `limit` bytes are read: a file larger than that is refused before a byte is read,
//   and one that grows past it while it is read is refused then.
// - A reading can be stopped between pieces (`keepGoing`), so a job that reads it can quit.
// Failures are plain sentences that name the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/files/FileStatus.h"

namespace platform {

class OutsideFile {
public:
    // Why a reading did not give the file: it is not there, not a regular file, larger than the
    // limit, stopped, or the system refused it.
    enum class Refusal { None, Missing, NotRegular, TooLarge, Stopped, Failed };

    // Opens `path` for reading as above. On failure the result is not open and `error()` says
    // why.
    static OutsideFile open(const std::string& path, std::uint64_t limit);

    OutsideFile(OutsideFile&& other) noexcept;
    OutsideFile& operator=(OutsideFile&& other) noexcept;
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;
    ~OutsideFile();

    bool isOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return isOpen(); }
    Refusal refusal() const { return refusal_; }
    const std::string& error() const { return error_; }
    // The size fstat gave at the open.
    std::uint64_t size() const { return size_; }
    // The open descriptor (still owned by this object), for a library that reads by itself.
    int descriptor() const { return fd_; }

    // Hands the file to `piece` in pieces until its end; `keepGoing` (when given) is asked
    // before each piece. Fails past the limit, when stopped, or on a read error; on a file
    // that did not open, fails with the reason it did not.
    FileStatus read(const std::function<void(std::string_view)>& piece, const std::function<bool()>& keepGoing = {});
    // The whole file, read as read() does.
    FileStatus readAll(std::vector<std::uint8_t>& into, const std::function<bool()>& keepGoing = {});
    FileStatus readAll(std::string& into, const std::function<bool()>& keepGoing = {});

    // The sentence for a file over the limit ("… is larger than 16 MB (… bytes); it was not read.").
    static std::string tooLargeText(const std::string& path, std::uint64_t limit, std::uint64_t size);

private:
    OutsideFile() = default;
    FileStatus fail(Refusal why, std::string message);

    int fd_ = -1;
    std::string path_;
    std::uint64_t limit_ = 0;
    std::uint64_t size_ = 0;
    Refusal refusal_ = Refusal::None;
    std::string error_;
};

}  // namespace platform
