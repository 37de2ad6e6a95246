#pragma once
// Files that are not what their names say, as a sync tool, another program or a hostile
// folder can leave them: a FIFO (its open blocks until a writer comes), a link to /dev/zero
// (it never ends), a sparse file larger than a reader's bound (gigabytes of nothing on no
// disk space), a folder, a link loop, nothing at all. Each kind with a word the reader's
// refusal must hold.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plenvio_test {

struct OddFile {
    const char* what;
    std::function<bool(const std::string& path)> make;  // false when it could not be made
    const char* reason;                                 // a word of the refusal
};

// A sparse file of `size` bytes: no disk space, but a reader that takes it whole holds them all.
inline bool makeSparseFile(const std::string& path, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool made = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return made;
}

// The three kinds every reader of outside files meets: `sparseSize` past its bound.
inline std::vector<OddFile> oddFiles(std::uint64_t sparseSize) {
    return {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "pipe"},
        {"a link to /dev/zero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }, "device"},
        {"a sparse file past the bound",
         [sparseSize](const std::string& p) { return makeSparseFile(p, sparseSize); }, "larger than"},
    };
}

// Those and the other kinds a named target can be.
inline std::vector<OddFile> oddTargets(std::uint64_t sparseSize) {
    auto all = oddFiles(sparseSize);
    all.push_back({"a folder", [](const std::string& p) { return std::filesystem::create_directory(p); }, "folder"});
    all.push_back({"a link loop", [](const std::string& p) { return ::symlink(p.c_str(), p.c_str()) == 0; },
                   "symbolic links"});
    all.push_back({"missing", [](const std::string&) { return true; }, "No such file"});
    return all;
}

}  // namespace plenvio_test
