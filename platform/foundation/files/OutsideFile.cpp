/*
 * Opens a regular file by path and hands its bytes on in pieces, never more than a limit set at
 * the open. open() does the checks by name and by descriptor and returns an object that either
 * owns a descriptor or carries a refusal with its sentence. read() does the reading, and both
 * readAll() forms are thin collectors over it. Failures in open() and during the read loop go
 * through fail(), so refusal() and error() describe the last one.
 */
#include "platform/foundation/files/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// What a file that is not a regular one is, in words.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string notRegularText(const std::string& path, mode_t mode) {
    return "Cannot read " + path + ": it is " + kindOf(mode) + ", not a regular file.";
}

// Uses a larger unit only when it divides evenly, so the limit is never rounded: 16777216 gives
// "16 MB", 1572864 gives "1536 KB" and 1536 stays "1536 bytes".
std::string sizeInWords(std::uint64_t bytes) {
    if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (std::uint64_t{1} << 10) && bytes % (std::uint64_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string OutsideFile::tooLargeText(const std::string& path, std::uint64_t limit, std::uint64_t size) {
    return path + " is larger than " + sizeInWords(limit) + " (" + std::to_string(size) + " bytes); it was not read.";
}

OutsideFile OutsideFile::open(const std::string& path, std::uint64_t limit) {
    OutsideFile file;
    file.path_ = path;
    file.limit_ = limit;
    // A first look by name: a device or a FIFO is refused without being opened at all.
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as Missing, while a link loop ends
    // as Failed.
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        file.fail(err == ENOENT ? Refusal::Missing : Refusal::Failed, "Cannot read " + path + ": " + std::strerror(err));
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.fail(Refusal::NotRegular, notRegularText(path, st.st_mode));
        return file;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        file.fail(err == ENOENT ? Refusal::Missing : Refusal::Failed, "Cannot read " + path + ": " + std::strerror(err));
        return file;
    }
    // What was opened decides, not what the name pointed at a moment before.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Kept before close(), which may set errno itself.
        const int err = errno;
        ::close(fd);
        if (S_ISREG(st.st_mode)) file.fail(Refusal::Failed, "Cannot read " + path + ": " + std::strerror(err));
        else file.fail(Refusal::NotRegular, notRegularText(path, st.st_mode));
        return file;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    // A file of exactly `limit` bytes passes.
    if (file.size_ > limit) {
        ::close(fd);
        file.fail(Refusal::TooLarge, tooLargeText(path, limit, file.size_));
        return file;
    }
    // Set only once every check has passed; the failure paths above close the descriptor
    // themselves, so the destructor has nothing left to close for them.
    file.fd_ = fd;
    return file;
}

OutsideFile::OutsideFile(OutsideFile&& other) noexcept { *this = std::move(other); }

OutsideFile& OutsideFile::operator=(OutsideFile&& other) noexcept {
    // Without this, a self-move would close the descriptor it is meant to keep.
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    // The source is left with -1, so just one object closes the descriptor.
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    limit_ = other.limit_;
    size_ = other.size_;
    refusal_ = other.refusal_;
    error_ = std::move(other.error_);
    return *this;
}

OutsideFile::~OutsideFile() {
    if (fd_ >= 0) ::close(fd_);
}

FileStatus OutsideFile::fail(Refusal why, std::string message) {
    refusal_ = why;
    error_ = std::move(message);
    return FileStatus::failure(error_);
}

FileStatus OutsideFile::read(const std::function<void(std::string_view)>& piece, const std::function<bool()>& keepGoing) {
    if (fd_ < 0) return FileStatus::failure(error_.empty() ? "Cannot read " + path_ + ": it is not open." : error_);
    char buffer[kPiece];
    std::uint64_t total = 0;
    for (;;) {
        if (keepGoing && !keepGoing()) return fail(Refusal::Stopped, "The reading of " + path_ + " was stopped.");
        // One byte past the limit is asked for, so a file that grew is seen to be too large.
        const std::uint64_t room = limit_ - total;
        // With a limit of 100 and nothing read yet, 101 bytes are asked for; with 64 KB or more of
        // room, a full buffer is.
        const std::size_t want = room < sizeof buffer ? static_cast<std::size_t>(room) + 1 : sizeof buffer;
        const ssize_t n = ::read(fd_, buffer, want);
        if (n == 0) return FileStatus::success();
        if (n < 0) {
            // An interrupted read starts the round again, so `keepGoing` is asked once more.
            if (errno == EINTR) continue;
            return fail(Refusal::Failed, "Cannot read " + path_ + ": " + std::strerror(errno));
        }
        total += static_cast<std::uint64_t>(n);
        // The piece that crosses the limit is not handed over, but earlier ones already were.
        if (total > limit_) return fail(Refusal::TooLarge, tooLargeText(path_, limit_, total));
        piece(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

FileStatus OutsideFile::readAll(std::vector<std::uint8_t>& into, const std::function<bool()>& keepGoing) {
    into.clear();
    // The size is within the limit once open, which bounds this reservation. After a failed read,
    // `into` holds the pieces that came before the failure.
    if (fd_ >= 0) into.reserve(static_cast<std::size_t>(size_));
    return read([&](std::string_view piece) { into.insert(into.end(), piece.begin(), piece.end()); }, keepGoing);
}

FileStatus OutsideFile::readAll(std::string& into, const std::function<bool()>& keepGoing) {
    into.clear();
    if (fd_ >= 0) into.reserve(static_cast<std::size_t>(size_));
    return read([&](std::string_view piece) { into.append(piece); }, keepGoing);
}

}  // namespace platform
