#pragma once
// File-system operations with errors as results (never exceptions).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/files/FileStatus.h"

namespace platform {

struct FileEntry {
    std::string name;               // name in the listed folder (a relative path when recursive)
    std::uint64_t size = 0;         // bytes; 0 for folders
    double modificationDate = 0;    // seconds since 1970
    bool isDirectory = false;
    bool isRegularFile = false;     // a regular file (a link to one counts), not a FIFO or device
    // The file's number on its file system (the inode): a copy of the file, or the file put
    // back from a backup, has another one.
    std::uint64_t fileNumber = 0;
};

class FileManager {
public:
    static bool fileExists(const std::string& path);   // file or folder
    static bool isDirectory(const std::string& path);

    // Creates the folder and its missing parents; an existing folder is success.
    static FileStatus createDirectory(const std::string& path);
    // Removes a file or a whole tree; a missing item is an error.
    static FileStatus removeItem(const std::string& path);
    // Moves (renames) an item; the target must not exist.
    static FileStatus moveItem(const std::string& from, const std::string& to);
    // Copies a file or a tree; the target must not exist.
    static FileStatus copyItem(const std::string& from, const std::string& to);

    // Entries of a folder, sorted by name; recursive lists every item below it with its
    // path relative to `path` ("sub/file.txt").
    static FileResult<std::vector<FileEntry>> contentsOfDirectory(const std::string& path,
                                                                  bool recursive = false);
    static FileResult<FileEntry> attributesOfItem(const std::string& path);

    // The whole file, read as an OutsideFile: only a regular file, opened without blocking, and
    // refused when it holds more than `limit` bytes. A file of our own making may leave the limit
    // out; a file another program put there is read with the limit for its kind.
    static constexpr std::uint64_t kNoLimit = UINT64_MAX;
    static FileResult<std::vector<std::uint8_t>> contents(const std::string& path, std::uint64_t limit = kNoLimit);
    // Writes the whole file atomically (AtomicFile); the folder must exist.
    static FileStatus createFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // Adds `text` at the end of the file (made when missing) and brings it to the disk before
    // it returns. Only a regular file is written; its earlier content is never read.
    static FileStatus appendToFile(const std::string& path, std::string_view text);
};

}  // namespace platform
