/*
 * Does the everyday work on files and folders and hands file system errors back as status values
 * with a readable message. Listing and single-item queries fill their entries through one stat
 * helper, and a move falls back on the copy when the destination is on another file system.
 * Whole-file reads go through OutsideFile and whole-file writes through AtomicFile, while
 * appending writes straight into the existing file. No state is kept between calls.
 */
#include "platform/foundation/files/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/OutsideFile.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string failureText(const std::string& what, const std::string& path, const std::error_code& ec) {
    return what + " " + path + ": " + ec.message();
}

// Attributes from stat(2), following links; a dangling link is described by lstat(2).
bool statEntry(const std::string& path, FileEntry& entry) {
    struct stat st {};
    // When both calls fail, errno is that of lstat, which attributesOfItem() turns into its
    // message. A dangling link ends up neither folder nor regular file, with the length of its
    // target path as size.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return false;
    entry.isDirectory = S_ISDIR(st.st_mode);
    entry.isRegularFile = S_ISREG(st.st_mode);
    entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    // Seconds since the epoch with a fraction: 10 s and 500000000 ns give 10.5. A double holds
    // present-day times to roughly a quarter of a microsecond, so times closer than that can
    // compare equal.
    entry.modificationDate = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
    entry.fileNumber = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

}  // namespace

bool FileManager::fileExists(const std::string& path) {
    std::error_code ec;
    // This follows links, so a dangling link counts as absent here, though removeItem(),
    // moveItem() and copyItem() do see it.
    return !path.empty() && fs::exists(path, ec);
}

bool FileManager::isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

FileStatus FileManager::createDirectory(const std::string& path) {
    std::error_code ec;
    // Missing parents are made too, and a folder that is already there sets no error, so repeating
    // the call succeeds.
    fs::create_directories(path, ec);
    if (ec) return FileStatus::failure(failureText("Cannot create the folder", path, ec));
    if (!fs::is_directory(path, ec)) return FileStatus::failure("Cannot create the folder " + path + ": a file is in the way");
    return FileStatus::success();
}

FileStatus FileManager::removeItem(const std::string& path) {
    std::error_code ec;
    // The link itself is looked at, so a dangling one can be removed. The test is needed because
    // remove_all() reports no error for a missing path.
    if (!fs::exists(fs::symlink_status(path, ec))) return FileStatus::failure("Cannot remove " + path + ": no such file or folder");
    fs::remove_all(path, ec);
    if (ec) return FileStatus::failure(failureText("Cannot remove", path, ec), ec.value());
    return FileStatus::success();
}

FileStatus FileManager::moveItem(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) return FileStatus::failure("Cannot move " + from + ": no such file or folder");
    // Tested beforehand because a rename would silently replace an existing file.
    if (fs::exists(fs::symlink_status(to, ec))) return FileStatus::failure("Cannot move " + from + ": " + to + " exists");
    fs::rename(from, to, ec);
    if (ec == std::errc::cross_device_link) {
        // Another file system: copy, then remove the original.
        FileStatus copied = copyItem(from, to);
        if (!copied) return copied;
        // Reached only once the copy is complete, so a failed copy never costs the original. The
        // call also overwrites the cross-device error in `ec`: cleared on success, or set so that
        // the check below reports an original that could not be removed.
        fs::remove_all(from, ec);
    }
    if (ec) return FileStatus::failure(failureText("Cannot move " + from + " to", to, ec), ec.value());
    return FileStatus::success();
}

FileStatus FileManager::copyItem(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) return FileStatus::failure("Cannot copy " + from + ": no such file or folder");
    if (fs::exists(fs::symlink_status(to, ec))) return FileStatus::failure("Cannot copy " + from + ": " + to + " exists");
    // Links are recreated as links; what they point to is not copied in their place.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return FileStatus::failure(failureText("Cannot copy " + from + " to", to, ec), ec.value());
    return FileStatus::success();
}

FileResult<std::vector<FileEntry>> FileManager::contentsOfDirectory(const std::string& path, bool recursive) {
    using Result = FileResult<std::vector<FileEntry>>;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return Result::failure("Cannot list " + path + ": not a folder");
    std::vector<FileEntry> entries;
    auto add = [&](const fs::directory_entry& item) {
        FileEntry entry;
        if (!statEntry(item.path().string(), entry)) return;  // vanished while listing
        // Listing /a with /a/b/c.txt in it names that file "b/c.txt" when recursive; a flat
        // listing of /a/b names it "c.txt".
        entry.name = recursive ? item.path().lexically_relative(path).string() : item.path().filename().string();
        entries.push_back(std::move(entry));
    };
    if (recursive) {
        // Links to folders are not descended into, yet statEntry() follows them, so such a link
        // appears as a folder without its contents.
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) add(*it);
    } else {
        fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) add(*it);
    }
    // An error partway ends the loop above, and the entries gathered so far are dropped rather
    // than passed off as a full listing.
    if (ec) return Result::failure(failureText("Cannot list", path, ec));
    // Directory order is unspecified, so sorting makes the result repeatable. It compares bytes:
    // "Z" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    return Result::success(std::move(entries));
}

FileResult<FileEntry> FileManager::attributesOfItem(const std::string& path) {
    FileEntry entry;
    if (!statEntry(path, entry)) {
        return FileResult<FileEntry>::failure("Cannot read the attributes of " + path + ": " + std::strerror(errno));
    }
    entry.name = fs::path(path).filename().string();
    return FileResult<FileEntry>::success(std::move(entry));
}

FileResult<std::vector<std::uint8_t>> FileManager::contents(const std::string& path, std::uint64_t limit) {
    using Result = FileResult<std::vector<std::uint8_t>>;
    OutsideFile file = OutsideFile::open(path, limit);
    std::vector<std::uint8_t> bytes;
    if (auto read = file.readAll(bytes); !read) return Result::failure(read.error);
    return Result::success(std::move(bytes));
}

FileStatus FileManager::createFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return AtomicFile::write(path, bytes);
}

// Adds `text` at the end of the file, creating it if needed, and reports success only after the
// data is flushed. Unlike createFile() it works in place, so a failure midway can leave part of
// the text in the file. Empty text still creates the file.
FileStatus FileManager::appendToFile(const std::string& path, std::string_view text) {
    auto failed = [&path](int error) {
        return FileStatus::failure("Cannot add to " + path + ": " + std::strerror(error), error);
    };
    // Without blocking: a FIFO put in its place must not hold the caller.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    // A FIFO without a reader already fails here; one with a reader opens and is turned away by
    // the file type check below.
    if (fd < 0) return failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close() may change errno.
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileStatus::failure("Cannot add to " + path + ": not a regular file");
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Bytes are still left to write here, so a result of 0 means no progress; treating it as
        // EIO keeps the loop from spinning forever.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return failed(error);
        }
        // A write may take fewer bytes than asked: if 4 of 10 go in, the next round offers the
        // remaining 6.
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    // Some file systems report a write error only on close, so its result counts too.
    if (::close(fd) != 0) return failed(errno);
    return FileStatus::success();
}

}  // namespace platform
